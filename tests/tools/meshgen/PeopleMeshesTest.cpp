#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <string>

#include "engine/mesh/GSceneFile.h"
#include "tools/meshgen/PeopleMeshes.h"
#include "tools/meshgen/SoftDot.h"
#include "tools/psys/PsysText.h"
#include "tests/support/TestSupport.h"

using namespace peoplegen;

namespace {

float Dot(const cVector3& a, const cVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
cVector3 Cross(const cVector3& a, const cVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const cVector3& v) { return std::sqrt(Dot(v, v)); }

const ViewSpec kViews[] = {
    {View::Standing, 0.0f, -1.0f}, {View::Standing, -1.0f, 0.0f}, {View::Standing, 1.0f, 0.0f},
    {View::Standing, 0.0f, 1.0f},  {View::Overhead, 0.0f, 0.0f},
};

std::string ViewName(const ViewSpec& v) {
    return v.view == View::Overhead ? "overhead"
                                    : "standing facing " + std::to_string(v.facingX) + "," + std::to_string(v.facingY);
}

Look PlainLook() {
    Look look;
    look.colours["hat"] = 0xFF806040;
    look.colours["bag"] = 0xFF804020;
    return look;
}

} // namespace

// The corners of a face come in either winding; the normal is the outward
// axis either way, of unit length.
TEST(PeopleNormals, FaceNormalPointsOutOfTheBlockInEitherWinding) {
    const cVector3 centre(1.0f, 2.0f, 3.0f);
    struct Row {
        cVector3 a, b, c, expected;
    } rows[] = {
        {{0, 0, 0}, {0, 4, 0}, {0, 4, 6}, {-1, 0, 0}},
        {{2, 0, 0}, {2, 4, 0}, {2, 4, 6}, {1, 0, 0}},
        {{0, 0, 0}, {2, 0, 0}, {2, 0, 6}, {0, -1, 0}},
        {{0, 4, 0}, {2, 4, 0}, {2, 4, 6}, {0, 1, 0}},
        {{0, 0, 6}, {2, 0, 6}, {2, 4, 6}, {0, 0, 1}},
    };
    for (const Row& row : rows) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::to_string(row.expected.x) + " " + std::to_string(row.expected.y) + " " +
                         std::to_string(row.expected.z) + (reversed ? " reversed" : ""));
            const cVector3 n = reversed ? FaceNormal(row.c, row.b, row.a, centre) : FaceNormal(row.a, row.b, row.c, centre);
            EXPECT_NEAR(n.x, row.expected.x, 1e-6f);
            EXPECT_NEAR(n.y, row.expected.y, 1e-6f);
            EXPECT_NEAR(n.z, row.expected.z, 1e-6f);
        }
    }
}

// Shading keeps alpha, never goes below the ambient share of the colour,
// and lights faces toward the light more than those turned from it.
TEST(PeopleNormals, ShadeLightsTheTopAndTheLeftMoreThanTheRight) {
    const uint32_t colour = 0x80C86432;
    const uint32_t top = Shade(colour, {0, 0, 1}), right = Shade(colour, {1, 0, 0});
    const uint32_t left = Shade(colour, {-1, 0, 0}), away = Shade(colour, {0.4f, 0.55f, -0.75f});
    for (uint32_t shaded : {top, right, left, away})
        EXPECT_EQ(shaded >> 24, 0x80u);
    const auto red = [](uint32_t c) { return (c >> 16) & 0xFFu; };
    EXPECT_GT(red(top), red(left));
    EXPECT_GT(red(left), red(right));
    EXPECT_EQ(red(away), static_cast<uint32_t>(std::lround(0xC8 * kAmbient)));
    EXPECT_EQ(red(right), red(away));
}

