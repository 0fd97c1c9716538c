// Matrix, quaternion and projection routines against double-precision
// references written independently of the float code.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/math/MathTypes.h"

namespace {
using D4 = std::array<std::array<double, 4>, 4>;

// Every float converts to double exactly, so the references start from the same values as the code
// under test.
D4 ToD(const cMatrix& m) {
    D4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = m.At(i, j);
    return r;
}

// Rows of a meet columns of b, so for row vectors a is applied first. The sums accumulate into r,
// which is why it has to start zeroed.
D4 MulD(const D4& a, const D4& b) {
    D4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Gauss-Jordan with partial pivoting.
bool InvertD(D4 a, D4& out) {
    // Starts as the identity and receives every row operation applied to a. Once a has been
    // reduced to the identity, inv holds the inverse.
    D4 inv{};
    for (int i = 0; i < 4; ++i)
        inv[i][i] = 1;
    for (int c = 0; c < 4; ++c) {
        // Takes the row at or below the diagonal with the largest entry in this column. That
        // avoids dividing by zero when the diagonal entry happens to be 0 and keeps rounding
        // errors small.
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c]))
                p = r;
        // If even the best pivot is practically zero the matrix is singular. Returning here leaves
        // out untouched, since it is written only after the last column.
        if (std::fabs(a[p][c]) < 1e-12)
            return false;
        std::swap(a[p], a[c]);
        std::swap(inv[p], inv[c]);
        // The pivot is copied first because the loop overwrites a[c][c] with 1 at j == c; dividing
        // by the live element would leave the later columns unscaled.
        double d = a[c][c];
        for (int j = 0; j < 4; ++j) {
            a[c][j] /= d;
            inv[c][j] /= d;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == c)
                continue;
            // Copied for the same reason as the pivot: a[r][c] becomes 0 at j == c, while the
            // remaining columns still need the old factor.
            double f = a[r][c];
            for (int j = 0; j < 4; ++j) {
                a[r][j] -= f * a[c][j];
                inv[r][j] -= f * inv[c][j];
            }
        }
    }
    out = inv;
    return true;
}

// Failures name the element counting from 1, so "element 12" is the member m12, which is At(0, 1).
void ExpectNear(const cMatrix& m, const D4& ref, double tol) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(m.At(i, j), ref[i][j], tol) << "element " << i + 1 << j + 1;
}

// Rodrigues' rotation of v about unit k by angle, in double.
std::array<double, 3> RotateD(std::array<double, 3> v, std::array<double, 3> k, double angle) {
    // The axis may have any length except zero, which would divide by zero here. It is passed by
    // value, so normalizing it leaves the caller's copy alone.
    double len = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
    for (double& c : k)
        c /= len;
    double c = std::cos(angle), s = std::sin(angle);
    double dot = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    std::array<double, 3> cross{k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    std::array<double, 3> r{};
    // Turning (1, 0, 0) by a quarter turn about z: dot is 0, the cross product k x v is (0, 1, 0),
    // cos is 0 and sin is 1, so the result is (0, 1, 0).
    for (int i = 0; i < 3; ++i)
        r[i] = v[i] * c + cross[i] * s + k[i] * dot * (1 - c);
    return r;
}

// Builds a repeatable matrix from a seed with a linear congruential generator. Unsigned arithmetic
// wraps by definition, so the same seed gives the same entries on each run. The remainder is 0 to
// 2000, which maps to -10 to 10 in steps of 0.01; 1500, for example, becomes 5.
cMatrix Sample(int seed) {
    cMatrix m;
    float* p = m.Data();
    unsigned s = 12345u + seed * 7919u;
    for (int i = 0; i < 16; ++i) {
        s = s * 1103515245u + 12345u;
        p[i] = static_cast<float>((s >> 8) % 2001) / 100.0f - 10.0f;
    }
    return m;
}
} // namespace

