// The scene drawn on a real device (llvmpipe through the offscreen SDL
// driver): overlapping quads of a small tree come out in the render queue's
// order, under the camera their camera object collects them with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/DirectXGraphics.h"
#include "tests/support/RenderTestSupport.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/math/MathTypes.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Visual.h"

namespace {

// The window size is also the extent of the camera's projection, so one scene unit covers one
// pixel and quad positions can be read as pixel positions.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

struct Vertex {
    float x, y, z;
    uint32_t color;
};
// Has to match the layout of Vertex: three position floats followed by one 32-bit colour.
constexpr uint32_t kFvf = GFXFVF_XYZ | GFXFVF_DIFFUSE;

// A flat rectangle of one colour in its object's local space.
class cQuadVisual : public cNoClipVisual {
public:
    cQuadVisual(float w, float h, uint32_t argb) : m_w(w), m_h(h), m_argb(argb), m_buffer(kFvf, nullptr, 0) {}
    // Puts the corners in local space and leaves the placing to the owner's world matrix. The
    // buffer starts empty and is refilled on each call, and the visual must have an owner, since
    // it is used without a check.
    bool Draw() override {
        cDirectXGraphics* g = cDirectXGraphics::Instance();
        g->SetWorldMatrix(GetOwner()->GetTransform().GetWorldMatrix());
        const Vertex v[4] = {{0, 0, 0, m_argb}, {m_w, 0, 0, m_argb}, {m_w, m_h, 0, m_argb}, {0, m_h, 0, m_argb}};
        m_buffer.Assign(v, 4);
        m_buffer.Bind();
        g->DrawQuads(0, 1);
        return true;
    }
    void Update(float) override {}
    void SetModel(const std::string&) override {}

private:
    float m_w, m_h;
    uint32_t m_argb;
    cDirectXVertexBuffer m_buffer;
};

class cQuadObject : public cGameObject {
public:
    cQuadObject(const std::string& name, cGameObject* parent, float x, float y, float w, float h, uint32_t argb)
        : cGameObject(name, parent), m_visual(w, h, argb) {
        SetVisual(&m_visual);
        GetTransform().SetLocalMatrix(MatrixTranslation(x, y, 0));
    }
    // The visual is a member and is destroyed before the base class destructor runs, so the base
    // must let go of the pointer here.
    ~cQuadObject() override { SetVisual(nullptr); }
    // Writes the z translation straight into the local matrix, keeping x and y. That bypasses
    // SetLocalMatrix, so the world matrix has to be marked dirty by hand or the old depth could
    // stay in use.
    void SetDepth(float z) {
        GetTransform().LocalMatrix().m43 = z;
        GetTransform().SetWorldDirty();
    }

private:
    cQuadVisual m_visual;
};

// Collects its subtree under a camera of its own: the screen in pixels, y down.
class cCameraObject : public cGameObject {
public:
    explicit cCameraObject(cGameObject* parent) : cGameObject("screen_camera", parent) {
        cMatrix projection;
        // Left 0, right 64, bottom 48 and top 0 turn y downwards. The depth range is 0 to 1, so
        // the quads' depths of 0.2 and 0.6 both lie inside it.
        MatrixOrthoOffCenter(projection, 0, kWidth, kHeight, 0, 0, 1);
        camera.SetProjection(projection);
        camera.SetCameraMatrix(cMatrix());
    }
    // Ignores the camera passed in and hands its own to the base class, which collects the
    // children under it.
    void CollectRenderList(cRenderList& list, cGraphicsCamera*) override {
        cGameObject::CollectRenderList(list, &camera);
    }
    cGraphicsCamera camera;
};

class SceneRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_window = GfxCreateHiddenWindow(kWidth, kHeight);
        ASSERT_NE(m_window, nullptr);
        const GfxRect screen{0, 0, kWidth, kHeight};
        ASSERT_TRUE(test::CreateWindowedDevice(m_window, kWidth, kHeight, 1920, 1080, &screen));
        g = cDirectXGraphics::Instance();
        manager = cSceneManager::Instance();
    }
    void TearDown() override {
        // The singletons go first because the graphics device was created on this window.
        SingletoneBase::DestroyAll();
        GfxDestroyWindow(m_window);
    }

    // One frame: the scene's update, then its render with depth test and
    // blending off and the stage passing the vertex colour, so only the
    // order of the draws decides what is seen.
    void Frame() {
        manager->Update(0.0f);
        g->BeginFrame();
        PlainStates();
        // The frame is left open on return, so a test can read pixels back before it calls
        // EndFrame itself.
        manager->Render();
    }
    void PlainStates() {
        g->SetDepthTest(false);
        cBlendState off;
        g->ApplyBlendState(g->GetBlendState(off));
        cTextureStageState stage;
        // SELECTARG1 with the diffuse argument outputs the vertex colour unchanged, so no texture
        // has to be bound.
        stage.colorOp = stage.alphaOp = GFXTOP_SELECTARG1;
        stage.colorArg1 = stage.alphaArg1 = GFXTA_DIFFUSE;
        g->SetTextureStage(0, stage);
        g->SetLighting(false);
    }
    uint32_t Pixel(int x, int y) {
        std::vector<uint32_t> out;
        EXPECT_TRUE(g->GetDevice()->ReadPixels(nullptr, x, y, 1, 1, out));
        // A failed read gives a value that equals none of the test colours, so the caller's
        // comparison fails as well.
        return out.empty() ? 0xDEADBEEF : out[0];
    }

    void* m_window = nullptr;
    cDirectXGraphics* g = nullptr;
    cSceneManager* manager = nullptr;
};

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlack = 0xFF000000;

} // namespace

