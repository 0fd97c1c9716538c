// Camera-screen and render-target objects drawn on a real device (llvmpipe
// through the offscreen SDL driver) under the 64 x 48 scene camera, with
// the pixels read back; and what the mouse hits under a camera screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/application/Win32Application.h"
#include "engine/input/InputManager.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/scene/GameButton.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/GameRenderTarget.h"
#include "engine/scene/GameScreenCamera.h"
#include "engine/scene/ModelHandle.h"
#include "engine/scene/SceneManager.h"
#include "platform/window/SystemWindow.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

// Panels (their boxes give the screen rectangles), content quads and a
// wall that fills a 90-degree view at depth 10.
const char* const kModels = R"(
mesh panel xyz,diffuse,tex1
part white
quad 16 12 48 36 uv 0 0 1 1

mesh left xyz,diffuse,tex1
part white
quad 0 0 32 48 uv 0 0 1 1

mesh quarter xyz,diffuse,tex1
part white
quad 0 0 32 24 uv 0 0 1 1

mesh quad xyz,diffuse,tex1
part tile
quad 0 0 16 16 uv 0 0 1 1

mesh bar xyz,diffuse,tex1
part red
quad 0 0 16 8 uv 0 0 1 1

mesh wall xyz,diffuse,tex1
part tile
quad -100 -100 100 100 uv 0 0 1 1

mesh upper xyz,diffuse,tex1
part red
quad -100 0 100 100 uv 0 0 1 1
)";

constexpr uint32_t kTile = 0xFF4080C0;
constexpr uint32_t kRed = 0xFFFF0000;
const DrawFixture::Rgb kBlack{0, 0, 0};

// Records, when drawn inside a pass, what the view camera and the device
// hold at that moment.
class cProbe : public cGameObject {
public:
    cProbe(cGameObject* parent, cGameCameraEx* view) : cGameObject("probe", parent), m_view(view) {
        SetFlag(kFlagAlwaysCollect, true);
    }
    bool Render() override {
        seen = true;
        scissorOn = m_view->GetGraphicsCamera().IsScissorEnabled();
        scissor = m_view->GetGraphicsCamera().GetScissorRect();
        offset = m_view->GetProjectionOffset();
        viewport = cDirectXGraphics::Instance()->GetSavedViewport();
        return true;
    }
    bool seen = false;
    bool scissorOn = false;
    cGraphicsCamera::Rect scissor;
    cMatrix offset;
    GfxViewport viewport;

private:
    cGameCameraEx* m_view;
};

// Asks in the input pass, as a button does in its input hook, whether the
// pick ray of that moment hits an object.
class cHitProbe : public cGameObject {
public:
    cHitProbe(cGameObject* parent, cGameObject* target) : cGameObject("hit probe", parent), m_target(target) {}
    void PreInput() override { hit = m_target->HitTestPickRay(); }
    bool hit = false;

private:
    cGameObject* m_target;
};

class CameraDrawTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        test::MakeDirs(m_dir / "data/textures");
        test::WriteFile(m_dir / "data/textures/tile.png", texfix::WritePng(texfix::MakeSolid(4, 4, kTile)));
        test::WriteFile(m_dir / "data/textures/red.png", texfix::WritePng(texfix::MakeSolid(4, 4, kRed)));
        test::WriteFile(m_dir / "data/textures/white.png", texfix::WritePng(texfix::MakeSolid(4, 4, 0xFFFFFFFF)));
        cCollisionShape::SetFactory(&cModelHandle::CreateNamed);
        Open(kModels);
    }
    void TearDown() override {
        DrawFixture::TearDown();
        cCollisionShape::SetFactory(nullptr);
    }

    cGameGeometry* Geometry(cGameObject* parent, const std::string& model, float x, float y, float z = 0.0f) {
        auto* object = static_cast<cGameGeometry*>(manager->CreateObject("geometry", model, parent));
        object->SetModel(model);
        object->GetTransform().SetLocalMatrix(MatrixTranslation(x, y, z));
        return object;
    }
    // A camera screen on the panel model with a view camera named "camera",
    // set up as a scene file would: properties, children, then OnCreated.
    cGameScreenCamera* ScreenCamera(const std::string& panel, bool useRt,
                                    const std::vector<std::pair<const char*, const char*>>& viewProperties) {
        auto* screen = static_cast<cGameScreenCamera*>(manager->CreateObject("camera_screen", "screen", camera));
        screen->SetModel(panel);
        screen->Properties().SetByName("use_rt", useRt ? "true" : "false");
        view = static_cast<cGameCameraEx*>(manager->CreateObject("camera_ex", "camera", screen));
        for (const auto& [name, value] : viewProperties)
            view->Properties().SetByName(name, value);
        screen->OnCreated();
        EXPECT_EQ(screen->GetViewCamera(), view);
        return screen;
    }

    struct Expect {
        int x, y;
        Rgb colour;
    };
    void ExpectPixels(const std::vector<Expect>& expected) {
        for (const Expect& e : expected)
            EXPECT_TRUE(Near(At(e.x, e.y), e.colour)) << "at " << e.x << ", " << e.y;
    }

    cGameCameraEx* view = nullptr;
};

} // namespace

