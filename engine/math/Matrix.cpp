/*
 * Builds, combines and applies 4x4 matrices for row vectors: translation sits in m41..m43, and a *
 * b applies a first, then b. Most builders fill in only the entries that differ from a default
 * cMatrix, so they depend on that default being the identity. Many members just forward to the
 * free functions. Multiplication, inversion and the vector transforms finish computing before they
 * write, so the output may be one of the inputs.
 */
#include "engine/math/Matrix.h"

#include <cmath>

cMatrix::cMatrix(float a11, float a12, float a13, float a14, float a21, float a22, float a23, float a24,
                 float a31, float a32, float a33, float a34, float a41, float a42, float a43, float a44)
    : m11(a11), m12(a12), m13(a13), m14(a14), m21(a21), m22(a22), m23(a23), m24(a24), m31(a31), m32(a32),
      m33(a33), m34(a34), m41(a41), m42(a42), m43(a43), m44(a44) {}

// Exact comparison without tolerance: 0 equals -0, and a matrix holding a NaN does not even equal
// itself.
bool cMatrix::operator==(const cMatrix& m) const {
    for (int i = 0; i < 16; ++i)
        if (Data()[i] != m.Data()[i])
            return false;
    return true;
}

cMatrix& MatrixMultiply(cMatrix& out, const cMatrix& a, const cMatrix& b) {
    // Collected apart from out, because operator*= passes the same matrix as out and a; writing
    // directly would corrupt entries still to be read.
    float r[16];
    const float* pa = a.Data();
    const float* pb = b.Data();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = pa[i * 4 + 0] * pb[0 * 4 + j] + pa[i * 4 + 1] * pb[1 * 4 + j] +
                           pa[i * 4 + 2] * pb[2 * 4 + j] + pa[i * 4 + 3] * pb[3 * 4 + j];
    float* po = out.Data();
    for (int i = 0; i < 16; ++i)
        po[i] = r[i];
    return out;
}

cMatrix& cMatrix::operator*=(const cMatrix& m) { return MatrixMultiply(*this, *this, m); }

cMatrix& cMatrix::Multiply(const cMatrix& m, cMatrix& out) const { return MatrixMultiply(out, *this, m); }

cMatrix cMatrix::operator*(const cMatrix& m) const {
    cMatrix r;
    MatrixMultiply(r, *this, m);
    return r;
}

cMatrix& cMatrix::SetIdentity() {
    *this = cMatrix();
    return *this;
}

namespace {
// Cofactor expansion via 2x2 sub-determinants of the lower and upper row pairs.
void Cofactors(const cMatrix& m, float inv[16], float& det) {
    const float* a = m.Data();
    // The s values are 2x2 determinants of the first two rows and the c values those of the last
    // two. Equal numbers use equal column pairs: s0 and c0 take columns 1 and 2, s5 and c5 columns
    // 3 and 4.
    float s0 = a[0] * a[5] - a[4] * a[1];
    float s1 = a[0] * a[6] - a[4] * a[2];
    float s2 = a[0] * a[7] - a[4] * a[3];
    float s3 = a[1] * a[6] - a[5] * a[2];
    float s4 = a[1] * a[7] - a[5] * a[3];
    float s5 = a[2] * a[7] - a[6] * a[3];
    float c5 = a[10] * a[15] - a[14] * a[11];
    float c4 = a[9] * a[15] - a[13] * a[11];
    float c3 = a[9] * a[14] - a[13] * a[10];
    float c2 = a[8] * a[15] - a[12] * a[11];
    float c1 = a[8] * a[14] - a[12] * a[10];
    float c0 = a[8] * a[13] - a[12] * a[9];
    // Each s meets the c of the two columns it leaves out, hence s0 with c5 and s1 with c4.
    det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // The cofactors are stored already transposed, so dividing by det is all that remains to get
    // the inverse.
    inv[0] = a[5] * c5 - a[6] * c4 + a[7] * c3;
    inv[1] = -a[1] * c5 + a[2] * c4 - a[3] * c3;
    inv[2] = a[13] * s5 - a[14] * s4 + a[15] * s3;
    inv[3] = -a[9] * s5 + a[10] * s4 - a[11] * s3;
    inv[4] = -a[4] * c5 + a[6] * c2 - a[7] * c1;
    inv[5] = a[0] * c5 - a[2] * c2 + a[3] * c1;
    inv[6] = -a[12] * s5 + a[14] * s2 - a[15] * s1;
    inv[7] = a[8] * s5 - a[10] * s2 + a[11] * s1;
    inv[8] = a[4] * c4 - a[5] * c2 + a[7] * c0;
    inv[9] = -a[0] * c4 + a[1] * c2 - a[3] * c0;
    inv[10] = a[12] * s4 - a[13] * s2 + a[15] * s0;
    inv[11] = -a[8] * s4 + a[9] * s2 - a[11] * s0;
    inv[12] = -a[4] * c3 + a[5] * c1 - a[6] * c0;
    inv[13] = a[0] * c3 - a[1] * c1 + a[2] * c0;
    inv[14] = -a[12] * s3 + a[13] * s1 - a[14] * s0;
    inv[15] = a[8] * s3 - a[9] * s1 + a[10] * s0;
}
} // namespace

