// The solid-model generator as the content step uses it: shapes wound and
// lit the way the level's camera sees them, and the mesh scene it writes
// read back by the game's own reader.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/mesh/GSceneFile.h"
#include "tools/gscene/GSceneBuilder.h"
#include "tools/meshgen/MeshSet.h"

namespace {

using namespace meshgen;

cVector3 Centre(const sTriangle& t) {
    return (t.corners[0].position + t.corners[1].position + t.corners[2].position) / 3.0f;
}

// The winding decides the direction: (0,0,0), (1,0,0), (0,1,0) gives +z, and swapping two corners
// gives -z. The length is twice the triangle's area, so callers that compare directions normalise
// it first.
cVector3 Face(const sTriangle& t) {
    return Vec3Cross(t.corners[1].position - t.corners[0].position, t.corners[2].position - t.corners[0].position);
}

struct sShapeCase {
    const char* name;
    // Adds just this shape; the test calls Finish afterwards, before it reads the triangles.
    std::function<void(cMeshModel&)> add;
    cVector3 inside; // a point inside the solid, or behind a panel
};

// Every shape, with a point every outward face turns away from.
const std::vector<sShapeCase>& Shapes() {
    // Each point must lie strictly behind the plane of every face of its shape. The box's is its
    // middle: (-4 + 6) / 2 = 1, (-3 + 5) / 2 = 1 and 7 / 2 = 3.5. When a shape's size changes
    // here, its point may have to move too.
    static const std::vector<sShapeCase> shapes = {
        {"box", [](cMeshModel& m) { m.AddBox({-4, -3, 0}, {6, 5, 7}, 0); }, {1, 1, 3.5f}},
        {"gable along x", [](cMeshModel& m) { m.AddGableRoof(-10, -6, 10, 6, 20, 8, false, 0, 1); }, {0, 0, 22}},
        {"gable along y", [](cMeshModel& m) { m.AddGableRoof(-6, -10, 6, 10, 20, 8, true, 0, 1); }, {0, 0, 22}},
        {"hip, wide", [](cMeshModel& m) { m.AddHipRoof(-10, -6, 10, 6, 5, 6, 0); }, {0, 0, 6}},
        {"hip, deep", [](cMeshModel& m) { m.AddHipRoof(-6, -10, 6, 10, 5, 6, 0); }, {0, 0, 6}},
        {"hip, square", [](cMeshModel& m) { m.AddHipRoof(-6, -6, 6, 6, 5, 6, 0); }, {0, 0, 6}},
        {"cylinder", [](cMeshModel& m) { m.AddCylinder(3, 4, 5, 1, 9, 7, 0, true); }, {3, 4, 5}},
        {"flat cylinder", [](cMeshModel& m) { m.AddCylinder(3, 4, 5, 1, 9, 4, 0, false); }, {3, 4, 5}},
        {"cone", [](cMeshModel& m) { m.AddCone(0, 0, 6, 2, 14, 8, 0, true); }, {0, 0, 4}},
        {"ball", [](cMeshModel& m) { m.AddBall({1, 2, 10}, {5, 4, 3}, 10, 0, true); }, {1, 2, 10}},
        {"front panel", [](cMeshModel& m) { m.AddPanel(eFacing::kFront, -2, 0, 2, 3, -5, 0); }, {0, 0, 1}},
        {"back panel", [](cMeshModel& m) { m.AddPanel(eFacing::kBack, -2, 0, 2, 3, 5, 0); }, {0, 0, 1}},
        {"left panel", [](cMeshModel& m) { m.AddPanel(eFacing::kLeft, -2, 0, 2, 3, -5, 0); }, {0, 0, 1}},
        {"right panel", [](cMeshModel& m) { m.AddPanel(eFacing::kRight, -2, 0, 2, 3, 5, 0); }, {0, 0, 1}},
        {"top panel", [](cMeshModel& m) { m.AddPanel(eFacing::kTop, -2, -2, 2, 3, 4, 0); }, {0, 0, 0}},
    };
    return shapes;
}

TEST(MeshModel, EveryShapeTurnsItsFacesOutAndItsNormalsWithThem) {
    for (const sShapeCase& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        cMeshModel model;
        shape.add(model);
        model.Finish();
        // Without this, a shape that produced no triangles would pass, because the loop below
        // would check nothing.
        ASSERT_FALSE(model.GetTriangles().empty());
        for (const sTriangle& t : model.GetTriangles()) {
            // The solids are convex, so the way from an inner point to a face's centre leaves
            // through that face. For the box's top this vector has z = 7 - 3.5 = 3.5, and an
            // upward face gives a positive dot product.
            const cVector3 outward = Centre(t) - shape.inside;
            EXPECT_GT(Vec3Dot(Face(t), outward), 0.0f) << "wound inward";
            for (const sCorner& c : t.corners) {
                EXPECT_NEAR(Vec3Length(c.normal), 1.0f, 1e-4f);
                // A smooth normal may lean away from the face's own direction, so just its side is
                // checked here; the flat shapes get an exact comparison in the next test.
                EXPECT_GT(Vec3Dot(c.normal, Face(t)), 0.0f) << "normal against the winding";
            }
        }
    }
}

TEST(MeshModel, FlatShapesCarryTheirFaceNormalOnEveryCorner) {
    for (const sShapeCase& shape : Shapes()) {
        const std::string name = shape.name;
        // The whole name is compared, so "flat cylinder" is not skipped and stands for the
        // cylinder's flat form.
        if (name == "cylinder" || name == "cone" || name == "ball")
            continue; // smooth
        SCOPED_TRACE(name);
        cMeshModel model;
        shape.add(model);
        model.Finish();
        for (const sTriangle& t : model.GetTriangles()) {
            const cVector3 face = Vec3Normalized(Face(t));
            for (const sCorner& c : t.corners) {
                EXPECT_NEAR(c.normal.x, face.x, 1e-5f);
                EXPECT_NEAR(c.normal.y, face.y, 1e-5f);
                EXPECT_NEAR(c.normal.z, face.z, 1e-5f);
            }
        }
    }
}

TEST(MeshModel, SmoothShapesShareOneNormalWherePointsMeet) {
    // A smooth cylinder's side points along its radius; a flat one's corner
    // keeps the normal of each of the two faces that meet there.
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "flat");
        cMeshModel model;
        model.AddCylinder(3, 4, 5, 0, 10, 6, 0, smooth);
        model.Finish();
        int sideCorners = 0;
        for (const sTriangle& t : model.GetTriangles()) {
            // Side faces are upright and have a normal with z = 0, while a horizontal face has z =
            // 1 or -1. Any limit between the two separates them.
            if (std::fabs(Vec3Normalized(Face(t)).z) > 0.5f)
                continue; // the lid
            for (const sCorner& c : t.corners) {
                // The axis stands at (3, 4), so subtracting it and dropping z leaves the direction
                // from the axis to the corner. With six sides a flat face's middle is half of 60
                // degrees away from its corners, which gives cos 30 = 0.866.
                const cVector3 radial = Vec3Normalized(cVector3(c.position.x - 3, c.position.y - 4, 0));
                const float along = Vec3Dot(c.normal, radial);
                if (smooth)
                    EXPECT_NEAR(along, 1.0f, 1e-4f);
                else
                    EXPECT_NEAR(along, std::cos(3.14159265f / 6.0f), 1e-4f); // 30 degrees off
                ++sideCorners;
            }
        }
        // Six sides of two triangles with three corners make 36. The count catches a missing side,
        // which the checks inside the loop would not notice.
        EXPECT_EQ(sideCorners, 6 * 2 * 3);
    }
    // A smooth ball's normals are those of the ellipsoid: the gradient of
    // its equation, where the faces are small.
    cMeshModel ball;
    const cVector3 c(1, 2, 10), r(5, 4, 3);
    ball.AddBall(c, r, 32, 0, true);
    ball.Finish();
    for (const sTriangle& t : ball.GetTriangles())
        for (const sCorner& k : t.corners) {
            const cVector3 d = k.position - c;
            // The gradient's common factor 2 is dropped, as normalising removes it. At d = (3,
            // 3.2, 0) on this ellipsoid it is (3 / 25, 3.2 / 16, 0) = (0.12, 0.2, 0), which is not
            // the direction of d, so normals that simply pointed away from the centre would differ
            // from it.
            const cVector3 gradient = Vec3Normalized(cVector3(d.x / (r.x * r.x), d.y / (r.y * r.y), d.z / (r.z * r.z)));
            // A dot product of 0.99 allows about 8 degrees between the mesh's normal and the exact
            // one.
            EXPECT_GT(Vec3Dot(k.normal, gradient), 0.99f);
        }
}

