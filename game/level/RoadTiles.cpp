/*
 * A road cell's tile, whose index tells which of its four neighbours are road too.
 */
#include "game/level/RoadTiles.h"

#include "engine/render/DirectXGraphics.h"
#include "game/level/MapGrid.h"

cRoadTile::cRoadTile(cGameObject* level, const cMapGrid* grid, int32_t cellIndex)
    : cGameObject("road", level), m_grid(grid), m_cell(cellIndex) {
    InheritsInputHooks<cRoadTile>();
    SetFlag(kFlagAlwaysCollect, true);
    UpdateTile();
}

bool cRoadTile::Render() {
    cDirectXGraphics::Instance()->SetWorldMatrix(GetTransform().GetWorldMatrix());
    return true;
}

void cRoadTile::UpdateTile() {
    if (!m_grid || m_grid->GetWidth() <= 0)
        return;
    const int32_t width = m_grid->GetWidth(), height = m_grid->GetHeight();
    const int32_t x = m_cell % width, y = m_cell / width;
    auto road = [&](int32_t cx, int32_t cy) {
        // Cells beyond the map's edge count as no road.
        if (cx < 0 || cy < 0 || cx >= width || cy >= height)
            return 0;
        return m_grid->GetCell(cy * width + cx)->state == kCellRoad ? 1 : 0;
    };
    // Road just at x - 1 and x + 1 gives 4 + 1 = 5; all four neighbours give 15.
    m_tileIndex = 8 * road(x, y - 1) + 4 * road(x - 1, y) + 2 * road(x, y + 1) + road(x + 1, y);
}

void cRoadTile::Detach() {
    // Without a grid, a later UpdateTile returns at once.
    m_grid = nullptr;
    SetVisible(false);
    MarkForDeletion();
}