TEST(Matrix, ProductMatchesDoubleReference) {
    for (int seed = 0; seed < 6; ++seed) {
        // The offset of 100 gives b a different seed from a, so a swapped operand order would
        // show.
        cMatrix a = Sample(seed), b = Sample(seed + 100);
        D4 ref = MulD(ToD(a), ToD(b));
        ExpectNear(a * b, ref, 1e-3);
        cMatrix out;
        EXPECT_EQ(&a.Multiply(b, out), &out);
        ExpectNear(out, ref, 1e-3);
        // The in-place form has its left operand as destination as well, so writing elements
        // before they are all read would spoil the result.
        cMatrix c = a;
        c *= b;
        ExpectNear(c, ref, 1e-3);
    }
}

TEST(Matrix, InverseMatchesDoubleReference) {
    for (int seed = 0; seed < 6; ++seed) {
        cMatrix a = Sample(seed);
        D4 ref;
        ASSERT_TRUE(InvertD(ToD(a), ref));
        cMatrix inv = a;
        inv.Invert();
        // The tolerance grows with the largest entry of the reference, because a nearly singular
        // sample has large inverse entries and float errors in proportion. A largest entry of 50
        // allows 5e-3; below 1 the limit stays at 1e-4.
        double scale = 0;
        for (auto& row : ref)
            for (double v : row)
                scale = std::max(scale, std::fabs(v));
        ExpectNear(inv, ref, 1e-4 * std::max(1.0, scale));
    }
    // Checks the inverse by its defining property instead of the reference: the product must be
    // the identity, which is what a default-constructed matrix holds.
    cMatrix affine = MatrixRotationAxis(cVector3(1, 2, 3), 0.7f) * MatrixTranslation(5, -3, 2);
    cMatrix inv = affine;
    inv.Invert();
    ExpectNear(affine * inv, ToD(cMatrix()), 1e-5);
}

TEST(Matrix, SingularInverseLeavesMatrixUnchanged) {
    // The zero y scale empties the second row, so the determinant is 0. Setting m41 gives the
    // matrix a translation that must also survive the failed inversion.
    cMatrix m = MatrixScaling(1, 0, 1);
    m.m41 = 3;
    cMatrix copy = m;
    m.Invert();
    EXPECT_EQ(m, copy);
    cMatrix out = MatrixTranslation(1, 1, 1);
    // The free function reports failure by its result and must not write to out, which is preset
    // to a recognizable translation to prove it.
    EXPECT_FALSE(MatrixInverse(out, nullptr, copy));
    EXPECT_EQ(out, MatrixTranslation(1, 1, 1));
}

TEST(Matrix, TransposeSwapsRowsAndColumns) {
    cMatrix a = Sample(3);
    cMatrix t = a;
    t.Transpose();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(t.At(i, j), a.At(j, i));
}

TEST(Matrix, AxisRotationsMatchRodrigues) {
    // Two of the axes are not of unit length, so SetRotationAxis has to normalize them just as
    // RotateD does.
    struct Case { cVector3 axis; float angle; } cases[] = {
        {{1, 0, 0}, 0.5f}, {{0, 1, 0}, -1.2f}, {{0, 0, 1}, 2.0f}, {{1, 2, 3}, 0.9f}, {{-2, 0.5f, 1}, 3.0f},
    };
    const cVector3 probes[] = {{1, 0, 0}, {0, 1, 0}, {0.3f, -2, 5}};
    for (const Case& c : cases) {
        cMatrix m;
        m.SetRotationAxis(c.axis, c.angle);
        for (const cVector3& v : probes) {
            cVector3 got = m.TransformCoord(v);
            auto ref = RotateD({v.x, v.y, v.z}, {c.axis.x, c.axis.y, c.axis.z}, c.angle);
            EXPECT_NEAR(got.x, ref[0], 1e-5);
            EXPECT_NEAR(got.y, ref[1], 1e-5);
            EXPECT_NEAR(got.z, ref[2], 1e-5);
        }
        // The named single-axis builders agree with the general one.
        if (c.axis == cVector3(1, 0, 0)) ExpectNear(MatrixRotationX(c.angle), ToD(m), 1e-6);
        if (c.axis == cVector3(0, 1, 0)) ExpectNear(MatrixRotationY(c.angle), ToD(m), 1e-6);
        if (c.axis == cVector3(0, 0, 1)) {
            ExpectNear(MatrixRotationZ(c.angle), ToD(m), 1e-6);
            cMatrix z;
            z.SetRotationZ(c.angle);
            ExpectNear(z, ToD(m), 1e-6);
        }
    }
}

