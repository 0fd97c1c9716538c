// Path search and road routes on random level grids (45% road, 30% free
// ground, 15% under buildings, 10% unavailable; seeded).
//
// BM_FindPath: cMapGrid::FindPathCells from two depot cells at the left
// edge to a 2 x 2 site at the right edge; ours relaxes its cost table with
// a bucket queue, the baseline with a binary-heap Dijkstra (std::push_heap
// over memory it keeps between calls); both share the table set-up, the
// entry choice and the trace, and must leave identical tables and paths
// before anything is timed.
//
// BM_HasRoute: 30 route questions per frame (a car's road cell to a 2 x 2
// site) on 128 x 96: ours is cMapGrid::HasRoute, which answers from its road
// labels; the baseline is the same rule written by hand over flat arrays
// (gridbench::cHandRoads). Once with the roads unchanged between frames,
// once with a road cell laid or taken up before every frame, through
// EditCell, on both sides alike (the cells taken in turn from a fixed list,
// each laid on one pass and taken up on the next, so joins and splits of
// the road pieces both come up): each side brings its labels up to date
// around every cell changed since it last answered (the baseline by the
// same rule by hand, gridbench::cHandRoads::Changed). The baseline's labels
// follow a second grid of the same cells, which it changes in the same
// order: sharing one grid, each side also paid for the other's changes,
// more or less by which side had run last. Identical answers, and answers
// the same as a flood's, are checked first, also after every change of a
// whole pass of the list, and again at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/level/GridSupport.h"
#include "bench/support/Ratio.h"
#include "engine/core/Random.h"
#include "game/level/PathSearch.h"

namespace {

using gridbench::cBenchGrid;

void FillRandom(cMapGrid& grid, unsigned seed) {
    SeedRand(seed);
    for (int32_t i = 0; i < grid.GetCellCount(); ++i) {
        MapCell& cell = *grid.EditCell(i);
        const int r = Rand() % 100;
        cell.state = r < 45 ? kCellRoad : r < 75 ? kCellFree : kCellBuilding;
        cell.available = r < 45 || Rand() % 100 >= 12;
    }
}

// The textbook search the bucket queue replaces: a binary heap of (cost, cell).
class cHeapDijkstra {
public:
    void Relax(const pathsearch::GridView& grid, std::vector<int32_t>& table, int32_t seed) {
        m_heap.clear();
        auto offer = [&](int32_t n, int32_t base) {
            const int32_t cost = base + pathsearch::StepCost(grid.cells[n]);
            if (table[static_cast<size_t>(n)] > cost) {
                table[static_cast<size_t>(n)] = cost;
                m_heap.emplace_back(cost, n);
                std::push_heap(m_heap.begin(), m_heap.end(), std::greater<>());
            }
        };
        for (int32_t i = 0; i < grid.Count(); ++i)
            if (table[static_cast<size_t>(i)] == seed)
                for (int32_t n : pathsearch::NeighboursOf(grid, i).cell)
                    if (n >= 0)
                        offer(n, 0);
        while (!m_heap.empty()) {
            std::pop_heap(m_heap.begin(), m_heap.end(), std::greater<>());
            const auto [cost, cell] = m_heap.back();
            m_heap.pop_back();
            if (table[static_cast<size_t>(cell)] != cost)
                continue;
            for (int32_t n : pathsearch::NeighboursOf(grid, cell).cell)
                if (n >= 0)
                    offer(n, cost);
        }
    }

private:
    std::vector<std::pair<int32_t, int32_t>> m_heap;
};

// A whole FindPath over a table relaxed by relax: set-up, entry, trace.
template <class Relaxation>
bool BaselinePath(const cMapGrid& grid, const std::vector<CellRect>& sources, const CellRect& target,
                  std::vector<int32_t>& table, std::vector<int32_t>& cells, Relaxation&& relax) {
    const pathsearch::GridView view = grid.View();
    cells.clear();
    pathsearch::PrepareFindPath(view, sources, target, table);
    relax(view, table);
    const int32_t entry = pathsearch::FindEntry(view, table);
    if (entry < 0)
        return false;
    cells.push_back(entry);
    pathsearch::TracePath(view, entry, table, cells);
    std::reverse(cells.begin(), cells.end());
    return true;
}

struct cPathScene {
    cBenchGrid bench;
    std::vector<CellRect> depots;
    CellRect site;