TEST(MeshModel, DegenerateFacesAreDroppedAndCopiesKeepTheirNormals) {
    cMeshModel model;
    // With radius 0 the ring's points fall together on the axis, so the side triangles have no
    // area and no usable normal.
    model.AddCone(0, 0, 0, 3, 8, 6, 0, true); // no base: nothing to see
    model.AddBox({0, 0, 0}, {1, 1, 1}, 0);
    model.Finish();
    // Five sides of two triangles make 10, so a face left over from the cone would raise the
    // count.
    EXPECT_EQ(model.GetTriangles().size(), 10u); // the box without its bottom

    cMeshModel copy;
    // The offset is set before the triangles are added. It must move positions and leave normals
    // alone. Exact comparison works because the box's corners are 0 or 1, and adding 10, 20 or 30
    // to them loses nothing in a float.
    copy.SetOffset({10, 20, 30});
    copy.AddTriangles(model.GetTriangles());
    copy.Finish();
    ASSERT_EQ(copy.GetTriangles().size(), model.GetTriangles().size());
    for (size_t i = 0; i < copy.GetTriangles().size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const sCorner& a = model.GetTriangles()[i].corners[k];
            const sCorner& b = copy.GetTriangles()[i].corners[k];
            EXPECT_EQ(b.position, a.position + cVector3(10, 20, 30));
            EXPECT_EQ(b.normal, a.normal);
        }
}

