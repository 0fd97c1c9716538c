// A level's settings text read into a level of 24 x 16 cells: whatever the
// text, every building stands inside the grid and every cell belongs to at
// most one building (the one its record names), car depots are unique cells
// of the grid and bounded in number, the timed events are in time order with
// finite times, the workers stay within the pool's bound. Everything a text
// made is freed before its run ends, so the leak check has nothing to chase.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/SceneManager.h"
#include "fuzz/FuzzSupport.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/level/LevelEvent.h"
#include "game/progress/GameProfile.h"

namespace {

std::unique_ptr<cLevelEvent> MakeFuzzEvent(const std::string& type, const std::string&, cGameLevel* level) {
    return std::make_unique<cLevelEvent>(type, level);
}

cGameLevel* FuzzLevel() {
    static cGameLevel* level = [] {
        static cGameProfile profile;
        cGameSide side;
        side.profile = &profile;
        cGameSide::Install(side);
        for (const char* type : {"building_sale", "sale_by_type", "drown_tourist"})
            LevelEventTable::Register(type, &MakeFuzzEvent);
        cSceneManager* manager = cSceneManager::Instance();
        auto* made = new cGameLevel("fuzz_level", cLocationDesc(), manager->GetRoot());
        auto* field = new cGameGeometry("field", made);
        field->Properties().SetByName("width", "24");
        field->Properties().SetByName("height", "16");
        field->GetTransform().SetLocalBox(cBoundBox(cVector3(0, 0, 0), cVector3(960, 640, 0)));
        manager->GetRoot()->UpdateHierarchy(true, true);
        made->GetGrid().Init(field, made, made);
        return made;
    }();
    return level;
}

void CheckLevel(const cGameLevel& level) {
    const cMapGrid& grid = level.GetGrid();
    const std::vector<MapCell>& cells = grid.GetCells();
    std::vector<int> owners(cells.size(), 0);
    for (size_t i = 0; i < grid.GetBuildingCount(); ++i) {
        const CellRect& rect = grid.GetFootprint(i);
        FuzzRequire(rect.x0 >= 0 && rect.y0 >= 0 && rect.x1 <= grid.GetWidth() && rect.y1 <= grid.GetHeight());
        FuzzRequire(rect.x0 < rect.x1 && rect.y0 < rect.y1);
        for (int32_t y = rect.y0; y < rect.y1; ++y)
            for (int32_t x = rect.x0; x < rect.x1; ++x) {
                const size_t cell = static_cast<size_t>(y * grid.GetWidth() + x);
                ++owners[cell];
                FuzzRequire(cells[cell].state == kCellBuilding && cells[cell].occupant == static_cast<int32_t>(i));
            }
    }
    for (size_t cell = 0; cell < cells.size(); ++cell) {
        FuzzRequire(owners[cell] <= 1);
        FuzzRequire((cells[cell].state == kCellBuilding) == (owners[cell] == 1));
    }
    const std::vector<CellRect>& depots = level.GetCarDepots();
    FuzzRequire(depots.size() <= cGameLevel::kMaxCarDepots);
    for (size_t i = 0; i < depots.size(); ++i) {
        FuzzRequire(depots[i].x0 >= 0 && depots[i].x1 <= grid.GetWidth() && depots[i].y1 <= grid.GetHeight());
        for (size_t j = i + 1; j < depots.size(); ++j)
            FuzzRequire(!(depots[i] == depots[j]));
    }
    float previous = -INFINITY;
    for (const auto& event : level.GetTimedEvents()) {
        FuzzRequire(std::isfinite(event->GetTime()) && event->GetTime() >= previous);
        FuzzRequire(std::isfinite(event->GetDuration()) && !event->GetTargets().empty());
        previous = event->GetTime();
    }
    const cGameProfile* profile = cGameSide::Get().profile;
    FuzzRequire(profile->m_workers >= 0 && profile->m_workers <= cGameLevel::kMaxWorkers);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    cGameLevel* level = FuzzLevel();
    {
        cMemoryStream stream(data, static_cast<uint32_t>(size));
        cXmlDocument document;
        document.Load(stream);
        level->LoadSettings(&document.GetRoot());
        CheckLevel(*level);
    }
    // Back to the empty level: no buildings, roads or events (the depots
    // stay, as a restart keeps them).
    level->GetGrid().Init(nullptr, nullptr, nullptr);
    level->LoadSettings(nullptr);
    // The level form is never shown here, so the scene's walk stops at it:
    // its own walk deletes the buildings and road tiles the reset let go.
    level->cGameObject::Update(0.0f);
    return 0;
}
