/*
 * Keeps vertices in a device buffer together with their layout, given either as an FVF code or as
 * a list of vertex elements. The layout sets the vertex size, so changing it throws away the
 * storage made for the old one. Bind has storage and declaration made, then sends buffer, stride
 * and layout unless the shared atomic record already names this buffer. Dynamic buffers are
 * registered device resources, and a reset marks their contents as lost until vertices are
 * appended again.
 */
#include "engine/render/DirectXVertexBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/render/DirectXGraphics.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxFormat.h"

namespace {
// Written by the main thread's binds; buffers made, resized or destroyed
// on the loading thread clear it only while it still names them.
std::atomic<const cDirectXVertexBuffer*> g_boundVertices{nullptr};

bool SameElements(const std::vector<GfxVertexElement>& a, const GfxVertexElement* b, uint32_t n) {
    // The stored list has no terminator, so n must be counted without it too.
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

cDirectXVertexBuffer::cDirectXVertexBuffer() : cDirectXElementBuffer("vertex") {}

cDirectXVertexBuffer::cDirectXVertexBuffer(uint32_t fvf, const GfxVertexElement* elements, uint32_t elementCount)
    : cDirectXVertexBuffer() {
    SetFormat(fvf, elements, elementCount);
}

cDirectXVertexBuffer::~cDirectXVertexBuffer() {
    ForgetBinding();
    if (m_dynamic)
        UnregisterDeviceResource(this);
}

void cDirectXVertexBuffer::ForgetBinding() {
    const cDirectXVertexBuffer* expected = this;
    g_boundVertices.compare_exchange_strong(expected, nullptr);
}

std::shared_ptr<cGfxBuffer> cDirectXVertexBuffer::MakeStorage(cGfxDevice& device, uint32_t bytes, uint32_t usage,
                                                             uint32_t pool) {
    // An element-list layout has no FVF code of its own, so the device is given 0 and learns the
    // layout from the declaration in Bind.
    return device.CreateVertexBuffer(bytes, usage, m_fvf == kDeclarationFvf ? 0 : m_fvf, pool);
}

std::shared_ptr<cGfxVertexBuffer> cDirectXVertexBuffer::GetBuffer() const {
    return std::static_pointer_cast<cGfxVertexBuffer>(m_storage);
}

void cDirectXVertexBuffer::SetFormat(uint32_t fvf, const GfxVertexElement* elements, uint32_t elementCount) {
    // Callers count the terminator: 4 entries mean 3 real elements. A null list or a count of 0
    // gives none.
    const uint32_t n = (elements && elementCount > 0) ? elementCount - 1 : 0; // without the terminator
    // Setting the same format again keeps the storage and the vertices in it.
    if (fvf == m_fvf && (fvf != kDeclarationFvf || SameElements(m_elements, elements, n)))
        return;
    m_declaration.reset();
    m_elements.clear();
    m_fvf = fvf;
    if (fvf == kDeclarationFvf) {
        m_elements.assign(elements, elements + n);
        EnsureDeclaration();
        m_elementSize = 0;
        // The vertex size is the sum of the element sizes: three floats of position, three of
        // normal and two of texture coordinates make 12 + 12 + 8 = 32 bytes.
        for (const GfxVertexElement& e : m_elements)
            m_elementSize += GfxDeclTypeSize(e.type);
    } else {
        m_elementSize = GfxGetFVFVertexSize(fvf);
    }
    // The storage was sized for the old vertex size, so its vertices go with it and the caller has
    // to write them again.
    if (m_capacity != 0) {
        m_storage.reset();
        m_capacity = 0;
        m_count = 0;
    }
    // Without this the next Bind could return early and leave the device with the old stride and
    // layout.
    ForgetBinding();
}

void cDirectXVertexBuffer::EnsureDeclaration() {
    // Called again from Bind, so a declaration that could not be made for want of a device gets
    // another chance there.
    if (m_fvf != kDeclarationFvf || m_declaration)
        return;
    std::vector<GfxVertexElement> terminated = m_elements;
    // The terminator goes on a copy only; m_elements must hold real elements, as the size and
    // offset loops add up every entry.
    terminated.push_back(GFXDECL_END);
    if (cGfxDevice* device = cDirectXGraphics::GetGfxDevice())
        m_declaration = device->CreateVertexDeclaration(terminated.data());
}

void cDirectXVertexBuffer::CopyFormat(const cDirectXVertexBuffer& other) {
    m_fvf = other.m_fvf;
    // The declaration object is shared with the other buffer, while none of its vertices are
    // taken.
    m_declaration = other.m_declaration;
    m_elements = other.m_elements;
    m_elementSize = other.m_elementSize;
    Create(0);
}

void cDirectXVertexBuffer::SetDynamic(bool dynamic) {
    if (dynamic == m_dynamic)
        return;
    m_dynamic = dynamic;
    // List membership follows m_dynamic exactly, and the destructor relies on that to know whether
    // to unregister.
    if (dynamic)
        RegisterDeviceResource(this);
    else
        UnregisterDeviceResource(this);
    m_count = 0;
    Create(0);
}

void cDirectXVertexBuffer::Append(const void* vertices, uint32_t n) {
    m_contentsLost = false;
    AppendElements(vertices, n);
}

void cDirectXVertexBuffer::Assign(const void* vertices, uint32_t n) {
    // The new vertices replace the old from the start. Going through Append also clears the
    // lost-contents mark.
    m_count = 0;
    Append(vertices, n);
}

void cDirectXVertexBuffer::Bind() {
    // These two come before the early return, so the storage and declaration are seen to even when
    // the record already names this buffer.
    EnsureStorage();
    EnsureDeclaration();
    if (g_boundVertices.load() == this)
        return;
    g_boundVertices.store(this);
    cGfxDevice* device = cDirectXGraphics::GetGfxDevice();
    if (!device)
        return;
    device->SetStreamSource(GetBuffer(), 0, m_elementSize);
    if (m_fvf == kDeclarationFvf)
        device->SetVertexDeclaration(m_declaration);
    else
        device->SetFVF(m_fvf);
}

// Gives the byte offset of a component inside one vertex, or the vertex size when the layout lacks
// it. Texture coordinate sets are asked for by their number, from 1, in bits 8 to 11: 0x100 is the
// first set, 0x200 the second.
uint32_t cDirectXVertexBuffer::GetElementOffset(uint32_t component) const {
    if (m_fvf != kDeclarationFvf) {
        const uint32_t fvf = m_fvf;
        uint32_t offset = 0;
        const bool position = (fvf & GFXFVF_POSITION_MASK) != 0;
        if (component == GFXFVF_XYZ)
            return position ? 0 : m_elementSize;
        if (position)
            offset += 12;
        if (component == GFXFVF_NORMAL)
            return (fvf & GFXFVF_NORMAL) ? offset : m_elementSize;
        if (fvf & GFXFVF_NORMAL)
            offset += 12;
        if (component == GFXFVF_DIFFUSE)
            return (fvf & GFXFVF_DIFFUSE) ? offset : m_elementSize;
        if (fvf & GFXFVF_DIFFUSE)
            offset += 4;
        const uint32_t set = (component >> 8) & 0xF;
        const uint32_t sets = (fvf & GFXFVF_TEXCOUNT_MASK) >> GFXFVF_TEXCOUNT_SHIFT;
        // Sets follow position, normal and diffuse at 8 bytes each. With all three present the
        // offset is 12 + 12 + 4 = 28, so 0x200 gives 28 + 8 = 36.
        if ((component & 0xFF) == 0 && set >= 1 && set <= sets)
            return offset + 8 * (set - 1);
        return m_elementSize;
    }
    // Elements are taken as packed in list order. Usage indices count from 0, so 0x200 looks for
    // index 1; with no match the sum has grown to the full vertex size.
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
    // Only marks the loss; the owner has to supply the vertices again.
    if (m_dynamic)
        m_contentsLost = true;
}
