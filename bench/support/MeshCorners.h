#pragma once
// The corners of a model's picking triangles, three a triangle in the order
// of its indices, read by hand through read-only locks of its buffers: the
// data of a plain picking loop, gathered apart from the walk it is compared
// with, so that a fault of that walk shows as a disagreement of the sides.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/ModelInstance.h"
#include "platform/gfx/GfxTypes.h"

namespace bench {

inline std::vector<cVector3> ReadMeshCorners(cModelInstance& model) {
    std::vector<cVector3> corners;
    const cDirectXVertexBuffer* vb = model.GetDrawVertexBuffer();
    const cGSceneMesh* mesh = model.GetMesh();
    if (!vb || !mesh)
        return corners;
    const uint32_t offset = vb->GetElementOffset(GFXFVF_XYZ), stride = vb->GetStride();
    const uint32_t count = model.GetVertexEnd() - model.GetFirstVertex();
    const uint8_t* vertices = model.LockVertices(kLockReadOnly);
    const uint16_t* indices = model.LockIndices(kLockReadOnly);
    if (vertices && indices)
        for (uint32_t k = 0; k + 3 <= mesh->indices.Size(); k += 3) {
            if (indices[k] >= count || indices[k + 1] >= count || indices[k + 2] >= count)
                break;
            for (uint32_t c = 0; c < 3; ++c) {
                float xyz[3];
                std::memcpy(xyz, vertices + static_cast<size_t>(indices[k + c]) * stride + offset, sizeof xyz);
                corners.emplace_back(xyz[0], xyz[1], xyz[2]);
            }
        }
    if (indices)
        model.UnlockIndices();
    if (vertices)
        model.UnlockVertices();
    return corners;
}

} // namespace bench
