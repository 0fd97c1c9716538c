// Path search and road routes: hand-made grids with the paths they must
// give, and random grids on which the cost tables, the paths and the route
// answers must equal those of plain reference searches.
#include <gtest/gtest.h>

#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/level/GridFixture.h"

using namespace gridtest;

namespace {

using Cells = std::vector<std::pair<int32_t, int32_t>>;

// Load may be called many times in one test, and each call lays out a new map and sets sources and
// target afresh. Path then gives the grid's answer as (x, y) pairs, which read more easily against
// the drawn maps than cell indices.
class PathSearchTest : public GridFixture {
protected:
    // Rows of the map, one character per cell: '.' free, '~' water, '#' road,
    // 'B' a building, 'X' unavailable, 'R' a road on an unavailable cell,
    // 'S' a source cell, 'T' a target cell. Sources and target are the
    // rectangles around their letters.
    void Load(const std::vector<std::string>& rows) {
        // The first row sets the width, so there must be at least one row and the others must be
        // just as long.
        MakeGrid(std::to_string(rows[0].size()), std::to_string(rows.size()));
        // Emptied because Grow only widens: without this the letters of the previous map would
        // still stretch the rectangles of the next one.
        sources = {};
        target = {};
        for (int32_t y = 0; y < static_cast<int32_t>(rows.size()); ++y) {
            for (int32_t x = 0; x < static_cast<int32_t>(rows[0].size()); ++x) {
                const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                if (c == '~')
                    Cell(x, y).water = 1;
                // An 'R' passes through two of these tests: the road is laid first, and only then
                // is the cell made unavailable.
                if (c == '#' || c == 'R')
                    grid->PlaceRoad(Index(x, y));
                if (c == 'B')
                    grid->PlaceBuilding(Index(x, y), "kiosk", true);
                if (c == 'X' || c == 'R')
                    Cell(x, y).available = false;
                if (c == 'S')
                    Grow(sources, x, y);
                if (c == 'T')
                    Grow(target, x, y);
            }
        }
    }
    static void Grow(CellRect& r, int32_t x, int32_t y) {
        // Rectangles are half open, so one that holds a cell has x1 and y1 of at least 1. Both
        // being 0 therefore marks a rectangle that has no letter yet, even when the first letter
        // stands at (0, 0).
        if (r.x1 == 0 && r.y1 == 0) {
            r = {x, y, x + 1, y + 1};
            return;
        }
        // The result is the bounding box of the letters: (0, 0) and then (2, 1) give {0, 0, 3, 2},
        // so cells between the letters belong to it whatever character they bear.
        r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x + 1), std::max(r.y1, y + 1)};
    }
    // Cell indices run row by row, so in a grid 5 wide cell 7 becomes (2, 1). The success flag is
    // dropped here; a failed search shows as an empty list.
    Cells Path(const std::vector<CellRect>& from, const CellRect& to) {
        std::vector<int32_t> cells;
        grid->FindPathCells(from, to, cells);
        Cells out;
        for (int32_t c : cells)
            out.emplace_back(c % grid->GetWidth(), c / grid->GetWidth());
        return out;
    }

    CellRect sources;
    CellRect target;
};