    cPathScene(int columns, int rows)
        : bench(columns, rows, cSceneManager::Instance()->GetRoot()),
          depots{{0, rows / 3, 1, rows / 3 + 1}, {0, 2 * rows / 3, 1, 2 * rows / 3 + 1}},
          site{columns - 3, rows / 2, columns - 1, rows / 2 + 2} {
        FillRandom(*bench.grid, static_cast<unsigned>(columns * 1000 + rows));
    }
};

void BM_FindPath(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
    cPathScene scene(columns, rows);
    cMapGrid& grid = *scene.bench.grid;
    cHeapDijkstra heap;
    std::vector<int32_t> ours, base, table;
    auto heapRelax = [&](const pathsearch::GridView& view, std::vector<int32_t>& t) { heap.Relax(view, t, 0); };
    const bool found = grid.FindPathCells(scene.depots, scene.site, ours);
    BaselinePath(grid, scene.depots, scene.site, table, base, heapRelax);
    if (!found || table != grid.GetLastCostTable() || ours != base) {
        state.SkipWithError("the searches disagree (or find no path)");
        return;
    }
    const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
    bench::cRatio heapRatio("FindPath " + size + ": bucket queue vs binary-heap Dijkstra", 1.0, "us");
    const int reps = std::max(2, 200000 / (columns * rows));
    auto oursCall = [&] { benchmark::DoNotOptimize(grid.FindPathCells(scene.depots, scene.site, ours)); };
    auto heapCall = [&] {
        benchmark::DoNotOptimize(BaselinePath(grid, scene.depots, scene.site, table, base, heapRelax));
    };
    bench::cRatio::Warm(oursCall, heapCall, reps);
    for (auto _ : state)
        heapRatio.Round(oursCall, heapCall, reps);
    heapRatio.Report(state, "heap_");
}
BENCHMARK(BM_FindPath)->Args({32, 24})->Args({128, 96})->Args({256, 64})->Iterations(25)->Unit(benchmark::kMillisecond);

constexpr int kQuestions = 30;

// Ours asks the game's grid; the hand's labels follow a second grid of the
// same cells, so that with the roads changing each side lays and takes up
// the same cells in the same order and follows its own changes only.
struct cRouteScene {
    cBenchGrid bench{128, 96, cSceneManager::Instance()->GetRoot()};
    cBenchGrid handGrid{128, 96, cSceneManager::Instance()->GetRoot()};
    std::vector<std::pair<CellRect, CellRect>> questions;
    pathsearch::cSearchScratch scratch;
    gridbench::cHandRoads hand;

