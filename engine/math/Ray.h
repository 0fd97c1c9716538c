#pragma once
#include "engine/math/Vector3.h"

// A ray from origin along direction; also a segment from origin to origin + direction.
struct cRay {
    cVector3 origin;
    cVector3 direction;

    cRay() = default;
    cRay(const cVector3& o, const cVector3& d) : origin(o), direction(d) {}
    cVector3 PointAt(float t) const { return origin + direction * t; }
};
