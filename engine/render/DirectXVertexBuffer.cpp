#include "engine/render/DirectXVertexBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/render/DirectXGraphics.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxFormat.h"
#include "engine/core/Log.h"

namespace {
// Written by the main thread's binds; buffers made, resized or destroyed
// on the loading thread clear it only while it still names them.
std::atomic<const cDirectXVertexBuffer*> g_boundVertices{nullptr};

void ForgetIfBound(const cDirectXVertexBuffer* buffer) {
    const cDirectXVertexBuffer* expected = buffer;
    g_boundVertices.compare_exchange_strong(expected, nullptr);
}

bool SameElements(const std::vector<GfxVertexElement>& a, const GfxVertexElement* b, uint32_t n) {
    if (a.size() != n)
        return false;
    for (uint32_t i = 0; i < n; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(GfxVertexElement)) != 0)
            return false;
    return true;
}
} // namespace

const cDirectXVertexBuffer* cDirectXVertexBuffer::GetBound() { return g_boundVertices.load(); }
void cDirectXVertexBuffer::ForgetBound() { g_boundVertices.store(nullptr); }

cDirectXVertexBuffer::cDirectXVertexBuffer(uint32_t fvf, const GfxVertexElement* elements, uint32_t elementCount) {
    SetFormat(fvf, elements, elementCount);
}

cDirectXVertexBuffer::~cDirectXVertexBuffer() {
    ForgetIfBound(this);
    if (m_dynamic)
        UnregisterDeviceResource(this);
}

void cDirectXVertexBuffer::SetFormat(uint32_t fvf, const GfxVertexElement* elements, uint32_t elementCount) {
    const uint32_t n = (elements && elementCount > 0) ? elementCount - 1 : 0; // without the terminator
    if (fvf == m_fvf && (fvf != kDeclarationFvf || SameElements(m_elements, elements, n)))
        return;
    m_declaration.reset();
    m_elements.clear();
    m_fvf = fvf;
    if (fvf == kDeclarationFvf) {
        m_elements.assign(elements, elements + n);
        std::vector<GfxVertexElement> terminated = m_elements;
        terminated.push_back(GFXDECL_END);
        if (cGfxDevice* device = cDirectXGraphics::GetGfxDevice())
            m_declaration = device->CreateVertexDeclaration(terminated.data());
        m_stride = 0;
        for (const GfxVertexElement& e : m_elements)
            m_stride += GfxDeclTypeSize(e.type);
    } else {
        m_stride = GfxGetFVFVertexSize(fvf);
    }
    if (m_capacity != 0) {
        m_buffer.reset();
        m_capacity = 0;
        m_count = 0;
    }
    ForgetIfBound(this);
}

void cDirectXVertexBuffer::CopyFormat(const cDirectXVertexBuffer& other) {
    m_fvf = other.m_fvf;
    m_declaration = other.m_declaration;
    m_elements = other.m_elements;
    m_stride = other.m_stride;
    Create(0);
}

void cDirectXVertexBuffer::Create(uint32_t capacity) {
    if (capacity == m_capacity)
        return;
    std::shared_ptr<cGfxVertexBuffer> old = std::move(m_buffer);
    m_buffer.reset();
    m_capacity = capacity;
    m_count = std::min(m_count, capacity);
    ForgetIfBound(this);
    cGfxDevice* device = cDirectXGraphics::GetGfxDevice();
    if (capacity == 0 || m_stride == 0 || !device)
        return;
    m_buffer = device->CreateVertexBuffer(capacity * m_stride,
                                          m_dynamic ? GFXUSAGE_DYNAMIC | GFXUSAGE_WRITEONLY : 0,
                                          m_fvf == kDeclarationFvf ? 0 : m_fvf,
                                          m_dynamic ? GFXPOOL_DEFAULT : GFXPOOL_MANAGED);
    // A grown buffer keeps what it held.
    const uint32_t keep = old ? std::min<uint32_t>(m_count * m_stride, old->GetSize()) : 0;
    if (m_buffer && keep > 0) {
        void* p = nullptr;
        if (m_buffer->Lock(0, keep, &p, 0) == GFX_OK) {
            std::memcpy(p, old->Data(), keep);
            m_buffer->Unlock();
        }
    }
}

void cDirectXVertexBuffer::Resize(uint32_t count) {
    if (count > m_capacity)
        Create(count + count / 10 + 2);
    m_count = count;
}

