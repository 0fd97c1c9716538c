// The tourist meter: where the copies go (a table of rows), and a meter
// built from a scene file drawn on the device: copies side by side when
// they fit, squeezed when they do not, capped in number, nothing without
// its model.
#include <string>

#include "engine/resources/Resource.h"
#include "engine/scene/SceneResource.h"
#include "game/ui/TouristMeter.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

// Checks the arithmetic of LayOutTourists by itself, then the same rules through cTouristMeter
// objects rendered by the draw fixture. The fixture writes textures and scenes, opens the models
// and builds the meters from the scene tree. A device test then leaves one meter visible, sets its
// tourists property as text and renders a frame before reading back pixels and the number of
// copies. The probed pixels follow from the bounds in the model and scene text, so these must
// change together.
TEST(TouristRow, CopiesLieSideBySideWhenTheyFitElseSqueezeBetweenTheEdges) {
    struct sCase {
        const char* what;
        float left, right, width;
        int tourists;
        // Given as firstX, step, count. The first copy is the rightmost: three copies 8 wide from
        // 0 have their origins at 24, 16 and 8, which covers 0..24 as the model lies left of its
        // origin.
        sTouristRow want;
    };
    // A squeezed row shares out the span: 12 copies between 8 and 56 step by 48 / 12 = 4. The huge
    // count is cut to 1000, so its step is 48 / 1000 = 0.048.
    const sCase cases[] = {
        {"none", 0, 48, 8, 0, {0, 0, 0}},
        {"fewer than fit: from the left at the model's width", 0, 48, 8, 3, {24, 8, 3}},
        {"exactly as many as fit: no overlap", 8, 56, 8, 6, {56, 8, 6}},
        {"too many: the first at the right edge, squeezed", 8, 56, 8, 12, {56, 4, 12}},
        {"a negative count draws nothing", 0, 48, 8, -4, {0, 0, 0}},
        {"a model without width draws nothing", 0, 48, 0, 3, {0, 0, 0}},
        {"a reversed meter squeezes every copy onto its right edge", 48, 0, 8, 3, {0, 0, 3}},
        {"a script's huge count is capped", 0, 48, 8, 2000000000, {48, 48.0f / 8000.0f * 8.0f, 1000}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        const sTouristRow row = LayOutTourists(c.left, c.right, c.width, c.tourists);
        EXPECT_EQ(row.count, c.want.count);
        EXPECT_FLOAT_EQ(row.firstX, c.want.firstX);
        EXPECT_FLOAT_EQ(row.step, c.want.step);
    }
}

// The meter's bar spans x 8..56, y 10..30; the tourist is a red 8 x 8 quad
// left of its origin, placed in its scene far from the bar.
const char kModels[] = R"(
mesh bar xyz,tex1
part white
quad 8 10 56 30 uv 0 0 1 1

mesh walker xyz,tex1
part red
quad -8 0 0 8 uv 0 0 1 1
)";

// The meters share one bar and differ in their scene: one has a model, one has no file written for
// it, one has an empty root.
const char kMeters[] = R"(<meters>
  <touristmetr name="row" model="m.bar" scene="tourist"/>
  <touristmetr name="no_scene" model="m.bar" scene="nothing"/>
  <touristmetr name="no_model" model="m.bar" scene="bare"/>
</meters>)";

class TouristMeterTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        // Has to come before BuildFromNode, which needs the type to make meters of the elements.
        RegisterObjectType(cTouristMeter::kTypeName, &cTouristMeter::Create);
        test::MakeDirs(m_dir / "data/textures");
        test::WriteFile(m_dir / "data/textures/white.png", texfix::WritePng(texfix::MakeSolid(4, 4, 0xFFFFFFFF)));
        test::WriteFile(m_dir / "data/textures/red.png", texfix::WritePng(texfix::MakeSolid(4, 4, 0xFFFF0000)));
        test::WriteFile(m_dir / "data/meters.rscene", kMeters);
        // The last three numbers of local move the walker to 30, 40: drawn in place it would cover
        // x 22..30, y 40..48, and 26, 44 is the middle of that.
        test::WriteFile(m_dir / "data/tourist.rscene",
                        R"(<tourist><geometry name="walker" model="m.walker" local="1 0 0 0 1 0 0 0 1 30 40 0"/></tourist>)");
        test::WriteFile(m_dir / "data/bare.rscene", "<bare/>");
        Open(kModels);
        cResourcePtr<cSceneResource> scene("meters");
        // A fatal failure here keeps the test body from running, so ShowOnly never meets a null
        // root.
        ASSERT_TRUE(scene && scene->GetRoot());
        root = new cGameObject("meters", camera);
        root->BuildFromNode(scene->GetRoot());
    }

    // Only the named meter shows, with that many tourists.
    cTouristMeter* ShowOnly(const std::string& name, const std::string& tourists) {
        cTouristMeter* shown = nullptr;
        // The meters share the same pixels, so the others must be hidden for a colour to speak for
        // this one.
        for (cGameObject* child : root->GetChildren()) {
            child->SetVisible(child->GetName() == name);
            if (child->GetName() == name)
                shown = dynamic_cast<cTouristMeter*>(child);
        }
        if (shown)
            shown->Properties().SetByName("tourists", tourists);
        return shown;
    }
    ::testing::AssertionResult IsRed(int x, int y) const { return Near(At(x, y), {255, 0, 0}, 8); }

    cGameObject* root = nullptr;
};

TEST_F(TouristMeterTest, DrawsOneCopyPerTouristAndSqueezesThemWhenTheyDoNotFit) {
    cTouristMeter* meter = ShowOnly("row", "3");
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(meter->GetModel(), nullptr);
    // The model is a pattern for the copies; left visible, it would also show at its own place.
    EXPECT_FALSE(meter->GetModel()->IsVisible());
    EXPECT_EQ(meter->GetTourists(), 3);
    Frame();
    EXPECT_EQ(meter->GetDrawnCopies(), 3);
    // Copies cover x 8..32 at the bar's middle height (20..28); the bar
    // itself only gives the bounds.
    for (int x : {10, 20, 30})
        EXPECT_TRUE(IsRed(x, 24)) << x;
    for (int x : {40, 50})
        EXPECT_TRUE(Near(At(x, 24), {0, 0, 0})) << x << " lies past the three copies";
    EXPECT_TRUE(Near(At(26, 44), {0, 0, 0})) << "the model is not drawn where its scene put it";
    EXPECT_TRUE(Near(At(20, 15), {0, 0, 0})) << "the bar is not drawn";

    // Twelve copies of 8 need 96 but have 48, so they step by 4 and overlap.
    meter->Properties().SetByName("tourists", "12");
    Frame();
    EXPECT_EQ(meter->GetDrawnCopies(), 12);
    for (int x : {50, 40, 20})
        EXPECT_TRUE(IsRed(x, 24)) << x << ": twelve copies reach the right edge";

    meter->Properties().SetByName("tourists", "5000");
    Frame();
    EXPECT_EQ(meter->GetDrawnCopies(), cTouristMeter::kMaxTourists);
}

TEST_F(TouristMeterTest, AMissingSceneOrModelDrawsNothing) {
    for (const char* name : {"no_scene", "no_model"}) {
        SCOPED_TRACE(name);
        cTouristMeter* meter = ShowOnly(name, "4");
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->GetModel(), nullptr);
        Frame();
        EXPECT_EQ(meter->GetDrawnCopies(), 0);
        EXPECT_TRUE(Near(At(20, 24), {0, 0, 0}));
    }
    // SetUp built both meters, so one log holds both messages, which tell a missing scene from one
    // without a model.
    EXPECT_TRUE(m_log->Contains("no scene \"nothing\""));
    EXPECT_TRUE(m_log->Contains("scene \"bare\" has no model"));
}

} // namespace