TEST(MeshSetView, NearerAlongEveryLineOfSightIsSmallerDepth) {
    // Points drawn at one place of the screen: the higher one is seen.
    for (float h : {0.0f, 5.0f, 40.0f}) {
        const cVector3 low = ToWorld({3, 10, h});
        // Height moves a point up the screen by kLift per unit, so taking kLift * 8 from y cancels
        // the 8 units of extra height. Both points then land on the same spot and differ in depth
        // alone.
        const cVector3 high = ToWorld({3, 10 - kLift * 8.0f, h + 8.0f});
        EXPECT_NEAR(low.x, high.x, 1e-4f);
        EXPECT_NEAR(low.y, high.y, 1e-4f);
        EXPECT_LT(high.z, low.z);
    }
    // A normal carried over stays perpendicular to its face.
    const cVector3 a(0, 0, 0), b(4, 1, 2), c(1, 5, 3);
    const cVector3 n = Vec3Normalized(Vec3Cross(b - a, c - a));
    const cVector3 wa = ToWorld(a), wb = ToWorld(b), wc = ToWorld(c);
    // ToWorld mixes height into y and depth, so a normal sent through it like a point would not
    // stay perpendicular. Two edges from one corner span the face, so testing against both is
    // enough.
    const cVector3 wn = NormalToWorld(n);
    EXPECT_NEAR(Vec3Dot(wn, wb - wa), 0.0f, 1e-4f);
    EXPECT_NEAR(Vec3Dot(wn, wc - wa), 0.0f, 1e-4f);
    EXPECT_NEAR(Vec3Length(wn), 1.0f, 1e-5f);
    // Roofs and front walls face the camera (-z), back walls turn away.
    EXPECT_LT(NormalToWorld({0, 0, 1}).z, 0.0f);
    EXPECT_LT(NormalToWorld({0, -1, 0}).z, 0.0f);
    EXPECT_GT(NormalToWorld({0, 1, 0}).z, 0.0f);
}

