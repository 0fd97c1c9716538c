#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/math/BoundBox.h"

class cHotelBuilding;

// The hotels of one level bucketed by their world areas, so that an income
// building's count of the guests in range asks only the hotels near it:
// with every income building counting every frame, asking every hotel made
// a level's frame grow with the square of its buildings.
//
// The areas are taken when the index is built; its owner builds it again
// when hotels come or go and at the start of each level frame.
class cHotelAreaIndex {
public:
    struct Entry {
        cHotelBuilding* hotel;
        cBoundBox area;
    };

    // The entries in the level's fill order.
    void Build(std::vector<Entry> entries);
    // The same, the entries written by fill into the index's own list, so
    // a build every frame allocates nothing once the level has settled.
    template <class Fill>
    void Rebuild(Fill&& fill) {
        m_entries.clear();
        fill(m_entries);
        Index();
    }
    // Every entry whose area meets one of areas, once each, in no set order.
    template <class Visit>
    void ForEachMeeting(const std::vector<cBoundBox>& areas, Visit&& visit) {
        if (++m_stamp == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0u);
            m_stamp = 1;
        }
        size_t found = 0;
        for (const cBoundBox& area : areas) {
            if (m_linear || !IsFinite(area)) {
                for (uint32_t i = 0; i < m_entries.size(); ++i)
                    found = Take(i, area, found);
                continue;
            }
            int c0, r0, c1, r1;
            if (!CellSpan(area, c0, r0, c1, r1))
                continue;
            // The cells of a row lie side by side in the member list: one
            // run per row.
            for (int r = r0; r <= r1; ++r) {
                const size_t row = static_cast<size_t>(r) * static_cast<size_t>(m_columns);
                const uint32_t end = m_starts[row + static_cast<size_t>(c1) + 1];
                for (uint32_t k = m_starts[row + static_cast<size_t>(c0)]; k < end; ++k)
                    found = Take(m_members[k], area, found);
            }
        }
        for (size_t n = 0; n < found; ++n)
            visit(m_entries[m_found[n]].hotel);
    }
    size_t GetSize() const { return m_entries.size(); }

private:
    static bool IsFinite(const cBoundBox& box);
    void Index();
    // The cells the area covers, clamped to the grid; false when it misses
    // the grid.
    bool CellSpan(const cBoundBox& area, int& c0, int& r0, int& c1, int& r1) const;
    // Adds entry i to the found list when its area meets area and no
    // earlier area of the query took it; answers the new count. Free of
    // branches: which hotels a range meets follows no pattern that a branch
    // predictor could learn across a level of a thousand buildings, and the
    // mispredicted tests made a building's frame cost half as much again
    // on such a level as on a small one.
    size_t Take(uint32_t i, const cBoundBox& area, size_t found) {
        const Rect& e = m_rects[i];
        const bool take = (area.max.x >= e.minX) & (area.min.x <= e.maxX) & (area.max.y >= e.minY) &
                          (area.min.y <= e.maxY) & (m_seen[i] != m_stamp);
        m_found[found] = i;
        // A mask, not a choice: the compiler turns a choice into a branch.
        const uint32_t mask = 0u - static_cast<uint32_t>(take);
        m_seen[i] = (m_stamp & mask) | (m_seen[i] & ~mask);
        return found + static_cast<size_t>(take);
    }

    // An entry's area in the few bytes a query reads.
    struct Rect {
        float minX, minY, maxX, maxY;
    };
    std::vector<Entry> m_entries;
    std::vector<Rect> m_rects;    // per entry, its area
    std::vector<uint32_t> m_seen; // the query stamp that last took each entry
    std::vector<uint32_t> m_found; // a query's entries, one spare place for the branch-free write
    uint32_t m_stamp = 0;
    bool m_linear = true; // a grid would not help, or an area is not finite
    float m_originX = 0.0f, m_originY = 0.0f, m_cellSize = 1.0f;
    int m_columns = 0, m_rows = 0;
    std::vector<uint32_t> m_starts;  // per cell, the first of its members; one more at the end
    std::vector<uint32_t> m_members; // entry indices, cell by cell
    std::vector<uint32_t> m_cursor;  // the build's running place in each cell
};
