/*
 * Builds a uniform grid over the hotels' areas and maps areas to its cells. Index copies the
 * entries into plain rectangles, chooses between a linear scan and a grid, and for a grid fills
 * m_starts and m_members by a counting sort: count per cell, sum, place. CellSpan serves both the
 * build and the queries, so the two round alike and a query looks in the cells where the build put
 * a hotel.
 */
#include "game/level/HotelAreaIndex.h"

#include <algorithm>
#include <cmath>

namespace {

// Few hotels are asked faster one by one than through the cells.
constexpr size_t kGridFrom = 16;

} // namespace

bool cHotelAreaIndex::IsFinite(const cBoundBox& box) {
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) &&
           std::isfinite(box.max.y) && box.min.x <= box.max.x && box.min.y <= box.max.y;
}

void cHotelAreaIndex::Build(std::vector<Entry> entries) {
    m_entries = std::move(entries);
    Index();
}

void cHotelAreaIndex::Index() {
    m_rects.clear();
    for (const Entry& e : m_entries)
        m_rects.push_back({e.area.min.x, e.area.min.y, e.area.max.x, e.area.max.y});
    // Take writes before it knows whether the entry counts, so with all entries found it still
    // writes one place past them.
    m_found.resize(m_entries.size() + 1);
    // Marked with the current stamp, which the next query raises before it compares, so no entry
    // starts out as taken.
    m_seen.assign(m_entries.size(), m_stamp);
    m_starts.clear();
    m_members.clear();
    m_linear = m_entries.size() < kGridFrom ||
               !std::all_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return IsFinite(e.area); });
    if (m_linear)
        return;
    cBoundBox bounds;
    float largest = 0.0f;
    for (const Entry& e : m_entries) {
        bounds.AddBox(e.area);
        largest = std::max({largest, e.area.max.x - e.area.min.x, e.area.max.y - e.area.min.y});
    }
    // A cell as wide as the largest hotel puts each hotel in at most four
    // cells; hotels spread thin widen the cells so the grid stays near the
    // hotels' count.
    const double width = static_cast<double>(bounds.max.x) - bounds.min.x;
    const double height = static_cast<double>(bounds.max.y) - bounds.min.y;
    const double cellLimit = 4.0 * static_cast<double>(m_entries.size());
    double size = std::max(static_cast<double>(largest), std::max(width, height) / cellLimit);
    // Keeps the divisions below away from zero when all areas are single points.
    size = std::max(size, 1e-3);
    // For 100 hotels the limit is 400 cells: an extent of 1000 x 1000 with a largest side of 10
    // starts at 101 x 101 cells and doubles to 80, which gives 13 x 13.
    while ((std::floor(width / size) + 1.0) * (std::floor(height / size) + 1.0) > cellLimit)
        size *= 2.0;
    m_cellSize = static_cast<float>(size);
    m_originX = bounds.min.x;
    m_originY = bounds.min.y;
    m_columns = static_cast<int>(std::floor(width / size)) + 1;
    m_rows = static_cast<int>(std::floor(height / size)) + 1;
    const size_t cells = static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows);
    // Rebuilt every level frame: the buffers keep their room between builds.
    std::vector<uint32_t>& counts = m_cursor;
    // Counts sit one place higher, so the sums give starts: cells with 2, 0 and 3 members make 0,
    // 2, 0, 3, then 0, 2, 2, 5.
    counts.assign(cells + 1, 0);
    auto eachCell = [&](const cBoundBox& area, auto&& take) {
        int c0, r0, c1, r1;
        if (CellSpan(area, c0, r0, c1, r1))
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    take(static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c));
    };
    for (const Entry& e : m_entries)
        eachCell(e.area, [&](size_t cell) { ++counts[cell + 1]; });
    for (size_t i = 1; i <= cells; ++i)
        counts[i] += counts[i - 1];
    // Copied before the placing below, which moves counts on.
    m_starts.assign(counts.begin(), counts.end());
    m_members.resize(counts[cells]);
    for (uint32_t i = 0; i < m_entries.size(); ++i)
        eachCell(m_entries[i].area, [&](size_t cell) { m_members[counts[cell]++] = i; });
}

bool cHotelAreaIndex::CellSpan(const cBoundBox& area, int& c0, int& r0, int& c1, int& r1) const {
    auto span = [this](float lo, float hi, float origin, int count, int& first, int& last) {
        const double a = std::floor((static_cast<double>(lo) - origin) / m_cellSize);
        const double b = std::floor((static_cast<double>(hi) - origin) / m_cellSize);
        if (b < 0.0 || a >= count)
            return false;
        first = static_cast<int>(std::max(a, 0.0));
        last = static_cast<int>(std::min(b, static_cast<double>(count - 1)));
        return true;
    };
    return span(area.min.x, area.max.x, m_originX, m_columns, c0, c1) &&
           span(area.min.y, area.max.y, m_originY, m_rows, r0, r1);
}