// The tests find these models by position: house 0, tree 1, twin 2. The house has a footprint and
// a roof reaching past its walls (34 against 30 in x), so it has covered faces. The tree has no
// footprint, and the twin repeats the house moved by 100 along x.
const char* const kHouse = R"(
colour wall fff0e0c0   # plaster
colour roof ffc04030
colour glass ff80c0e0
sun -1 -1 1
model house
footprint -40 -40 40 40
box -30 -20 0 30 20 20 wall
gable -34 -24 34 24 20 14 roof wall
panel front -5 0 5 12 -20 glass
model tree
cylinder 0 0 2 0 10 6 roof
ball 0 0 16 8 8 7 8 wall
model twin
offset 100 0 0
copy house
)";

// Takes the whole path from set to bytes and back. The checks are EXPECT, since ASSERT returns
// without a value and cannot be used in a function that returns one; after a failure the caller
// still gets a file object.
cGSceneFile ReadBack(const cMeshSet& set) {
    gscenefix::cGSceneBuilder builder;
    set.AddMeshes(builder, "palette");
    std::string error;
    const std::string bytes = builder.BuildBytes(&error);
    EXPECT_FALSE(bytes.empty()) << error;
    cGSceneFile file;
    EXPECT_TRUE(file.Read(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &error))
        << error;
    return file;
}

TEST(MeshSetFile, TheGamesReaderTakesTheFacesTheCameraSeesFarthestFirst) {
    cMeshSet set;
    std::string error;
    ASSERT_TRUE(ReadMeshText(kHouse, set, &error)) << error;
    const cGSceneFile file = ReadBack(set);
    ASSERT_EQ(file.tables.meshes.size(), 3u);
    ASSERT_EQ(file.vertexBuffers.size(), 1u);
    const cGSceneVertexData& vb = file.vertexBuffers[0];
    EXPECT_EQ(vb.record.format, static_cast<uint32_t>(GFXFVF_XYZ | GFXFVF_NORMAL | GFXFVF_TEX1));
    ASSERT_EQ(vb.vertexSize, 32u);
    const char* const names[] = {"house", "tree", "twin"};
    for (size_t m = 0; m < 3; ++m) {
        const cGSceneMeshRecord& mesh = file.tables.meshes[m];
        SCOPED_TRACE(names[m]);
        EXPECT_STREQ(file.tables.GetString(mesh.name), names[m]);
        // The colours are bands of one palette image, so a model of several colours still needs
        // just one part and one texture.
        ASSERT_EQ(mesh.parts.Size(), 1u);
        const cGScenePart& part = file.tables.parts[mesh.parts.first];
        ASSERT_EQ(part.textures.Size(), 1u);
        EXPECT_STREQ(file.tables.GetString(file.tables.textureNames[part.textures.first]), "palette");
        // A vertex is 12 bytes of position, 12 of normal and 8 of texture coordinates, 32 in all.
        // Indices count from the mesh's own first vertex, so that is added before the byte offset
        // is worked out.
        auto vertex = [&](uint16_t index, cVector3& p, cVector3& n, float uv[2]) {
            const uint8_t* at = vb.bytes.data() + (mesh.vertices.first + index) * vb.vertexSize;
            std::memcpy(&p, at, 12);
            std::memcpy(&n, at + 12, 12);
            std::memcpy(uv, at + 24, 8);
        };
        const std::vector<uint16_t>& ib = file.indexBuffers[mesh.indexBuffer];
        // Starts farther than the models reach, so the first triangle passes the order check.
        float lastDepth = 1e9f;
        cBoundBox all;
        for (uint32_t i = part.firstIndex; i < part.firstIndex + part.triangleCount * 3; i += 3) {
            cVector3 p[3], n[3];
            float uv[3][2];
            for (int k = 0; k < 3; ++k) {
                // Must come before the read below, which would otherwise run past the mesh's
                // vertices on a bad index.
                ASSERT_LT(ib[i + k], mesh.vertices.Size());
                vertex(ib[i + k], p[k], n[k], uv[k]);
                all.AddPoint(p[k]);
                EXPECT_NEAR(Vec3Length(n[k]), 1.0f, 1e-4f);
                EXPECT_GE(uv[k][0], 0.0f);
                EXPECT_LE(uv[k][0], 1.0f);
            }
            // Drawn sides turn clockwise toward the viewer, on the side of
            // their normals: the device culls the other winding.
            const cVector3 face = Vec3Cross(p[1] - p[0], p[2] - p[0]);
            EXPECT_GT(Vec3Dot(face, n[0] + n[1] + n[2]), 0.0f);
            // Only sides the camera (looking along +z) can see are kept.
            EXPECT_LT(face.z, 0.0f) << "a face turned away or seen edge on";
            // A triangle's place in the order is the mean depth of its corners. Larger z is
            // farther, so the means may not rise from one triangle to the next, apart from
            // rounding.
            const float depth = (p[0].z + p[1].z + p[2].z) / 3.0f;
            EXPECT_LE(depth, lastDepth + 1e-4f) << "not farthest first";
            lastDepth = depth;
        }
        // The house's bounds are its footprint, the tree's everything it
        // holds; both keep the depth of the faces left out, so a model
        // keeps its size.
        ASSERT_FALSE(all.IsEmpty());
        EXPECT_LE(mesh.bounds.min.z, all.min.z);
        EXPECT_GE(mesh.bounds.max.z, all.max.z);
        if (m == 0) {
            // The footprint wins over the shapes: the roof's back edge at y 24 and height 20 lands
            // at 24 + 0.9 * 20 = 42, beyond the 40 expected here.
            EXPECT_EQ(mesh.bounds.min.x, -40.0f);
            EXPECT_EQ(mesh.bounds.min.y, -40.0f);
            EXPECT_EQ(mesh.bounds.max.x, 40.0f);
            EXPECT_EQ(mesh.bounds.max.y, 40.0f);
            EXPECT_GT(mesh.bounds.max.z, all.max.z); // the back wall's depth, not drawn
        } else if (m == 1) {
            EXPECT_LE(mesh.bounds.min.x, all.min.x);
            EXPECT_LE(mesh.bounds.min.y, all.min.y);
            EXPECT_GE(mesh.bounds.max.x, all.max.x);
            EXPECT_GE(mesh.bounds.max.y, all.max.y);
        }
    }
    // The copy is the house moved along x.
    EXPECT_EQ(file.tables.meshes[2].vertices.Size(), file.tables.meshes[0].vertices.Size());
}

