// The workers' cars and the walkers, per frame.
//
// BM_Dispatch: the worker pool's dispatch for 10 buildings waiting for
// workers on a 128 x 96 grid (62% road, seeded) with 30 cars: 20 visible
// and free (recalled on their way, fading where they stand), 10 parked.
// Each building asks for more cars than the pool has, so every frame asks
// again, as a site does that keeps waiting. Ours is cWorkerPool::
// DispatchWorkers, which asks the grid's road labels whether a visible car
// can reach the site (a parked car needs no road); the baseline walks the
// same cars the same way and answers each such question from road pieces
// labelled by hand over flat arrays (gridbench::cHandRoads), as a careful
// engineer would write the dispatch. Some sites lie where no road from a
// depot reaches: both sides ask about them like any other. The route
// answers are checked identical, and the same as a flood's, first.
//
// BM_WalkerFrame: one frame of 15 holiday-makers, 30 cars and 10 suitcase
// tourists (their full update: moving, turning, sprites, arrival checks)
// against as many plain scene objects moved along copies of the same paths
// at the same speeds (position, height, end check, then the object's own
// update). Cells of 400 units keep every route running for the whole
// measurement.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/level/GridSupport.h"
#include "bench/support/Ratio.h"
#include "engine/core/Random.h"
#include "engine/math/Matrix.h"
#include "engine/scene/SceneManager.h"
#include "game/level/Building.h"
#include "game/level/GameLevel.h"
#include "game/level/HumanWalker.h"
#include "game/level/PathSearch.h"
#include "game/level/SuitcaseWalker.h"
#include "game/level/WalkerGround.h"
#include "game/level/WorkerCar.h"
#include "game/level/WorkerPool.h"

namespace {

using gridbench::cBenchGrid;

constexpr int kColumns = 128, kRows = 96;
constexpr int kSites = 10, kCars = 30, kVisibleCars = 20;
constexpr float kFrame = 1.0f / 60.0f;

// A level with its grid, its work cells down the left edge, and 2 x 2
// building sites toward the right.
struct cWorkerLevel {
    cGameLevel* level = nullptr;
    std::unique_ptr<cBenchGrid> bench;
    std::vector<cBuilding*> sites;

    cWorkerLevel(bool allRoads, float cell) {
        level = new cGameLevel("bench_level", cLocationDesc(), cSceneManager::Instance()->GetRoot());
        bench = std::make_unique<cBenchGrid>(kColumns, kRows, level, cell);
        cMapGrid& grid = *bench->grid;
        SeedRand(7);
        for (int32_t i = 0; i < grid.GetCellCount(); ++i)
            grid.EditCell(i)->state = allRoads || Rand() % 100 < 62 ? kCellRoad : kCellFree;
        std::vector<CellRect> work;
        for (int32_t row = 0; row < kRows; row += 12) {
            grid.EditCell(row * kColumns)->state = kCellRoad;
            work.push_back({0, row, 1, row + 1});
        }
        for (int i = 0; i < kSites; ++i) {
            auto* site = new cBuilding("site", level);
            const int32_t x = 100 + Rand() % 24, y = Rand() % (kRows - 2);
            site->SetFootprint({x, y, x + 2, y + 2});
            const cVector3 a = grid.CellToWorld(x, y), b = grid.CellToWorld(x + 1, y + 1);
            site->GetTransform().SetLocalBox(cBoundBox(cVector3(-cell, -cell, 0), cVector3(cell, cell, 0)));
            site->GetTransform().SetWorldMatrix(MatrixTranslation((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f));
            sites.push_back(site);
        }
        cWalkerGround::Install(level, &grid, work);
    }
    ~cWorkerLevel() {
        cWalkerGround::Remove(level);
        bench.reset();
        delete level;
    }
};

struct cDispatchScene {
    cWorkerLevel world{false, gridbench::kCell};
    cGameObject* display = new cGameObject("display", cSceneManager::Instance()->GetRoot());
    cWorkerPool pool{display};
    pathsearch::cSearchScratch scratch;
    gridbench::cHandRoads hand;