// Every face seen from the camera's side must be wound as the device's front
// side (the cross product of the first two edges pointing out of its block),
// or the figure loses its faces to culling; and faces come farther first.
TEST(PeopleFaces, WindingFacesOutwardAndOrderGoesFarToNear) {
    const Rig rig;
    const std::vector<Block> blocks = SuitcaseBlocks(PlainLook(), rig);
    for (const ViewSpec& view : kViews) {
        SCOPED_TRACE(ViewName(view));
        const FaceMesh mesh = BuildFaces(blocks, Pose(), rig, view);
        ASSERT_EQ(mesh.positions.size() % 4, 0u);
        ASSERT_EQ(mesh.indices.size(), mesh.positions.size() / 4 * 6);
        float previousDepth = 1e9f;
        for (size_t face = 0; face * 4 < mesh.positions.size(); ++face) {
            const cVector3* p = &mesh.positions[face * 4];
            const cVector3 front = Cross(p[1] - p[0], p[2] - p[0]);
            const cVector3 middle = (p[0] + p[2]) * 0.5f;
            EXPECT_NEAR(Length(mesh.normals[face * 4]), 1.0f, 1e-5f);
            const float depth = (p[0].z + p[1].z + p[2].z + p[3].z) * 0.25f;
            EXPECT_LE(depth, previousDepth + 1e-4f) << "face " << face;
            previousDepth = depth;
            // The normal (in ground space, z up) taken into the level's space
            // points from the face to its outside there too.
            const cVector3 n = mesh.normals[face * 4];
            const cVector3 outward = view.view == View::Overhead ? OverheadView(n) : StandingView(n, 0.0f, 1.0f);
            EXPECT_GT(Dot(front, outward), 0.0f) << "face " << face << " at " << middle.x << "," << middle.y;
        }
    }
}

// The morph frames are written in the vertex order of the faces: a frame of
// the rest pose is the mesh itself, and a pose that moves one joint moves
// only that joint's vertices.
TEST(PeopleFaces, PosedFramesKeepTheVertexOrderOfTheMesh) {
    const Rig rig;
    const Look look = PlainLook();
    const std::vector<Block> blocks = WalkerBlocks(look, rig);
    for (const ViewSpec& view : kViews) {
        SCOPED_TRACE(ViewName(view));
        const FaceMesh mesh = BuildFaces(blocks, Pose(), rig, view);
        const std::vector<cVector3> rest = PosedPositions(blocks, Pose(), rig, view);
        ASSERT_EQ(rest.size(), mesh.positions.size());
        for (size_t i = 0; i < rest.size(); ++i)
            EXPECT_EQ(Length(rest[i] - mesh.positions[i]), 0.0f) << "vertex " << i;

        Pose kick;
        kick.leg[0] = 0.5f;
        const std::vector<cVector3> kicked = PosedPositions(blocks, kick, rig, view);
        // A kick of the left leg moves its shoe and its trouser leg (two
        // blocks of 5 faces of 4 corners) and nothing else.
        size_t moved = 0;
        for (size_t i = 0; i < rest.size(); ++i)
            moved += Length(kicked[i] - rest[i]) > 1e-4f ? 1 : 0;
        EXPECT_EQ(moved, 2u * 5u * 4u);
    }
}

// The walk cycle joins (its last key is its first) and keeps a foot on the
// ground: the hip sinks as the legs spread, so the lower ankle stays at 0.
TEST(PeopleWalk, CycleJoinsAndAFootStaysOnTheGround) {
    const Rig rig;
    for (int keys : {5, 9, 17}) {
        SCOPED_TRACE(keys);
        const std::vector<Pose> walk = WalkCycle(keys, 0.45f, rig);
        ASSERT_EQ(walk.size(), static_cast<size_t>(keys));
        EXPECT_EQ(walk.front().leg[0], walk.back().leg[0]);
        EXPECT_EQ(walk.front().bob, walk.back().bob);
        bool spread = false;
        for (const Pose& pose : walk) {
            const cVector3 left = PosePoint({rig.hip[0].x, 0.0f, 0.0f}, Joint::LeftLeg, pose, rig);
            const cVector3 right = PosePoint({rig.hip[1].x, 0.0f, 0.0f}, Joint::RightLeg, pose, rig);
            EXPECT_NEAR(std::min(left.z, right.z), 0.0f, 1e-4f);
            EXPECT_GE(std::max(left.z, right.z), -1e-4f);
            // Arms swing against the legs.
            EXPECT_LE(pose.arm[0] * pose.leg[0], 0.0f);
            spread = spread || std::fabs(left.y - right.y) > 8.0f;
        }
        EXPECT_TRUE(spread) << "the feet never part by a stride";
    }
}

