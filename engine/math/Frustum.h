#pragma once
#include "engine/math/Plane.h"

struct cBoundBox;
struct cMatrix;

// Six planes (left, right, top, bottom, far, near) taken from a
// view-projection matrix; not normalised.
struct cFrustum {
    enum { kLeft, kRight, kTop, kBottom, kFar, kNear, kPlaneCount };
    cPlane planes[kPlaneCount];

    void SetFromMatrix(const cMatrix& viewProjection);
    // False only when the box lies wholly outside one plane; boxes that
    // straddle a plane count as visible.
    bool Intersects(const cBoundBox& box) const;
};
