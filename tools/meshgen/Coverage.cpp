/*
 * Measures how much of each triangle can be seen when a model is looked at along z, by sampling it
 * on a regular grid in x and y. SamplesWon fits one grid around all animation frames and runs them
 * through it one by one. In each frame the opaque triangles are drawn first and fill the depth
 * buffer, then the others are tested against it. A triangle's result is its best count over the
 * frames, so one that shows in a single frame still scores.
 */
#include "tools/meshgen/Coverage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/BoundBox.h"

namespace meshgen {

namespace {

// The grid is bounded so a model of a stray size cannot take the tool's memory.
constexpr size_t kMaxSamples = size_t{1} << 24;

// The sample buffers are allocated once and reused: Frame resets them, draws, and merges its
// counts into the caller's totals. Smaller z is nearer.
class cCoverageGrid {
public:
    cCoverageGrid(const cBoundBox& bounds, float samplesPerUnit) {
        const float w = bounds.max.x - bounds.min.x, h = bounds.max.y - bounds.min.y;
        float per = samplesPerUnit;
        // Coarser rather than larger than the bound.
        while (per > 0.0f && static_cast<double>(w * per + 2.0f) * static_cast<double>(h * per + 2.0f) >
                                 static_cast<double>(kMaxSamples))
            per *= 0.5f;
        m_x0 = bounds.min.x;
        m_y0 = bounds.min.y;
        m_step = 1.0f / per;
        // The extra sample puts one on both edges: a width of 10 at 4 samples per unit gives 40 +
        // 1 = 41 columns, 0.25 apart.
        m_width = static_cast<int>(std::ceil(w * per)) + 1;
        m_height = static_cast<int>(std::ceil(h * per)) + 1;
        const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
        m_depth.resize(count);
        m_nearest.resize(count);
        m_last.resize(count);
    }

