#include "game/level/PathSearch.h"

#include <algorithm>

#include "game/level/MapGrid.h"

namespace pathsearch {
namespace {

// Writes value into the cells of the rectangle that lie inside the grid.
void FillRect(const GridView& grid, const CellRect& rect, int32_t value, std::vector<int32_t>& table) {
    const CellRect in = ClipToGrid(rect, grid.width, grid.height);
    for (int32_t y = in.y0; y < in.y1; ++y)
        for (int32_t x = in.x0; x < in.x1; ++x)
            table[static_cast<size_t>(y * grid.width + x)] = value;
}

// The first neighbour (in search order) whose value is >= 0 and below best.
int32_t CheapestNeighbour(const GridView& grid, int32_t index, const std::vector<int32_t>& table, int32_t& best) {
    int32_t chosen = -1;
    for (int32_t n : NeighboursOf(grid, index).cell) {
        if (n < 0)
            continue;
        const int32_t value = table[static_cast<size_t>(n)];
        if (value >= 0 && value < best) {
            best = value;
            chosen = n;
        }
    }
    return chosen;
}

} // namespace

void PrepareFindPath(const GridView& grid, const std::vector<CellRect>& sources, const CellRect& target,
                     std::vector<int32_t>& table) {
    table.resize(static_cast<size_t>(grid.Count()));
    for (int32_t i = 0; i < grid.Count(); ++i) {
        const MapCell& cell = grid.cells[i];
        table[static_cast<size_t>(i)] = (cell.state == kCellRoad || cell.available) ? kUnreached : kBlocked;
    }
    for (const CellRect& source : sources)
        FillRect(grid, source, 0, table);
    FillRect(grid, target, kTarget, table);
}

void PrepareRoute(const GridView& grid, const CellRect& a, const CellRect& b, std::vector<int32_t>& table) {
    table.resize(static_cast<size_t>(grid.Count()));
    for (int32_t i = 0; i < grid.Count(); ++i)
        table[static_cast<size_t>(i)] = grid.cells[i].state == kCellRoad ? kUnreached : kBlocked;
    FillRect(grid, a, kRouteSource, table);
    FillRect(grid, b, kTarget, table);
}

void Relax(const GridView& grid, int32_t seedValue, cSearchScratch& scratch) {
    std::vector<int32_t>& table = scratch.table;
    auto& buckets = scratch.buckets;
    for (auto& bucket : buckets)
        bucket.clear();
    size_t queued = 0;
    // Enters n at cost when that improves it; the seeds count as cost 0.
    auto offer = [&](int32_t n, int32_t base) {
        const int32_t cost = base + StepCost(grid.cells[n]);
        if (table[static_cast<size_t>(n)] > cost) {
            table[static_cast<size_t>(n)] = cost;
            buckets[static_cast<size_t>(cost % cSearchScratch::kRing)].push_back(n);
            ++queued;
        }
    };
    for (int32_t i = 0; i < grid.Count(); ++i) {
        if (table[static_cast<size_t>(i)] != seedValue)
            continue;
        for (int32_t n : NeighboursOf(grid, i).cell)
            if (n >= 0)
                offer(n, 0);
    }
    // Costs waiting in the ring span less than its length, so the bucket of
    // the current cost holds only that cost (and stale entries of cells
    // already settled cheaper, which are skipped).
    for (int32_t cost = 1; queued > 0; ++cost) {
        std::vector<int32_t>& bucket = buckets[static_cast<size_t>(cost % cSearchScratch::kRing)];
        for (size_t k = 0; k < bucket.size(); ++k) {
            const int32_t cell = bucket[k];
            --queued;
            if (table[static_cast<size_t>(cell)] != cost)
                continue;
            for (int32_t n : NeighboursOf(grid, cell).cell)
                if (n >= 0)
                    offer(n, cost);
        }
        bucket.clear();
    }
}

int32_t FindEntry(const GridView& grid, const std::vector<int32_t>& table) {
    int32_t best = kUnreached, entry = -1;
    for (int32_t i = 0; i < grid.Count(); ++i) {
        if (table[static_cast<size_t>(i)] != kTarget)
            continue;
        const int32_t n = CheapestNeighbour(grid, i, table, best);
        if (n >= 0)
            entry = n;
    }
    return entry;
}

void TracePath(const GridView& grid, int32_t index, const std::vector<int32_t>& table, std::vector<int32_t>& cells) {
    for (;;) {
        int32_t best = table[static_cast<size_t>(index)];
        if (best <= 0)
            return;
        const int32_t next = CheapestNeighbour(grid, index, table, best);
        if (next < 0)
            return;
        cells.push_back(next);
        index = next;
    }
}

} // namespace pathsearch