// The description builds a file the reader accepts, with the five sprites
// of each walker, morph animation and the clips the level plays.
TEST(PeopleText, DescriptionBuildsTheMeshesTheScenesName) {
    const std::string text = "look a skin ffe0b090 top ff3060c0 # a comment\n"
                             "look b skirt top fff0c830 hat ff284878\n"
                             "walker human_1 a\nwalker human_2 b\n"
                             "suitcase suitcase a\nswimmer swimmer_0 a\nbuoy buoy b\ncar car_work a\n"
                             "helicopter helicopter a\nworker worker b\n";
    gscenefix::cGSceneBuilder builder;
    cPalette palette;
    std::string error;
    ASSERT_TRUE(BuildPeople(text, builder, palette, "pal", &error)) << error;
    const std::string bytes = builder.BuildBytes(&error);
    ASSERT_FALSE(bytes.empty()) << error;
    cGSceneFile file;
    ASSERT_TRUE(file.Read(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &error))
        << error;
    std::set<std::string> meshes, morphed, clips;
    for (const cGSceneMeshRecord& mesh : file.tables.meshes) {
        meshes.insert(file.tables.GetString(mesh.name));
        if (mesh.animKind == 1)
            morphed.insert(file.tables.GetString(mesh.name));
        for (uint32_t c = mesh.clips.first; c < mesh.clips.end; ++c)
            clips.insert(std::string(file.tables.GetString(mesh.name)) + ":" + file.tables.GetString(file.tables.clips[c].name));
    }
    for (const char* name : {"human_1_up", "human_1_left", "human_1_right", "human_1_down", "human_1_stand",
                             "human_2_stand", "suitcase", "swimmer_0", "helicopter_rotor"}) {
        EXPECT_TRUE(morphed.count(name)) << name;
    }
    for (const char* name : {"buoy", "car_work", "helicopter", "worker"})
        EXPECT_TRUE(meshes.count(name) && !morphed.count(name)) << name;
    for (const char* clip : {"human_1_left:move", "human_2_stand:move", "swimmer_0:working", "helicopter_rotor:safe",
                             "helicopter_rotor:up", "suitcase:move"})
        EXPECT_TRUE(clips.count(clip)) << clip;
}

// A row of workers lays copies leftward from its right end, one figure's
// width apart: the figure stands left of its origin, on its feet.
TEST(PeopleText, AWorkerStandsLeftOfItsOriginOnItsFeet) {
    gscenefix::cGSceneBuilder builder;
    cPalette palette;
    std::string error;
    ASSERT_TRUE(BuildPeople("look a hat fff0c020\nworker w a\n", builder, palette, "pal", &error)) << error;
    const std::string bytes = builder.BuildBytes(&error);
    cGSceneFile file;
    ASSERT_TRUE(file.Read(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &error))
        << error;
    ASSERT_EQ(file.tables.meshes.size(), 1u);
    const cBoundBox& box = file.tables.meshes[0].bounds;
    EXPECT_NEAR(box.max.x, 0.0f, 1e-3f);
    EXPECT_GT(box.max.x - box.min.x, 10.0f) << "as wide as a walker's shoulders";
    EXPECT_LT(box.max.x - box.min.x, 16.0f);
    EXPECT_NEAR(box.min.y, 0.0f, 2.0f) << "the toes just below the origin";
    EXPECT_GT(box.max.y, 22.0f) << "a walker's height with a helmet on";
}