// Green covers x 24 to 56 and y 16 to 40, red x 8 to 40 and y 8 to 32, so they overlap in x 24 to
// 40 and y 16 to 32. The sampled points are (30, 24) in the overlap, (12, 12) in red alone, (50,
// 36) in green alone and (60, 4) on the background.
TEST_F(SceneRenderTest, OverlappingQuadsShowTheQueuesOrder) {
    struct Case {
        const char* what;
        int greenSort, redSort;
        bool opaque;
        float redAlpha;
        uint32_t overlap, redOnly;
    } cases[] = {
        // Green comes first in the tree but is nearer (z 0.2 against 0.6).
        {"transparent: farther first, so the nearer green is on top", 0, 0, false, 1.0f, kGreen, kRed},
        {"opaque: nearer first, so the farther red is on top", 0, 0, true, 1.0f, kRed, kRed},
        {"a larger sort key draws later whatever the depth", 0, 1, false, 1.0f, kRed, kRed},
        {"a smaller sort key draws earlier even when opaque", 1, 0, true, 1.0f, kGreen, kRed},
        {"alpha at the threshold is not drawn at all", 0, 0, false, 0.0001f, kGreen, kBlack},
    };
    for (const Case& c : cases) {
        cCameraObject* camera = new cCameraObject(manager->GetRoot());
        cQuadObject* green = new cQuadObject("green", camera, 24, 16, 32, 24, kGreen);
        cQuadObject* red = new cQuadObject("red", camera, 8, 8, 32, 24, kRed);
        green->SetDepth(0.2f);
        red->SetDepth(0.6f);
        // Sort keys are compared before depth. In the fourth case both quads are opaque, so depth
        // alone would draw the nearer green first and leave red on top; green's key of 1 against 0
        // moves it last and the overlap is green.
        green->SetSortKey(c.greenSort);
        red->SetSortKey(c.redSort);
        green->SetOpaque(c.opaque);
        red->SetOpaque(c.opaque);
        // The quad's Draw uses its own vertex colour and blending is off, so a tiny alpha here
        // cannot fade the quad. Red can vanish only if the scene leaves the object undrawn.
        red->GetTransform().SetColour(1, 1, 1, c.redAlpha);

        Frame();
        EXPECT_EQ(Pixel(30, 24), c.overlap) << c.what;
        EXPECT_EQ(Pixel(12, 12), c.redOnly) << c.what;
        EXPECT_EQ(Pixel(50, 36), kGreen) << c.what;
        EXPECT_EQ(Pixel(60, 4), kBlack) << c.what;
        EXPECT_EQ(g->GetCurrentCamera(), &camera->camera) << c.what;
        g->EndFrame();
        // Clears this case's objects out of the tree, so that the next case does not draw over
        // them.
        delete camera;
    }
}

