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
        for (const cBoundBox& area : areas) {
            if (m_linear || !IsFinite(area)) {
                for (uint32_t i = 0; i < m_entries.size(); ++i)
                    Offer(i, area, visit);
                continue;
            }
            int c0, r0, c1, r1;
            if (!CellSpan(area, c0, r0, c1, r1))
                continue;
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c);
                    for (uint32_t k = m_starts[cell]; k < m_starts[cell + 1]; ++k)
                        Offer(m_members[k], area, visit);
                }
        }
    }
    size_t GetSize() const { return m_entries.size(); }

private:
    static bool IsFinite(const cBoundBox& box);
    void Index();
    // The cells the area covers, clamped to the grid; false when it misses
    // the grid.
    bool CellSpan(const cBoundBox& area, int& c0, int& r0, int& c1, int& r1) const;
    template <class Visit>
    void Offer(uint32_t i, const cBoundBox& area, Visit& visit) {
        if (m_seen[i] == m_stamp || !RectOverlap(m_entries[i].area, area))
            return;
        m_seen[i] = m_stamp;
        visit(m_entries[i].hotel);
    }

    std::vector<Entry> m_entries;
    std::vector<uint32_t> m_seen; // the query stamp that last took each entry
    uint32_t m_stamp = 0;
    bool m_linear = true; // a grid would not help, or an area is not finite
    float m_originX = 0.0f, m_originY = 0.0f, m_cellSize = 1.0f;
    int m_columns = 0, m_rows = 0;
    std::vector<uint32_t> m_starts;  // per cell, the first of its members; one more at the end
    std::vector<uint32_t> m_members; // entry indices, cell by cell
    std::vector<uint32_t> m_cursor;  // the build's running place in each cell
};