TEST(MeshSetPalette, EachColourIsABandFromDarkToBrightAndTheSunPicksThePlace) {
    cMeshSet set;
    set.AddColour("a", 0xFF204060);
    set.AddColour("b", 0x80FFFFFF);
    // "a" stays in the first band and "b" in the second, so the texels below are checked against
    // 0x102030 and not the earlier colour.
    set.AddColour("a", 0xFF102030); // a new colour, the old place
    cImage palette;
    ASSERT_TRUE(set.MakePalette(palette));
    ASSERT_EQ(palette.width, cMeshSet::kPaletteWidth);
    ASSERT_GE(palette.height, 2 * cMeshSet::kBandHeight);
    auto texel = [&](uint32_t x, uint32_t y) {
        // The bytes lie in memory as blue, green, red, alpha; the shifts rebuild the 0xAARRGGBB
        // form in which the colours were given.
        const uint8_t* p = palette.Row(y) + x * 4;
        return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    };
    const uint32_t last = cMeshSet::kPaletteWidth - 1;
    for (uint32_t y = 0; y < cMeshSet::kBandHeight; ++y) {
        // Blue 0x30 is 48 and goes to 22 at the dark end and 54 at the bright end. Alpha is not
        // shaded: it stays 0xFF here and 0x80 in the second band.
        EXPECT_EQ(texel(0, y), 0xFF070E16u);    // 0x10, 0x20, 0x30 darkened
        EXPECT_EQ(texel(last, y), 0xFF122436u); // and brightened
        EXPECT_EQ(texel(0, cMeshSet::kBandHeight + y) >> 24, 0x80u);
        EXPECT_EQ(texel(last, cMeshSet::kBandHeight + y) & 0xFFFFFFu, 0xFFFFFFu); // bright white stays white
    }
    // The length of 2 must not matter: a surface facing the sun still gets 1. One turned away gets
    // 0 rather than -1, and halfway between, the shade is the cosine of 45 degrees, 0.707.
    set.SetSun({0, 0, 2});
    EXPECT_FLOAT_EQ(set.Shade({0, 0, 1}), 1.0f);
    EXPECT_FLOAT_EQ(set.Shade({1, 0, 0}), 0.0f);
    EXPECT_FLOAT_EQ(set.Shade({0, 0, -1}), 0.0f);
    EXPECT_NEAR(set.Shade(Vec3Normalized({1, 0, 1})), std::sqrt(0.5f), 1e-5f);
}