    cDispatchScene() {
        pool.SetWorkers(kCars);
        // Sent, driven a while, recalled: visible, free, standing on a cell.
        for (int i = 0; i < kVisibleCars; ++i)
            pool.GetCar(static_cast<size_t>(i))->SendTo(world.sites[static_cast<size_t>(i % kSites)], 0.0f);
        for (int frame = 0; frame < 30; ++frame)
            for (int i = 0; i < kVisibleCars; ++i)
                pool.GetCar(static_cast<size_t>(i))->Update(0.1f);
        for (cBuilding* site : world.sites)
            pool.RecallWorker(site);
        hand.Label(*world.bench->grid);
    }
    bool Flood(const CellRect& from, const CellRect& site) {
        const pathsearch::GridView view = world.bench->grid->View();
        pathsearch::PrepareRoute(view, from, site, scratch.table);
        pathsearch::Relax(view, pathsearch::kRouteSource, scratch);
        return pathsearch::FindEntry(view, scratch.table) >= 0;
    }
    int Ours() {
        int sent = 0;
        for (cBuilding* site : world.sites)
            sent += pool.DispatchWorkers(kCars + 1, site);
        return sent;
    }
    // The same walk over the cars, each visible free car's route answered by hand.
    bool BaseDispatch(int count, const cBuilding* site) {
        int candidates = 0;
        for (size_t i = 0; i < pool.GetCarCount(); ++i) {
            const cWorkerCar* car = pool.GetCar(i);
            if (car->IsBoundFor(site))
                return false;
            if (car->IsFree() && (!car->IsVisible() || hand.Route(car->GetCell(), site->GetFootprint())))
                ++candidates;
        }
        return candidates >= count;
    }
    int Base() {
        int sent = 0;
        for (cBuilding* site : world.sites)
            sent += BaseDispatch(kCars + 1, site);
        return sent;
    }
};

void BM_Dispatch(benchmark::State& state) {
    cDispatchScene scene;
    int agree = 0, yes = 0, asked = 0, cutOff = 0;
    const std::vector<CellRect>& depots = cWalkerGround::For(scene.world.level)->workCells;
    for (cBuilding* site : scene.world.sites)
        cutOff += std::none_of(depots.begin(), depots.end(), [&](const CellRect& depot) {
            return scene.world.bench->grid->HasRoute(depot, site->GetFootprint());
        });
    for (cBuilding* site : scene.world.sites)
        for (int i = 0; i < kVisibleCars; ++i) {
            const cWorkerCar* car = scene.pool.GetCar(static_cast<size_t>(i));
            if (!car->IsVisible() || !car->IsFree())
                continue;
            const bool answer = scene.world.bench->grid->HasRoute(car->GetCell(), site->GetFootprint());
            agree += answer == scene.Flood(car->GetCell(), site->GetFootprint()) &&
                     answer == scene.hand.Route(car->GetCell(), site->GetFootprint());
            yes += answer;
            ++asked;
        }
    if (asked != kSites * kVisibleCars || agree != asked || yes == 0 || yes == asked || cutOff == 0 ||
        cutOff == kSites || scene.Ours() != 0 || scene.Base() != 0) {
        std::fprintf(stderr, "asked %d agree %d yes %d cut off %d ours %d base %d\n", asked, agree, yes, cutOff,
                     scene.Ours(), scene.Base());
        state.SkipWithError("the scene is not as described, or the route answers disagree");
        return;
    }
    bench::RunRatio(
        state, "worker dispatch, 10 waiting sites x 30 cars on 128 x 96: road labels vs the same by hand", 1.3, 20,
        [&] { benchmark::DoNotOptimize(scene.Ours()); }, [&] { benchmark::DoNotOptimize(scene.Base()); });
}
BENCHMARK(BM_Dispatch)->Iterations(25)->Unit(benchmark::kMillisecond);

// A plain object moved along a copy of a walker's path at its speed.
struct sPlainMover {
    cGameObject* object;
    cPath path;
    float speed;
    float distance = 0.0f;
};

struct cWalkerScene {
    static constexpr float kCell = 400.0f;
    cWorkerLevel world{true, kCell};
    cGameObject* display = new cGameObject("display", cSceneManager::Instance()->GetRoot());
    cGameObject* plains = new cGameObject("plains", cSceneManager::Instance()->GetRoot());
    cWorkerPool pool{display};
    std::vector<cWalker*> walkers;
    std::vector<sPlainMover> movers;

    cWalkerScene() {
        SeedRand(11);
        for (int i = 0; i < 15; ++i)
            if (cHumanWalker* human = cHumanWalker::Spawn(world.level))
                walkers.push_back(human);
        pool.SetWorkers(kCars);
        for (int i = 0; i < kCars; ++i) {
            cWorkerCar* car = pool.GetCar(static_cast<size_t>(i));
            car->SendTo(world.sites[static_cast<size_t>(i % kSites)], 0.0f);
            walkers.push_back(car);
        }
        for (int i = 0; i < 10; ++i) {
            if (auto* tourist = cSuitcaseWalker::Spawn(world.sites[static_cast<size_t>(i)], world.level))
                walkers.push_back(tourist);
        }
        for (cWalker* walker : walkers)
            movers.push_back({new cGameObject("plain", plains), walker->GetPath(), walker->GetSpeed()});
    }
    void Ours() {
        for (cWalker* walker : walkers)
            walker->Update(kFrame);
    }
    void Base() {
        for (sPlainMover& mover : movers) {
            mover.distance += kFrame * mover.speed;
            cVector3 at;
            float distance = mover.distance;
            mover.path.GetPoint(at, distance);
            cMatrix world = mover.object->GetTransform().GetWorldMatrix();
            world.m41 = at.x;
            world.m42 = at.y;
            world.m43 = cWalker::kHeight;
            mover.object->GetTransform().SetWorldMatrix(world);
            if (mover.path.GetLength() <= mover.distance)
                mover.object->SetVisible(false);
            mover.object->Update(kFrame);
        }
    }
};

void BM_WalkerFrame(benchmark::State& state) {
    cWalkerScene scene;
    size_t longEnough = 0;
    for (const cWalker* walker : scene.walkers)
        longEnough += walker->GetPath().GetLength() > walker->GetSpeed() * 60.0f;
    if (scene.walkers.size() != 55 || longEnough != scene.walkers.size()) {
        state.SkipWithError("not 55 walkers with routes longer than the measurement");
        return;
    }
    bench::RunRatio(
        state, bench::cRatio("walker frame: 15 holiday-makers, 30 cars, 10 tourists vs plain objects on the paths",
                             bench::kNoTarget, "us"),
        20, [&] { scene.Ours(); }, [&] { scene.Base(); });
}
BENCHMARK(BM_WalkerFrame)->Iterations(25)->Unit(benchmark::kMicrosecond);

} // namespace