// The origin first moves to (1, 0, 0) and the quarter turn then carries it to (0, 1, 0). If the
// rotation were applied first, the origin would stay put and end at (1, 0, 0).
TEST(Matrix, RotateAppliesAfterTheExistingTransform) {
    cMatrix t = MatrixTranslation(1, 0, 0);
    t.RotateZ(static_cast<float>(M_PI / 2));
    cVector3 p = t.TransformCoord(cVector3(0, 0, 0)); // translated, then rotated
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
    cMatrix u = MatrixTranslation(1, 0, 0);
    // The axis has length 2 and must still give the same quarter turn as RotateZ.
    u.RotateAxis(cVector3(0, 0, 2), static_cast<float>(M_PI / 2));
    ExpectNear(u, ToD(t), 1e-6);
}

TEST(Matrix, QuaternionConversionsRoundTrip) {
    // Angles near pi exercise every branch of the matrix-to-quaternion conversion.
    struct Case { cVector3 axis; float angle; } cases[] = {
        {{0, 0, 1}, 0.3f}, {{1, 0, 0}, 3.1f}, {{0, 1, 0}, 3.1f}, {{0, 0, 1}, 3.1f}, {{1, 1, 1}, 2.5f}, {{3, -1, 2}, -1.0f},
    };
    // For the 3.1 turns w is cos(1.55), about 0.02, and the trace of the 3x3 part is close to -1.
    // Dividing by such a small w would magnify rounding errors, so the result must come from the
    // dominant axis component.
    for (const Case& c : cases) {
        cMatrix m = MatrixRotationAxis(c.axis, c.angle);
        cQuaternion q;
        m.GetRotation(q);
        EXPECT_NEAR(QuaternionLength(q), 1.0f, 1e-5);
        cQuaternion expected = QuaternionRotationAxis(c.axis, c.angle);
        // q and -q are the same rotation.
        float sign = (q.x * expected.x + q.y * expected.y + q.z * expected.z + q.w * expected.w) < 0 ? -1.f : 1.f;
        EXPECT_NEAR(q.x, sign * expected.x, 1e-5);
        EXPECT_NEAR(q.y, sign * expected.y, 1e-5);
        EXPECT_NEAR(q.z, sign * expected.z, 1e-5);
        EXPECT_NEAR(q.w, sign * expected.w, 1e-5);
        cMatrix back;
        back.SetRotation(q);
        ExpectNear(back, ToD(m), 1e-5);
    }
}

// The left matrix acts first on row vectors, so QuaternionMultiply(a, b) has to mean a, then b.
// The two axes differ, so the reversed order gives another rotation and fails.
TEST(Matrix, QuaternionProductComposesLikeMatrices) {
    cQuaternion a = QuaternionRotationAxis(cVector3(1, 0, 0), 0.4f);
    cQuaternion b = QuaternionRotationAxis(cVector3(0, 1, 1), 1.1f);
    ExpectNear(MatrixRotationQuaternion(QuaternionMultiply(a, b)),
               MulD(ToD(MatrixRotationQuaternion(a)), ToD(MatrixRotationQuaternion(b))), 1e-5);
}

TEST(Quaternion, SlerpMatchesDoubleReference) {
    cQuaternion a = QuaternionRotationAxis(cVector3(0, 0, 1), 0.2f);
    cQuaternion b = QuaternionRotationAxis(cVector3(0, 1, 0), 1.4f);
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        // The dot product here is cos(0.1) * cos(0.7), about 0.76, since the axes are
        // perpendicular. It is positive, so the plain formula already follows the shorter arc and
        // needs no sign change.
        double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
        double th = std::acos(dot);
        double s0 = std::sin((1 - t) * th) / std::sin(th), s1 = std::sin(t * th) / std::sin(th);
        cQuaternion out;
        EXPECT_EQ(&a.Slerp(b, t, out), &out);
        EXPECT_NEAR(out.x, s0 * a.x + s1 * b.x, 1e-5);
        EXPECT_NEAR(out.y, s0 * a.y + s1 * b.y, 1e-5);
        EXPECT_NEAR(out.z, s0 * a.z + s1 * b.z, 1e-5);
        EXPECT_NEAR(out.w, s0 * a.w + s1 * b.w, 1e-5);
    }
}

