#pragma once
#include "engine/math/Vector3.h"

// A rotation as x, y, z, w (vector part first, the layout of cVector4).
struct cQuaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    cQuaternion() = default;
    constexpr cQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    bool operator==(const cQuaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }

    // Spherical interpolation from this to `to` by t along the shorter arc; returns out.
    cQuaternion& Slerp(const cQuaternion& to, float t, cQuaternion& out) const;
};

// Rotation by angle (radians) about axis (normalised here); the matrix of this
// quaternion equals cMatrix::SetRotationAxis of the same pair.
cQuaternion QuaternionRotationAxis(const cVector3& axis, float angle);
float QuaternionLength(const cQuaternion& q);
cQuaternion QuaternionNormalize(const cQuaternion& q);
// a then b, as with matrices: the matrix of the product is matrix(a) * matrix(b).
cQuaternion QuaternionMultiply(const cQuaternion& a, const cQuaternion& b);