bool cMapGrid::FindPathCells(const std::vector<CellRect>& sources, const CellRect& target, std::vector<int32_t>& cells) {
    cells.clear();
    if (m_cells.empty())
        return false;
    const pathsearch::GridView grid = View();
    pathsearch::PrepareFindPath(grid, sources, target, m_search.table);
    pathsearch::Relax(grid, 0, m_search);
    const int32_t entry = pathsearch::FindEntry(grid, m_search.table);
    if (entry < 0)
        return false;
    cells.push_back(entry);
    pathsearch::TracePath(grid, entry, m_search.table, cells);
    // Traced from the target side; walkers go from the source.
    std::reverse(cells.begin(), cells.end());
    return true;
}

void cMapGrid::FindPath(const std::vector<CellRect>& sources, const CellRect& target, iPathReceiver& walker) {
    std::vector<int32_t> cells;
    if (!FindPathCells(sources, target, cells))
        return;
    for (int32_t cell : cells) {
        const cVector3 centre = CellToWorld(cell % m_width, cell / m_width);
        walker.AddPathPoint(centre.x, centre.y);
    }
}

// One pass in cell order gives each road cell the piece of its left or
// upper neighbour, joining two pieces where both are road (union-find over
// provisional labels, always toward the smaller one); a second pass turns
// those into the pieces' numbers. Each cell is read once and in order, where
// a flood from every piece reads each road cell's neighbours again. A
// piece's smallest provisional label is the one its first cell in cell
// order took, so the pieces are numbered in that order.
void cMapGrid::LabelRoads() {
    const int32_t width = m_width, count = GetCellCount();
    m_roadLabels.assign(static_cast<size_t>(count), -1);
    std::vector<int32_t>& parent = m_labelParents;
    parent.clear();
    int32_t* labels = m_roadLabels.data();
    const MapCell* cells = m_cells.data();
    auto root = [&parent](int32_t label) {
        while (parent[static_cast<size_t>(label)] != label) {
            // Halving keeps the chains short whatever order the joins come in.
            parent[static_cast<size_t>(label)] = parent[static_cast<size_t>(parent[static_cast<size_t>(label)])];
            label = parent[static_cast<size_t>(label)];
        }
        return label;
    };
    for (int32_t y = 0, i = 0; y < m_height; ++y)
        for (int32_t x = 0; x < width; ++x, ++i) {
            if (cells[i].state != kCellRoad)
                continue;
            const int32_t left = x > 0 ? labels[i - 1] : -1, up = y > 0 ? labels[i - width] : -1;
            if (left < 0 && up < 0) {
                labels[i] = static_cast<int32_t>(parent.size());
                parent.push_back(labels[i]);
            } else if (left < 0 || up < 0 || left == up) {
                labels[i] = left < 0 ? up : left;
            } else {
                const int32_t l = root(left), u = root(up);
                parent[static_cast<size_t>(std::max(l, u))] = std::min(l, u);
                labels[i] = left;
            }
        }
    // parent[k] becomes provisional label k's piece number: a root takes the
    // next number, every other label its parent's, which is smaller (every
    // join and every halving points toward smaller labels), so already set.
    int32_t pieces = 0;
    for (size_t k = 0; k < parent.size(); ++k) {
        const int32_t up = parent[k];
        parent[k] = up == static_cast<int32_t>(k) ? pieces++ : parent[static_cast<size_t>(up)];
    }
    for (int32_t i = 0; i < count; ++i)
        if (labels[i] >= 0)
            labels[i] = parent[static_cast<size_t>(labels[i])];
    m_routeMarks.assign(static_cast<size_t>(pieces), 0);
    m_routeStamp = 0;
    m_roadLabelsValid = true;
    m_editedCells.clear();
}

void cMapGrid::FloodLabel(int32_t start, int32_t to) {
    // Only the labels are read: they hold exactly the road cells as the
    // cells handled so far left them.
    int32_t* labels = m_roadLabels.data();
    const int32_t from = labels[start], width = m_width, count = GetCellCount();
    if (from == to)
        return;
    std::vector<int32_t>& stack = m_labelParents;
    stack.clear();
    labels[start] = to;
    stack.push_back(start);
    while (!stack.empty()) {
        const int32_t i = stack.back(), x = i % width;
        stack.pop_back();
        const int32_t next[4] = {x > 0 ? i - 1 : -1, x + 1 < width ? i + 1 : -1, i - width,
                                 i + width < count ? i + width : -1};
        for (int32_t n : next)
            if (n >= 0 && labels[n] == from) {
                labels[n] = to;
                stack.push_back(n);
            }
    }
}

