// One frame of a busy level: 40 buildings, 15 holiday-makers, 30 workers'
// cars and 10 suitcase tourists on a 128 x 96 road grid of 400-unit cells
// (every route outlasts the measurement). Ours is the level's whole frame:
// its clocks, events, rescue, "OnTimer", busy sites, snow and eagles, and
// the update of its children (the walkers walking, the buildings), plus the
// cars' display, each followed by the hierarchy refresh of its tree. The baseline updates a tree of plain objects of the same
// shape (one plain object for every object of the level's tree and of the
// display's), with no level logic: the figure is what the level costs over
// the bare scene walk.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/level/GridSupport.h"
#include "bench/support/Ratio.h"
#include "engine/core/Random.h"
#include "engine/math/Matrix.h"
#include "engine/scene/SceneManager.h"
#include "game/level/Building.h"
#include "game/level/GameLevel.h"
#include "game/level/HumanWalker.h"
#include "game/level/SuitcaseWalker.h"
#include "game/level/WalkerGround.h"
#include "game/level/WorkerCar.h"
#include "game/level/WorkerPool.h"

namespace {

constexpr int kColumns = 128, kRows = 96;
constexpr int kBuildings = 40, kHolidayMakers = 15, kCars = 30, kTourists = 10;
constexpr float kCellSize = 400.0f;
constexpr float kFrame = 1.0f / 60.0f;

// A plain object for every object of the subtree, in the same shape.
void Mirror(const cGameObject& from, cGameObject* parent) {
    for (const cGameObject* child : from.GetChildren())
        Mirror(*child, new cGameObject(child->GetName(), parent));
}

size_t CountTree(const cGameObject& object) {
    size_t n = 1;
    for (const cGameObject* child : object.GetChildren())
        n += CountTree(*child);
    return n;
}

struct cBusyLevel {
    cGameObject* root = cSceneManager::Instance()->GetRoot();
    cGameLevel* level = new cGameLevel("bench_level", cLocationDesc(), root);
    std::unique_ptr<gridbench::cBenchGrid> bench;
    cGameObject* display = new cGameObject("display", root);
    cWorkerPool pool{display};
    cGameObject* plainLevel = new cGameObject("plain_level", root);
    cGameObject* plainDisplay = new cGameObject("plain_display", root);
    size_t walkers = 0;

    cBusyLevel() {
        bench = std::make_unique<gridbench::cBenchGrid>(kColumns, kRows, level, kCellSize);
        cMapGrid& grid = *bench->grid;
        for (int32_t i = 0; i < grid.GetCellCount(); ++i)
            grid.EditCell(i)->state = kCellRoad;
        std::vector<CellRect> work;
        for (int32_t row = 0; row < kRows; row += 12)
            work.push_back({0, row, 1, row + 1});
        cWalkerGround::Install(level, &grid, work);
        SeedRand(5);
        std::vector<cBuilding*> buildings;
        for (int i = 0; i < kBuildings; ++i) {
            auto* building = new cBuilding("building", level);
            const int32_t x = 60 + Rand() % 60, y = Rand() % (kRows - 2);
            building->SetFootprint({x, y, x + 2, y + 2});
            const cVector3 a = grid.CellToWorld(x, y), b = grid.CellToWorld(x + 1, y + 1);
            building->GetTransform().SetWorldMatrix(MatrixTranslation((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f));
            buildings.push_back(building);
        }
        for (int i = 0; i < kHolidayMakers; ++i)
            walkers += cHumanWalker::Spawn(level) != nullptr;
        pool.SetWorkers(kCars);
        for (int i = 0; i < kCars; ++i)
            pool.GetCar(static_cast<size_t>(i))->SendTo(buildings[static_cast<size_t>(i % kBuildings)], 0.0f);
        walkers += kCars;
        for (int i = 0; i < kTourists; ++i)
            walkers += cSuitcaseWalker::Spawn(buildings[static_cast<size_t>(i)], level) != nullptr;
        Mirror(*level, plainLevel);
        Mirror(*display, plainDisplay);
        root->UpdateHierarchy(true, true);
    }
    ~cBusyLevel() { cWalkerGround::Remove(level); }
    // Each side's update, then the hierarchy refresh the scene runs after it.
    void Ours() {
        level->Update(kFrame);
        display->Update(kFrame);
        level->UpdateHierarchy(false, false);
        display->UpdateHierarchy(false, false);
    }
    void Base() {
        plainLevel->Update(kFrame);
        plainDisplay->Update(kFrame);
        plainLevel->UpdateHierarchy(false, false);
        plainDisplay->UpdateHierarchy(false, false);
    }
};

void BM_LevelFrame(benchmark::State& state) {
    cBusyLevel scene;
    const size_t ours = CountTree(*scene.level) + CountTree(*scene.display);
    const size_t base = CountTree(*scene.plainLevel) + CountTree(*scene.plainDisplay);
    if (scene.walkers != kHolidayMakers + kCars + kTourists || ours != base) {
        state.SkipWithError("not the described level, or the plain tree is not its shape");
        return;
    }
    bench::RunRatio(state,
                    bench::cRatio("level frame: 40 buildings, 55 walkers and cars vs the same tree of plain objects",
                                  bench::kNoTarget, "us"),
                    20, [&] { scene.Ours(); }, [&] { scene.Base(); });
    // The walkers must still be on their ways: a frame of arrived walkers
    // measures less than described.
    if (cHumanWalker::GetLiveCount() != kHolidayMakers)
        state.SkipWithError("holiday-makers ended their walks during the measurement");
}
BENCHMARK(BM_LevelFrame)->Iterations(25)->Unit(benchmark::kMicrosecond);

} // namespace
