#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/DirectXElementBuffer.h"
#include "platform/gfx/GfxTypes.h"

class cGfxVertexBuffer;
class cGfxVertexDeclaration;

// Vertices described by a flexible vertex format code, or by a declaration
// (the code is then 0xFFFFFFFF). Dynamic buffers join the device-resource
// list.
class cDirectXVertexBuffer : public cDirectXElementBuffer {
public:
    static constexpr uint32_t kDeclarationFvf = 0xFFFFFFFF;

    cDirectXVertexBuffer();
    // elementCount includes the terminator.
    cDirectXVertexBuffer(uint32_t fvf, const GfxVertexElement* elements, uint32_t elementCount);
    ~cDirectXVertexBuffer() override;

    // A new format drops the buffer (count and capacity 0). The same code, or
    // for declarations the same elements, changes nothing.
    void SetFormat(uint32_t fvf, const GfxVertexElement* elements, uint32_t elementCount);
    void CopyFormat(const cDirectXVertexBuffer& other);
    // Turning dynamic on or off drops the contents.
    void SetDynamic(bool dynamic);
    // Locks n vertices from first (n = 0: to the end of the count); null for
    // an empty or out-of-range request.
    uint8_t* Lock(uint32_t first, uint32_t n, int flags) { return LockElements(first, n, flags); }
    void Append(const void* vertices, uint32_t n);
    void Assign(const void* vertices, uint32_t n);
    // Copies min(count, n) vertices to the start; the count stays.
    void SetData(const void* vertices, uint32_t n) { WriteElements(vertices, n); }
    void Bind();
    // Byte offset of a component (GFXFVF_XYZ, GFXFVF_NORMAL, GFXFVF_DIFFUSE or
    // texture set n as n << 8); the vertex size when the buffer lacks it.
    uint32_t GetElementOffset(uint32_t component) const;

    uint32_t GetStride() const { return m_elementSize; }
    uint32_t GetFVF() const { return m_fvf; }
    bool IsContentsLost() const { return m_contentsLost; }
    // For owners that write through Lock: the contents are whole again.
    void MarkContentsWritten() { m_contentsLost = false; }
    const std::vector<GfxVertexElement>& GetElements() const { return m_elements; }
    std::shared_ptr<cGfxVertexBuffer> GetBuffer() const;

    // Nothing is lost on our device; a reset still flags the contents as lost
    // so owners that fill a buffer once refill it, as the reset contract says.
    void OnLostDevice() override {}
    void OnResetDevice() override;

    static const cDirectXVertexBuffer* GetBound();
    static void ForgetBound();

private:
    std::shared_ptr<cGfxBuffer> MakeStorage(cGfxDevice& device, uint32_t bytes, uint32_t usage,
                                            uint32_t pool) override;
    void ForgetBinding() override;
    // Makes the declaration of a declaration format once a device is there.
    void EnsureDeclaration();

    std::shared_ptr<cGfxVertexDeclaration> m_declaration;
    std::vector<GfxVertexElement> m_elements; // without the terminator
    uint32_t m_fvf = 0;
    bool m_contentsLost = false;
};