TEST_F(CameraDrawTest, AScreenCameraDrawsItsViewIntoItsRectangleTheRightWayUp) {
    // The view looks at a wall whose upper half is covered in red: inside
    // the panel's rectangle (16..48 x 12..36) red above tile, black outside.
    const std::vector<Expect> picture = {
        {32, 31, Channels(kRed)}, {18, 34, Channels(kRed)}, {46, 26, Channels(kRed)},
        {32, 17, Channels(kTile)}, {18, 14, Channels(kTile)}, {46, 21, Channels(kTile)},
        {8, 24, kBlack}, {56, 24, kBlack}, {32, 6, kBlack}, {32, 42, kBlack}, {14, 24, kBlack}, {50, 24, kBlack},
    };
    for (bool useRt : {true, false}) {
        SCOPED_TRACE(useRt ? "through a texture" : "squeezed into the rectangle");
        cGameScreenCamera* screen = ScreenCamera("m.panel", useRt, {{"fov", "1.5707964"}});
        Geometry(view, "m.wall", 0, 0, 10);
        Geometry(view, "m.upper", 0, 0, 9);
        Frame();
        Frame(); // a second frame draws the same
        ExpectPixels(picture);
        // Nothing is left behind on the device.
        EXPECT_EQ(g->GetRenderTargetStackSize(), 0u);
        EXPECT_FALSE(g->GetScissorTest());
        EXPECT_EQ(view->GetProjectionOffset(), cMatrix());
        delete screen;
    }
}

