// Boxes, rays, planes, the frustum, polygons, paths and the scalar helpers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "engine/math/MathTypes.h"
#include "engine/core/Random.h"

TEST(Vector, NormalizeLeavesTinyVectorsAlone) {
    struct Case { cVector3 in, out; } cases[] = {
        {{0, 0, 0}, {0, 0, 0}}, {{0.00001f, 0, 0}, {0.00001f, 0, 0}}, {{3, 0, 4}, {0.6f, 0, 0.8f}},
    };
    for (const Case& c : cases) {
        cVector3 v = c.in;
        Vec3Normalize(v);
        EXPECT_NEAR(v.x, c.out.x, 1e-7);
        EXPECT_NEAR(v.y, c.out.y, 1e-7);
        EXPECT_NEAR(v.z, c.out.z, 1e-7);
    }
    EXPECT_NEAR(cVector3(1, 0, 0).AngleTo(cVector3(0, 2, 0)), M_PI / 2, 1e-6);
}

TEST(Scalars, ClampNearlyEqualAndPowerOfTwo) {
    EXPECT_EQ(Clamp(5, 1, 7), 5);
    EXPECT_EQ(Clamp(1, 5, -2), 1);
    EXPECT_EQ(Clamp(1, 5, 3), 3);
    EXPECT_EQ(Clamp(1, 5, 5), 5);
    EXPECT_TRUE(FloatNearlyEqual(0, 0, 0.1f));
    EXPECT_FALSE(FloatNearlyEqual(1, 1.05f, 0.01f));
    EXPECT_TRUE(FloatNearlyEqual(100, 100.5f, 0.01f));
    EXPECT_FALSE(FloatNearlyEqual(NAN, NAN, 1));
    struct P { int in, out; } pot[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {100, 128}, {1000, 1024},
                                        {16385, 32768}, {-5, -5}};
    for (const P& p : pot)
        EXPECT_EQ(NextPowerOfTwo(p.in), p.out) << p.in;
}