    cRouteScene() {
        FillRandom(*bench.grid, 4242);
        FillRandom(*handGrid.grid, 4242);
        const cMapGrid& grid = *bench.grid;
        SeedRand(77);
        while (questions.size() < kQuestions) {
            const int32_t car = Rand() % grid.GetCellCount();
            if (grid.GetCells()[static_cast<size_t>(car)].state != kCellRoad)
                continue;
            const int32_t x = Rand() % 126, y = Rand() % 94;
            questions.push_back({{car % 128, car / 128, car % 128 + 1, car / 128 + 1}, {x, y, x + 2, y + 2}});
        }
    }
    int Ours() {
        int yes = 0;
        for (const auto& [car, site] : questions)
            yes += bench.grid->HasRoute(car, site);
        return yes;
    }
    bool Flood(const CellRect& car, const CellRect& site) {
        const pathsearch::GridView view = bench.grid->View();
        pathsearch::PrepareRoute(view, car, site, scratch.table);
        pathsearch::Relax(view, pathsearch::kRouteSource, scratch);
        return pathsearch::FindEntry(view, scratch.table) >= 0;
    }
    int Base() {
        int yes = 0;
        for (const auto& [car, site] : questions)
            yes += hand.Route(car, site);
        return yes;
    }
    // Cells whose road is laid and taken up in turn: outside every
    // question's rectangles, half of them road to begin with.
    std::vector<int32_t> toggled;
    size_t nextToggle = 0, nextHandToggle = 0;
    // Cells changed since the hand's labels last followed them.
    std::vector<int32_t> handPending;
    void ChooseToggled() {
        const cMapGrid& grid = *bench.grid;
        SeedRand(901);
        int roads = 0, free = 0;
        while (roads + free < 64) {
            const int32_t cell = Rand() % grid.GetCellCount();
            const bool road = grid.GetCells()[static_cast<size_t>(cell)].state == kCellRoad;
            bool inQuestion = false;
            for (const auto& [car, site] : questions)
                inQuestion = inQuestion || car.Contains(cell % 128, cell / 128) || site.Contains(cell % 128, cell / 128);
            if (inQuestion || std::find(toggled.begin(), toggled.end(), cell) != toggled.end() ||
                (road ? roads : free) == 32)
                continue;
            (road ? roads : free) += 1;
            toggled.push_back(cell);
        }
    }
    // Writing through EditCell is how a change of the roads reaches the grid.
    static void Flip(cMapGrid& grid, int32_t index) {
        MapCell& cell = *grid.EditCell(index);
        cell.state = cell.state == kCellRoad ? kCellFree : kCellRoad;
    }
    void Toggle() {
        Flip(*bench.grid, toggled[nextToggle]);
        nextToggle = (nextToggle + 1) % toggled.size();
    }
    void HandToggle() {
        Flip(*handGrid.grid, toggled[nextHandToggle]);
        handPending.push_back(toggled[nextHandToggle]);
        nextHandToggle = (nextHandToggle + 1) % toggled.size();
    }
    void HandFollows() {
        for (const int32_t cell : handPending)
            hand.Changed(*handGrid.grid, cell);
        handPending.clear();
    }
    // Ours, the hand's and a flood's answers alike, counted; the two grids
    // must have had the same changes.
    int Agreeing(int& yes) {
        int agree = 0;
        yes = 0;
        const std::vector<MapCell>& ourCells = bench.grid->GetCells();
        const std::vector<MapCell>& handCells = handGrid.grid->GetCells();
        if (nextToggle != nextHandToggle ||
            !std::equal(ourCells.begin(), ourCells.end(), handCells.begin(), handCells.end(),
                        [](const MapCell& a, const MapCell& b) { return a.state == b.state; }))
            return 0;
        // The labels made whole and those followed change by change must agree.
        gridbench::cHandRoads whole;
        whole.Label(*handGrid.grid);
        HandFollows();
        for (const auto& [car, site] : questions) {
            const bool answer = bench.grid->HasRoute(car, site);
            agree += answer == Flood(car, site) && answer == hand.Route(car, site) && answer == whole.Route(car, site);
            yes += answer;
        }
        return agree;
    }
};

void BM_HasRoute(benchmark::State& state) {
    const bool changeEveryFrame = state.range(0) != 0;
    cRouteScene scene;
    scene.ChooseToggled();
    scene.hand.Label(*scene.handGrid.grid);
    scene.handPending.reserve(1024);
    int yes = 0;
    bool agree = scene.Agreeing(yes) == kQuestions && yes != 0 && yes != kQuestions;
    // Two passes of the list: every cell laid or taken up, then back.
    for (size_t i = 0; agree && changeEveryFrame && i < 2 * scene.toggled.size(); ++i) {
        scene.Toggle();
        scene.HandToggle();
        agree = scene.Agreeing(yes) == kQuestions;
    }
    if (!agree) {
        state.SkipWithError("the route answers disagree (or are all alike)");
        return;
    }
    auto ours = [&] {
        if (changeEveryFrame)
            scene.Toggle();
        benchmark::DoNotOptimize(scene.Ours());
    };
    auto base = [&] {
        if (changeEveryFrame) {
            scene.HandToggle();
            scene.HandFollows();
        }
        benchmark::DoNotOptimize(scene.Base());
    };
    bench::RunRatio(state,
                    std::string("HasRoute x 30 on 128 x 96: road labels vs the same by hand") +
                        (changeEveryFrame ? ", roads changed every frame" : ""),
                    1.3, 20, ours, base);
    if (changeEveryFrame && scene.Agreeing(yes) != kQuestions)
        state.SkipWithError("the route answers disagree after the measurement");
}
BENCHMARK(BM_HasRoute)->Arg(0)->Arg(1)->Iterations(41)->Unit(benchmark::kMillisecond);

} // namespace
