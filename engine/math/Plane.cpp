/*
 * Builds planes from points and intersects them with rays.
 */
#include "engine/math/Plane.h"

#include <cmath>

#include "engine/math/Ray.h"

cPlane::cPlane(const cVector3& p0, const cVector3& p1, const cVector3& p2) {
    cVector3 n = Vec3Cross(p1 - p0, p2 - p0);
    a = n.x;
    b = n.y;
    c = n.z;
    d = -Vec3Dot(n, p0);
    Normalize();
}

void cPlane::Normalize() {
    float len = std::sqrt(a * a + b * b + c * c);
    if (std::fabs(len) < 0.00001f)
        return;
    a /= len;
    b /= len;
    c /= len;
    d /= len;
}

bool cPlane::IntersectRay(const cRay& ray, float& t) const {
    cVector3 n = Normal();
    float denom = Vec3Dot(n, ray.direction);
    if (std::fabs(denom) < 0.0001f)
        return false;
    // Putting origin + t * direction into the plane equation and solving for t gives this; with
    // normal (0, 1, 0), d = -2, origin 0 and direction (0, 4, 0), t is 0.5.
    t = -(Vec3Dot(n, ray.origin) + d) / denom;
    return t > 0.0f;
}