TEST(PeopleText, BadLinesFailWithTheirNumber) {
    const struct {
        const char* text;
        const char* reason;
    } rows[] = {
        {"look a top red\n", "line 1: \"top\" needs a colour AARRGGBB"},
        {"look a top ff00ff\n", "line 1: \"top\" needs a colour AARRGGBB"},
        {"look a\n\nwalker w\n", "line 3: \"walker\" needs a look"},
        {"walker w nobody\n", "line 1: no look \"nobody\""},
        {"look a\n# fine\nboat b a\n", "line 3: unknown statement \"boat\""},
        {"look\n", "line 1: \"look\" needs a name"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        gscenefix::cGSceneBuilder builder;
        cPalette palette;
        std::string error;
        EXPECT_FALSE(BuildPeople(row.text, builder, palette, "pal", &error));
        EXPECT_EQ(error, row.reason);
    }
}

// The particles' spot: opaque in the middle, fading outward, clear at the corners.
TEST(PeopleEffects, SoftDotFadesFromTheMiddleToTheRim) {
    const cImage dot = SoftDot(32);
    ASSERT_EQ(dot.width, 32u);
    const auto alpha = [&dot](uint32_t x, uint32_t y) { return dot.Row(y)[x * 4 + 3]; };
    EXPECT_GE(alpha(16, 16), 250);
    EXPECT_EQ(alpha(0, 0), 0);
    for (uint32_t x = 16; x + 1 < 32; ++x)
        EXPECT_GE(alpha(x, 16), alpha(x + 1, 16)) << x;
    EXPECT_EQ(alpha(10, 16), alpha(21, 16));
    EXPECT_EQ(dot.Row(16)[16 * 4], 0xFF);
}

// The models take their colours from the palette's texels: a face's
// corners must point at the middle of a texel holding its shaded colour.
TEST(PeoplePalette, EachColourGetsOneTexelThatHoldsIt) {
    cPalette palette;
    const uint32_t colours[] = {0xFF102030, 0x80FFFFFF, 0xFF102030, 0x00000000, 0xFFA0B0C0};
    std::set<std::pair<float, float>> places;
    for (uint32_t colour : colours) {
        float u = -1.0f, v = -1.0f;
        ASSERT_TRUE(palette.Place(colour, u, v));
        places.insert({u, v});
        const cImage image = palette.MakeImage();
        const auto x = static_cast<uint32_t>(u * cPalette::kPaletteSize), y = static_cast<uint32_t>(v * cPalette::kPaletteSize);
        // The middle of the texel, so a filtered read gives the colour alone.
        EXPECT_FLOAT_EQ(u * cPalette::kPaletteSize - static_cast<float>(x), 0.5f);
        EXPECT_FLOAT_EQ(v * cPalette::kPaletteSize - static_cast<float>(y), 0.5f);
        const uint8_t* pixel = image.Row(y) + x * 4;
        EXPECT_EQ(pixel[0] | pixel[1] << 8 | pixel[2] << 16 | static_cast<uint32_t>(pixel[3]) << 24, colour);
    }
    EXPECT_EQ(palette.GetCount(), 4u);
    EXPECT_EQ(places.size(), 4u);
}

TEST(PeoplePalette, AFullPaletteRefusesANewColourButPlacesKnownOnes) {
    cPalette palette;
    float u = 0.0f, v = 0.0f;
    const uint32_t capacity = cPalette::kPaletteSize * cPalette::kPaletteSize;
    for (uint32_t i = 0; i < capacity; ++i)
        ASSERT_TRUE(palette.Place(0xFF000000u | i, u, v));
    EXPECT_FALSE(palette.Place(0xFFFFFFFFu, u, v));
    ASSERT_TRUE(palette.Place(0xFF000000u + capacity - 1, u, v));
    EXPECT_FLOAT_EQ(u, (cPalette::kPaletteSize - 0.5f) / cPalette::kPaletteSize);
    EXPECT_FLOAT_EQ(v, (cPalette::kPaletteSize - 0.5f) / cPalette::kPaletteSize);
}

// A face is left out only when no frame turns it toward the camera: a
// swinging arm's side that shows in one pose stays.
TEST(PeopleFaces, OnlyFacesNeverTowardTheCameraAreLeftOut) {
    const cVector3 toward[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}; // cross z < 0
    const cVector3 away[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<cVector3> a(toward, toward + 4), b(away, away + 4);
    std::vector<cVector3> frame1 = a, frame2 = b;
    frame1.insert(frame1.end(), b.begin(), b.end());
    frame2.insert(frame2.end(), b.begin(), b.end());
    // Face 0 faces the camera in the first frame only, face 1 in none.
    const std::vector<bool> keep = FacesTowardCamera({frame1, frame2});
    ASSERT_EQ(keep.size(), 2u);
    EXPECT_TRUE(keep[0]);
    EXPECT_FALSE(keep[1]);
    // A standing figure seen from the front shows its front and top, not its back.
    const Rig rig;
    const FaceMesh mesh = BuildFaces(WalkerBlocks(PlainLook(), rig), Pose(), rig, {View::Standing, 0.0f, -1.0f});
    const std::vector<bool> shown = FacesTowardCamera({mesh.positions});
    size_t kept = 0;
    for (bool k : shown)
        kept += k ? 1 : 0;
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, shown.size());
}

// The progress bar's process ends only once nothing under the bar plays, so
// the dust the bar carries must stop by itself, before the shortest
// construction of the sample's kinds ends; a looping cloud kept every
// building from being finished.
TEST(PeopleEffects, BuildingDustStopsBeforeAnyConstructionEnds) {
    cParticleSystemDef dust;
    std::string error;
    ASSERT_TRUE(psysfix::BuildFromText(test::ReadFile(test::SourceDir() + "/tools/meshgen/people/effects/build_dust.txt"),
                                       dust, &error))
        << error;
    const std::string config = test::ReadFile(test::SourceDir() + "/data/level/building_config.xml");
    float shortest = 1e9f;
    const std::regex time("building_time=\"([0-9.]+)\"");
    for (auto it = std::sregex_iterator(config.begin(), config.end(), time); it != std::sregex_iterator(); ++it)
        shortest = std::min(shortest, std::stof((*it)[1].str()));
    ASSERT_LT(shortest, 1e9f) << "no construction times found";
    bool found = false;
    for (const cParticleMode& mode : dust.m_modes) {
        if (mode.name != "build")
            continue;
        found = true;
        EXPECT_FALSE(mode.loop);
        EXPECT_LT(mode.duration, shortest);
    }
    EXPECT_TRUE(found) << "the bar plays \"build\"";
}

namespace {

// A quad facing the camera (clockwise on the screen, y up) at depth z.
std::vector<cVector3> FacingQuad(float x0, float y0, float x1, float y1, float z) {
    return {{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}};
}

std::vector<cVector3> Joined(std::initializer_list<std::vector<cVector3>> quads) {
    std::vector<cVector3> out;
    for (const std::vector<cVector3>& q : quads)
        out.insert(out.end(), q.begin(), q.end());
    return out;
}

} // namespace

// A triangle is left out only when no frame, and no pose between two
// frames, shows a tenth of a unit of it: covered by an opaque face that is
// nearer and drawn later, turned away, or too thin to reach a sample.
TEST(PeopleFaces, TrianglesShownLeavesOutOnlyWhatNoPoseShows) {
    const std::vector<cVector3> back = FacingQuad(0, 0, 2, 2, 5);
    const std::vector<cVector3> cover = FacingQuad(-1, -1, 3, 3, 1);
    const std::vector<cVector3> turned = {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}};
    const struct {
        const char* what;
        std::vector<std::vector<cVector3>> frames;
        std::vector<bool> opaque, expected; // by face
    } rows[] = {
        {"a face behind a nearer one drawn after it", {Joined({back, cover})}, {true, true}, {false, true}},
        {"a farther face drawn last shows where the level draws without depth",
         {Joined({cover, back})}, {true, true}, {true, true}},
        {"a translucent face hides nothing", {Joined({back, cover})}, {true, false}, {true, true}},
        {"a face turned away in every frame", {turned, turned}, {true}, {false}},
        {"a sliver thinner than a sample row", {FacingQuad(0, 0.01f, 0.5f, 0.02f, 1)}, {true}, {false}},
        // Covered at both keys, each time by another face; halfway both have moved off it.
        {"a face shown only between two keys",
         {Joined({back, FacingQuad(-1, -1, 3, 3, 1), FacingQuad(7, -1, 11, 3, 1)}),
          Joined({back, FacingQuad(-11, -1, -7, 3, 1), FacingQuad(-1, -1, 3, 3, 1)})},
         {true, true, true},
         {true, true, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<bool> shown = TrianglesShown(row.frames, row.opaque, 8.0f, 6);
        ASSERT_EQ(shown.size(), row.expected.size() * 2);
        for (size_t t = 0; t < shown.size(); ++t)
            EXPECT_EQ(shown[t], row.expected[t / 2]) << "triangle " << t;
    }
}

// The walkers' meshes keep every pixel the figure shows: drawn at the
// level's size (a unit a pixel) in each pose, the triangles left out
// change next to nothing, and they are many.
TEST(PeopleFaces, WalkerSpritesDrawTheSameWithFewerTriangles) {
    const Rig rig;
    Look look = PlainLook();
    look.colours["skin"] = 0xFFE8B890;
    const std::vector<Block> blocks = WalkerBlocks(look, rig);
    const std::vector<Pose> walk = WalkCycle(7, 0.45f, rig);
    for (const ViewSpec& view : kViews) {
        if (view.view == View::Overhead)
            continue;
        SCOPED_TRACE(ViewName(view));
        std::vector<std::vector<cVector3>> frames;
        for (const Pose& pose : walk)
            frames.push_back(PosedPositions(blocks, pose, rig, view));
        const FaceMesh rest = BuildFaces(blocks, Pose(), rig, view);
        std::vector<bool> opaque(rest.positions.size() / 4, true);
        const std::vector<bool> all(opaque.size() * 2, true);
        const std::vector<bool> shown = TrianglesShown(frames, opaque, 8.0f, 6);
        ASSERT_EQ(shown.size(), all.size());
        size_t kept = 0;
        for (bool s : shown)
            kept += s ? 1 : 0;
        // Fewer than three quarters of the triangles the camera may face.
        size_t facing = 0;
        for (bool k : FacesTowardCamera(frames))
            facing += k ? 2 : 0;
        EXPECT_LT(kept * 4, facing * 3);
        // Each frame's colour at the middle of every pixel, all against the kept.
        for (const std::vector<cVector3>& frame : frames) {
            const auto picture = [&](const std::vector<bool>& use) {
                std::vector<uint32_t> px(64 * 64, 0);
                std::vector<float> depth(px.size(), 1e9f);
                for (size_t t = 0; t < use.size(); ++t) {
                    if (!use[t])
                        continue;
                    const size_t f = t / 2, h = t % 2;
                    const cVector3 a = frame[f * 4], b = frame[f * 4 + 1 + h], c = frame[f * 4 + 2 + h];
                    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                    if (area >= 0.0f)
                        continue;
                    for (int j = 0; j < 64; ++j)
                        for (int i = 0; i < 64; ++i) {
                            const float x = static_cast<float>(i) - 32.0f + 0.5f, y = static_cast<float>(j) - 8.0f + 0.5f;
                            const float wa = ((c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x)) / area;
                            const float wb = ((a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x)) / area;
                            if (wa < 0.0f || wb < 0.0f || wa + wb > 1.0f)
                                continue;
                            const float z = wa * a.z + wb * b.z + (1.0f - wa - wb) * c.z;
                            const size_t at = static_cast<size_t>(j * 64 + i);
                            if (z < depth[at]) {
                                depth[at] = z;
                                px[at] = rest.colours[f * 4];
                            }
                        }
                }
                return px;
            };
            const std::vector<uint32_t> full = picture(all), reduced = picture(shown);
            size_t differ = 0, drawn = 0;
            for (size_t i = 0; i < full.size(); ++i) {
                differ += full[i] != reduced[i] ? 1 : 0;
                drawn += full[i] != 0 ? 1 : 0;
            }
            EXPECT_GT(drawn, 100u);
            EXPECT_LE(differ, 1u);
        }
    }
}
