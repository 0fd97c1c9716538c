#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "game/level/MapCell.h"

// The searches over a grid's cells that walkers and worker cars plan with.
//
// Both fill a cost table (one int32 per cell, in cell order) and relax it
// from seed cells. Entering a cell costs 1 on a road, 11 on free ground and
// 21 under a building, so the relaxation is a bucket queue (Dial's
// algorithm): every cost lands in a small ring of buckets and each cell is
// settled once, with no stack growth however large the grid. The tables it
// leaves are the least costs, the same a recursive relaxation or any
// priority-queue search gives, so the paths traced over them are too.
namespace pathsearch {

// Table values that are not costs.
constexpr int32_t kUnreached = 2147483647;
constexpr int32_t kRouteSource = -1;
constexpr int32_t kTarget = -2;
constexpr int32_t kBlocked = -3;

// The cells a search reads; valid while the grid is unchanged.
struct GridView {
    int32_t width = 0;
    int32_t height = 0;
    const MapCell* cells = nullptr;

    int32_t Count() const { return width * height; }
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// 1 plus the surcharge of the cell's state (0 road, 10 free, 20 anything else).
inline int32_t StepCost(const MapCell& cell) {
    return cell.state == kCellRoad ? 1 : cell.state == kCellFree ? 11 : 21;
}

// The four neighbours of a cell in the order every step of the searches
// uses: left, right, up, down; -1 where the grid ends.
struct Neighbours {
    int32_t cell[4];
};
inline Neighbours NeighboursOf(const GridView& grid, int32_t index) {
    const int32_t x = index % grid.width, y = index / grid.width;
    return {{x > 0 ? index - 1 : -1, x + 1 < grid.width ? index + 1 : -1, y > 0 ? index - grid.width : -1,
             y + 1 < grid.height ? index + grid.width : -1}};
}

// Reusable memory of the searches: the table and the bucket ring.
class cSearchScratch {
public:
    static constexpr int32_t kRing = 32; // more than the largest step cost

    std::vector<int32_t> table;
    std::array<std::vector<int32_t>, kRing> buckets;
};

// Start values: passable cells kUnreached (roads always; other cells when
// available), the rest kBlocked; sources 0, then the target kTarget.
void PrepareFindPath(const GridView& grid, const std::vector<CellRect>& sources, const CellRect& target,
                     std::vector<int32_t>& table);
// Start values of the road-only search the routes are defined by (the grid
// answers routes from its road labels instead): road cells kUnreached, the
// rest kBlocked; a kRouteSource, then b kTarget. A route exists when, after
// Relax from kRouteSource, FindEntry finds a cell.
void PrepareRoute(const GridView& grid, const CellRect& a, const CellRect& b, std::vector<int32_t>& table);

// Relaxes the table from every cell holding seedValue (0 or kRouteSource):
// afterwards each cell reachable from a seed holds its least cost, where
// stepping from a seed into a neighbour costs that neighbour's step cost.
// Only cells holding more than a new cost are entered, so seeds, targets
// and blocked cells never are.
void Relax(const GridView& grid, int32_t seedValue, cSearchScratch& scratch);

// The cheapest reached cell beside a target cell: targets in cell order,
// their neighbours left, right, up, down; the first of equal costs wins.
// -1 when no reached cell touches the target.
int32_t FindEntry(const GridView& grid, const std::vector<int32_t>& table);

// Appends to cells, from the cell at index, the cheaper neighbour (left,
// right, up, down; first of equals) until a cell of cost 0 or below; the
// start cell itself is not appended.
void TracePath(const GridView& grid, int32_t index, const std::vector<int32_t>& table, std::vector<int32_t>& cells);

} // namespace pathsearch