float MatrixDeterminant(const cMatrix& m) {
    float inv[16], det;
    Cofactors(m, inv, det);
    return det;
}

bool MatrixInverse(cMatrix& out, float* det, const cMatrix& m) {
    float inv[16], d;
    Cofactors(m, inv, d);
    // Reported before the singularity check, so the caller gets the determinant even when the
    // inversion fails.
    if (det)
        *det = d;
    // Only an exact zero or a non-finite determinant is refused, and out then keeps its old
    // contents.
    if (d == 0.0f || !std::isfinite(d))
        return false;
    float invDet = 1.0f / d;
    float* po = out.Data();
    for (int i = 0; i < 16; ++i)
        po[i] = inv[i] * invDet;
    return true;
}

cMatrix& cMatrix::Invert() {
    // The result is dropped, so a singular matrix stays as it was and the caller is not told.
    MatrixInverse(*this, nullptr, *this);
    return *this;
}

cMatrix MatrixTranspose(const cMatrix& m) {
    cMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.At(i, j) = m.At(j, i);
    return r;
}

cMatrix& cMatrix::Transpose() {
    *this = MatrixTranspose(*this);
    return *this;
}

cMatrix MatrixTranslation(float x, float y, float z) {
    cMatrix r;
    r.m41 = x;
    r.m42 = y;
    r.m43 = z;
    return r;
}

cMatrix MatrixScaling(float x, float y, float z) {
    cMatrix r;
    r.m11 = x;
    r.m22 = y;
    r.m33 = z;
    return r;
}

cMatrix MatrixRotationX(float angle) {
    cMatrix r;
    float c = std::cos(angle), s = std::sin(angle);
    // A positive angle turns +y towards +z. The Y version turns +z towards +x, and the Z version
    // +x towards +y.
    r.m22 = c;
    r.m23 = s;
    r.m32 = -s;
    r.m33 = c;
    return r;
}

cMatrix MatrixRotationY(float angle) {
    cMatrix r;
    float c = std::cos(angle), s = std::sin(angle);
    r.m11 = c;
    r.m13 = -s;
    r.m31 = s;
    r.m33 = c;
    return r;
}

cMatrix MatrixRotationZ(float angle) {
    cMatrix r;
    float c = std::cos(angle), s = std::sin(angle);
    r.m11 = c;
    r.m12 = s;
    r.m21 = -s;
    r.m22 = c;
    return r;
}

cMatrix MatrixRotationAxis(const cVector3& axis, float angle) {
    // The formula below holds only for a unit axis, so callers may pass one of any non-zero
    // length.
    cVector3 v = Vec3Normalized(axis);
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    cMatrix r;
    r.m11 = t * v.x * v.x + c;
    r.m12 = t * v.x * v.y + s * v.z;
    r.m13 = t * v.x * v.z - s * v.y;
    r.m21 = t * v.x * v.y - s * v.z;
    r.m22 = t * v.y * v.y + c;
    r.m23 = t * v.y * v.z + s * v.x;
    r.m31 = t * v.x * v.z + s * v.y;
    r.m32 = t * v.y * v.z - s * v.x;
    r.m33 = t * v.z * v.z + c;
    return r;
}

cMatrix MatrixRotationQuaternion(const cQuaternion& q) {
    cMatrix r;
    // Assumes a unit quaternion; another length would bring scaling and skew into the result.
    r.m11 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    r.m12 = 2.0f * (q.x * q.y + q.z * q.w);
    r.m13 = 2.0f * (q.x * q.z - q.y * q.w);
    r.m21 = 2.0f * (q.x * q.y - q.z * q.w);
    r.m22 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    r.m23 = 2.0f * (q.y * q.z + q.x * q.w);
    r.m31 = 2.0f * (q.x * q.z + q.y * q.w);
    r.m32 = 2.0f * (q.y * q.z - q.x * q.w);
    r.m33 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return r;
}

