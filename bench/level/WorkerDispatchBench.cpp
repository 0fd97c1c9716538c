// The workers' dispatch of one frame on a 40 x 40 level: 10 buildings wait
// for workers and each asks for them every frame; 40 cars, 30 standing free
// on road cells of the map, 10 out on jobs. Every building asks for more
// cars than can reach it, so each frame walks every car and asks a route
// for every free car on the map, and nothing changes between frames.
//
// Ours: cWorkerFleet::Dispatch with the routes answered by
// cMapGrid::HasRoute (road pieces labelled once per change of the roads).
// Baseline: the same walk with the route test as a search per car: the
// road cells flooded from the car's cell until a cell beside the building
// (pathsearch::PrepareRoute, Relax, FindEntry). Both must give the same
// answers before anything is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/level/GridSupport.h"
#include "bench/support/Ratio.h"
#include "engine/core/Random.h"
#include "game/level/PathSearch.h"
#include "game/ui/WorkerFleet.h"

namespace {

constexpr int kSide = 40;
constexpr int kCars = 40, kBusyCars = 10, kSites = 10;

struct BenchCar : iWorkerCar {
    CellRect cell;
    cBuilding* target = nullptr;
    bool free = true;
    cBuilding* GetTarget() const override { return target; }
    bool IsFree() const override { return free; }
    bool IsVisible() const override { return true; }
    void SendTo(cBuilding* building, float) override {
        target = building;
        free = false;
    }
    void Return() override { target = nullptr; }
};

// The level's side: cars made in order from a list, sites by their footprints.
class BenchYard : public iWorkerYard {
public:
    BenchYard(cMapGrid& grid, bool perCarSearch) : m_grid(grid), m_perCarSearch(perCarSearch) {}
    std::unique_ptr<iWorkerCar> CreateCar() override {
        auto car = std::make_unique<BenchCar>();
        car->cell = cells[made % cells.size()];
        car->free = made >= kBusyCars;
        if (!car->free)
            car->target = Site(kSites + 1); // bound elsewhere
        ++made;
        return car;
    }
    bool HasRoute(const iWorkerCar& car, cBuilding* building) override {
        const CellRect& from = static_cast<const BenchCar&>(car).cell;
        const CellRect& to = footprints[Index(building)];
        if (!m_perCarSearch)
            return m_grid.HasRoute(from, to);
        pathsearch::PrepareRoute(m_grid.View(), from, to, m_scratch.table);
        pathsearch::Relax(m_grid.View(), pathsearch::kRouteSource, m_scratch);
        return pathsearch::FindEntry(m_grid.View(), m_scratch.table) >= 0;
    }
    static cBuilding* Site(size_t i) { return reinterpret_cast<cBuilding*>(0x1000 * (i + 1)); }
    static size_t Index(cBuilding* b) { return reinterpret_cast<uintptr_t>(b) / 0x1000 - 1; }

    std::vector<CellRect> cells;
    std::vector<CellRect> footprints;
    size_t made = 0;

private:
    cMapGrid& m_grid;
    bool m_perCarSearch;
    pathsearch::cSearchScratch m_scratch;
};

// Roads: every fourth row and column, with a few gaps so some sites and cars
// are cut off; sites are 2 x 2 blocks between the roads.
void LayRoads(cMapGrid& grid, BenchYard& a, BenchYard& b) {
    SeedRand(7);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            MapCell& cell = *grid.GetCell(y * kSide + x);
            const bool road = (x % 4 == 0 || y % 4 == 0) && Rand() % 100 >= 8;
            cell.state = road ? kCellRoad : kCellFree;
            if (road && a.cells.size() < kCars * 4 && Rand() % 3 == 0)
                a.cells.push_back({x, y, x + 1, y + 1});
        }
    for (int i = 0; i < kSites + 2; ++i) {
        const int32_t x = 1 + 4 * (i % 9), y = 1 + 4 * (i / 9 * 3 + 2);
        a.footprints.push_back({x, y, x + 2, y + 2});
    }
    b.cells = a.cells;
    b.footprints = a.footprints;
}

void BM_DispatchOverPerCarSearch(benchmark::State& state) {
    gridbench::cBenchGrid bench(kSide, kSide, cSceneManager::Instance()->GetRoot());
    cMapGrid& grid = *bench.grid;
    BenchYard labelled(grid, false), searched(grid, true);
    LayRoads(grid, labelled, searched);
    cWorkerFleet ours(&labelled), base(&searched);
    ours.Resize(kCars);
    base.Resize(kCars);
    for (size_t s = 0; s < kSites; ++s)
        for (size_t c = 0; c < ours.GetCarCount(); ++c)
            if (labelled.HasRoute(*ours.GetCar(c), BenchYard::Site(s)) !=
                searched.HasRoute(*base.GetCar(c), BenchYard::Site(s))) {
                std::fprintf(stderr, "the two route tests disagree (site %zu, car %zu)\n", s, c);
                std::abort();
            }
    int32_t busy = 0;
    const auto frame = [&](cWorkerFleet& fleet) {
        for (size_t s = 0; s < kSites; ++s)
            if (fleet.Dispatch(kCars, BenchYard::Site(s), busy))
                std::abort(); // more cars than exist: no frame may send any
    };
    bench::RunRatio(state, bench::cRatio("ui: worker dispatch per frame (10 sites, 40 cars)", bench::kNoTarget, "us"),
                    50, [&] { frame(ours); }, [&] { frame(base); });
}
BENCHMARK(BM_DispatchOverPerCarSearch)->Iterations(30)->Unit(benchmark::kMicrosecond);

} // namespace
