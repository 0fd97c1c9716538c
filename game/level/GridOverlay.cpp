/*
 * Draws a grid of textured quads over the field, four vertices per cell, from a copy in main
 * memory mirrored in a vertex buffer. SetTile edits only that copy and widens a single dirty
 * range; the next Draw has Upload send the range, or the whole grid when the buffer's contents
 * cannot be relied on. The visual holds no data of its own and reads everything from the overlay
 * that owns it.
 */
#include "game/level/GridOverlay.h"

#include <algorithm>
#include <cstring>

#include "engine/render/DirectXGraphics.h"
#include "engine/render/Material.h"
#include "platform/gfx/GfxTypes.h"

namespace {

// Texture origins of the atlas tiles 0..3; each quad shows a quarter of the
// texture's width and height from there.
constexpr float kTileOrigin[4][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}};
constexpr float kTileSpan = 0.25f;
constexpr float kOverlayZ = -100.0f;

// The corners run left-bottom, left-top, right-top, right-bottom, the order the constructor lays
// them in. Tile 3 covers 0.5 to 0.75 on both texture axes.
void SetQuadTile(OverlayVertex* quad, int tile) {
    const float u = kTileOrigin[tile][0], v = kTileOrigin[tile][1];
    quad[0].u = u, quad[0].v = v;
    quad[1].u = u, quad[1].v = v + kTileSpan;
    quad[2].u = u + kTileSpan, quad[2].v = v + kTileSpan;
    quad[3].u = u + kTileSpan, quad[3].v = v;
}

} // namespace

bool cGridOverlayVisual::Draw() {
    auto* overlay = static_cast<cGridOverlay*>(m_owner);
    if (!overlay || overlay->GetQuadCount() == 0)
        return false;
    // Must come before Bind and DrawQuads, so that tiles changed since the last frame show in this
    // one.
    overlay->Upload();
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    graphics->SetWorldMatrix(overlay->GetTransform().GetWorldMatrix());
    // The quads lie in front of the ground and would hide every building
    // and window drawn after them behind their depth: they tint, they do
    // not occlude.
    const bool depthWrite = graphics->GetDepthWrite();
    graphics->SetDepthWrite(false);
    const float* colour = overlay->GetTransform().GetInheritedColour();
    graphics->SetTextureFactor(colour[0], colour[1], colour[2], colour[3]);
    if (cModelPart* part = overlay->GetPart(); part && part->GetMaterial())
        part->GetMaterial()->Apply();
    overlay->GetBuffer().Bind();
    graphics->DrawQuads(0, overlay->GetQuadCount());
    graphics->SetDepthWrite(depthWrite);
    return true;
}

cGridOverlay::cGridOverlay(cGameObject* field, int32_t columns, int32_t rows, const cBoundBox& box,
                           const cModelInstance& model)
    : cGameObject("overlay", field), m_model(model),
      m_buffer(GFXFVF_XYZ | GFXFVF_TEX1, nullptr, 0) {
    SetVisual(&m_overlayVisual);
    // Drawn in the field's layer: the level puts it over the ground and
    // under the roads, buildings and windows.
    SetSortKey(field ? field->GetSortKey() : 0);
    const float cellWidth = (box.max.x - box.min.x) / static_cast<float>(columns);
    const float cellHeight = (box.max.y - box.min.y) / static_cast<float>(rows);
    m_vertices.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows) * 4);
    OverlayVertex* quad = m_vertices.data();
    for (int32_t row = 0; row < rows; ++row) {
        // Row 0 lies at the box's max y and rows go down from there, so a cell's index is row *
        // columns + column: with 10 columns, row 2, column 3 is cell 23, vertices 92 to 95.
        const float top = box.max.y - static_cast<float>(row) * cellHeight;
        for (int32_t column = 0; column < columns; ++column, quad += 4) {
            const float left = box.min.x + static_cast<float>(column) * cellWidth;
            // Each quad reaches 2 units past its cell on the right and 1 below, so neighbours
            // overlap instead of just touching.
            const float right = left + cellWidth + 2.0f, bottom = top - cellHeight - 1.0f;
            quad[0] = {left, bottom, kOverlayZ, 0, 0};
            quad[1] = {left, top, kOverlayZ, 0, 0};
            quad[2] = {right, top, kOverlayZ, 0, 0};
            quad[3] = {right, bottom, kOverlayZ, 0, 0};
            SetQuadTile(quad, 0);
        }
    }
    m_dirtyEnd = static_cast<uint32_t>(m_vertices.size());
}

// The visual is a member and is destroyed before the cGameObject base, which must not be left
// pointing at it.
cGridOverlay::~cGridOverlay() { SetVisual(nullptr); }

cModelPart* cGridOverlay::GetPart() {
    m_model.LoadMaterials();
    return m_model.GetParts().empty() ? nullptr : &m_model.GetParts().front();
}

void cGridOverlay::SetTile(int32_t cell, int tile) {
    const uint32_t first = static_cast<uint32_t>(cell) * 4;
    if (cell < 0 || first >= m_vertices.size() || tile < 0 || tile > 3)
        return;
    OverlayVertex* quad = &m_vertices[first];
    const float u = kTileOrigin[tile][0], v = kTileOrigin[tile][1];
    // The four tile origins differ, so the first corner alone tells which tile the quad shows; an
    // unchanged tile causes no upload.
    if (quad[0].u == u && quad[0].v == v)
        return;
    SetQuadTile(quad, tile);
    // An empty range is replaced, not widened, or its stale start would be merged in. Changing
    // cells 2 and then 5 gives vertices 8 to 12, then 8 to 24, so cells 3 and 4 are sent too.
    if (m_dirtyEnd <= m_dirtyFirst) {
        m_dirtyFirst = first;
        m_dirtyEnd = first + 4;
    } else {
        m_dirtyFirst = std::min(m_dirtyFirst, first);
        m_dirtyEnd = std::max(m_dirtyEnd, first + 4);
    }
}

void cGridOverlay::Upload() {
    if (!cDirectXGraphics::GetGfxDevice())
        return;
    const auto count = static_cast<uint32_t>(m_vertices.size());
    if (!m_deviceHasAll || m_buffer.IsContentsLost() || m_buffer.GetCount() != count) {
        UploadAll();
        return;
    }
    if (m_dirtyEnd <= m_dirtyFirst)
        return;
    const uint32_t n = m_dirtyEnd - m_dirtyFirst;
    uint8_t* target = m_buffer.Lock(m_dirtyFirst, n, kLockNone);
    // The range stays dirty when the lock fails, so the next Draw tries again.
    if (!target)
        return;
    std::memcpy(target, &m_vertices[m_dirtyFirst], n * sizeof(OverlayVertex));
    m_buffer.Unlock();
    m_uploadedVertices += n;
    m_dirtyFirst = m_dirtyEnd = 0;
}

void cGridOverlay::UploadAll() {
    if (!cDirectXGraphics::GetGfxDevice() || m_vertices.empty())
        return;
    const auto count = static_cast<uint32_t>(m_vertices.size());
    m_buffer.Assign(m_vertices.data(), count);
    m_buffer.MarkContentsWritten();
    // If the buffer did not take every vertex, the flag stays false and the next Upload sends the
    // whole grid again.
    m_deviceHasAll = m_buffer.GetCount() == count;
    m_uploadedVertices += count;
    m_dirtyFirst = m_dirtyEnd = 0;
}