void cMapGrid::RelabelEditedCells() {
    int32_t* labels = m_roadLabels.data();
    const int32_t width = m_width, count = GetCellCount();
    // Each cell in turn, against labels that hold every cell before it as
    // it is now and every cell after it as it was.
    for (const int32_t i : m_editedCells) {
        const bool road = m_cells[static_cast<size_t>(i)].state == kCellRoad;
        if (road == (labels[i] >= 0))
            continue;
        const int32_t x = i % width;
        const int32_t next[4] = {x > 0 ? i - 1 : -1, x + 1 < width ? i + 1 : -1, i - width,
                                 i + width < count ? i + width : -1};
        if (road) {
            // The first piece beside it takes it and every other piece beside it.
            int32_t joined = -1;
            for (int32_t n : next) {
                if (n < 0 || labels[n] < 0)
                    continue;
                if (joined < 0)
                    joined = labels[n];
                else
                    FloodLabel(n, joined);
            }
            if (joined < 0) {
                joined = static_cast<int32_t>(m_routeMarks.size());
                m_routeMarks.push_back(0);
            }
            labels[i] = joined;
        } else {
            // The road beside it may no longer be one piece: each part
            // reached from one of its neighbours takes a new number, but
            // the last, which keeps the old one.
            const int32_t was = labels[i];
            labels[i] = -1;
            int32_t last = -1;
            for (int32_t n : next) {
                if (n < 0 || labels[n] != was)
                    continue;
                if (last >= 0 && labels[last] == was) {
                    FloodLabel(last, static_cast<int32_t>(m_routeMarks.size()));
                    m_routeMarks.push_back(0);
                }
                last = n;
            }
        }
    }
    m_editedCells.clear();
}

namespace {

// The piece of each road cell beside a cell of rect that lies inside the
// grid and outside both a and b, left, right, up, down, handed to visit
// until it answers true; rect's cells that b covers are passed over when
// skipB is set.
template <class Visit>
bool VisitRoadsBeside(const int32_t* labels, int32_t width, int32_t height, const CellRect& rect, const CellRect& a,
                      const CellRect& b, bool skipB, Visit&& visit) {
    const int32_t x0 = std::max(rect.x0, 0), y0 = std::max(rect.y0, 0);
    const int32_t x1 = std::min(rect.x1, width), y1 = std::min(rect.y1, height);
    constexpr int32_t kDx[4] = {-1, 1, 0, 0}, kDy[4] = {0, 0, -1, 1};
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            if (skipB && b.Contains(x, y))
                continue;
            for (int k = 0; k < 4; ++k) {
                const int32_t nx = x + kDx[k], ny = y + kDy[k];
                if (nx < 0 || ny < 0 || nx >= width || ny >= height || a.Contains(nx, ny) || b.Contains(nx, ny))
                    continue;
                const int32_t label = labels[ny * width + nx];
                if (label >= 0 && visit(label))
                    return true;
            }
        }
    return false;
}

// Whether a road cell of a that b does not cover lies beside a road cell
// of b: the labels join through such a pair pieces that meet nowhere else.
bool RoadsMeetAcross(const MapCell* cells, int32_t width, int32_t height, const CellRect& a, const CellRect& b) {
    // Only rectangles that overlap or touch have such a pair.
    if (a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0)
        return false;
    const CellRect in = ClipToGrid(a, width, height);
    constexpr int32_t kDx[4] = {-1, 1, 0, 0}, kDy[4] = {0, 0, -1, 1};
    for (int32_t y = in.y0; y < in.y1; ++y)
        for (int32_t x = in.x0; x < in.x1; ++x) {
            if (b.Contains(x, y) || cells[y * width + x].state != kCellRoad)
                continue;
            for (int k = 0; k < 4; ++k) {
                const int32_t nx = x + kDx[k], ny = y + kDy[k];
                if (nx >= 0 && ny >= 0 && nx < width && ny < height && b.Contains(nx, ny) &&
                    cells[ny * width + nx].state == kCellRoad)
                    return true;
            }
        }
    return false;
}

} // namespace

// A route runs over road cells outside both rectangles, from a road cell
// beside a cell of a (one that b does not cover) to a road cell beside b.
// Road pieces joined only through cells of a or b answer the same: the
// road cells beside a joining cell of a are all starts, those beside a
// joining cell of b all ends. Only a road cell of a beside one of b joins
// a start to an end through the rectangles alone: such a question (the
// rectangles touch, both hold road there) is answered by a search.
bool cMapGrid::HasRoute(const CellRect& a, const CellRect& b) {
    if (m_cells.empty())
        return false;
    if (RoadsMeetAcross(m_cells.data(), m_width, m_height, a, b)) {
        const pathsearch::GridView view = View();
        pathsearch::PrepareRoute(view, a, b, m_search.table);
        pathsearch::Relax(view, pathsearch::kRouteSource, m_search);
        return pathsearch::FindEntry(view, m_search.table) >= 0;
    }
    if (!m_roadLabelsValid)
        LabelRoads();
    else if (!m_editedCells.empty())
        RelabelEditedCells();
    if (++m_routeStamp == 0) {
        std::fill(m_routeMarks.begin(), m_routeMarks.end(), 0u);
        m_routeStamp = 1;
    }
    const uint32_t stamp = m_routeStamp;
    const int32_t* labels = m_roadLabels.data();
    uint32_t* marks = m_routeMarks.data();
    bool any = false;
    VisitRoadsBeside(labels, m_width, m_height, a, a, b, true, [&](int32_t label) {
        marks[label] = stamp;
        any = true;
        return false;
    });
    return any && VisitRoadsBeside(labels, m_width, m_height, b, a, b, false,
                                   [&](int32_t label) { return marks[label] == stamp; });
}
