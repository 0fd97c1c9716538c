/*
 * Interpolates, builds, normalises and combines rotations held as quaternions.
 */
#include "engine/math/Quaternion.h"

#include <cmath>

cQuaternion& cQuaternion::Slerp(const cQuaternion& to, float t, cQuaternion& out) const {
    float dot = x * to.x + y * to.y + z * to.z + w * to.w;
    float sign = 1.0f;
    // q and -q are the same rotation, so a negative dot product means the shorter arc leads to
    // -to; the sign is put back through s1.
    if (dot < 0.0f) {
        dot = -dot;
        sign = -1.0f;
    }
    float s0, s1;
    // For nearly equal rotations sin(theta) approaches zero and the division would lose precision,
    // so plain linear weights take over.
    if (1.0f - dot > 0.001f) {
        float theta = std::acos(dot);
        float sinTheta = std::sin(theta);
        s0 = std::sin((1.0f - t) * theta) / sinTheta;
        s1 = std::sin(t * theta) / sinTheta;
    } else {
        s0 = 1.0f - t;
        s1 = t;
    }
    s1 *= sign;
    // The result is completed before out is written, so out may be this quaternion or `to`.
    cQuaternion r(s0 * x + s1 * to.x, s0 * y + s1 * to.y, s0 * z + s1 * to.z, s0 * w + s1 * to.w);
    out = r;
    return out;
}

cQuaternion QuaternionRotationAxis(const cVector3& axis, float angle) {
    cVector3 n = Vec3Normalized(axis);
    float s = std::sin(angle * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
}

float QuaternionLength(const cQuaternion& q) {
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

cQuaternion QuaternionNormalize(const cQuaternion& q) {
    float len = QuaternionLength(q);
    // A zero quaternion comes back unchanged instead of being divided by zero.
    if (len <= 0.0f)
        return q;
    float inv = 1.0f / len;
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

cQuaternion QuaternionMultiply(const cQuaternion& a, const cQuaternion& b) {
    // Row-vector order: rotating by a first, then b, is the Hamilton product b * a.
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
            b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
            b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}