    // Expects three corners per triangle in list order and one opaque flag for each entry of won.
    // It only ever raises the values in won.
    void Frame(const std::vector<cVector3>& corners, const std::vector<bool>& opaque, std::vector<int>& won) {
        std::fill(m_depth.begin(), m_depth.end(), std::numeric_limits<float>::max());
        std::fill(m_nearest.begin(), m_nearest.end(), -1);
        std::fill(m_last.begin(), m_last.end(), -1);
        const size_t triangles = won.size();
        for (size_t t = 0; t < triangles; ++t)
            if (opaque[t])
                Draw(corners, t, true);
        // Each opaque triangle is counted twice over, by samples where it is nearest and by
        // samples where it was drawn last. With triangle 0 at z 1 and triangle 1 at z 2 on one
        // sample, 0 scores as nearest and 1 as last.
        std::vector<int> nearest(triangles, 0), last(triangles, 0);
        for (size_t i = 0; i < m_depth.size(); ++i) {
            if (m_nearest[i] >= 0)
                ++nearest[static_cast<size_t>(m_nearest[i])];
            if (m_last[i] >= 0)
                ++last[static_cast<size_t>(m_last[i])];
        }
        // What the opaque triangles leave each of the others.
        std::fill(m_nearest.begin(), m_nearest.end(), -1);
        // These do not write depth, so they never hide one another; only opaque triangles can take
        // samples from them.
        for (size_t t = 0; t < triangles; ++t)
            if (!opaque[t])
                nearest[t] = Draw(corners, t, false);
        // Taking the maximum keeps the best frame: counts of 5 and then 9 leave 9, not 14.
        for (size_t t = 0; t < triangles; ++t)
            won[t] = std::max({won[t], nearest[t], last[t]});
    }

private:
    // Draws a triangle into the grid (write) or counts the samples where
    // it would lie nearest; answers that count.
    int Draw(const std::vector<cVector3>& corners, size_t t, bool write) {
        const cVector3& a = corners[t * 3];
        const cVector3& b = corners[t * 3 + 1];
        const cVector3& c = corners[t * 3 + 2];
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // Only one winding counts: corners (0,0), (0,1), (1,1) give an area of -1 and are drawn,
        // the reverse order gives +1 and is skipped. Written as a negation, the test also drops
        // zero and NaN areas, so the divisions below have a usable divisor.
        if (!(area < 0.0f))
            return 0;
        const auto column = [this](float x) { return (x - m_x0) / m_step; };
        const auto row = [this](float y) { return (y - m_y0) / m_step; };
        // The triangle's own box, rounded outwards and clamped to the grid, keeps the loops small
        // and the buffer index in range.
        const int i0 = std::max(0, static_cast<int>(std::floor(std::min({column(a.x), column(b.x), column(c.x)}))));
        const int i1 =
            std::min(m_width - 1, static_cast<int>(std::ceil(std::max({column(a.x), column(b.x), column(c.x)}))));
        const int j0 = std::max(0, static_cast<int>(std::floor(std::min({row(a.y), row(b.y), row(c.y)}))));
        const int j1 = std::min(m_height - 1, static_cast<int>(std::ceil(std::max({row(a.y), row(b.y), row(c.y)}))));
        int count = 0;
        for (int j = j0; j <= j1; ++j) {
            const float y = m_y0 + static_cast<float>(j) * m_step;
            for (int i = i0; i <= i1; ++i) {
                const float x = m_x0 + static_cast<float>(i) * m_step;
                // Each corner's weight; inside, all of them share the area's sign.
                const float wa = ((c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x)) / area;
                const float wb = ((a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x)) / area;
                const float wc = 1.0f - wa - wb;
                // A weight of exactly 0 counts as inside, so a sample on an edge shared by two
                // triangles can belong to both.
                if (wa < 0.0f || wb < 0.0f || wc < 0.0f)
                    continue;
                const size_t at = static_cast<size_t>(j) * static_cast<size_t>(m_width) + static_cast<size_t>(i);
                const float z = wa * a.z + wb * b.z + wc * c.z;
                if (!write) {
                    // Equal depth counts as visible, so a triangle lying exactly on an opaque
                    // surface still scores. Where nothing opaque was drawn the depth is the
                    // largest float.
                    count += z <= m_depth[at] ? 1 : 0;
                    continue;
                }
                // The strict comparison leaves a tie with the triangle drawn earlier.
                if (z < m_depth[at]) {
                    m_depth[at] = z;
                    m_nearest[at] = static_cast<int>(t);
                }
                // Set outside the depth test on purpose: it records list order alone, whatever the
                // depth.
                m_last[at] = static_cast<int>(t);
            }
        }
        return count;
    }

    float m_x0 = 0.0f, m_y0 = 0.0f, m_step = 1.0f;
    int m_width = 0, m_height = 0;
    std::vector<float> m_depth;
    std::vector<int> m_nearest, m_last;
};

} // namespace

std::vector<int> SamplesWon(const std::vector<std::vector<cVector3>>& frames, const std::vector<bool>& opaque,
                            float samplesPerUnit) {
    if (frames.empty() || samplesPerUnit <= 0.0f)
        return {};
    const size_t triangles = frames.front().size() / 3;
    // Frame reads a flag for every triangle, so a list that is too short yields all zeros instead
    // of being indexed past its end.
    if (triangles == 0 || opaque.size() < triangles)
        return std::vector<int>(triangles, 0);
    cBoundBox bounds;
    for (const std::vector<cVector3>& frame : frames)
        for (const cVector3& p : frame)
            bounds.AddPoint(p);
    // Corners out of any sane range: every triangle is kept rather than judged.
    const cVector3 size = bounds.max - bounds.min;
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z))
        return std::vector<int>(triangles, std::numeric_limits<int>::max());
    cCoverageGrid grid(bounds, samplesPerUnit);
    std::vector<int> won(triangles, 0);
    // won is sized from the first frame, so a frame with another triangle count is left out,
    // though its points have already widened the bounds.
    for (const std::vector<cVector3>& frame : frames)
        if (frame.size() / 3 == triangles)
            grid.Frame(frame, opaque, won);
    return won;
}

} // namespace meshgen
