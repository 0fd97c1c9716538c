/*
 * Holds four floats whose operators treat w like the other components, so adding two points with w
 * = 1 gives w = 2.
 */
#pragma once
#include "engine/math/Vector3.h"

// A homogeneous vector; also the layout of planes and quaternions.
struct cVector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    cVector4() = default;
    constexpr cVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr cVector4(const cVector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    cVector4 operator+(const cVector4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    cVector4 operator-(const cVector4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    cVector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    bool operator==(const cVector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const cVector4& v) const { return !(*this == v); }

    // Indexing relies on x, y, z and w lying next to each other in that order; i must be 0 to 3.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    // Drops w without dividing by it.
    cVector3 XYZ() const { return {x, y, z}; }
};

inline float Vec4Dot(const cVector4& a, const cVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
