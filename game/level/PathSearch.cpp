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

void cMapGrid::LabelRoads() {
    const pathsearch::GridView grid = View();
    m_roadLabels.assign(m_cells.size(), -1);
    int32_t label = 0;
    for (int32_t start = 0; start < grid.Count(); ++start) {
        if (m_cells[static_cast<size_t>(start)].state != kCellRoad || m_roadLabels[static_cast<size_t>(start)] >= 0)
            continue;
        m_labelQueue.assign(1, start);
        m_roadLabels[static_cast<size_t>(start)] = label;
        for (size_t k = 0; k < m_labelQueue.size(); ++k)
            for (int32_t n : pathsearch::NeighboursOf(grid, m_labelQueue[k]).cell)
                if (n >= 0 && m_cells[static_cast<size_t>(n)].state == kCellRoad &&
                    m_roadLabels[static_cast<size_t>(n)] < 0) {
                    m_roadLabels[static_cast<size_t>(n)] = label;
                    m_labelQueue.push_back(n);
                }
        ++label;
    }
    m_roadLabelsValid = true;
}

// A route runs over road cells outside both rectangles, from a road cell
// beside a cell of a (one that b does not cover) to a road cell beside b.
// Road pieces joined only through cells of a or b answer the same: the
// road cells beside a joining cell of a are all starts, those beside a
// joining cell of b all ends.
bool cMapGrid::HasRoute(const CellRect& a, const CellRect& b) {
    if (m_cells.empty())
        return false;
    if (!m_roadLabelsValid)
        LabelRoads();
    const pathsearch::GridView grid = View();
    auto inRects = [&](int32_t cell) {
        const int32_t x = cell % m_width, y = cell / m_width;
        return a.Contains(x, y) || b.Contains(x, y);
    };
    // Calls visit(label) for each road cell outside both rectangles beside a cell of rect.
    auto besides = [&](const CellRect& rect, bool skipB, auto&& visit) {
        const CellRect in = ClipToGrid(rect, m_width, m_height);
        for (int32_t y = in.y0; y < in.y1; ++y)
            for (int32_t x = in.x0; x < in.x1; ++x) {
                if (skipB && b.Contains(x, y))
                    continue;
                for (int32_t n : pathsearch::NeighboursOf(grid, y * m_width + x).cell)
                    if (n >= 0 && m_roadLabels[static_cast<size_t>(n)] >= 0 && !inRects(n) &&
                        visit(m_roadLabels[static_cast<size_t>(n)]))
                        return true;
            }
        return false;
    };
    m_routeLabels.clear();
    besides(a, true, [&](int32_t label) {
        m_routeLabels.push_back(label);
        return false;
    });
    if (m_routeLabels.empty())
        return false;
    return besides(b, false, [&](int32_t label) {
        return std::find(m_routeLabels.begin(), m_routeLabels.end(), label) != m_routeLabels.end();
    });
}