TEST(MeshSetText, BadLinesAreRefusedWithTheirLine) {
    // The full message is compared, so the line number, counted from 1, is part of the check.
    // Among the cases are a cylinder of 2 sides, a colour of five digits, a sun without direction,
    // a model copying itself and a coordinate of 1e9.
    struct sCase {
        const char* text;
        const char* reason;
    } cases[] = {
        {"colour a ff000000\nbox 0 0 0 1 1 1 a", "line 2: \"box\" outside a model"},
        {"model m\nbox 0 0 0 1 1 1 nosuch", "line 2: bad values for \"box\""},
        {"colour a ff000000\nmodel m\nbox 0 0 0 1 x 1 a", "line 3: bad values for \"box\""},
        {"colour a ff000000\nmodel m\ncylinder 0 0 1 0 1 2 a", "line 3: bad values for \"cylinder\""},
        {"colour a ff000000\nmodel m\ncone 0 0 1 0 1 6 a round", "line 3: bad values for \"cone\""},
        {"colour a ff000000\nmodel m\npanel up 0 0 1 1 0 a", "line 3: bad values for \"panel\""},
        {"colour a ff000000\nmodel m\ngable 0 0 1 1 0 1 a a z", "line 3: bad values for \"gable\""},
        {"model m\nmodel m", "line 2: model \"m\" is given twice"},
        {"model m\ncopy n", "line 2: no earlier model \"n\""},
        {"model m\ncopy m", "line 2: no earlier model \"m\""},
        {"colour a 12345", "line 1: bad values for \"colour\""},
        {"sun 0 0 0", "line 1: bad values for \"sun\""},
        {"model m\nroof 0 0", "line 2: unknown statement \"roof\""},
        {"colour a ff000000\nmodel m\nbox 0 0 0 1 1 1e9 a", "line 3: bad values for \"box\""},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new set for each case, so colours and models of an earlier text cannot make a later
        // one valid.
        cMeshSet set;
        std::string error;
        EXPECT_FALSE(ReadMeshText(c.text, set, &error));
        EXPECT_EQ(error, c.reason);
    }
}

} // namespace

namespace {

// The depth of the nearest surface at the middle of every unit of a grid
// over the model's space, as the level's camera sees it.
std::vector<float> NearestDepths(const std::vector<std::array<cVector3, 3>>& triangles) {
    // The grid spans -60 to 60 in x and y, which holds the house's roof as drawn. Cells that no
    // triangle covers keep 1e9.
    constexpr int kSize = 120;
    std::vector<float> depth(kSize * kSize, 1e9f);
    for (const auto& t : triangles) {
        const cVector3 &a = t[0], &b = t[1], &c = t[2];
        // Twice the signed area. Triangles seen edge on have 0 and are skipped before the
        // divisions below. The sign cancels in the weights, so both windings are drawn.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (area == 0.0f)
            continue;
        for (int j = 0; j < kSize; ++j)
            for (int i = 0; i < kSize; ++i) {
                const float x = static_cast<float>(i - kSize / 2) + 0.5f, y = static_cast<float>(j - kSize / 2) + 0.5f;
                // wa and wb are the shares of corners a and b, and c has the rest; a negative
                // share means the point is outside. For (0,0), (10,0), (0,10) and the point (2.5,
                // 3.5), area is 100, wa 0.4, wb 0.25 and c's share 0.35.
                const float wa = ((c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x)) / area;
                const float wb = ((a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x)) / area;
                if (wa < 0.0f || wb < 0.0f || wa + wb > 1.0f)
                    continue;
                float& d = depth[static_cast<size_t>(j * kSize + i)];
                // The same shares blend the corners' depths, and the minimum keeps the nearest
                // surface whatever the order of the triangles.
                d = std::min(d, wa * a.z + wb * b.z + (1.0f - wa - wb) * c.z);
            }
    }
    return depth;
}

} // namespace

