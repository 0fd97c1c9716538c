/*
 * Builds what the grid tests stand on: fake buildings sized by kind, and a grid over a field
 * geometry.
 */
#include "tests/game/level/GridFixture.h"

namespace gridtest {

cFakeBuilding* cFakeHost::Make(const std::string& kind) {
    auto it = sizes.find(kind);
    if (it == sizes.end())
        return nullptr;
    made.push_back(std::make_unique<cFakeBuilding>(kind, it->second.first, it->second.second, &events));
    return made.back().get();
}

void GridFixture::MakeGrid(const std::string& columns, const std::string& rows, float x, float y, float boxWidth,
                           float boxHeight) {
    field = new cGameGeometry("field", level);
    field->Properties().SetByName("width", columns);
    field->Properties().SetByName("height", rows);
    // A negative size means 40 units a cell: "3" columns give 120.
    const float w = boxWidth >= 0.0f ? boxWidth : kCell * std::stof(columns);
    const float h = boxHeight >= 0.0f ? boxHeight : kCell * std::stof(rows);
    field->GetTransform().SetLocalBox(cBoundBox(cVector3(x, y, 0), cVector3(x + w, y + h, 0)));
    cSceneManager::Instance()->GetRoot()->UpdateHierarchy(true, true);
    // Without this the new grid would be constructed while the old one still lives.
    grid.reset();
    grid = std::make_unique<cMapGrid>();
    grid->Init(field, level, &host);
}

} // namespace gridtest