// The dot product of a and negB is -cos(0.5), so Slerp must negate one end first. Without that the
// midpoint would be a turn of 0.5 - pi instead of 0.5. Comparing matrices ignores the sign of the
// resulting quaternion.
TEST(Quaternion, SlerpTakesTheShorterArc) {
    cQuaternion a = QuaternionRotationAxis(cVector3(0, 0, 1), 0.0f);
    cQuaternion b = QuaternionRotationAxis(cVector3(0, 0, 1), 1.0f);
    cQuaternion negB(-b.x, -b.y, -b.z, -b.w); // same rotation, opposite hemisphere
    cQuaternion out;
    a.Slerp(negB, 0.5f, out);
    cMatrix m = MatrixRotationQuaternion(out);
    ExpectNear(m, ToD(MatrixRotationZ(0.5f)), 1e-5);
}

TEST(Matrix, TransformCoordDividesByW) {
    cMatrix m = MatrixTranslation(1, 2, 3);
    cVector3 out;
    EXPECT_EQ(&m.TransformCoord(cVector3(1, 1, 1), out), &out);
    EXPECT_EQ(out, cVector3(2, 3, 4));
    // The perspective matrix puts the view depth into w. At z = 100, the far plane, Vec4Transform
    // keeps w = 100, while the coordinate version divides by it and yields depth 1.
    cMatrix p;
    MatrixPerspective(p, 1.0f, 1.0f, 1.0f, 100.0f);
    Vec3TransformCoord(out, cVector3(0, 0, 100), p);
    EXPECT_NEAR(out.z, 1.0f, 1e-6);
    cVector4 h;
    Vec4Transform(h, cVector4(0, 0, 100, 1), p);
    EXPECT_NEAR(h.w, 100.0f, 1e-4);
}

TEST(Projection, PerspectiveMapsNearAndFarToZeroAndOne) {
    cMatrix p;
    const float fov = 0.8f, factor = 0.75f, n = 2.0f, f = 500.0f;
    MatrixPerspective(p, fov, factor, n, f);
    // The field of view is vertical, and factor is height over width: 0.75 makes the x scale
    // smaller than the y scale, which widens the view.
    double yScale = 1.0 / std::tan(fov / 2.0);
    EXPECT_NEAR(p.m22, yScale, 1e-6);
    EXPECT_NEAR(p.m11, yScale * factor, 1e-6);
    // These two elements make w equal to the view-space z, which is what the perspective divide
    // relies on.
    EXPECT_EQ(p.m34, 1.0f);
    EXPECT_EQ(p.m44, 0.0f);
    EXPECT_NEAR(p.TransformCoord(cVector3(0, 0, n)).z, 0.0f, 1e-6);
    EXPECT_NEAR(p.TransformCoord(cVector3(0, 0, f)).z, 1.0f, 1e-6);
    // A point on the top edge of the field of view lands on y = 1.
    double y = std::tan(fov / 2.0) * 10.0;
    EXPECT_NEAR(p.TransformCoord(cVector3(0, float(y), 10)).y, 1.0f, 1e-5);
}