// Faces the model's nearer faces cover (the wall's top under the roof) are
// not written, and what the camera sees of the model stays as it was.
TEST(MeshSetFile, FacesCoveredByNearerOnesAreLeftOutAndThePictureStays) {
    cMeshSet set;
    std::string error;
    ASSERT_TRUE(ReadMeshText(kHouse, set, &error)) << error;
    const cGSceneFile file = ReadBack(set);
    const cGSceneMeshRecord& mesh = file.tables.meshes[0];
    const cGScenePart& part = file.tables.parts[mesh.parts.first];
    const cGSceneVertexData& vb = file.vertexBuffers[0];
    const std::vector<uint16_t>& ib = file.indexBuffers[mesh.indexBuffer];
    std::vector<std::array<cVector3, 3>> written, all;
    bool wallTop = false;
    for (uint32_t i = part.firstIndex; i < part.firstIndex + part.triangleCount * 3; i += 3) {
        std::array<cVector3, 3> t;
        for (int k = 0; k < 3; ++k)
            std::memcpy(&t[k], vb.bytes.data() + (mesh.vertices.first + ib[i + k]) * vb.vertexSize, 12);
        written.push_back(t);
        // The wall's top: every corner at height 20 (world z = 0.25 Y - 50) inside the walls.
        bool top = true;
        for (const cVector3& p : t) {
            // Undoes the view to get the height back. The wall corner (30, 20, 20) is drawn at y =
            // 20 + 18 = 38 and z = 5 - 50 = -45, and (0.25 * 20 + 45) / 2.5 = 20. Roof corners at
            // that height are ruled out by x = 34.
            const float h = ((0.25f * (p.y - 0.9f * 20.0f)) - p.z) / 2.5f;
            top = top && std::fabs(h - 20.0f) < 1e-3f && std::fabs(p.x) <= 30.0f && std::fabs(p.y - 18.0f) <= 20.0f;
        }
        wallTop = wallTop || top;
    }
    EXPECT_FALSE(wallTop) << "the wall's top under the roof was written";
    // The house and the tree (small faces of a ball over a post), drawn from
    // all their shapes and from what was written.
    for (size_t m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        const cGSceneMeshRecord& model = file.tables.meshes[m];
        const cGScenePart& drawn = file.tables.parts[model.parts.first];
        written.clear();
        all.clear();
        for (uint32_t i = drawn.firstIndex; i < drawn.firstIndex + drawn.triangleCount * 3; i += 3) {
            std::array<cVector3, 3> t;
            for (int k = 0; k < 3; ++k)
                std::memcpy(&t[k], vb.bytes.data() + (model.vertices.first + ib[i + k]) * vb.vertexSize, 12);
            written.push_back(t);
        }
        // The set keeps its triangles in model space, with hidden ones included, so they go
        // through ToWorld here before they can be compared with the written ones.
        for (const sTriangle& t : set.GetModels()[m].model.GetTriangles())
            all.push_back({ToWorld(t.corners[0].position), ToWorld(t.corners[1].position), ToWorld(t.corners[2].position)});
        EXPECT_LT(written.size(), all.size());
        const std::vector<float> before = NearestDepths(all), after = NearestDepths(written);
        size_t differ = 0, covered = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            differ += std::fabs(before[i] - after[i]) > 1e-3f ? 1 : 0;
            // Two empty pictures would also match, so a minimum number of covered cells proves
            // that something was compared.
            covered += before[i] < 1e9f ? 1 : 0;
        }
        EXPECT_GT(covered, 150u);
        EXPECT_EQ(differ, 0u);
    }
}
