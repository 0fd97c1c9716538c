/*
 * Builds two textured quads once, in the constructor, and draws either of them as two triangles.
 * Both come from Fill and differ only in their far corner, so one index buffer serves both. Draw
 * changes the depth test for its own call only; ClearDepthStencil stands apart and uses no quad.
 */
#include "engine/render/ScreenQuad.h"

#include "engine/render/DirectXGraphics.h"

namespace {
// The field order must follow the format given in Fill: position, then one texture coordinate
// pair.
struct QuadVertex {
    float x, y, z, u, v;
};

void Fill(cDirectXVertexBuffer& buffer, float right, float bottom) {
    // The corners go round the edge of the quad; the shared index buffer relies on their order to
    // form the two triangles.
    const QuadVertex quad[4] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
        {0.0f, bottom, 0.0f, 0.0f, 0.0f},
        {right, bottom, 0.0f, 1.0f, 0.0f},
        {right, 0.0f, 0.0f, 1.0f, 1.0f},
    };
    buffer.SetFormat(GFXFVF_XYZ | GFXFVF_TEX1, nullptr, 0);
    buffer.Assign(quad, 4);
}
} // namespace

cScreenQuad::cScreenQuad() {
    Fill(m_unit, 1.0f, 1.0f);
    const GfxRect& screen = cDirectXGraphics::Instance()->GetVirtualScreen();
    Fill(m_screen, static_cast<float>(screen.right), static_cast<float>(screen.bottom));
}

cScreenQuad::~cScreenQuad() = default;

void cScreenQuad::Draw(bool screen) {
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    (screen ? m_screen : m_unit).Bind();
    graphics->GetQuadIndexBuffer().Bind();
    const bool depthTest = graphics->GetDepthTest();
    graphics->SetDepthTest(false);
    graphics->DrawIndexed(0, 4, 0, 2);
    graphics->SetDepthTest(depthTest);
}

bool ClearDepthStencil() {
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    if (!g->GetDevice())
        return false;
    g->Clear(GFXCLEAR_ZBUFFER | GFXCLEAR_STENCIL, 0, 1.0f, 0);
    return true;
}