cQuaternion QuaternionRotationMatrix(const cMatrix& m) {
    cQuaternion q;
    // Expects a pure rotation without scale. The trace equals 4w² - 1, so a positive one means w
    // is large enough to divide by. Otherwise the largest diagonal entry picks the largest of x, y
    // and z, which keeps s at 2 or more. For a half turn about z the diagonal is -1, -1, 1: the
    // last branch gets s = 4, z = 1 and w = 0.
    float trace = m.m11 + m.m22 + m.m33;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f; // 4w
        q.w = 0.25f * s;
        // Undoes MatrixRotationQuaternion: there m23 - m32 is 4xw, and dividing by 4w leaves x.
        q.x = (m.m23 - m.m32) / s;
        q.y = (m.m31 - m.m13) / s;
        q.z = (m.m12 - m.m21) / s;
    } else if (m.m11 > m.m22 && m.m11 > m.m33) {
        float s = std::sqrt(1.0f + m.m11 - m.m22 - m.m33) * 2.0f; // 4x
        q.w = (m.m23 - m.m32) / s;
        q.x = 0.25f * s;
        q.y = (m.m12 + m.m21) / s;
        q.z = (m.m13 + m.m31) / s;
    } else if (m.m22 > m.m33) {
        float s = std::sqrt(1.0f + m.m22 - m.m11 - m.m33) * 2.0f; // 4y
        q.w = (m.m31 - m.m13) / s;
        q.x = (m.m12 + m.m21) / s;
        q.y = 0.25f * s;
        q.z = (m.m23 + m.m32) / s;
    } else {
        float s = std::sqrt(1.0f + m.m33 - m.m11 - m.m22) * 2.0f; // 4z
        q.w = (m.m12 - m.m21) / s;
        q.x = (m.m13 + m.m31) / s;
        q.y = (m.m23 + m.m32) / s;
        q.z = 0.25f * s;
    }
    return q;
}

cMatrix& cMatrix::SetRotationAxis(const cVector3& axis, float angle) {
    *this = MatrixRotationAxis(axis, angle);
    return *this;
}

cMatrix& cMatrix::RotateAxis(const cVector3& axis, float angle) {
    // Multiplying on the right applies the turn after the existing transform, so a translation
    // already in the matrix swings around the origin too.
    return *this *= MatrixRotationAxis(axis, angle);
}

