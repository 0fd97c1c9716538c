#include "engine/render/DirectXIndexBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/render/DirectXGraphics.h"
#include "platform/gfx/GfxDevice.h"
#include "engine/core/Log.h"

namespace {
// Written by the main thread's binds; buffers made, resized or destroyed
// on the loading thread clear it only while it still names them.
std::atomic<const cDirectXIndexBuffer*> g_boundIndices{nullptr};

void ForgetIfBound(const cDirectXIndexBuffer* buffer) {
    const cDirectXIndexBuffer* expected = buffer;
    g_boundIndices.compare_exchange_strong(expected, nullptr);
}
}

const cDirectXIndexBuffer* cDirectXIndexBuffer::GetBound() { return g_boundIndices.load(); }
void cDirectXIndexBuffer::ForgetBound() { g_boundIndices.store(nullptr); }

cDirectXIndexBuffer::~cDirectXIndexBuffer() {
    ForgetIfBound(this);
}

void cDirectXIndexBuffer::Create(uint32_t capacity) {
    if (capacity == m_capacity)
        return;
    std::shared_ptr<cGfxIndexBuffer> old = std::move(m_buffer);
    m_buffer.reset();
    m_capacity = capacity;
    m_count = std::min(m_count, capacity);
    cGfxDevice* device = cDirectXGraphics::GetGfxDevice();
    if (capacity == 0 || !device)
        return;
    m_buffer = device->CreateIndexBuffer(capacity * 2, m_dynamic ? GFXUSAGE_DYNAMIC | GFXUSAGE_WRITEONLY : 0,
                                         GFXFMT_INDEX16, m_dynamic ? GFXPOOL_DEFAULT : GFXPOOL_MANAGED);
    // A grown buffer keeps what it held.
    if (m_buffer && old && m_count > 0) {
        void* p = nullptr;
        if (m_buffer->Lock(0, m_count * 2, &p, 0) == GFX_OK) {
            std::memcpy(p, old->Data(), m_count * 2u);
            m_buffer->Unlock();
        }
    }
    ForgetIfBound(this);
}

void cDirectXIndexBuffer::Resize(uint32_t count) {
    if (count == m_count)
        return;
    if (count > m_capacity)
        Create(count + count / 10 + 2);
    m_count = count;
}

uint16_t* cDirectXIndexBuffer::Lock(uint32_t first, uint32_t n, int /*flags*/) {
    if (first >= m_count)
        return nullptr;
    if (n == 0 || n > m_count - first)
        n = m_count - first;
    if (n == 0)
        return nullptr;
    void* p = nullptr;
    if (!m_buffer || m_buffer->Lock(first * 2, n * 2, &p, 0) != GFX_OK || !p) {
        LOG_MSG("index buffer lock failed");
        return nullptr;
    }
    return static_cast<uint16_t*>(p);
}

void cDirectXIndexBuffer::Unlock() {
    if (m_buffer && m_buffer->IsLocked())
        m_buffer->Unlock();
}

void cDirectXIndexBuffer::Append(const uint16_t* indices, uint32_t n) {
    if (n == 0)
        return;
    const uint32_t first = m_count;
    Resize(m_count + n);
    if (uint16_t* p = Lock(first, n, kLockNone))
        std::memcpy(p, indices, n * 2u);
    Unlock();
}

void cDirectXIndexBuffer::SetData(const uint16_t* indices, uint32_t n) {
    m_count = 0;
    Create(n);
    Append(indices, n);
}

void cDirectXIndexBuffer::Bind() {
    if (g_boundIndices.load() == this)
        return;
    g_boundIndices.store(this);
    if (cGfxDevice* device = cDirectXGraphics::GetGfxDevice())
        device->SetIndices(m_buffer);
}
