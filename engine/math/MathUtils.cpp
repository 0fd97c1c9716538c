/*
 * Small numeric helpers for clamping, colour packing and random numbers, together with segment and
 * polygon tests. The ray test finds a hit on the polygon's plane and passes it to the crossing
 * count, which looks only at x and y.
 */
#include "engine/math/MathUtils.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/math/Plane.h"
#include "engine/core/Random.h"
#include "engine/math/Ray.h"

float Clamp(float b1, float b2, float v) {
    float lo = std::min(b1, b2), hi = std::max(b1, b2);
    // A NaN v fails both comparisons in a way that yields the larger bound.
    return std::max(lo, std::min(hi, v));
}

bool FloatNearlyEqual(float a, float b, float relEps) {
    if (std::isnan(a) || std::isnan(b) || std::isnan(relEps))
        return false;
    // The tolerance scales with the values: with relEps 0.01, 100 and 101 match (1 <= 1.01), but 0
    // and 0.000001 do not.
    return std::fabs(a - b) <= relEps * std::max(std::fabs(a), std::fabs(b));
}

namespace {
uint32_t Channel(float v) {
    if (!(v > 0.0f)) // also NaN
        return 0;
    // Catching large values here keeps the conversion below within 0..254.
    if (v >= 1.0f)
        return 255;
    return static_cast<uint32_t>(v * 255.0f);
}
} // namespace

uint32_t PackColorArgb(float a, float r, float g, float b) {
    return (((Channel(a) << 8 | Channel(r)) << 8 | Channel(g)) << 8) | Channel(b);
}

void RandomSeed() { SeedRand(static_cast<unsigned>(std::time(nullptr))); }

int Random() { return Rand(); }

float RandomFloat() { return static_cast<float>(Rand()) / 32767.0f; }

int NextPowerOfTwo(int n) {
    // A power of two has a single bit set, so n & (n - 1) clears it: 8 & 7 is 0, while 6 & 5 is 4.
    if (n <= 0 || (n & (n - 1)) == 0)
        return n;
    unsigned p = 1;
    while (p < static_cast<unsigned>(n))
        p <<= 1;
    return static_cast<int>(p);
}

void ClosestPointOnSegment(cVector3& out, const cVector3& a, const cVector3& b, const cVector3& p) {
    cVector3 ab = b - a;
    float len = Vec3Length(ab);
    cVector3 u = ab / len;
    // The distance of p's projection from a along the segment. For a = (0,0,0), b = (10,0,0) and p
    // = (3,4,0) it is 3, giving (3,0,0); values outside 0..len snap to an end.
    float s = Vec3Dot(u, p - a);
    if (s < 0.0f)
        out = a;
    else if (s > len)
        out = b;
    else
        out = a + u * s;
}

bool PointInPolygon(const cVector3* v, int count, const cVector3& pt, bool onEdgeResult) {
    if (!v || count <= 0)
        return false;
    int crossings = 0;
    cVector3 prev = v[0];
    // Running to count inclusive, with the index wrapped, closes the polygon with the edge from
    // the last vertex to the first.
    for (int i = 1; i <= count; ++i) {
        const cVector3 cur = v[i % count];
        if (prev == pt)
            return onEdgeResult;
        const float loY = std::min(prev.y, cur.y), hiY = std::max(prev.y, cur.y);
        // Counts edges crossed by a line running from pt towards larger x. The strict y limits
        // leave out edges that merely end at pt's height; the vertex branch below handles those.
        if (pt.y > loY && pt.y < hiY && pt.x <= std::max(prev.x, cur.x)) {
            if (prev.x == cur.x) {
                if (pt.x == prev.x)
                    return onEdgeResult;
                ++crossings;
            } else {
                float xi = (pt.y - prev.y) * (cur.x - prev.x) / (cur.y - prev.y) + prev.x;
                if (std::fabs(pt.x - xi) < 0.00001f)
                    return onEdgeResult;
                if (pt.x < xi)
                    ++crossings;
            }
        } else if (pt.y >= loY && pt.y <= hiY && cur.y == pt.y && pt.x <= cur.x) {
            const cVector3 next = v[(i + 1) % count];
            // A vertex at pt's height counts once if the outline passes through it and twice if it
            // only touches. Around y = 1, neighbours at 0 and 2 add one; neighbours both at 0 add
            // two, which leaves the parity unchanged.
            if (pt.y >= std::min(prev.y, next.y) && pt.y <= std::max(prev.y, next.y))
                crossings += 1;
            else
                crossings += 2;
        }
        prev = cur;
    }
    return (crossings & 1) != 0;
}

bool RayIntersectsPolygon(const cVector3* v, int count, const cRay& ray, float& t) {
    if (!v || count < 3)
        return false;
    cPlane plane(v[0], v[1], v[2]);
    if (!plane.IntersectRay(ray, t))
        return false;
    // The plane test receives t first, so t may have changed even when this returns false.
    return PointInPolygon(v, count, ray.PointAt(t), false);
}