TEST_F(SceneRenderTest, AWindowShowsOverNearerObjectsWithTheDepthTestOn) {
    struct Case {
        const char* what;
        bool window;
        uint32_t overlap;
    } cases[] = {
        {"a plain object behind the level's near one is hidden by the depth test", false, kRed},
        {"a window over the same object shows", true, kGreen},
    };
    for (const Case& c : cases) {
        cCameraObject* camera = new cCameraObject(manager->GetRoot());
        // The level's building: near, and drawn first.
        cQuadObject* building = new cQuadObject("building", camera, 8, 8, 32, 24, kRed);
        building->SetDepth(0.2f);
        cGameObject* form = new cGameObject("form", camera);
        cQuadObject* button = new cQuadObject("button", form, 24, 16, 32, 24, kGreen);
        button->SetDepth(0.6f);
        // The larger key puts the button after the building whatever their depths, so in the plain
        // case it is the depth test that hides it: 0.6 lies behind the 0.2 already written.
        button->SetSortKey(5);
        if (c.window)
            form->RaiseWindowLayer();

        manager->Update(0.0f);
        g->BeginFrame();
        // Frame() does not fit here because it renders with the depth test off. PlainStates also
        // turns it off, so the two depth calls must come after it.
        PlainStates();
        g->SetDepthTest(true);
        g->SetDepthWrite(true);
        manager->Render();
        EXPECT_EQ(Pixel(30, 24), c.overlap) << c.what;
        EXPECT_EQ(Pixel(12, 12), kRed) << c.what;
        EXPECT_EQ(Pixel(50, 36), kGreen) << c.what;
        g->EndFrame();
        delete camera;
    }
}

TEST_F(SceneRenderTest, ASceneLightIsAppliedOnlyWhileItsObjectIsCollected) {
    // The slots a scene-light object would own: used when collected.
    cSceneManager::sLightSlot* shown = manager->AddLightSlot();
    cSceneManager::sLightSlot* hidden = manager->AddLightSlot();
    class cLightObject : public cGameObject {
    public:
        cLightObject(cGameObject* parent, cSceneManager::sLightSlot* slot) : cGameObject("light", parent), m_slot(slot) {}
        void CollectRenderList(cRenderList& list, cGraphicsCamera* camera) override {
            // The object sets the mark each time it is collected and does not clear it. The second
            // frame below therefore relies on the manager resetting it between frames.
            m_slot->used = true;
            cGameObject::CollectRenderList(list, camera);
        }
        cSceneManager::sLightSlot* m_slot;
    };
    new cLightObject(manager->GetRoot(), shown);
    cLightObject* off = new cLightObject(manager->GetRoot(), hidden);
    Frame();
    g->EndFrame();
    EXPECT_GE(shown->light.GetSlot(), 0);
    EXPECT_GE(hidden->light.GetSlot(), 0);
    EXPECT_EQ(cDirectXLight::GetUsedSlotCount(), 2);

    // An invisible object is not collected, so its slot stays unmarked in the next frame and its
    // light must give up the device slot, which then reads as -1.
    off->SetVisible(false);
    Frame();
    g->EndFrame();
    EXPECT_GE(shown->light.GetSlot(), 0);
    EXPECT_EQ(hidden->light.GetSlot(), -1);
    EXPECT_EQ(cDirectXLight::GetUsedSlotCount(), 1);
    EXPECT_TRUE(g->GetDevice()->IsLightEnabled(static_cast<uint32_t>(shown->light.GetSlot())));

    // The light objects are still in the tree and keep their slot pointers, so no further frame
    // may be rendered after this.
    manager->RemoveLightSlot(hidden);
    manager->RemoveLightSlot(shown);
    EXPECT_EQ(cDirectXLight::GetUsedSlotCount(), 0);
}

TEST_F(SceneRenderTest, LightingIsRestoredAfterTheFrame) {
    cCameraObject* camera = new cCameraObject(manager->GetRoot());
    cQuadObject* lit = new cQuadObject("lit", camera, 0, 0, 8, 8, kRed);
    lit->SetFlag(cGameObject::kFlagLightRec, true);
    manager->Update(0.0f);
    g->BeginFrame();
    PlainStates();
    // Comes after PlainStates, which switches lighting off; the state set here is the one Render
    // has to leave behind.
    g->SetLighting(true);
    manager->Render(); // no light in use: the object is drawn unlit, not black
    EXPECT_TRUE(g->GetLighting());
    EXPECT_EQ(Pixel(4, 4), kRed);
    g->EndFrame();
}