TEST_F(CameraDrawTest, WithoutATextureTheViewIsCutAndSqueezedToTheScreenRectangleAtOneDepth) {
    cGameScreenCamera* screen = ScreenCamera("m.left", false, {});
    auto* probe = new cProbe(view, view);
    Frame();
    ASSERT_TRUE(probe->seen);
    EXPECT_TRUE(probe->scissorOn);
    EXPECT_EQ(probe->scissor.left, 0);
    EXPECT_EQ(probe->scissor.top, 0);
    EXPECT_EQ(probe->scissor.right, 32);
    EXPECT_EQ(probe->scissor.bottom, 48);
    cMatrix squeeze = MatrixScaling(0.5f, 1.0f, 1.0f) * MatrixTranslation(-0.5f, 0.0f, 0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(probe->offset.At(r, c), squeeze.At(r, c), 1e-6f) << r << ", " << c;
    // The object's depth under the scene camera: 1800 in front of the eye,
    // between the near plane at 1 and the far one at 2000.
    EXPECT_NEAR(probe->viewport.minZ, 1799.0f / 1999.0f, 1e-4f);
    EXPECT_EQ(probe->viewport.minZ, probe->viewport.maxZ);
    EXPECT_EQ(g->GetSavedViewport().maxZ, 1.0f);
    EXPECT_FALSE(view->GetGraphicsCamera().IsScissorEnabled());
    delete screen;
}

TEST_F(CameraDrawTest, ARenderTargetShowsItsSubtreeOnItsModelAndAgainAfterAReset) {
    // The subtree: a tile square low on the left and a red bar high on the
    // left. Shown on the quarter model, the whole captured screen shrinks
    // into the lower-left quarter, keeping what was up up.
    auto* target = static_cast<cGameRenderTarget*>(manager->CreateObject("render_target", "rt", camera));
    target->SetModel("m.quarter");
    Geometry(target, "m.quad", 8, 8);
    Geometry(target, "m.bar", 8, 36);

    // Not forced and playing no clip: the children draw straight to the screen.
    Frame();
    ExpectPixels({{16, 16, Channels(kTile)}, {16, 40, Channels(kRed)}, {28, 20, kBlack}});

    target->Properties().SetByName("force", "true");
    const std::vector<Expect> shown = {
        {8, 8, Channels(kTile)}, {5, 5, Channels(kTile)}, {8, 20, Channels(kRed)}, {8, 15, kBlack},
        {16, 16, kBlack}, {16, 40, kBlack}, {40, 30, kBlack},
    };
    Frame();
    ExpectPixels(shown);
    EXPECT_EQ(g->GetRenderTargetStackSize(), 0u);

    cVideoSettings same = g->GetCurrentSettings();
    ASSERT_TRUE(g->Reset(same));
    Frame();
    ExpectPixels(shown);
}

TEST_F(CameraDrawTest, FillColourClearsTheTextureShownOverTheWholeViewport) {
    // No model: the texture covers the viewport, blended over what is behind.
    auto* target = static_cast<cGameRenderTarget*>(manager->CreateObject("render_target", "rt", camera));
    target->Properties().SetByName("force", "true");
    target->Properties().SetByName("fill_color", "80ff0000");
    EXPECT_EQ(target->Properties().GetString("fill_color"), "80ff0000");
    Geometry(target, "m.quad", 8, 8);
    Frame();
    ExpectPixels({{16, 16, Channels(kTile)}, {40, 30, {128, 0, 0}}, {60, 44, {128, 0, 0}}});
    // The object's colour tints the shown texture, every frame.
    target->GetTransform().SetColour(0.5f, 0.5f, 0.5f, 1.0f);
    Frame();
    Frame();
    const Rgb tile = Channels(kTile);
    ExpectPixels({{16, 16, {tile.r / 2, tile.g / 2, tile.b / 2}}, {40, 30, {64, 0, 0}}});
}

TEST_F(CameraDrawTest, TheMouseHitsWhatAScreenCameraDrawsUnderIt) {
    // An ortho view of the whole 64 x 48 screen squeezed into the panel's
    // 32 x 24 rectangle: its 16-unit square at 16, 16 shows at 24..32 x
    // 20..28 of the screen (mouse rows 20..28 from the top).
    cWin32Application* app = cWin32Application::Instance();
    cInputManager* input = cInputManager::Instance();
    ASSERT_TRUE(input->Init(false));
    // A square beside the screen, after it in the input order, sees the
    // scene camera's ray again: at 48..64 x 0..16, mouse rows 32..48.
    struct Mouse {
        int x, y;
        bool hit;
        bool besideHit;
    } mice[] = {
        {28, 24, true, false}, {25, 21, true, false}, {31, 27, true, false}, {22, 24, false, false},
        {28, 30, false, false}, {34, 24, false, false}, {28, 18, false, false}, {4, 4, false, false},
        {56, 40, false, true}, {60, 34, false, true},
    };
    for (bool useRt : {false, true}) {
        SCOPED_TRACE(useRt ? "through a texture" : "squeezed into the rectangle");
        cGameScreenCamera* screen = ScreenCamera("m.panel", useRt, {{"ortho", "true"}});
        // The view's eye 1800 before the square, as the scene camera's is.
        view->GetTransform().SetLocalMatrix(MatrixTranslation(0, 0, -1800));
        cGameGeometry* square = Geometry(view, "m.quad", 16, 16, 1800);
        cGameGeometry* beside = Geometry(camera, "m.quad", 48, 0);
        auto* squareProbe = new cHitProbe(view, square);
        // A button over the square takes the same ray in its own input hook.
        auto* button = static_cast<cGameButtonBase*>(manager->CreateObject("button", "button", view));
        ASSERT_NE(button, nullptr);
        button->SetModel("m.quad");
        button->GetTransform().SetLocalMatrix(MatrixTranslation(16, 16, 1800));
        auto* besideProbe = new cHitProbe(camera, beside);
        Frame();
        for (const Mouse& m : mice) {
            SCOPED_TRACE(testing::Message() << "mouse " << m.x << ", " << m.y);
            sWindowMessage move;
            move.type = eWindowMessage::kMouseMove;
            move.x = m.x;
            move.y = m.y;
            app->HandleMessage(move);
            input->Update(0.0f);
            manager->ProcessInput();
            EXPECT_EQ(squareProbe->hit, m.hit);
            EXPECT_EQ(button->IsHover(), m.hit);
            EXPECT_EQ(besideProbe->hit, m.besideHit);
            // Hit exactly where the square is drawn.
            EXPECT_EQ(Near(At(m.x, kHeight - 1 - m.y), Channels(kTile)), m.hit || m.besideHit);
        }
        delete screen;
        delete beside;
        delete besideProbe;
    }
}

TEST_F(CameraDrawTest, WithoutAViewCameraTheSubtreeIsSeenThroughTheOuterCamera) {
    struct Case {
        bool useRt;
        std::vector<Expect> picture;
    } cases[] = {
        // The whole screen's capture shown on the panel, at half size.
        {true, {{24, 20, Channels(kTile)}, {16, 16, kBlack}, {10, 10, kBlack}}},
        // Straight through, at the square's own place.
        {false, {{16, 16, Channels(kTile)}, {10, 10, Channels(kTile)}, {30, 30, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useRt ? "through a texture" : "straight");
        auto* screen = static_cast<cGameScreenCamera*>(manager->CreateObject("camera_screen", "screen", camera));
        screen->SetModel("m.panel");
        screen->Properties().SetByName("use_rt", c.useRt ? "true" : "false");
        Geometry(screen, "m.quad", 8, 8);
        screen->OnCreated();
        ASSERT_EQ(screen->GetViewCamera(), nullptr);
        Frame();
        ExpectPixels(c.picture);
        EXPECT_EQ(screen->GetRenderTargetVisual().GetViewport().width, 0u);
        delete screen;
    }
}

TEST_F(CameraDrawTest, TheRenderTargetVisualClampsItsCornerAndPairsItsTargets) {
    auto* owner = static_cast<cGameRenderTarget*>(manager->CreateObject("render_target", "rt", camera));
    cRenderTargetVisual& visual = owner->GetRenderTargetVisual();
    // Its model is a surface to show on, not something to hit.
    visual.SetModel("m.quarter");
    EXPECT_EQ(visual.GetModel(), nullptr);
    EXPECT_EQ(owner->GetTransform().GetCollisionShape(), nullptr);
    EXPECT_EQ(owner->GetTransform().GetLocalBox().max, cVector3(32, 24, 0));
    struct FilterCase {
        const char* text;
        int filter;
    } filters[] = {{"linear", 1}, {"none", 0}, {"anisotropic", 3}, {"true", 1}, {"bilinear", 0}};
    for (const FilterCase& f : filters) {
        owner->Properties().SetByName("filter", f.text);
        EXPECT_EQ(visual.GetFilter(), f.filter) << f.text;
    }

    g->BeginFrame();
    camera->GetGraphicsCamera().Apply();
    const GfxViewport outer = g->GetSavedViewport();
    struct Corner {
        uint32_t width, height;
        uint32_t usedWidth, usedHeight;
        bool saves;
    } corners[] = {{2000, 2000, 64, 48, true}, {10, 6, 10, 6, true}, {0, 20, 0, 20, false}};
    for (const Corner& c : corners) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        visual.SetViewport(GfxViewport{0, 0, c.width, c.height, 0.0f, 1.0f});
        visual.BeginRender(0xFF00FF00);
        EXPECT_EQ(g->GetRenderTargetStackSize(), 1u);
        EXPECT_EQ(visual.GetViewport().width, c.usedWidth);
        EXPECT_EQ(visual.GetViewport().height, c.usedHeight);
        EXPECT_EQ(g->GetSavedViewport().width, c.saves ? c.usedWidth : 64u);
        EXPECT_NE(visual.EndCapture(), nullptr);
        EXPECT_EQ(g->GetRenderTargetStackSize(), 0u);
        EXPECT_EQ(g->GetSavedViewport().width, outer.width);
    }
    // Nothing pushed: nothing to end or show.
    EXPECT_EQ(visual.EndCapture(), nullptr);

    // A target of the caller's: replaced, never pushed, shown on the back buffer.
    std::unique_ptr<cDirectXTexture> own(CreateScreenRenderTarget());
    visual.SetViewport(GfxViewport{0, 0, 0, 0, 0.0f, 1.0f});
    visual.BeginCapture(0xFFFF0000, own.get());
    EXPECT_EQ(g->GetRenderTarget(), own.get());
    EXPECT_EQ(g->GetRenderTargetStackSize(), 0u);
    visual.EndRender(own.get());
    EXPECT_EQ(g->GetRenderTarget(), nullptr);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWidth, kHeight, pixels));
    g->EndFrame();
    m_pixels = pixels;
    // The red capture shows on the quarter model only.
    ExpectPixels({{8, 8, Channels(kRed)}, {30, 22, Channels(kRed)}, {40, 30, kBlack}});
}
