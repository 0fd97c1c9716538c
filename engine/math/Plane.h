#pragma once
#include "engine/math/Vector3.h"

struct cRay;

// The plane a*x + b*y + c*z + d = 0 (same layout as cVector4).
struct cPlane {
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;

    cPlane() = default;
    constexpr cPlane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
    // Through three points, normal (p1 - p0) x (p2 - p0), normalised.
    cPlane(const cVector3& p0, const cVector3& p1, const cVector3& p2);

    cVector3 Normal() const { return {a, b, c}; }
    float DotCoord(const cVector3& p) const { return a * p.x + b * p.y + c * p.z + d; }
    // Divides all four components by the normal's length unless it is below 0.00001.
    void Normalize();
    // Ray parameter of the hit; false when (nearly) parallel or the hit is not ahead.
    bool IntersectRay(const cRay& ray, float& t) const;
};
