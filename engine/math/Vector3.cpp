/*
 * Measures angles and normalises vectors; the copying version calls the in-place one, so both
 * share one length guard.
 */
#include "engine/math/Vector3.h"

float cVector3::AngleTo(const cVector3& v) const {
    return std::acos(Vec3Dot(*this, v) / (Vec3Length(*this) * Vec3Length(v)));
}

void Vec3Normalize(cVector3& v) {
    float len = Vec3Length(v);
    if (len > 0.00001f) {
        float inv = 1.0f / len;
        v *= inv;
    }
}

cVector3 Vec3Normalized(const cVector3& v) {
    cVector3 r = v;
    Vec3Normalize(r);
    return r;
}
