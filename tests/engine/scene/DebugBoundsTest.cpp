// The debug outline of an object's bounds: its colour rule, where its
// lines land on the screen, and the states it gives back.
#include <cstdint>
#include <string>

#include "engine/render/DebugBoundsDrawer.h"
#include "engine/scene/GameGeometry.h"
#include "platform/gfx/GfxBuffer.h"
#include "tests/engine/scene/DrawFixture.h"

namespace {

const char* const kBoundsModels = R"(
mesh screen xyz,diffuse,tex1
part white
quad 0 0 64 48 uv 0 0 1 1
)";

class DebugBoundsTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        Open(kBoundsModels);
    }

    static const void* Address(uint64_t value) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(value)); }

    static DrawFixture::Rgb ColourOf(const void* object) {
        float c[4];
        cDebugBoundsDrawer::ColorFor(object, c);
        EXPECT_FLOAT_EQ(c[3], 1.0f);
        return {static_cast<int>(c[0] * 255 + 0.5f), static_cast<int>(c[1] * 255 + 0.5f),
                static_cast<int>(c[2] * 255 + 0.5f)};
    }
};

} // namespace

TEST_F(DebugBoundsTest, TheColourComesFromTheAddressInSevenSteps) {
    const float half = 0.5f;
    const float expected[7][3] = {{half, 0, 0}, {0, half, 0}, {half, half, 0}, {0, 0, half},
                                  {half, 0, half}, {0, half, half}, {half, half, half}};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        float c[4];
        cDebugBoundsDrawer::ColorFor(Address(static_cast<uint64_t>(k) * 8), c);
        EXPECT_FLOAT_EQ(c[0], expected[k][0]);
        EXPECT_FLOAT_EQ(c[1], expected[k][1]);
        EXPECT_FLOAT_EQ(c[2], expected[k][2]);
        EXPECT_FLOAT_EQ(c[3], 1.0f);
    }
    // Addresses 8 apart are neighbours, 56 apart the same; the low three
    // bits and everything above bit 31 do not count.
    const uint64_t base = 0x12345678;
    for (uint64_t step : {8u, 16u, 24u})
        EXPECT_FALSE(ColourOf(Address(base)) == ColourOf(Address(base + step))) << step;
    EXPECT_TRUE(ColourOf(Address(base)) == ColourOf(Address(base + 56)));
    EXPECT_TRUE(ColourOf(Address(base)) == ColourOf(Address(base + 7)));
    EXPECT_TRUE(ColourOf(Address(base)) == ColourOf(Address(base + (uint64_t{5} << 32))));
    // The low 32 bits are a signed number: -8 leaves -1, and -1 + 1 has no bits.
    EXPECT_TRUE(ColourOf(Address(0xFFFFFFF8u)) == (DrawFixture::Rgb{0, 0, 0}));
    EXPECT_TRUE(ColourOf(Address(0xFFFFFFF0u)) == (DrawFixture::Rgb{128, 128, 128}));
}

TEST_F(DebugBoundsTest, ModeTwoOutlinesTheMinimumZFaceOverEverythingAndRestoresTheStates) {
    // An opaque white quad nearer to the eye covers the whole screen first.
    auto* wall = static_cast<cGameGeometry*>(manager->CreateObject("geometry", "wall", camera));
    wall->SetModel("m.screen");
    wall->GetTransform().SetLocalMatrix(MatrixTranslation(0, 0, -50));
    cGameObject* object = manager->CreateObject("object", "o", camera);
    object->SetSortKey(1);
    object->GetTransform().SetLocalMatrix(MatrixTranslation(10, 10, 0));
    object->GetTransform().SetLocalBox(cBoundBox(cVector3(0, 0, 3), cVector3(30, 20, 9)));
    const Rgb colour = ColourOf(object);

    Frame();
    EXPECT_TRUE(Near(At(11, 20), {255, 255, 255})); // no outline while the mode is 0

    object->SetDebugMode(2);
    Frame();
    // The left, right, bottom and top edges at x 10 and 40, y 10 and 30;
    // lines are a pixel wide, so the pixel on either side of the edge may
    // carry them.
    auto onEdge = [&](int x, int y, int dx, int dy) {
        return Near(At(x, y), colour, 8) || Near(At(x + dx, y + dy), colour, 8) || Near(At(x - dx, y - dy), colour, 8);
    };
    EXPECT_TRUE(onEdge(10, 20, 1, 0));
    EXPECT_TRUE(onEdge(40, 20, 1, 0));
    EXPECT_TRUE(onEdge(25, 10, 0, 1));
    EXPECT_TRUE(onEdge(25, 30, 0, 1));
    EXPECT_TRUE(Near(At(25, 20), {255, 255, 255})); // only the outline, not the face

    // The outline's corners, all in the plane of the box's minimum z.
    const cDirectXVertexBuffer& vertices = cDebugBoundsDrawer::Instance()->GetVertices();
    ASSERT_EQ(vertices.GetCount(), 4u);
    const float* v = reinterpret_cast<const float*>(vertices.GetBuffer()->Data());
    const float corners[4][2] = {{0, 0}, {30, 0}, {30, 20}, {0, 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i * 4 + 0], corners[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i * 4 + 1], corners[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i * 4 + 2], 3.0f) << i;
    }
    EXPECT_EQ(cDebugBoundsDrawer::Instance()->GetIndices().GetCount(), 8u);

    // Drawn alone: the depth test and the primitive type are given back.
    g->BeginFrame();
    g->SetDepthTest(true);
    EXPECT_TRUE(object->Render());
    EXPECT_TRUE(g->GetDepthTest());
    EXPECT_EQ(g->GetPrimitiveType(), static_cast<uint32_t>(GFXPT_TRIANGLELIST));
    g->SetDepthTest(false);
    EXPECT_TRUE(object->Render());
    EXPECT_FALSE(g->GetDepthTest());
    g->EndFrame();
}
