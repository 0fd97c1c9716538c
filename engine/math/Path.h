#pragma once
#include <vector>

#include "engine/math/Vector3.h"

// A polyline that movers travel along by distance. Each point carries the
// interval of path length [start, end] that ends at it; a looping path keeps a
// copy of its first point at the end, whose end is the loop's length.
class cPath {
public:
    struct Point {
        cVector3 position;
        float start = 0.0f;
        float end = 0.0f;
    };

    explicit cPath(bool loop = false) : m_loop(loop) {}

    void AddPoint(const cVector3& p);
    // Position at distance along the path. On a looping path the distance is
    // wrapped by the total length and written back.
    cVector3& GetPoint(cVector3& out, float& distance) const;

    bool IsLooped() const { return m_loop; }
    float GetLength() const { return m_points.empty() ? 0.0f : m_points.back().end; }
    const std::vector<Point>& GetPoints() const { return m_points; }
    void Clear() { m_points.clear(); }

private:
    std::vector<Point> m_points;
    bool m_loop;
};
