#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/DeviceResource.h"
#include "engine/render/DirectXIndexBuffer.h"
#include "platform/gfx/GfxTypes.h"

class cGfxVertexBuffer;
class cGfxVertexDeclaration;

// Vertices described by a flexible vertex format code, or by a declaration
// (the code is then 0xFFFFFFFF). Dynamic buffers join the device-resource
// list. Buffers grow like index buffers and keep their contents.
class cDirectXVertexBuffer : public cDeviceResource {
public:
    static constexpr uint32_t kDeclarationFvf = 0xFFFFFFFF;

    cDirectXVertexBuffer() = default;
    // elementCount includes the terminator.
    cDirectXVertexBuffer(uint32_t fvf, const GfxVertexElement* elements, uint32_t elementCount);
    ~cDirectXVertexBuffer() override;

    // A new format drops the buffer (count and capacity 0). The same code, or
    // for declarations the same elements, changes nothing.
    void SetFormat(uint32_t fvf, const GfxVertexElement* elements, uint32_t elementCount);
    void CopyFormat(const cDirectXVertexBuffer& other);
    void Create(uint32_t capacity);
    void Resize(uint32_t count);
    // Turning dynamic on or off drops the contents.
    void SetDynamic(bool dynamic);
    uint8_t* Lock(uint32_t first, uint32_t n, int flags);
    void Unlock();
    void Append(const void* vertices, uint32_t n);
    void Assign(const void* vertices, uint32_t n);
    // Copies min(count, n) vertices to the start; the count stays.
    void SetData(const void* vertices, uint32_t n);
    void Bind();
    // Byte offset of a component (GFXFVF_XYZ, GFXFVF_NORMAL, GFXFVF_DIFFUSE or
    // texture set n as n << 8); the vertex size when the buffer lacks it.
    uint32_t GetElementOffset(uint32_t component) const;

    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetStride() const { return m_stride; }
    uint32_t GetFVF() const { return m_fvf; }
    bool IsDynamic() const { return m_dynamic; }
    bool IsContentsLost() const { return m_contentsLost; }
    // For owners that write through Lock: the contents are whole again.
    void MarkContentsWritten() { m_contentsLost = false; }
    const std::vector<GfxVertexElement>& GetElements() const { return m_elements; }
    const std::shared_ptr<cGfxVertexBuffer>& GetBuffer() const { return m_buffer; }

    // Nothing is lost on our device; a reset still flags the contents as lost
    // so owners that fill a buffer once refill it, as the reset contract says.
    void OnLostDevice() override {}
    void OnResetDevice() override;

    static const cDirectXVertexBuffer* GetBound();
    static void ForgetBound();

private:
    std::shared_ptr<cGfxVertexBuffer> m_buffer;
    std::shared_ptr<cGfxVertexDeclaration> m_declaration;
    std::vector<GfxVertexElement> m_elements; // without the terminator
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint32_t m_stride = 0;
    uint32_t m_fvf = 0;
    bool m_dynamic = false;
    bool m_contentsLost = false;
};
