#pragma once
#include <cfloat>

#include "engine/math/Vector3.h"

struct cMatrix;
struct cRay;

// An axis-aligned box. The empty box has min at +FLT_MAX and max at -FLT_MAX,
// so adding any point makes it that point.
struct cBoundBox {
    cVector3 min{FLT_MAX, FLT_MAX, FLT_MAX};
    cVector3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    cBoundBox() = default;
    cBoundBox(const cVector3& a, const cVector3& b) { Set(a, b); }

    void Reset() { *this = cBoundBox(); }
    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void Set(const cVector3& a, const cVector3& b);
    void AddPoint(const cVector3& p);
    void AddBox(const cBoundBox& b);
    cVector3 Center() const { return (min + max) * 0.5f; }
    cVector3 Size() const { return max - min; }
    // Corner by index 0..7 (larger indices give the max corner).
    cVector3& GetCorner(int index, cVector3& out) const;
    // Becomes the bounds of its eight transformed corners.
    void Transform(const cMatrix& m);
    // Separating-axis test of the segment origin .. origin + direction.
    bool IntersectsSegment(const cRay& segment) const;
    // Slab test; t is the entry distance, or the exit when the origin is inside
    // (negative when the box lies wholly behind the origin).
    bool IntersectRay(const cRay& ray, float& t) const;
    // The closest point to p on the four edges of the min-z face.
    cVector3& ClosestEdgePoint(const cVector3& p, cVector3& out) const;
};

// x/y rectangles overlap, touching edges included; z is ignored.
bool RectOverlap(const cBoundBox& a, const cBoundBox& b);
