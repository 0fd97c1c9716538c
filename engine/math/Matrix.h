#pragma once
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

// A 4x4 matrix of row vectors, stored row-major as m11..m44. Points are
// multiplied on the left (v * M); the translation is the fourth row; A * B
// applies A first. Projections are left-handed with depth 0..1.
struct cMatrix {
    float m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    float m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    float m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    float m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    cMatrix() = default; // identity
    cMatrix(float a11, float a12, float a13, float a14, float a21, float a22, float a23, float a24, float a31,
            float a32, float a33, float a34, float a41, float a42, float a43, float a44);

    static cMatrix Identity() { return cMatrix(); }

    float* Data() { return &m11; }
    const float* Data() const { return &m11; }
    float& At(int row, int col) { return (&m11)[row * 4 + col]; }
    float At(int row, int col) const { return (&m11)[row * 4 + col]; }
    cVector3 Row3(int row) const { return {At(row, 0), At(row, 1), At(row, 2)}; }
    void SetRow3(int row, const cVector3& v) { At(row, 0) = v.x; At(row, 1) = v.y; At(row, 2) = v.z; }
    cVector3 GetTranslation() const { return {m41, m42, m43}; }

    bool operator==(const cMatrix& m) const;
    bool operator!=(const cMatrix& m) const { return !(*this == m); }

    cMatrix& operator*=(const cMatrix& m);
    // out = this * m; returns out.
    cMatrix& Multiply(const cMatrix& m, cMatrix& out) const;
    cMatrix operator*(const cMatrix& m) const;

    cMatrix& SetIdentity();
    // Inverse in place; a singular matrix is left unchanged.
    cMatrix& Invert();
    cMatrix& Transpose();
    cMatrix& SetRotationAxis(const cVector3& axis, float angle);
    cMatrix& RotateAxis(const cVector3& axis, float angle);
    cMatrix& SetRotationZ(float angle);
    cMatrix& RotateZ(float angle);
    cQuaternion& GetRotation(cQuaternion& out) const;
    cMatrix& SetRotation(const cQuaternion& q);
    cVector3& TransformCoord(const cVector3& v, cVector3& out) const;
    cVector3 TransformCoord(const cVector3& v) const;
    // Direction transform: the upper 3x3 only.
    cVector3 TransformNormal(const cVector3& v) const;
    cMatrix& MakeTranslation(float x, float y, float z);
    cMatrix& ScaleRows(const cVector3& s);
    // Turns the rotation part so that +z points from the translation at target.
    cMatrix& LookAt(const cVector3& target);
};

// The 2D part of a matrix: rows (m11, m12, 0), (m21, m22, 0), (m41, m42, 1).
struct cMatrix3 {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    cMatrix3() = default;
    explicit cMatrix3(const cMatrix& src);
};

cMatrix& MatrixMultiply(cMatrix& out, const cMatrix& a, const cMatrix& b);
// Inverse of m into out; false (out untouched) when m is singular. det may be null.
bool MatrixInverse(cMatrix& out, float* det, const cMatrix& m);
float MatrixDeterminant(const cMatrix& m);
cMatrix MatrixTranspose(const cMatrix& m);
cMatrix MatrixTranslation(float x, float y, float z);
cMatrix MatrixScaling(float x, float y, float z);
cMatrix MatrixRotationX(float angle);
cMatrix MatrixRotationY(float angle);
cMatrix MatrixRotationZ(float angle);
cMatrix MatrixRotationAxis(const cVector3& axis, float angle);
cMatrix MatrixRotationQuaternion(const cQuaternion& q);
cQuaternion QuaternionRotationMatrix(const cMatrix& m);
// Left-handed view matrix looking from eye at target.
cMatrix MatrixLookAtLH(const cVector3& eye, const cVector3& target, const cVector3& up);
void MatrixPerspective(cMatrix& out, float fovY, float xFactor, float zNear, float zFar);
void MatrixOrthoOffCenter(cMatrix& out, float left, float right, float bottom, float top, float zNear, float zFar);
cVector3& Vec3TransformCoord(cVector3& out, const cVector3& v, const cMatrix& m);
cVector3 Vec3TransformNormal(const cVector3& v, const cMatrix& m);
cVector4& Vec4Transform(cVector4& out, const cVector4& v, const cMatrix& m);
