#pragma once
// A map grid on a field object of the scene, for the grid benchmarks: the
// field's box is columns x rows cells of 8 units (or cell) from the origin.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/BoundBox.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/SceneManager.h"
#include "game/level/MapGrid.h"

namespace gridbench {

constexpr float kCell = 8.0f;

struct cBenchGrid {
    cGameGeometry* field = nullptr;
    std::unique_ptr<cMapGrid> grid;

    cBenchGrid(int columns, int rows, cGameObject* parent, float cell = kCell) {
        field = static_cast<cGameGeometry*>(cSceneManager::Instance()->CreateObject("geometry", "field", parent));
        field->Properties().SetByName("width", std::to_string(columns));
        field->Properties().SetByName("height", std::to_string(rows));
        field->GetTransform().SetLocalBox(
            cBoundBox(cVector3(0, 0, 0), cVector3(cell * static_cast<float>(columns), cell * static_cast<float>(rows), 0)));
        cSceneManager::Instance()->GetRoot()->UpdateHierarchy(true, true);
        grid = std::make_unique<cMapGrid>();
        grid->Init(field, parent, nullptr);
        if (grid->IsEmpty())
            std::abort();
    }
    // The field leaves the scene with its grid: a later benchmark in the same
    // process would otherwise draw this one's overlay under its own.
    ~cBenchGrid() {
        grid.reset();
        delete field;
    }
    cBenchGrid(const cBenchGrid&) = delete;
    cBenchGrid& operator=(const cBenchGrid&) = delete;
};

// "Can a car get from a to b by road", as a careful engineer would answer it
// by hand: each connected piece of road labelled once (a breadth-first walk
// over flat arrays), then a question marks the pieces beside a and looks the
// pieces beside b up in those marks. The rule is the grid's: the road cells
// that count lie outside both rectangles, beside a cell of a not covered by
// b, or beside a cell of b.
class cHandRoads {
public:
    void Label(const cMapGrid& grid) {
        m_width = grid.GetWidth();
        m_height = grid.GetHeight();
        const std::vector<MapCell>& cells = grid.GetCells();
        const int32_t count = m_width * m_height;
        m_labels.assign(static_cast<size_t>(count), -1);
        m_queue.resize(static_cast<size_t>(count));
        int32_t label = 0;
        for (int32_t start = 0; start < count; ++start) {
            if (cells[static_cast<size_t>(start)].state != kCellRoad || m_labels[static_cast<size_t>(start)] >= 0)
                continue;
            Spread(start, label, [&](int32_t n) {
                return m_labels[static_cast<size_t>(n)] < 0 && cells[static_cast<size_t>(n)].state == kCellRoad;
            });
            ++label;
        }
        m_marks.assign(static_cast<size_t>(label), 0);
        m_stamp = 0;
    }

    // The labels brought up to date after one cell changed, without
    // labelling the whole grid: a new road cell takes the first piece
    // beside it and gives that piece every other piece beside it; a road
    // cell taken up leaves each neighbour's part of its piece with a label
    // of its own, but the last, which keeps the old one.
    void Changed(const cMapGrid& grid, int32_t cell) {
        const bool road = grid.GetCells()[static_cast<size_t>(cell)].state == kCellRoad;
        if (road == (m_labels[static_cast<size_t>(cell)] >= 0))
            return;
        const int32_t count = m_width * m_height, x = cell % m_width;
        const int32_t next[4] = {x > 0 ? cell - 1 : -1, x + 1 < m_width ? cell + 1 : -1, cell - m_width,
                                 cell + m_width < count ? cell + m_width : -1};
        if (road) {
            int32_t into = -1;
            for (int32_t n : next)
                if (n >= 0 && m_labels[static_cast<size_t>(n)] >= 0) {
                    if (into < 0)
                        into = m_labels[static_cast<size_t>(n)];
                    else
                        Relabel(n, into);
                }
            if (into < 0)
                into = NewLabel();
            m_labels[static_cast<size_t>(cell)] = into;
            return;
        }
        const int32_t old = m_labels[static_cast<size_t>(cell)];
        m_labels[static_cast<size_t>(cell)] = -1;
        int32_t previous = -1;
        for (int32_t n : next) {
            if (n < 0 || m_labels[static_cast<size_t>(n)] != old)
                continue;
            if (previous >= 0 && m_labels[static_cast<size_t>(previous)] == old)
                Relabel(previous, NewLabel());
            previous = n;
        }
    }

    bool Route(const CellRect& a, const CellRect& b) {
        if (++m_stamp == 0) {
            std::fill(m_marks.begin(), m_marks.end(), 0u);
            m_stamp = 1;
        }
        bool any = false;
        Beside(a, a, b, true, [&](int32_t label) {
            m_marks[static_cast<size_t>(label)] = m_stamp;
            any = true;
            return false;
        });
        return any && Beside(b, a, b, false, [&](int32_t label) { return m_marks[static_cast<size_t>(label)] == m_stamp; });
    }

private:
    int32_t NewLabel() {
        m_marks.push_back(0);
        return static_cast<int32_t>(m_marks.size() - 1);
    }
    // Every cell of start's piece (as the labels hold it) takes label to.
    void Relabel(int32_t start, int32_t to) {
        const int32_t from = m_labels[static_cast<size_t>(start)];
        if (from != to)
            Spread(start, to, [&](int32_t n) { return m_labels[static_cast<size_t>(n)] == from; });
    }
    // Gives label to start and to every cell reached from it through
    // neighbours that joins takes, breadth first.
    template <class Joins>
    void Spread(int32_t start, int32_t label, Joins&& joins) {
        const int32_t count = m_width * m_height;
        size_t head = 0, tail = 0;
        m_queue[tail++] = start;
        m_labels[static_cast<size_t>(start)] = label;
        while (head < tail) {
            const int32_t i = m_queue[head++], x = i % m_width;
            const int32_t next[4] = {x > 0 ? i - 1 : -1, x + 1 < m_width ? i + 1 : -1, i - m_width,
                                     i + m_width < count ? i + m_width : -1};
            for (int32_t n : next)
                if (n >= 0 && joins(n)) {
                    m_labels[static_cast<size_t>(n)] = label;
                    m_queue[tail++] = n;
                }
        }
    }

    template <class Visit>
    bool Beside(const CellRect& rect, const CellRect& a, const CellRect& b, bool skipB, Visit&& visit) const {
        const int32_t x0 = std::max(rect.x0, 0), y0 = std::max(rect.y0, 0);
        const int32_t x1 = std::min(rect.x1, m_width), y1 = std::min(rect.y1, m_height);
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                if (skipB && b.Contains(x, y))
                    continue;
                const int32_t nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= m_width || ny[k] >= m_height || a.Contains(nx[k], ny[k]) ||
                        b.Contains(nx[k], ny[k]))
                        continue;
                    const int32_t label = m_labels[static_cast<size_t>(ny[k] * m_width + nx[k])];
                    if (label >= 0 && visit(label))
                        return true;
                }
            }
        return false;
    }

    int32_t m_width = 0, m_height = 0;
    std::vector<int32_t> m_labels, m_queue;
    std::vector<uint32_t> m_marks;
    uint32_t m_stamp = 0;
};

} // namespace gridbench
