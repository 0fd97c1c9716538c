/*
 * Keeps 16-bit indices in a device index buffer and records in one atomic pointer which buffer was
 * bound last, so binding the same one again costs no device call. Writing goes through the
 * element-buffer base; Bind has storage made first, then hands it to the device unless the record
 * already names this buffer.
 */
#include "engine/render/DirectXIndexBuffer.h"

#include <atomic>

#include "engine/render/DirectXGraphics.h"
#include "platform/gfx/GfxDevice.h"

namespace {
// Written by the main thread's binds; buffers made, resized or destroyed
// on the loading thread clear it only while it still names them.
std::atomic<const cDirectXIndexBuffer*> g_boundIndices{nullptr};
} // namespace

const cDirectXIndexBuffer* cDirectXIndexBuffer::GetBound() { return g_boundIndices.load(); }
void cDirectXIndexBuffer::ForgetBound() { g_boundIndices.store(nullptr); }

// Two bytes per element, matching the GFXFMT_INDEX16 format MakeStorage asks for.
cDirectXIndexBuffer::cDirectXIndexBuffer() : cDirectXElementBuffer("index") { m_elementSize = 2; }

cDirectXIndexBuffer::~cDirectXIndexBuffer() { ForgetBinding(); }

void cDirectXIndexBuffer::ForgetBinding() {
    // A failed exchange overwrites its first argument, so it gets a local copy of this.
    const cDirectXIndexBuffer* expected = this;
    g_boundIndices.compare_exchange_strong(expected, nullptr);
}

std::shared_ptr<cGfxBuffer> cDirectXIndexBuffer::MakeStorage(cGfxDevice& device, uint32_t bytes, uint32_t usage,
                                                            uint32_t pool) {
    return device.CreateIndexBuffer(bytes, usage, GFXFMT_INDEX16, pool);
}

std::shared_ptr<cGfxIndexBuffer> cDirectXIndexBuffer::GetBuffer() const {
    return std::static_pointer_cast<cGfxIndexBuffer>(m_storage);
}

void cDirectXIndexBuffer::SetData(const uint16_t* indices, uint32_t n) {
    // Starting from zero makes the count end at n, not at the old count plus n.
    m_count = 0;
    Create(n);
    Append(indices, n);
}

void cDirectXIndexBuffer::Bind() {
    EnsureStorage();
    if (g_boundIndices.load() == this)
        return;
    g_boundIndices.store(this);
    if (cGfxDevice* device = cDirectXGraphics::GetGfxDevice())
        device->SetIndices(GetBuffer());
}
