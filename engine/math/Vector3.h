#pragma once
#include <cmath>

// A point or direction of 32-bit floats.
struct cVector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    cVector3() = default;
    constexpr cVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    cVector3 operator+(const cVector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    cVector3 operator-(const cVector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    cVector3 operator-() const { return {-x, -y, -z}; }
    cVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    cVector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    cVector3& operator+=(const cVector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    cVector3& operator-=(const cVector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    cVector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const cVector3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const cVector3& v) const { return !(*this == v); }

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    // Angle in radians between this and v. Both must be non-zero; the cosine
    // is not clamped, so callers avoid (anti)parallel pairs that round past 1.
    float AngleTo(const cVector3& v) const;
};

inline cVector3 operator*(float s, const cVector3& v) { return v * s; }

inline float Vec3Dot(const cVector3& a, const cVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline cVector3 Vec3Cross(const cVector3& a, const cVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Vec3LengthSq(const cVector3& v) { return Vec3Dot(v, v); }
inline float Vec3Length(const cVector3& v) { return std::sqrt(Vec3LengthSq(v)); }
// Scales v to unit length; vectors no longer than 0.00001 stay as they are.
void Vec3Normalize(cVector3& v);
// The normalised copy, with the same guard.
cVector3 Vec3Normalized(const cVector3& v);
inline cVector3 Vec3Lerp(const cVector3& a, const cVector3& b, float t) { return a + (b - a) * t; }