// A path begins on a source cell and ends on the cell beside the target, so the target's own cells
// never appear in the expected lists.
TEST_F(PathSearchTest, PathsPreferRoadsThenFreeGroundThenBuildings) {
    struct Case {
        const char* name;
        std::vector<std::string> map;
        Cells path;
    };
    // Entering a cell costs 1, plus 10 on free ground or 20 on a building. Three free cells cost
    // 33 against 5 for the five road cells below them. One free cell costs 11, which loses to
    // seven road cells but beats thirteen. Where costs are equal, the order left, right, up, down
    // decides, so the tie cases pin the exact cells and not just the length.
    const Case cases[] = {
        {"free ground only", {"S....T"}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"a road detour beats three free cells", {"S...T", "#####"},
         {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {"a road detour of seven beats one free cell", {"S.T", "#.#", "#.#", "###"},
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {2, 2}, {2, 1}}},
        {"one free cell beats a road detour of thirteen", {"S.T", "#.#", "#.#", "#.#", "#.#", "#.#", "###"},
         {{0, 0}, {1, 0}}},
        {"water is passable ground", {"S~~T"}, {{0, 0}, {1, 0}, {2, 0}}},
        {"a target walled in by buildings", {"S.BBB.", "..BTB.", "..BBB."}, {{0, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {"unavailable cells block", {"S.X.T", "..X..", "..X.."}, {}},
        {"a road on an unavailable cell passes", {"S.X.T", "..R..", "..X.."},
         {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {3, 0}}},
        {"a target beside the source: one point", {"ST"}, {{0, 0}}},
        {"entry ties go to the left neighbour", {"S.", ".T"}, {{0, 0}, {0, 1}}},
        {"entry ties: right before up and down", {"..S", ".T."}, {{2, 0}, {2, 1}}},
        {"entry and trace ties: left before right", {".S.", ".X.", ".T."}, {{1, 0}, {0, 0}, {0, 1}, {0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.map);
        EXPECT_EQ(Path({sources}, target), c.path);
    }
}

TEST_F(PathSearchTest, SeveralSourceRectanglesAndCellsOutsideTheGrid) {
    Load({"......", "......", "......"});
    EXPECT_EQ(Path({{-3, -3, 1, 1}}, {3, 0, 9, 9}), (Cells{{0, 0}, {1, 0}, {2, 0}}))
        << "only the cells inside take part";
    EXPECT_EQ(Path({{-3, 0, -1, 3}}, {3, 0, 4, 1}), Cells{}) << "a source wholly outside finds nothing";
    EXPECT_EQ(Path({{0, 0, 1, 1}}, {7, 0, 9, 3}), Cells{}) << "a target wholly outside finds nothing";
    // The second source reaches the target over one free cell at cost 11; from the first, the cell
    // left of the target costs 44. All sources compete in one search, and their order in the list
    // does not matter here.
    EXPECT_EQ(Path({{0, 2, 1, 3}, {5, 0, 6, 1}}, {3, 0, 4, 1}), (Cells{{5, 0}, {4, 0}}));
    // The rectangles share cell (1, 0). It counts as target, which leaves (0, 0) as the only
    // source, directly beside it.
    EXPECT_EQ(Path({{0, 0, 2, 1}}, {1, 0, 2, 1}), (Cells{{0, 0}})) << "the target wins where it covers a source";
}

TEST_F(PathSearchTest, TheWalkerGetsCellCentresFromTheSourceSide) {
    // Keeps the points in the order they arrive, so the test checks the direction of the path as
    // well as its cells.
    struct cRecorder : iPathReceiver {
        void AddPathPoint(float x, float y) override { points.emplace_back(x, y); }
        std::vector<std::pair<float, float>> points;
    } walker;
    Load({"S..T"});
    grid->FindPath({sources}, target, walker);
    // The expected centres lie 40 apart and start at 20, so cell (2, 0) is at (100, 20). These
    // small whole numbers are exact as floats, which lets the test compare with plain equality.
    EXPECT_EQ(walker.points, (std::vector<std::pair<float, float>>{{20, 20}, {60, 20}, {100, 20}}));
    Load({"SX.T"});
    grid->FindPath({sources}, target, walker);
    // The walker is not emptied between the two searches: the three points are those of the first
    // map, and the blocked search must leave them as they are.
    EXPECT_EQ(walker.points.size(), 3u) << "no path adds nothing";
}

TEST_F(PathSearchTest, RoutesFollowConnectedRoadsOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> map;
        bool route;
    };
    // A route needs at least one road cell outside both rectangles, and an unbroken chain of such
    // cells, joined side to side, from one beside S to one beside T. So "ST" has no route,
    // although the path search answers the same map with one point.
    const Case cases[] = {
        {"joined by a road", {"S###T"}, true},
        {"a road round a corner", {"S#..", ".##T"}, true},
        {"a road on an unavailable cell", {"S#R#T"}, true},
        {"free ground between", {"S#.#T"}, false},
        {"a building between", {"S#B#T"}, false},
        {"B's road joins nothing of A's", {"S.##T"}, false},
        {"A touches no road at all", {"S....T"}, false},
        {"side by side, no road", {"ST"}, false},
        {"diagonal roads do not join", {"S#..", "..#T"}, false},
        // Pieces that meet only further down, after each arm was begun apart.
        {"arms joined at the bottom", {"S.#.#.T", "#.#.#.#", "#######"}, true},
        {"a stair joined from the right", {"S.....", "#...#.", "#..##.", "#.##..", "####.T", "...###"}, true},
        {"arms joined at the bottom, one cut off", {"S.#.#.T", "#.#.#.#", "####.##"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.map);
        EXPECT_EQ(grid->HasRoute(sources, target), c.route);
    }
}

TEST_F(PathSearchTest, RoutesSeeRoadsLaidLaterAndIgnoreRoadsInsideTheRectangles) {
    Load({"#.###"});
    // Both rectangles lie on road cells, but those do not count. Only cells 1 to 3 can carry the
    // route, and cell 1 is still free ground.
    const CellRect a{0, 0, 1, 1}, b{4, 0, 5, 1};
    EXPECT_FALSE(grid->HasRoute(a, b));
    grid->PlaceRoad(1);
    EXPECT_TRUE(grid->HasRoute(a, b)) << "a road laid joins the pieces";
    EXPECT_TRUE(grid->HasRoute({-5, -5, 1, 1}, {4, 0, 9, 9})) << "rectangles partly outside";
    EXPECT_FALSE(grid->HasRoute({0, 0, 2, 1}, {2, 0, 5, 1})) << "no road cell outside both";
    EXPECT_FALSE(grid->HasRoute({1, 0, 2, 1}, {0, 0, 5, 1})) << "b covers all of a";
    EXPECT_TRUE(grid->HasRoute({2, 0, 3, 1}, {0, 0, 1, 1})) << "a road piece inside a starts nothing, those beside it do";
    // With cells 1 to 3 covered, roads 0 and 4 are left. Road 0 touches only a and road 4 touches
    // only b, so nothing links them.
    EXPECT_FALSE(grid->HasRoute({1, 0, 2, 1}, {2, 0, 4, 1})) << "roads that meet only where a touches b";
    EXPECT_TRUE(grid->HasRoute({1, 0, 2, 1}, {3, 0, 4, 1})) << "a road beside both";
    // The state is written through the pointer and not through PlaceRoad, so the grid must notice
    // the change by itself. Without cell 2, road 1 beside a is cut off from road 3 beside b.
    grid->EditCell(2)->state = kCellFree;
    EXPECT_FALSE(grid->HasRoute(a, b)) << "cells written directly count too";
    grid->Init(nullptr, nullptr, nullptr);
    EXPECT_FALSE(grid->HasRoute({0, 0, 1, 1}, {1, 0, 2, 1})) << "a reset removes the roads";
}

// The worker pool keeps its "no route" answers while the change count
// stays: reading the cells must not throw them away.
TEST_F(PathSearchTest, ReadingCellsKeepsWhatTheGridKnowsOfItsRoads) {
    Load({"S###T"});
    ASSERT_TRUE(grid->HasRoute(sources, target));
    // Taken after the first route question, so whatever the grid worked out to answer it is
    // already in place when the reads begin.
    const uint32_t changes = grid->GetChangeCount();
    cMapGrid& writable = *grid;
    for (int32_t i = 0; i < writable.GetCellCount(); ++i)
        ASSERT_NE(writable.GetCell(i), nullptr);
    EXPECT_EQ(grid->GetChangeCount(), changes) << "reads through a writable grid";
    // The cell already has a road, so the call changes nothing and the count has to stay.
    grid->PlaceRoad(Index(2, 0));
    EXPECT_EQ(grid->GetChangeCount(), changes) << "a road refused on a road";
    EXPECT_TRUE(grid->HasRoute(sources, target));

    grid->EditCell(Index(2, 0))->state = kCellFree;
    EXPECT_NE(grid->GetChangeCount(), changes);
    EXPECT_FALSE(grid->HasRoute(sources, target)) << "a cell written is seen";
}

TEST_F(PathSearchTest, AWholeMaximumGridIsSearchedWithoutRecursion) {
    MakeGrid("128", "128");
    // A road snaking through every other row: the cheapest path is as long
    // as the grid has cells in those rows.
    for (int32_t y = 0; y < 128; ++y) {
        const bool roadRow = y % 2 == 0;
        // The connector lies at column 127 in row 1, column 0 in row 3, and so on in turn, so each
        // road row must be walked from end to end before the next can be reached.
        const int32_t connector = (y / 2) % 2 == 0 ? 127 : 0;
        for (int32_t x = 0; x < 128; ++x) {
            if (roadRow || x == connector)
                grid->PlaceRoad(Index(x, y));
            // Free ground here would offer a shortcut: stepping down from (0, 0) would reach (0,
            // 2) at cost 12 instead of 256 along the road. The connectors become unavailable too,
            // but a road stays passable on such a cell.
            if (!roadRow)
                Cell(x, y).available = false;
        }
    }
    std::vector<int32_t> cells;
    ASSERT_TRUE(grid->FindPathCells({{0, 0, 1, 1}}, {1, 126, 2, 127}, cells));
    // 63 full rows, 63 connectors and row 126 from column 127 to column 2.
    EXPECT_EQ(cells.size(), 63u * 128u + 63u + 126u);
    // The target is the last connector, at column 0 of row 127, so the route has to follow the
    // snake through all the road rows.
    EXPECT_TRUE(grid->HasRoute({0, 0, 1, 1}, {0, 127, 1, 128}));
    EXPECT_TRUE(grid->HasRoute({0, 0, 1, 1}, {1, 126, 2, 127}));
}

// --- reference searches ------------------------------------------------------------------------

// The searches written as plainly as they are described, with a textbook
// Dijkstra beside the recursive relaxation.
struct cReferenceGrid {
    int32_t width, height;
    // Held by reference: the tests build this object once and then edit the grid, and each table
    // is made from the cells as they stand at that moment. The width and height are copies, so the
    // grid must keep its size meanwhile.
    const std::vector<MapCell>& cells;

    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Water is a flag beside the state and is not looked at, so a free cell under water costs the
    // same as dry ground.
    int32_t Surcharge(int32_t i) const {
        const int32_t s = cells[static_cast<size_t>(i)].state;
        return s == kCellRoad ? 0 : s == kCellFree ? 10 : 20;
    }
    // Clips cell by cell, so a rectangle partly or wholly off the grid is allowed, and an empty
    // one writes nothing.
    void Fill(std::vector<int32_t>& t, const CellRect& r, int32_t v) const {
        for (int32_t y = r.y0; y < r.y1; ++y)
            for (int32_t x = r.x0; x < r.x1; ++x)
                if (Inside(x, y))
                    t[static_cast<size_t>(y * width + x)] = v;
    }
    // Starting table for a path search: 0 is a source, -2 the target, -3 a blocked cell and
    // 2147483647 one not reached yet. The searches only replace larger values, so the negative
    // marks and the sources survive them. The target is filled last and thus wins over sources;
    // both also overwrite blocked cells.
    std::vector<int32_t> PathTable(const std::vector<CellRect>& from, const CellRect& to) const {
        std::vector<int32_t> t(cells.size());
        for (size_t i = 0; i < cells.size(); ++i)
            t[i] = (cells[i].state == kCellRoad || cells[i].available) ? 2147483647 : -3;
        for (const CellRect& r : from)
            Fill(t, r, 0);
        Fill(t, to, -2);
        return t;
    }
    // Only road cells are open here, and a is marked -1 and not 0. Cheapest skips negative values,
    // so a target directly beside a finds no entry there; with 0, two touching rectangles would
    // count as a route without any road.
    std::vector<int32_t> RouteTable(const CellRect& a, const CellRect& b) const {
        std::vector<int32_t> t(cells.size());
        for (size_t i = 0; i < cells.size(); ++i)
            t[i] = cells[i].state == kCellRoad ? 2147483647 : -3;
        Fill(t, a, -1);
        Fill(t, b, -2);
        return t;
    }
    // Left, right, up, down. This order settles ties in Cheapest, so changing it changes the paths
    // that the grid is compared with.
    static constexpr int32_t kDx[4] = {-1, 1, 0, 0};
    static constexpr int32_t kDy[4] = {0, 0, -1, 1};

    // The cost passed in already includes the step but not yet the surcharge of this cell.
    void Flood(std::vector<int32_t>& t, int32_t x, int32_t y, int32_t cost) const {
        if (!Inside(x, y))
            return;
        const int32_t i = y * width + x;
        cost += Surcharge(i);
        // Stops at marks, at sources and at cells already reached as cheaply. Costs grow by at
        // least 1 per step, so coming back to a cell on the same walk ends here, and this ends the
        // recursion.
        if (t[static_cast<size_t>(i)] <= cost)
            return;
        t[static_cast<size_t>(i)] = cost;
        for (int k = 0; k < 4; ++k)
            Flood(t, x + kDx[k], y + kDy[k], cost + 1);
    }
    // Seeds are found by their value while the table is being filled. That works because flooded
    // cells get costs of 1 or more and so cannot be mistaken for a seed of 0 or -1.
    void FloodFrom(std::vector<int32_t>& t, int32_t seed) const {
        for (int32_t i = 0; i < width * height; ++i)
            if (t[static_cast<size_t>(i)] == seed)
                for (int k = 0; k < 4; ++k)
                    Flood(t, i % width + kDx[k], i / width + kDy[k], 1);
    }
    void Dijkstra(std::vector<int32_t>& t, int32_t seed) const {
        using Item = std::pair<int32_t, int32_t>; // cost, cell
        // std::greater puts the smallest pair on top, which makes the cheapest open cell come out
        // first; the cell index only orders equal costs.
        std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
        auto relax = [&](int32_t x, int32_t y, int32_t base) {
            if (!Inside(x, y))
                return;
            const int32_t i = y * width + x, cost = base + 1 + Surcharge(i);
            if (t[static_cast<size_t>(i)] > cost) {
                t[static_cast<size_t>(i)] = cost;
                open.emplace(cost, i);
            }
        };
        // All seeds are expanded before the queue is read, each at base 0, so several sources
        // spread together and a cell gets the cost from whichever is nearest. The seeds themselves
        // are never queued.
        for (int32_t i = 0; i < width * height; ++i)
            if (t[static_cast<size_t>(i)] == seed)
                for (int k = 0; k < 4; ++k)
                    relax(i % width + kDx[k], i / width + kDy[k], 0);
        while (!open.empty()) {
            const auto [cost, i] = open.top();
            open.pop();
            if (t[static_cast<size_t>(i)] != cost)
                continue;
            for (int k = 0; k < 4; ++k)
                relax(i % width + kDx[k], i / width + kDy[k], cost);
        }
    }
    // The cheapest usable neighbour, first of equals; best is updated.
    int32_t Cheapest(const std::vector<int32_t>& t, int32_t i, int32_t& best) const {
        int32_t chosen = -1;
        for (int k = 0; k < 4; ++k) {
            const int32_t x = i % width + kDx[k], y = i / width + kDy[k];
            if (!Inside(x, y))
                continue;
            const int32_t v = t[static_cast<size_t>(y * width + x)];
            // The strict comparison keeps the first of equal neighbours. It also rejects unreached
            // cells, since 2147483647 is not below even the largest starting best.
            if (v >= 0 && v < best)
                best = v, chosen = y * width + x;
        }
        return chosen;
    }
    std::vector<int32_t> Trace(const std::vector<int32_t>& t) const {
        // best is carried from one target cell to the next, row by row, so a later target cell
        // takes over the entry only with a strictly cheaper neighbour.
        int32_t best = 2147483647, entry = -1;
        for (int32_t i = 0; i < width * height; ++i)
            if (t[static_cast<size_t>(i)] == -2)
                if (int32_t n = Cheapest(t, i, best); n >= 0)
                    entry = n;
        if (entry < 0)
            return {};
        std::vector<int32_t> path{entry};
        for (int32_t at = entry;;) {
            // Starting from the cell's own cost demands a strictly cheaper neighbour at each step,
            // so the walk cannot circle. In a path table it ends on a source with cost 0. A route
            // table has no 0, so there it ends when the road cell beside a, at cost 1, finds
            // nothing cheaper.
            int32_t b = t[static_cast<size_t>(at)];
            if (b <= 0)
                break;
            at = Cheapest(t, at, b);
            if (at < 0)
                break;
            path.push_back(at);
        }
        // The walk ran from the target back to the source, so it is returned reversed.
        return {path.rbegin(), path.rend()};
    }
};

// A random rectangle of 1..3 cells a side, anywhere on (or a little off) the grid.
CellRect RandomRect(int32_t width, int32_t height) {
    // On 40 columns x runs from -1 to 40, so a rectangle can also lie wholly outside, and the
    // searches must then find nothing.
    const int32_t x = Rand() % (width + 2) - 1, y = Rand() % (height + 2) - 1;
    return {x, y, x + 1 + Rand() % 3, y + 1 + Rand() % 3};
}

// 200 random 40 x 30 grids of roads, free ground, water, buildings and
// unavailable cells: our tables equal both references' and our paths and
// routes equal those traced over them.
TEST_F(PathSearchTest, RandomGridsMatchTheReferenceSearches) {
    MakeGrid("40", "30");
    const cReferenceGrid ref{grid->GetWidth(), grid->GetHeight(), grid->GetCells()};
    int found = 0, routes = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(testing::Message() << "grid " << round);
        for (int32_t i = 0; i < grid->GetCellCount(); ++i) {
            MapCell& cell = *grid->EditCell(i);
            const int r = Rand() % 100;
            // One roll shares out the states: 55 in 100 road, 30 free ground, 15 buildings.
            // Availability is rolled apart from it, so roads on unavailable cells turn up as well.
            cell.state = r < 55 ? kCellRoad : r < 85 ? kCellFree : kCellBuilding;
            cell.available = Rand() % 100 >= 12;
            cell.water = cell.state == kCellFree && Rand() % 4 == 0;
        }
        std::vector<CellRect> from{RandomRect(40, 30)};
        // Odd rounds search from two rectangles, which may overlap each other or the target.
        if (round % 2)
            from.push_back(RandomRect(40, 30));
        const CellRect to = RandomRect(40, 30);

        std::vector<int32_t> ours;
        const bool ok = grid->FindPathCells(from, to, ours);
        std::vector<int32_t> byDijkstra = ref.PathTable(from, to);
        ref.Dijkstra(byDijkstra, 0);
        // The whole table is compared, marks included, so the grid must use the same values as
        // PathTable for sources, target, blocked and unreached cells.
        ASSERT_EQ(grid->GetLastCostTable(), byDijkstra);
        // The recursive relaxation is slow (it re-enters cells depth first):
        // a tenth of the grids show it agrees with the textbook search.
        if (round % 10 == 0) {
            std::vector<int32_t> byFlood = ref.PathTable(from, to);
            ref.FloodFrom(byFlood, 0);
            ASSERT_EQ(byFlood, byDijkstra);
        }
        // The lists must match cell for cell, so the grid has to break ties as Cheapest and Trace
        // do, not merely find a path of equal cost.
        ASSERT_EQ(ours, ref.Trace(byDijkstra));
        EXPECT_EQ(ok, !ours.empty());
        found += ok;

        // A route question takes a single rectangle as its start, so the second source of odd
        // rounds is left out on both sides.
        const bool route = grid->HasRoute(from[0], to);
        std::vector<int32_t> roads = ref.RouteTable(from[0], to);
        // The seed is -1 because RouteTable marks a that way. All open cells are roads, so the
        // costs simply count road cells, and a trace that is not empty means there is a route.
        ref.Dijkstra(roads, -1);
        EXPECT_EQ(route, !ref.Trace(roads).empty());
        routes += route;
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(found, 100);
    EXPECT_GT(routes, 10);
    EXPECT_LT(routes, 190);
}

// Roads laid and taken up a few cells at a time between the questions
// (joining pieces, splitting them, now and then more cells than the grid
// follows one by one): every answer equals the reference's on the grid as
// it is then.
TEST_F(PathSearchTest, RoutesFollowRoadsChangedAFewCellsAtATime) {
    MakeGrid("40", "30");
    const cReferenceGrid ref{grid->GetWidth(), grid->GetHeight(), grid->GetCells()};
    for (int32_t i = 0; i < grid->GetCellCount(); ++i)
        grid->EditCell(i)->state = Rand() % 100 < 60 ? kCellRoad : kCellFree;
    int routes = 0, questions = 0;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        // Steps 59, 119, 179, 239 and 299 edit 100 cells at once, the others 1 to 3. A cell may be
        // drawn twice or be given the state it already has.
        const int changes = step % 60 == 59 ? 100 : 1 + Rand() % 3;
        for (int k = 0; k < changes; ++k) {
            // Six in ten road, as the grid began: near the density where
            // small changes join and split the largest pieces.
            grid->EditCell(Rand() % grid->GetCellCount())->state = Rand() % 100 < 60 ? kCellRoad : kCellFree;
        }
        for (int q = 0; q < 4; ++q, ++questions) {
            const CellRect a = RandomRect(40, 30), b = RandomRect(40, 30);
            // Built anew for each question from the current cells, so the reference carries
            // nothing over from earlier steps that could hide a stale answer of the grid.
            std::vector<int32_t> roads = ref.RouteTable(a, b);
            ref.Dijkstra(roads, -1);
            const bool route = grid->HasRoute(a, b);
            ASSERT_EQ(route, !ref.Trace(roads).empty());
            routes += route;
        }
    }
    // Of the 1200 questions, more than 120 and fewer than 1080 must find a route; otherwise a grid
    // that nearly always gave one answer could pass unnoticed.
    EXPECT_GT(routes, questions / 10);
    EXPECT_LT(routes, questions * 9 / 10);
}

} // namespace