cMatrix& cMatrix::SetRotationZ(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *this = cMatrix(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return *this;
}

cMatrix& cMatrix::RotateZ(float angle) {
    cMatrix r;
    r.SetRotationZ(angle);
    return *this *= r;
}

cQuaternion& cMatrix::GetRotation(cQuaternion& out) const {
    out = QuaternionRotationMatrix(*this);
    return out;
}

cMatrix& cMatrix::SetRotation(const cQuaternion& q) {
    *this = MatrixRotationQuaternion(q);
    return *this;
}

cVector3& Vec3TransformCoord(cVector3& out, const cVector3& v, const cMatrix& m) {
    float x = v.x * m.m11 + v.y * m.m21 + v.z * m.m31 + m.m41;
    float y = v.x * m.m12 + v.y * m.m22 + v.z * m.m32 + m.m42;
    float z = v.x * m.m13 + v.y * m.m23 + v.z * m.m33 + m.m43;
    float w = v.x * m.m14 + v.y * m.m24 + v.z * m.m34 + m.m44;
    // Affine matrices give w = 1 and skip the division; a projection needs it to get back from
    // clip space.
    if (w != 1.0f) {
        float inv = 1.0f / w;
        x *= inv;
        y *= inv;
        z *= inv;
    }
    out = cVector3(x, y, z);
    return out;
}

cVector3 Vec3TransformNormal(const cVector3& v, const cMatrix& m) {
    // Leaves out the fourth row, so directions are not moved by translation. Lengths still change
    // if the matrix scales.
    return {v.x * m.m11 + v.y * m.m21 + v.z * m.m31, v.x * m.m12 + v.y * m.m22 + v.z * m.m32,
            v.x * m.m13 + v.y * m.m23 + v.z * m.m33};
}

cVector4& Vec4Transform(cVector4& out, const cVector4& v, const cMatrix& m) {
    cVector4 r(v.x * m.m11 + v.y * m.m21 + v.z * m.m31 + v.w * m.m41,
               v.x * m.m12 + v.y * m.m22 + v.z * m.m32 + v.w * m.m42,
               v.x * m.m13 + v.y * m.m23 + v.z * m.m33 + v.w * m.m43,
               v.x * m.m14 + v.y * m.m24 + v.z * m.m34 + v.w * m.m44);
    out = r;
    return out;
}

cVector3& cMatrix::TransformCoord(const cVector3& v, cVector3& out) const { return Vec3TransformCoord(out, v, *this); }

cVector3 cMatrix::TransformCoord(const cVector3& v) const {
    cVector3 r;
    return Vec3TransformCoord(r, v, *this);
}

cVector3 cMatrix::TransformNormal(const cVector3& v) const { return Vec3TransformNormal(v, *this); }

cMatrix& cMatrix::MakeTranslation(float x, float y, float z) {
    *this = MatrixTranslation(x, y, z);
    return *this;
}

cMatrix& cMatrix::ScaleRows(const cVector3& s) {
    // Scales the first three rows, so the scale acts before the existing transform and the
    // translation row is untouched.
    for (int j = 0; j < 3; ++j) {
        At(0, j) *= s.x;
        At(1, j) *= s.y;
        At(2, j) *= s.z;
    }
    return *this;
}

cMatrix& cMatrix::LookAt(const cVector3& target) {
    // Saved because the multiplication below would rotate the translation row as well; it is put
    // back at the end.
    cVector3 t = GetTranslation();
    m11 = 1; m12 = 0; m13 = 0;
    m21 = 0; m22 = 1; m23 = 0;
    m31 = 0; m32 = 0; m33 = 1;
    m44 = 1;
    cVector3 dir = target - t;
    Vec3Normalize(dir);
    cVector3 forward(0, 0, 1);
    float angle = forward.AngleTo(dir);
    cVector3 axis(dir.y, -dir.x, 0.0f);
    // When dir lies along the z axis, x and y are both 0 and give no axis to normalise. The angle
    // is then 0 or a half turn, and the y axis serves for both.
    if (Vec3Length(axis) == 0.0f)
        axis = cVector3(0, 1, 0);
    *this *= MatrixRotationAxis(axis, angle);
    m41 = t.x;
    m42 = t.y;
    m43 = t.z;
    return *this;
}

cMatrix MatrixLookAtLH(const cVector3& eye, const cVector3& target, const cVector3& up) {
    // The view axes come from two cross products; up needs no exact right angle to the view
    // direction but must not be parallel to it. y needs no normalising, since z and x are
    // perpendicular unit vectors.
    cVector3 z = Vec3Normalized(target - eye);
    cVector3 x = Vec3Normalized(Vec3Cross(up, z));
    cVector3 y = Vec3Cross(z, x);
    // The axes go into the columns, which is the inverse of the camera's rotation. The last row
    // then moves eye to the origin.
    return cMatrix(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Vec3Dot(x, eye), -Vec3Dot(y, eye),
                   -Vec3Dot(z, eye), 1);
}

void MatrixPerspective(cMatrix& out, float fovY, float xFactor, float zNear, float zFar) {
    out = cMatrix();
    out.m22 = 1.0f / std::tan(fovY / 2.0f);
    out.m11 = out.m22 * xFactor;
    // Maps depth to 0..1 after the division by w, which m34 sets to the view z. With zNear 1 and
    // zFar 101, m33 is 1.01 and m43 is -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1.
    out.m33 = zFar / (zFar - zNear);
    out.m43 = -zNear * zFar / (zFar - zNear);
    out.m34 = 1.0f;
    out.m44 = 0.0f;
}

void MatrixOrthoOffCenter(cMatrix& out, float left, float right, float bottom, float top, float zNear, float zFar) {
    out = cMatrix();
    // Maps left..right and bottom..top to -1..1 and zNear..zFar to 0..1. For left 0 and right 800,
    // m11 is 0.0025 and m41 is -1, so x = 800 gives 1. w stays 1, so size does not depend on
    // depth.
    out.m11 = 2.0f / (right - left);
    out.m22 = 2.0f / (top - bottom);
    out.m33 = 1.0f / (zFar - zNear);
    out.m41 = (left + right) / (left - right);
    out.m42 = (top + bottom) / (bottom - top);
    out.m43 = zNear / (zNear - zFar);
}

cMatrix3::cMatrix3(const cMatrix& src) {
    // Keeps the x/y part as a 2D row-vector transform: the z row and column are dropped, and the
    // translation moves up into the third row.
    m[0] = src.m11; m[1] = src.m12; m[2] = 0;
    m[3] = src.m21; m[4] = src.m22; m[5] = 0;
    m[6] = src.m41; m[7] = src.m42; m[8] = 1;
}
