#pragma once
// The ray-triangle tests of picking. Inline, because picking runs them
// once per triangle of a mesh: the walk over the triangles and the tests
// are compiled together.
#include <algorithm>
#include <cmath>

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace trianglehit {

// Coordinates of v in the plane that drops one axis (0 x, 1 y, 2 z).
inline void Project(const cVector3& v, int dropped, float& i, float& j) {
    i = dropped == 0 ? v.y : v.x;
    j = dropped == 2 ? v.y : v.z;
}

// Where the ray's x-y line crosses the edge a..b within the edge's x and y
// ranges; the distance is from the origin to the crossing at z = 0.
inline bool EdgeCrossing(const cRay& ray, const cVector3& a, const cVector3& b, float& distance) {
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float denom = ray.direction.x * ey - ray.direction.y * ex;
    if (std::fabs(denom) < 0.00001f)
        return false;
    // origin + s d = a + r e, solved for r.
    const float wx = a.x - ray.origin.x, wy = a.y - ray.origin.y;
    const float r = (ray.direction.y * wx - ray.direction.x * wy) / denom;
    const float cx = a.x + r * ex, cy = a.y + r * ey;
    if (cx < std::min(a.x, b.x) || cx > std::max(a.x, b.x) || cy < std::min(a.y, b.y) || cy > std::max(a.y, b.y))
        return false;
    const cVector3 offset(cx - ray.origin.x, cy - ray.origin.y, -ray.origin.z);
    distance = Vec3Length(offset);
    return true;
}

} // namespace trianglehit

// Whether the ray (from its origin on, however long) meets the triangle:
// the hit point on the triangle's plane, projected onto the coordinate
// plane its normal leans on most, lies inside the triangle.
inline bool RayHitsTriangle(const cRay& ray, const cVector3& p0, const cVector3& p1, const cVector3& p2) {
    cVector3 n = Vec3Cross(p1 - p0, p2 - p0);
    const float length = Vec3Length(n);
    if (length >= 0.0001f)
        n = n / length;
    const float offset = -Vec3Dot(n, p0);
    const float denominator = Vec3Dot(n, ray.direction);
    if (std::fabs(denominator) < 0.0001f)
        return false;
    const float t = -(Vec3Dot(n, ray.origin) + offset) / denominator;
    if (t <= 0.0f)
        return false;
    const cVector3 hit = ray.origin + ray.direction * t;

    // x wins ties within 0.0001, then y.
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int dropped = 2;
    if (ax + 0.0001f >= ay && ax + 0.0001f >= az)
        dropped = 0;
    else if (ay + 0.0001f >= az)
        dropped = 1;
    float ui, uj, e1i, e1j, e2i, e2j;
    trianglehit::Project(hit - p0, dropped, ui, uj);
    trianglehit::Project(p1 - p0, dropped, e1i, e1j);
    trianglehit::Project(p2 - p0, dropped, e2i, e2j);
    const float det = e1i * e2j - e1j * e2i;
    if (det == 0.0f)
        return false;
    const float a = (ui * e2j - uj * e2i) / det;
    const float b = (e1i * uj - e1j * ui) / det;
    if (b < 0.0f || b > 1.0f || a < 0.0f)
        return false;
    return a + b <= 1.0f;
}

// The distance along the ray to the triangle, in units of the direction's
// length (its sign is not tested). A ray running along the triangle's plane
// is tested against the edges in the x-y projection instead.
inline bool RayTriangleDistance(const cRay& ray, const cVector3& p0, const cVector3& p1, const cVector3& p2,
                                float& distance) {
    const cVector3 e1 = p1 - p0, e2 = p2 - p0;
    const cVector3 p = Vec3Cross(ray.direction, e2);
    const float det = Vec3Dot(e1, p);
    if (det > -0.00001f && det < 0.00001f) {
        bool hit = false;
        float best = 100000.0f;
        const cVector3* edges[3][2] = {{&p0, &p1}, {&p1, &p2}, {&p0, &p2}};
        for (auto& edge : edges) {
            float d = 0.0f;
            if (trianglehit::EdgeCrossing(ray, *edge[0], *edge[1], d)) {
                hit = true;
                best = std::min(best, d);
            }
        }
        distance = best;
        return hit;
    }
    const cVector3 s = ray.origin - p0;
    const float a = Vec3Dot(s, p) / det;
    if (a < 0.0f || a > 1.0f)
        return false;
    const cVector3 q = Vec3Cross(s, e1);
    const float b = Vec3Dot(ray.direction, q) / det;
    if (b < 0.0f || a + b > 1.0f)
        return false;
    distance = Vec3Dot(e2, q) / det;
    return true;
}