TEST(Projection, OrthoOffCenterMapsTheVirtualScreen) {
    cMatrix p;
    MatrixOrthoOffCenter(p, 0, 1024, 0, 768, 1, 2000);
    // Maps the box 0..1024, 0..768, 1..2000 to -1..1 in x and y and 0..1 in depth. The middle
    // depth is (1000.5 - 1) / 1999 = 0.5.
    struct Case { cVector3 in, out; } cases[] = {
        {{0, 0, 1}, {-1, -1, 0}}, {{1024, 768, 2000}, {1, 1, 1}}, {{512, 384, 1000.5f}, {0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        cVector3 r = p.TransformCoord(c.in);
        EXPECT_NEAR(r.x, c.out.x, 1e-5);
        EXPECT_NEAR(r.y, c.out.y, 1e-5);
        EXPECT_NEAR(r.z, c.out.z, 1e-5);
    }
}

TEST(Matrix, LookAtReplacesRotationAndKeepsTranslation) {
    // Straight ahead: no turn at all; straight behind: the y axis is the fallback, a half turn.
    cMatrix ahead = MatrixScaling(2, 2, 2) * MatrixTranslation(0, 0, -1000);
    ahead.LookAt(cVector3(0, 0, 0));
    ExpectNear(ahead, ToD(MatrixTranslation(0, 0, -1000)), 1e-6);
    cMatrix behind = MatrixTranslation(1, 2, 3);
    behind.LookAt(cVector3(1, 2, -10));
    ExpectNear(behind, ToD(MatrixRotationY(static_cast<float>(M_PI)) * MatrixTranslation(1, 2, 3)), 1e-6);
    // Any other target: a pure rotation by the angle between +z and the direction.
    struct Case { cVector3 from, target; } cases[] = {{{0, 0, 0}, {3, 4, 5}}, {{-5, 0, 0}, {5, 1, 0}}};
    for (const Case& c : cases) {
        cMatrix m = MatrixScaling(3, 1, 1) * MatrixTranslation(c.from.x, c.from.y, c.from.z);
        m.LookAt(c.target);
        cVector3 dir = Vec3Normalized(c.target - c.from);
        // m33 is the z component of the turned +z axis, that is, the cosine of the turn. For
        // target (3, 4, 5) it is 5 / 7.07, about 0.707.
        EXPECT_NEAR(m.m33, dir.z, 1e-6);
        EXPECT_EQ(m.GetTranslation(), c.from);
        // A determinant of 1 together with a unit first row shows that the scale of 3 is gone and
        // that nothing was mirrored.
        EXPECT_NEAR(MatrixDeterminant(m), 1.0f, 1e-5);
        EXPECT_NEAR(Vec3Length(m.Row3(0)), 1.0f, 1e-6);
    }
}

// The eye sits 10 units behind the origin looking along +z, so the point keeps its x and y and
// gets depth +10. A right-handed view would give -10.
TEST(Matrix, LookAtViewMatchesLeftHandedConvention) {
    cMatrix v = MatrixLookAtLH(cVector3(0, 0, -10), cVector3(0, 0, 0), cVector3(0, 1, 0));
    cVector3 p = v.TransformCoord(cVector3(1, 2, 0));
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);
    EXPECT_NEAR(p.z, 10, 1e-6);
}

TEST(Matrix, ScaleRowsAndTwoDimensionalPart) {
    cMatrix m = Sample(1);
    cMatrix s = m;
    s.ScaleRows(cVector3(2, 3, 4));
    for (int j = 0; j < 4; ++j) {
        // Only x, y and z of the first three rows are scaled; the fourth column and the
        // translation row keep their values. One multiplication per element makes exact comparison
        // possible.
        EXPECT_EQ(s.At(0, j), m.At(0, j) * (j < 3 ? 2.0f : 1.0f));
        EXPECT_EQ(s.At(1, j), m.At(1, j) * (j < 3 ? 3.0f : 1.0f));
        EXPECT_EQ(s.At(2, j), m.At(2, j) * (j < 3 ? 4.0f : 1.0f));
        EXPECT_EQ(s.At(3, j), m.At(3, j));
    }
    cMatrix3 two(m);
    // The 3x3 form keeps the x and y parts of the first two rows and takes its last row from the
    // translation in m41 and m42. The third row and the z column are dropped, and the last column
    // is fixed at 0, 0, 1.
    const float expected[9] = {m.m11, m.m12, 0, m.m21, m.m22, 0, m.m41, m.m42, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(two.m[i], expected[i]);
}
