// Path search and road routes on random level grids (45% road, 30% free
// ground, 15% under buildings, 10% unavailable; seeded).
//
// BM_FindPath: cMapGrid::FindPathCells from two depot cells at the left
// edge to a 2 x 2 site at the right edge; ours relaxes its cost table with
// a bucket queue, the baseline with a binary-heap Dijkstra (std::push_heap
// over memory it keeps between calls); both share the table set-up, the
// entry choice and the trace, and must leave identical tables and paths
// before anything is timed. On 32 x 24 the recursive relaxation the search
// was first written as is measured too.
//
// BM_HasRoute: 30 route questions per frame (a car's road cell to a 2 x 2
// site) on 128 x 96: ours answers from road labels, the baseline floods
// the roads per question. Once with the roads unchanged between frames,
// once with a change before every frame (ours labels again each frame).
// Identical answers are checked first.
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

// The relaxation as first written: depth first, re-entering a cell whenever
// a cheaper cost reaches it.
void FloodRecursive(const pathsearch::GridView& grid, std::vector<int32_t>& table, int32_t x, int32_t y, int32_t cost) {
    if (!grid.Inside(x, y))
        return;
    const int32_t i = y * grid.width + x;
    cost += pathsearch::StepCost(grid.cells[i]) - 1;
    if (table[static_cast<size_t>(i)] <= cost)
        return;
    table[static_cast<size_t>(i)] = cost;
    FloodRecursive(grid, table, x - 1, y, cost + 1);
    FloodRecursive(grid, table, x + 1, y, cost + 1);
    FloodRecursive(grid, table, x, y - 1, cost + 1);
    FloodRecursive(grid, table, x, y + 1, cost + 1);
}

void RelaxRecursive(const pathsearch::GridView& grid, std::vector<int32_t>& table) {
    for (int32_t i = 0; i < grid.Count(); ++i)
        if (table[static_cast<size_t>(i)] == 0) {
            const int32_t x = i % grid.width, y = i / grid.width;
            FloodRecursive(grid, table, x - 1, y, 1);
            FloodRecursive(grid, table, x + 1, y, 1);
            FloodRecursive(grid, table, x, y - 1, 1);
            FloodRecursive(grid, table, x, y + 1, 1);
        }
}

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
    const bool withRecursive = columns * rows <= 32 * 24;
    std::vector<int32_t> recursiveTable, recursivePath;
    auto recursiveCall = [&] {
        benchmark::DoNotOptimize(BaselinePath(grid, scene.depots, scene.site, recursiveTable, recursivePath,
                                              [](const pathsearch::GridView& v, std::vector<int32_t>& t) {
                                                  RelaxRecursive(v, t);
                                              }));
    };
    bench::cRatio recursiveRatio("FindPath " + size + ": bucket queue vs recursive flood", 1.0, "us");
    if (withRecursive) {
        recursiveCall();
        if (recursiveTable != grid.GetLastCostTable() || recursivePath != ours) {
            state.SkipWithError("the recursive flood disagrees");
            return;
        }
        bench::cRatio::Warm(oursCall, recursiveCall, reps);
    }
    bench::cRatio::Warm(oursCall, heapCall, reps);
    for (auto _ : state) {
        heapRatio.Round(oursCall, heapCall, reps);
        if (withRecursive)
            recursiveRatio.Round(oursCall, recursiveCall, reps);
    }
    heapRatio.Report(state, "heap_");
    if (withRecursive)
        recursiveRatio.Report(state, "recursive_");
}
BENCHMARK(BM_FindPath)->Args({32, 24})->Args({128, 96})->Args({256, 64})->Iterations(25)->Unit(benchmark::kMillisecond);

constexpr int kQuestions = 30;

struct cRouteScene {
    cBenchGrid bench{128, 96, cSceneManager::Instance()->GetRoot()};
    std::vector<std::pair<CellRect, CellRect>> questions;
    pathsearch::cSearchScratch scratch;

    cRouteScene() {
        FillRandom(*bench.grid, 4242);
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
            yes += Flood(car, site);
        return yes;
    }
};

void BM_HasRoute(benchmark::State& state) {
    const bool changeEveryFrame = state.range(0) != 0;
    cRouteScene scene;
    int agree = 0, yes = 0;
    for (const auto& [car, site] : scene.questions) {
        const bool answer = scene.bench.grid->HasRoute(car, site);
        agree += answer == scene.Flood(car, site);
        yes += answer;
    }
    if (agree != kQuestions || yes == 0 || yes == kQuestions) {
        state.SkipWithError("the route answers disagree (or are all alike)");
        return;
    }
    // Writing through GetCell is how a change of the roads reaches the grid.
    auto change = [&] {
        if (changeEveryFrame)
            benchmark::DoNotOptimize(scene.bench.grid->GetCell(0));
    };
    auto ours = [&] {
        change();
        benchmark::DoNotOptimize(scene.Ours());
    };
    auto base = [&] {
        change();
        benchmark::DoNotOptimize(scene.Base());
    };
    bench::RunRatio(state,
                    std::string("HasRoute x 30 on 128 x 96: road labels vs flood per call") +
                        (changeEveryFrame ? ", roads changed every frame" : ""),
                    1.0, 20, ours, base);
}
BENCHMARK(BM_HasRoute)->Arg(0)->Arg(1)->Iterations(25)->Unit(benchmark::kMillisecond);

} // namespace