void cDirectXVertexBuffer::SetDynamic(bool dynamic) {
    if (dynamic == m_dynamic)
        return;
    m_dynamic = dynamic;
    if (dynamic)
        RegisterDeviceResource(this);
    else
        UnregisterDeviceResource(this);
    m_count = 0;
    Create(0);
}

uint8_t* cDirectXVertexBuffer::Lock(uint32_t first, uint32_t n, int /*flags*/) {
    if (first >= m_count)
        return nullptr;
    if (n == 0 || n > m_count - first)
        n = m_count - first;
    if (n == 0)
        return nullptr;
    void* p = nullptr;
    if (!m_buffer || m_buffer->Lock(first * m_stride, n * m_stride, &p, 0) != GFX_OK || !p) {
        LOG_MSG("vertex buffer lock failed");
        return nullptr;
    }
    return static_cast<uint8_t*>(p);
}

void cDirectXVertexBuffer::Unlock() {
    if (m_buffer && m_buffer->IsLocked())
        m_buffer->Unlock();
}

void cDirectXVertexBuffer::Append(const void* vertices, uint32_t n) {
    m_contentsLost = false;
    if (n == 0)
        return;
    const uint32_t first = m_count;
    Resize(m_count + n);
    if (uint8_t* p = Lock(first, n, kLockDiscard))
        std::memcpy(p, vertices, static_cast<size_t>(n) * m_stride);
    Unlock();
}

void cDirectXVertexBuffer::Assign(const void* vertices, uint32_t n) {
    m_count = 0;
    Append(vertices, n);
}

void cDirectXVertexBuffer::SetData(const void* vertices, uint32_t n) {
    n = std::min(n, m_count);
    if (n == 0)
        return;
    if (uint8_t* p = Lock(0, n, kLockDiscard))
        std::memcpy(p, vertices, static_cast<size_t>(n) * m_stride);
    Unlock();
}

void cDirectXVertexBuffer::Bind() {
    if (g_boundVertices.load() == this)
        return;
    g_boundVertices.store(this);
    cGfxDevice* device = cDirectXGraphics::GetGfxDevice();
    if (!device)
        return;
    device->SetStreamSource(m_buffer, 0, m_stride);
    if (m_fvf == kDeclarationFvf)
        device->SetVertexDeclaration(m_declaration);
    else
        device->SetFVF(m_fvf);
}

uint32_t cDirectXVertexBuffer::GetElementOffset(uint32_t component) const {
    if (m_fvf != kDeclarationFvf) {
        const uint32_t fvf = m_fvf;
        uint32_t offset = 0;
        const bool position = (fvf & GFXFVF_POSITION_MASK) != 0;
        if (component == GFXFVF_XYZ)
            return position ? 0 : m_stride;
        if (position)
            offset += 12;
        if (component == GFXFVF_NORMAL)
            return (fvf & GFXFVF_NORMAL) ? offset : m_stride;
        if (fvf & GFXFVF_NORMAL)
            offset += 12;
        if (component == GFXFVF_DIFFUSE)
            return (fvf & GFXFVF_DIFFUSE) ? offset : m_stride;
        if (fvf & GFXFVF_DIFFUSE)
            offset += 4;
        const uint32_t set = (component >> 8) & 0xF;
        const uint32_t sets = (fvf & GFXFVF_TEXCOUNT_MASK) >> GFXFVF_TEXCOUNT_SHIFT;
        if ((component & 0xFF) == 0 && set >= 1 && set <= sets)
            return offset + 8 * (set - 1);
        return m_stride;
    }
    uint32_t offset = 0;
    for (const GfxVertexElement& e : m_elements) {
        bool match = false;
        if (component == GFXFVF_XYZ)
            match = e.usage == GFXDECLUSAGE_POSITION;
        else if (component == GFXFVF_NORMAL)
            match = e.usage == GFXDECLUSAGE_NORMAL;
        else if ((component & 0xFF) == 0 && ((component >> 8) & 0xF) >= 1)
            match = e.usage == GFXDECLUSAGE_TEXCOORD && e.usageIndex == ((component >> 8) & 0xF) - 1;
        if (match)
            return offset;
        offset += GfxDeclTypeSize(e.type);
    }
    return offset;
}

void cDirectXVertexBuffer::OnResetDevice() {
    if (m_dynamic)
        m_contentsLost = true;
}
