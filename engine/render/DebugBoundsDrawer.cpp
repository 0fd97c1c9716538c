/*
 * Draws one rectangle of four lines per call from a small vertex buffer that is refilled each time
 * and an index buffer filled once. Draw derives the colour from the object's address, has DrawLoop
 * write the corners, then sets the render state and issues the lines.
 */
#include "engine/render/DebugBoundsDrawer.h"

#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/Material.h"
#include "platform/system/SystemThread.h"

namespace {

struct cOutlineVertex {
    float x, y, z;
    uint32_t colour;
};

// Takes red, green, blue, alpha and packs alpha into the top byte. Clamping first keeps a channel
// from spilling into its neighbour; 0.5 rounds to 128.
uint32_t PackArgb(const float c[4]) {
    auto channel = [](float v) {
        const float clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return static_cast<uint32_t>(clamped * 255.0f + 0.5f);
    };
    return channel(c[3]) << 24 | channel(c[0]) << 16 | channel(c[1]) << 8 | channel(c[2]);
}

} // namespace

cDebugBoundsDrawer::cDebugBoundsDrawer() : m_material(std::make_unique<cMaterial>()) {
    m_vertices.SetFormat(GFXFVF_XYZ | GFXFVF_DIFFUSE, nullptr, 0);
    m_vertices.SetDynamic(true);
    // Each pair of indices is one edge, and the last pair closes the loop.
    const uint16_t loop[8] = {0, 1, 1, 2, 2, 3, 3, 0};
    m_indices.SetData(loop, 8);
    // The lines take their colour from the vertices: one stage without a
    // texture that passes the diffuse colour on.
    m_material->AddStage();
    cTextureStageState stage;
    stage.colorOp = stage.alphaOp = GFXTOP_SELECTARG1;
    stage.colorArg1 = stage.alphaArg1 = GFXTA_DIFFUSE;
    m_material->GetStageBlocks().push_back(stage);
}

cDebugBoundsDrawer::~cDebugBoundsDrawer() = default;

void cDebugBoundsDrawer::ColorFor(const void* object, float out[4]) {
    const auto low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
    // Low bits of 40 give k = 5 and m = 6, so green and blue. A negative value works too: -16
    // gives k = -2 and m = -1, which has all three bits set.
    const int32_t k = (static_cast<int32_t>(low) >> 3) % 7;
    const int32_t m = k + 1;
    out[0] = (m & 1) ? 0.5f : 0.0f;
    out[1] = (m & 2) ? 0.5f : 0.0f;
    out[2] = (m & 4) ? 0.5f : 0.0f;
    out[3] = 1.0f;
}

// Only fills the vertex buffer; Draw issues the lines.
void cDebugBoundsDrawer::DrawLoop(const cBoundBox& box, const float colour[4]) {
    const uint32_t argb = PackArgb(colour);
    const float z = box.min.z;
    const cOutlineVertex corners[4] = {
        {box.min.x, box.min.y, z, argb},
        {box.max.x, box.min.y, z, argb},
        {box.max.x, box.max.y, z, argb},
        {box.min.x, box.max.y, z, argb},
    };
    m_vertices.Assign(corners, 4);
}

bool cDebugBoundsDrawer::Draw(const cBoundBox& box, const cMatrix& world, const void* object) {
    ASSERT_MAIN_THREAD();
    float colour[4];
    ColorFor(object, colour);
    DrawLoop(box, colour);
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    g->SetWorldMatrix(world);
    if (m_indices.GetCount() == 0)
        return false;
    m_vertices.Bind();
    m_indices.Bind();
    const bool depthTest = g->GetDepthTest();
    g->SetDepthTest(false);
    g->SetPrimitiveType(GFXPT_LINELIST);
    m_material->Apply();
    // Two indices make a line, so 8 indices give 4 lines.
    g->DrawIndexed(0, m_vertices.GetCount(), 0, m_indices.GetCount() / 2);
    g->SetDepthTest(depthTest);
    // The primitive type is not saved but set to triangle lists, while the depth test gets its
    // earlier value back.
    g->SetPrimitiveType(GFXPT_TRIANGLELIST);
    return true;
}