TEST(Scalars, PackColorArgbTruncatesAndClamps) {
    struct Case { float a, r, g, b; uint32_t packed; } cases[] = {
        {1, 1, 0, 0.5f, 0xFFFF007Fu},
        {0.999f, 0, 0, 0, 0xFE000000u},
        {0, 0, 0, 0, 0x00000000u},
        {1, 1, 1, 1, 0xFFFFFFFFu},
        // Out-of-range channels saturate instead of spilling into their neighbours.
        {1.5f, 2.0f, -0.5f, 1.01f, 0xFFFF00FFu},
        {NAN, 0.5f, 0.5f, 0.5f, 0x007F7F7Fu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackColorArgb(c.a, c.r, c.g, c.b), c.packed) << std::hex << c.packed;
}

TEST(Scalars, RandomStaysInRange) {
    SeedRand(7);
    for (int i = 0; i < 1000; ++i) {
        int r = Random();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        float f = RandomFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
}

TEST(Plane, ThroughThreePointsAndRayHits) {
    cPlane p(cVector3(0, 0, 5), cVector3(1, 0, 5), cVector3(0, 1, 5));
    EXPECT_NEAR(p.c, 1.0f, 1e-7);
    EXPECT_NEAR(p.d, -5.0f, 1e-6);
    float t = -1;
    EXPECT_TRUE(p.IntersectRay(cRay(cVector3(0, 0, 0), cVector3(0, 0, 2)), t));
    EXPECT_NEAR(t, 2.5f, 1e-6);
    t = -1;
    EXPECT_FALSE(p.IntersectRay(cRay(cVector3(0, 0, 0), cVector3(1, 0, 0)), t)); // parallel
    EXPECT_EQ(t, -1);
    EXPECT_FALSE(p.IntersectRay(cRay(cVector3(0, 0, 10), cVector3(0, 0, 1)), t)); // behind
    cPlane degenerate(cVector3(0, 0, 0), cVector3(1, 1, 1), cVector3(2, 2, 2));
    EXPECT_EQ(degenerate.a, 0.0f);
}

TEST(BoundBox, CornersEmptyBoxAndTransform) {
    cBoundBox b;
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.min.x, FLT_MAX);
    b.AddPoint(cVector3(1, 2, 3));
    b.AddPoint(cVector3(-1, 4, 0));
    EXPECT_EQ(b.min, cVector3(-1, 2, 0));
    EXPECT_EQ(b.max, cVector3(1, 4, 3));
    const cVector3 expected[] = {{-1, 2, 0}, {-1, 2, 3}, {1, 2, 0}, {-1, 4, 0}, {1, 4, 0},
                                 {1, 2, 3},  {-1, 4, 3}, {1, 4, 3}, {1, 4, 3}, {1, 4, 3}};
    for (int i = 0; i < 10; ++i) {
        cVector3 c;
        EXPECT_EQ(b.GetCorner(i, c), expected[i]) << i;
    }
    cBoundBox r = b;
    r.Transform(MatrixRotationZ(static_cast<float>(M_PI / 2)) * MatrixTranslation(10, 0, 0));
    EXPECT_NEAR(r.min.x, 6, 1e-5);
    EXPECT_NEAR(r.max.x, 8, 1e-5);
    EXPECT_NEAR(r.min.y, -1, 1e-5);
    EXPECT_NEAR(r.max.y, 1, 1e-5);
    EXPECT_NEAR(r.max.z, 3, 1e-5);
}

TEST(BoundBox, SegmentTest) {
    cBoundBox b(cVector3(0, 0, 0), cVector3(2, 2, 2));
    struct Case { cVector3 o, d; bool hit; } cases[] = {
        {{-1, 1, 1}, {4, 0, 0}, true},    // straight through
        {{1, 1, 1}, {0.1f, 0, 0}, true},  // inside
        {{-1, 3, 1}, {4, 0, 0}, false},   // passes above
        {{-1, -1, 1}, {4, 4, 0}, true},   // diagonal through
        {{-1, 2.5f, 1}, {2, 2, 0}, false},// diagonal missing the corner
        {{5, 1, 1}, {1, 0, 0}, false},    // beyond the end
        {{-3, 1, 1}, {2, 0, 0}, true},    // ends short, within the whole length the face tests allow
        {{-3.5f, 1, 1}, {2, 0, 0}, false},// ends short by more than that
        {{1, 1, 1}, {0, 0, 0}, true},     // a point inside
        {{3, 1, 1}, {0, 0, 0}, false},    // a point outside
        {{1, -5, 1}, {0, 10, 0}, true},   // along y through the middle
        {{3, -5, 1}, {0, 10, 0}, false},  // along y beside the box
        {{-1, 1, -1}, {4, 0, 4}, true},   // diagonal in x and z
        {{-1, 1, 1.5f}, {2, 0, 2}, false},// diagonal in x and z missing the edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.IntersectsSegment(cRay(c.o, c.d)), c.hit) << c.o.x << "," << c.o.y;
}

TEST(BoundBox, RaySlabTest) {
    cBoundBox b(cVector3(0, 0, 0), cVector3(2, 2, 2));
    struct Case { cVector3 o, d; bool hit; float t; } cases[] = {
        {{-2, 1, 1}, {1, 0, 0}, true, 2},   // enters at x = 0
        {{1, 1, 1}, {1, 0, 0}, true, 1},    // inside: the exit
        {{5, 1, 1}, {1, 0, 0}, true, -3},   // wholly behind: negative distance
        {{-2, 5, 1}, {1, 0, 0}, false, 0},
        {{1, 1, -4}, {0, 0, 2}, true, 2},   // zero x and y components
        {{1, 1, -4}, {0, 1, 0}, false, 0},
    };
    for (const Case& c : cases) {
        float t = 99;
        EXPECT_EQ(b.IntersectRay(cRay(c.o, c.d), t), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-6);
        }
    }
}

TEST(BoundBox, ClosestEdgePointPrefersEarlierEdgeOnTies) {
    cBoundBox b(cVector3(0, 0, 1), cVector3(4, 2, 3));
    cVector3 out;
    EXPECT_EQ(b.ClosestEdgePoint(cVector3(2, 1.5f, 9), out), cVector3(2, 2, 1));
    EXPECT_EQ(b.ClosestEdgePoint(cVector3(-3, 1, 0), out), cVector3(0, 1, 1));
    EXPECT_EQ(b.ClosestEdgePoint(cVector3(9, -9, 0), out), cVector3(4, 0, 1));
    // Equidistant from the left and bottom edges: the left edge comes first.
    EXPECT_EQ(b.ClosestEdgePoint(cVector3(1, 1, 1), out), cVector3(0, 1, 1));
    EXPECT_TRUE(RectOverlap(b, cBoundBox(cVector3(4, 2, 50), cVector3(5, 5, 60)))); // touching corner
    EXPECT_FALSE(RectOverlap(b, cBoundBox(cVector3(4.01f, 0, 0), cVector3(5, 5, 0))));
}

TEST(Frustum, BoxesInsideOutsideAndStraddling) {
    cMatrix view = MatrixLookAtLH(cVector3(0, 0, -10), cVector3(0, 0, 0), cVector3(0, 1, 0));
    cMatrix proj;
    MatrixPerspective(proj, 1.0f, 0.75f, 1.0f, 100.0f);
    cFrustum f;
    f.SetFromMatrix(view * proj);
    struct Case { cVector3 a, b; bool visible; } cases[] = {
        {{-1, -1, -1}, {1, 1, 1}, true},
        {{50, 0, 0}, {51, 1, 1}, false},         // far to the right
        {{-1, -1, -20}, {1, 1, -15}, false},     // behind the eye
        {{-1, -1, -10}, {1, 1, 5}, true},        // straddles the near plane
        {{-1, -1, 85}, {1, 1, 120}, true},       // straddles the far plane (z = 90)
        {{-1, -1, 91}, {1, 1, 120}, false},      // beyond it
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Intersects(cBoundBox(c.a, c.b)), c.visible) << c.a.x << "," << c.a.z;
}

TEST(Polygon, PointInPolygonCases) {
    const cVector3 square[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    // A "house" whose apex lies on the test row: the ray from the left touches it.
    const cVector3 house[] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 4, 0}, {0, 2, 0}};
    struct Case { const cVector3* poly; int n; cVector3 p; bool onEdge; bool inside; } cases[] = {
        {square, 4, {2, 2, 0}, false, true},
        {square, 4, {5, 2, 0}, false, false},
        {square, 4, {-1, 2, 0}, false, false},
        {square, 4, {4, 2, 0}, false, false},  // on a vertical edge
        {square, 4, {4, 2, 0}, true, true},
        {square, 4, {0, 0, 0}, true, true},    // on a vertex
        {square, 4, {2, 0, 0}, false, true},   // ray along the bottom edge: one crossing at its end
        {house, 5, {1, 4, 0}, false, false},   // ray touches the apex only
        {house, 5, {1, 2, 0}, false, true},    // ray passes through vertex (4,2) and crosses
        {house, 5, {3, 3, 0}, false, false},   // on the sloped edge
        {house, 5, {2.5f, 3, 0}, false, true},
        {house, 5, {3.5f, 3.5f, 0}, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInPolygon(c.poly, c.n, c.p, c.onEdge), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Polygon, RayAgainstPolygon) {
    const cVector3 square[] = {{0, 0, 5}, {4, 0, 5}, {4, 4, 5}, {0, 4, 5}};
    float t = 0;
    EXPECT_TRUE(RayIntersectsPolygon(square, 4, cRay(cVector3(1, 1, 0), cVector3(0, 0, 1)), t));
    EXPECT_NEAR(t, 5, 1e-6);
    EXPECT_FALSE(RayIntersectsPolygon(square, 4, cRay(cVector3(6, 1, 0), cVector3(0, 0, 1)), t));
    EXPECT_FALSE(RayIntersectsPolygon(square, 4, cRay(cVector3(1, 1, 0), cVector3(1, 0, 0)), t)); // parallel
    EXPECT_FALSE(RayIntersectsPolygon(square, 4, cRay(cVector3(4, 2, 0), cVector3(0, 0, 1)), t)); // on an edge
    EXPECT_FALSE(RayIntersectsPolygon(square, 2, cRay(cVector3(1, 1, 0), cVector3(0, 0, 1)), t)); // too few points
}

TEST(Path, OpenPathInterpolatesAndClampsToLastPoint) {
    cPath path(false);
    cVector3 out;
    float d = 3;
    EXPECT_EQ(path.GetPoint(out, d), cVector3(0, 0, 0));
    path.AddPoint(cVector3(0, 0, 0));
    path.AddPoint(cVector3(10, 0, 0));
    path.AddPoint(cVector3(10, 5, 0));
    EXPECT_FLOAT_EQ(path.GetLength(), 15);
    struct Case { float d; cVector3 p; } cases[] = {
        {0, {0, 0, 0}}, {4, {4, 0, 0}}, {10, {10, 0, 0}}, {12.5f, {10, 2.5f, 0}}, {20, {10, 5, 0}}, {-1, {10, 5, 0}},
    };
    for (const Case& c : cases) {
        float dist = c.d;
        path.GetPoint(out, dist);
        EXPECT_NEAR(out.x, c.p.x, 1e-5);
        EXPECT_NEAR(out.y, c.p.y, 1e-5);
        EXPECT_EQ(dist, c.d); // an open path never rewrites the distance
    }
}

TEST(Path, ALongRoadWithRepeatedPointsFindsEachDistance) {
    // Unit steps along x, every tenth point given twice (a zero-length step).
    cPath road(false);
    for (int i = 0; i <= 300; ++i) {
        road.AddPoint(cVector3(static_cast<float>(i), 0, 0));
        if (i % 10 == 0)
            road.AddPoint(cVector3(static_cast<float>(i), 0, 0));
    }
    ASSERT_FLOAT_EQ(road.GetLength(), 300);
    cVector3 out;
    for (float d : {0.0f, 0.25f, 9.5f, 10.0f, 10.5f, 149.75f, 299.5f, 300.0f}) {
        float dist = d;
        road.GetPoint(out, dist);
        EXPECT_NEAR(out.x, d, 1e-4) << d;
        EXPECT_EQ(out.y, 0);
    }
}

TEST(Path, LoopWrapsDistanceAndClosesOnTheFirstPoint) {
    cPath loop(true);
    const cVector3 a(0, 0, 0), b(3, 0, 0), c(3, 4, 0);
    loop.AddPoint(a);
    loop.AddPoint(b);
    loop.AddPoint(c);
    ASSERT_EQ(loop.GetPoints().size(), 4u);
    EXPECT_EQ(loop.GetPoints().back().position, a);
    EXPECT_FLOAT_EQ(loop.GetLength(), 12); // 3 + 4 + 5
    cVector3 out;
    float d = loop.GetLength() + 1;
    loop.GetPoint(out, d);
    EXPECT_FLOAT_EQ(d, 1);
    EXPECT_NEAR(out.x, 1, 1e-5);
    EXPECT_NEAR(out.y, 0, 1e-5);
    d = 9.5f; // 2.5 along the closing segment from c back to a
    loop.GetPoint(out, d);
    EXPECT_NEAR(out.x, 1.5f, 1e-5);
    EXPECT_NEAR(out.y, 2.0f, 1e-5);
    cPath single(true);
    single.AddPoint(b);
    d = 5;
    single.GetPoint(out, d); // zero-length loop: distance left alone
    EXPECT_EQ(d, 5);
    EXPECT_EQ(out, b);
}
