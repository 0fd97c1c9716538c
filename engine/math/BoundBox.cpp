/*
 * Builds axis-aligned boxes from points and tests them against rays, segments and other boxes.
 * Growth goes through AddPoint, which works from the empty state because its reversed limits lose
 * to any ordinary coordinate. Transform and AddBox rely on that, while the tests read min and max
 * without changing them.
 */
#include "engine/math/BoundBox.h"

#include <algorithm>
#include <cmath>

#include "engine/math/MathUtils.h"
#include "engine/math/Matrix.h"
#include "engine/math/Ray.h"

void cBoundBox::Set(const cVector3& a, const cVector3& b) {
    min = cVector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    max = cVector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

void cBoundBox::AddPoint(const cVector3& p) {
    min = cVector3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = cVector3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

void cBoundBox::AddBox(const cBoundBox& b) {
    // The reversed limits of an empty box would otherwise go in as points and stretch this box to
    // FLT_MAX in both directions.
    if (b.IsEmpty())
        return;
    AddPoint(b.min);
    AddPoint(b.max);
}

cVector3& cBoundBox::GetCorner(int index, cVector3& out) const {
    // The numbering is not a bit pattern of the axes: index 3 is (min, max, min) and index 4 is
    // (max, max, min).
    switch (index) {
    case 0: out = cVector3(min.x, min.y, min.z); break;
    case 1: out = cVector3(min.x, min.y, max.z); break;
    case 2: out = cVector3(max.x, min.y, min.z); break;
    case 3: out = cVector3(min.x, max.y, min.z); break;
    case 4: out = cVector3(max.x, max.y, min.z); break;
    case 5: out = cVector3(max.x, min.y, max.z); break;
    case 6: out = cVector3(min.x, max.y, max.z); break;
    default: out = cVector3(max.x, max.y, max.z); break;
    }
    return out;
}

void cBoundBox::Transform(const cMatrix& m) {
    // All corners are computed before Reset, since GetCorner reads the limits that Reset wipes.
    // The result can only stay as tight or loosen: a unit square turned by 45 degrees becomes
    // about 1.414 wide, and turning it back gives 2, not 1.
    cVector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        cVector3 c;
        GetCorner(i, c);
        m.TransformCoord(c, corners[i]);
    }
    Reset();
    for (const cVector3& c : corners)
        AddPoint(c);
}

bool cBoundBox::IntersectsSegment(const cRay& seg) const {
    // A separating-axis test in which the face axes allow the segment's whole
    // length, not half of it, around its midpoint. Every bound is written
    // with the direction itself rather than its unit vector: each side of a
    // test scales by the same positive length, so no square root or
    // division is needed.
    const cVector3& d = seg.direction;
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    const float ex = (max.x - min.x) * 0.5f, ey = (max.y - min.y) * 0.5f, ez = (max.z - min.z) * 0.5f;
    // The vector from the segment's midpoint to the box's centre; the separations below are
    // measured along it.
    const float tx = (max.x + min.x) * 0.5f - (seg.origin.x + d.x * 0.5f);
    const float ty = (max.y + min.y) * 0.5f - (seg.origin.y + d.y * 0.5f);
    const float tz = (max.z + min.z) * 0.5f - (seg.origin.z + d.z * 0.5f);
    if (std::fabs(tx) > ax + ex || std::fabs(ty) > ay + ey || std::fabs(tz) > az + ez)
        return false;
    // The axis is the cross product of the segment and the box's x axis, so ex plays no part. The
    // next two tests do the same for y and z.
    if (std::fabs(ty * d.z - tz * d.y) > ey * az + ez * ay)
        return false;
    if (std::fabs(tz * d.x - tx * d.z) > ex * az + ez * ax)
        return false;
    return std::fabs(tx * d.y - ty * d.x) <= ex * ay + ey * ax;
}

namespace {
void Slab(float o, float d, float lo, float hi, float& entry, float& exit) {
    // The sign of d decides which face is met first. With o = 10, d = -2 and a slab from 0 to 4,
    // entry is (4 - 10) / -2 = 3 and exit is (0 - 10) / -2 = 5.
    if (d >= 0.0f) {
        entry = (lo - o) / d;
        exit = (hi - o) / d;
    } else {
        entry = (hi - o) / d;
        exit = (lo - o) / d;
    }
}
} // namespace

bool cBoundBox::IntersectRay(const cRay& ray, float& t) const {
    float ex, xx, ey, xy, ez, xz;
    Slab(ray.origin.x, ray.direction.x, min.x, max.x, ex, xx);
    Slab(ray.origin.y, ray.direction.y, min.y, max.y, ey, xy);
    // The ray is inside the box only while it is inside all slabs at once, so intervals that do
    // not meet mean a miss. On a miss t is left unwritten.
    if (xy < ex || xx < ey)
        return false;
    float tmin = std::max(ex, ey);
    float tmax = std::min(xx, xy);
    Slab(ray.origin.z, ray.direction.z, min.z, max.z, ez, xz);
    if (xz < tmin || tmax < ez)
        return false;
    tmin = std::max(tmin, ez);
    // Distances count lengths of ray.direction. From x = 1 inside a slab 0..4 with direction 1,
    // entry is -1 and exit 3, so if x is the tightest axis t becomes 3.
    if (tmin < 0.0f)
        t = std::min(tmax, xz);
    else
        t = tmin;
    return true;
}

cVector3& cBoundBox::ClosestEdgePoint(const cVector3& p, cVector3& out) const {
    const float z = min.z;
    const cVector3 edges[4][2] = {
        {{min.x, min.y, z}, {min.x, max.y, z}},
        {{min.x, min.y, z}, {max.x, min.y, z}},
        {{min.x, max.y, z}, {max.x, max.y, z}},
        {{max.x, min.y, z}, {max.x, max.y, z}},
    };
    cVector3 best;
    float bestDist = 0.0f;
    for (int i = 0; i < 4; ++i) {
        cVector3 q;
        ClosestPointOnSegment(q, edges[i][0], edges[i][1], p);
        // The height of p adds the same amount to all four distances, so it does not affect which
        // edge wins; on a tie the earlier edge stays.
        float d = Vec3LengthSq(q - p);
        if (i == 0 || d < bestDist) {
            best = q;
            bestDist = d;
        }
    }
    out = best;
    return out;
}

bool RectOverlap(const cBoundBox& a, const cBoundBox& b) {
    return b.max.x >= a.min.x && b.min.x <= a.max.x && b.max.y >= a.min.y && b.min.y <= a.max.y;
}
