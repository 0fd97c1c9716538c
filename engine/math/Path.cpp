/*
 * Builds a polyline with running path lengths and looks positions up by distance. AddPoint makes
 * each interval start where the previous one ended, and GetPoint's binary search depends on that
 * order.
 */
#include "engine/math/Path.h"

#include <algorithm>
#include <cmath>

void cPath::AddPoint(const cVector3& p) {
    if (!m_loop) {
        if (m_points.empty()) {
            m_points.push_back({p, 0.0f, 0.0f});
        } else {
            const Point& last = m_points.back();
            m_points.push_back({p, last.end, last.end + Vec3Length(p - last.position)});
        }
        return;
    }
    // The first point of a loop is stored twice, as the start and as the closing copy, both with
    // empty intervals.
    if (m_points.size() < 2) {
        m_points.clear();
        m_points.push_back({p, 0.0f, 0.0f});
        m_points.push_back({p, 0.0f, 0.0f});
        return;
    }
    // The old closing copy becomes the new point and a fresh copy of the first goes behind it.
    // With A at 0 and B three units away, B gets [0, 3] and the new copy of A gets [3, 6].
    Point& closing = m_points.back();
    const cVector3 before = m_points[m_points.size() - 2].position;
    closing.position = p;
    closing.end = closing.start + Vec3Length(p - before);
    const cVector3 first = m_points.front().position;
    const float start = closing.end;
    m_points.push_back({first, start, start + Vec3Length(first - p)});
}

cVector3& cPath::GetPoint(cVector3& out, float& distance) const {
    // A loop of zero length is not wrapped, because fmod by zero gives NaN.
    if (m_loop && !m_points.empty() && m_points.back().end != 0.0f)
        distance = std::fmod(distance, m_points.back().end);
    // The intervals follow each other along the path, so the first point
    // whose interval reaches the distance is the first that can hold it:
    // a walker on a long road asks every frame.
    const auto reaching = std::partition_point(m_points.begin(), m_points.end(),
                                               [distance](const Point& pt) { return pt.end < distance; });
    if (reaching != m_points.end() && !(distance < reaching->start || distance > reaching->end)) {
        const size_t i = static_cast<size_t>(reaching - m_points.begin());
        const Point& pt = *reaching;
        if (i == 0 || pt.end - pt.start <= 0.0001f) {
            out = pt.position;
        } else {
            float t = (distance - pt.start) / (pt.end - pt.start);
            const cVector3& prev = m_points[i - 1].position;
            out = prev + (pt.position - prev) * t;
        }
        return out;
    }
    out = m_points.empty() ? cVector3() : m_points.back().position;
    return out;
}
