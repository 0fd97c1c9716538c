#pragma once
#include <vector>

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxTypes.h"

// An element list describing stream 0's vertices.
class cGfxVertexDeclaration : public cGfxResource {
public:
    // The elements without the terminator.
    const std::vector<GfxVertexElement>& GetElements() const { return m_elements; }
    // Bytes up to the end of the furthest element.
    uint32_t GetStride() const { return m_stride; }

private:
    friend class cGfxDevice;
    cGfxVertexDeclaration(std::shared_ptr<GfxDeviceLink> link, std::vector<GfxVertexElement> elements);
    std::vector<GfxVertexElement> m_elements;
    uint32_t m_stride = 0;
};
