// Clip rectangles drawn on a real device and read back: the subtree shows
// only inside the rectangle's box, through the device's scissor.
#include <string>

#include "engine/scene/GameClipRect.h"
#include "engine/scene/GameGeometry.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

// "clip": the rectangle's box, 16..48 x 12..36, on a texture of its own so
// that it would show if it drew itself. "screen": a quad over the whole
// screen; "corner": a small one at the origin.
const char* const kClipModels = R"(
mesh clip xyz,diffuse,tex1
part white
quad 16 12 48 36 uv 0 0 1 1

mesh screen xyz,diffuse,tex1
part white
quad 0 0 64 48 uv 0 0 1 1

mesh corner xyz,diffuse,tex1
part white
quad 0 0 6 6 uv 0 0 1 1
)";

class ClipRectTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        test::MakeDirs(m_dir / "data/textures");
        test::WriteFile(m_dir / "data/textures/white.png", texfix::WritePng(texfix::MakeSolid(4, 4, 0xFFFFFFFF)));
        Open(kClipModels);
    }

    cGameGeometry* Geometry(const std::string& model, cGameObject* parent, float r, float g, float b, int sort) {
        auto* object = static_cast<cGameGeometry*>(manager->CreateObject("geometry", model, parent));
        object->SetModel(model);
        object->GetTransform().SetColour(r, g, b, 1.0f);
        object->SetSortKey(sort);
        return object;
    }

    static constexpr Rgb kRed{255, 0, 0};
    static constexpr Rgb kBlue{0, 0, 255};
    static constexpr Rgb kBlack{0, 0, 0};
};

} // namespace

TEST_F(ClipRectTest, ALargerChildIsCutAtTheRectangleWhereverTheRectangleIs) {
    auto* clip = static_cast<cGameClipRect*>(manager->CreateObject("clip_rect", "clip", camera));
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetTypeName(), "clip_rect");
    clip->SetModel("m.clip");
    Geometry("m.screen", clip, 1, 0, 0, 0);
    // Drawn after the clipped child under the scene camera: the scissor is off again.
    Geometry("m.corner", camera, 0, 0, 1, 1);

    struct Case {
        float x, y;         // the rectangle's translation
        int x0, y0, x1, y1; // where the child shows: x0..x1-1, y0..y1-1
    } cases[] = {
        {0, 0, 16, 12, 48, 36},
        {-8, 4, 8, 16, 40, 40},
        // Partly off the screen: cut at the screen's edge as well.
        {20, -20, 36, 0, 64, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        clip->GetTransform().SetLocalMatrix(MatrixTranslation(c.x, c.y, 0));
        Frame();
        // The box's corners are projected and truncated to whole pixels, so
        // an edge may fall one pixel either way: one pixel in from it is
        // inside, two pixels out is outside.
        for (auto [x, y] : {std::pair{c.x0 + 1, c.y0 + 1}, {c.x1 - 2, c.y1 - 2}, {c.x0 + 1, c.y1 - 2},
                            {(c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2}})
            EXPECT_TRUE(Near(At(x, y), kRed)) << "inside " << x << ", " << y;
        for (auto [x, y] : {std::pair{c.x0 - 2, c.y0 + 2}, {c.x1 + 1, c.y0 + 2}, {c.x0 + 2, c.y1 + 1}, {c.x0 + 2, c.y0 - 2}}) {
            if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                continue;
            if (x < 6 && y < 6)
                continue;
            EXPECT_TRUE(Near(At(x, y), kBlack)) << "outside " << x << ", " << y;
        }
        EXPECT_TRUE(Near(At(2, 2), kBlue));
        EXPECT_TRUE(Near(At(60, 45), c.y1 > 45 && c.x1 > 60 ? kRed : kBlack));
    }
}

TEST_F(ClipRectTest, WithoutABoxNothingOfTheSubtreeShows) {
    auto* clip = static_cast<cGameClipRect*>(manager->CreateObject("clip_rect", "clip", camera));
    Geometry("m.screen", clip, 1, 0, 0, 0);
    Frame();
    for (auto [x, y] : {std::pair{1, 1}, {32, 24}, {62, 46}})
        EXPECT_TRUE(Near(At(x, y), kBlack)) << x << ", " << y;
}
