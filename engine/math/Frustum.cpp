/*
 * Extracts view planes from a matrix and culls boxes against them. The planes face inwards, so a
 * negative value means outside. Only the sign is used, which is why they need no normalising.
 */
#include "engine/math/Frustum.h"

#include "engine/math/BoundBox.h"
#include "engine/math/Matrix.h"

void cFrustum::SetFromMatrix(const cMatrix& m) {
    // With row vectors, each clip coordinate is the point's dot product with one column.
    auto column = [&](int j) { return cPlane(m.At(0, j), m.At(1, j), m.At(2, j), m.At(3, j)); };
    cPlane c1 = column(0), c2 = column(1), c3 = column(2), c4 = column(3);
    auto add = [](const cPlane& p, const cPlane& q) { return cPlane(p.a + q.a, p.b + q.b, p.c + q.c, p.d + q.d); };
    auto sub = [](const cPlane& p, const cPlane& q) { return cPlane(p.a - q.a, p.b - q.b, p.c - q.c, p.d - q.d); };
    // Inside means -w <= x <= w, which gives w + x >= 0 here and w - x >= 0 for the right plane.
    planes[kLeft] = add(c4, c1);
    planes[kRight] = sub(c4, c1);
    planes[kTop] = sub(c4, c2);
    planes[kBottom] = add(c4, c2);
    planes[kFar] = sub(c4, c3);
    // Clip depth starts at 0, not -w, so the third column alone is the near plane.
    planes[kNear] = c3;
}

bool cFrustum::Intersects(const cBoundBox& box) const {
    for (const cPlane& p : planes) {
        // Picks the corner furthest along the plane's normal; if even that one is outside, the
        // whole box is.
        float x = p.a < 0.0f ? box.min.x : box.max.x;
        float y = p.b < 0.0f ? box.min.y : box.max.y;
        float z = p.c < 0.0f ? box.min.z : box.max.z;
        if (p.a * x + p.b * y + p.c * z + p.d < 0.0f)
            return false;
    }
    return true;
}
