// Camera objects without a device: the pick rays they publish for screen
// points (a 1024 x 768 window, and full screen on a 16:9 desktop with
// bars), their text properties, and the properties of the screen-camera
// and render-target objects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/math/MathTypes.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/GameRenderTarget.h"
#include "engine/scene/GameScreenCamera.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/LogCapture.h"

namespace {

class CameraTest : public testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_log = std::make_unique<test::LogCapture>();
        g = cDirectXGraphics::Instance();
        UseMode(false);
        manager = cSceneManager::Instance();
        screen = dynamic_cast<cGameCamera*>(manager->GetCamera());
        ASSERT_NE(screen, nullptr);
        screen->GetGraphicsCamera().SetOrtho(0, 0, 1024, 768, 1, 2000);
        screen->SetOffset(MatrixTranslation(0, 0, -1800));
        screen->UpdateCameraMatrix();
    }
    void TearDown() override {
        m_log.reset();
        SingletoneBase::DestroyAll();
    }

    // A 1024 x 768 window, or full screen at 1920 x 1080 keeping the design
    // screen's shape: a 1440 x 1080 picture between bars 240 pixels wide.
    void UseMode(bool letterbox) {
        g->SetDisplayModeHandler([](int, int, int, int, bool) {}); // no window to change
        g->SetDesktop(1920, 1080, GfxRect{0, 0, 1920, 1080});
        g->SetVirtualScreen(GfxRect{0, 0, 1024, 768});
        cVideoSettings s;
        s.width = 1024;
        s.height = 768;
        s.window = !letterbox;
        s.widescreen = letterbox;
        g->Reset(s); // without a device only the picture's place is worked out
        ASSERT_EQ(g->GetLetterboxX(), letterbox ? 240 : 0);
        const GfxViewport& main = g->GetMainViewport();
        g->SetViewport(GfxViewport{0, 0, main.width, main.height, 0.0f, 1.0f});
    }

    cGameCamera* MakeCamera(const char* type, const std::vector<std::pair<const char*, const char*>>& properties) {
        auto* camera = dynamic_cast<cGameCamera*>(manager->CreateObject(type, type, manager->GetRoot()));
        EXPECT_NE(camera, nullptr) << type;
        if (!camera)
            return nullptr;
        for (const auto& [name, value] : properties)
            camera->Properties().SetByName(name, value);
        manager->UpdateObject(camera);
        camera->Update(0.0f);
        return camera;
    }

    static cVector3 OnPlane(const cRay& ray, float z) {
        const float t = (z - ray.origin.z) / ray.direction.z;
        return ray.origin + ray.direction * t;
    }

    std::unique_ptr<test::LogCapture> m_log;
    cDirectXGraphics* g = nullptr;
    cSceneManager* manager = nullptr;
    cGameCamera* screen = nullptr;
};

void ExpectNear(const cVector3& got, const cVector3& want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

} // namespace

TEST_F(CameraTest, TheScreenCameraPicksTheDesignPointUnderTheMouseWithAndWithoutBars) {
    // Design coordinates have y up; the mouse's y grows downwards.
    struct Case {
        bool letterbox;
        float mx, my;
        cVector3 design;
    } cases[] = {
        {false, 0, 0, {0, 768, 0}},
        {false, 1024, 768, {1024, 0, 0}},
        {false, 512, 384, {512, 384, 0}},
        {false, 256, 192, {256, 576, 0}},
        {true, 240, 0, {0, 768, 0}},
        {true, 1680, 1080, {1024, 0, 0}},
        {true, 960, 540, {512, 384, 0}},
        {true, 600, 810, {256, 192, 0}},
        // In the left bar: left of the design screen.
        {true, 0, 540, {-1024.0f / 6.0f, 384, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.letterbox ? "bars " : "window ") << c.mx << ", " << c.my);
        UseMode(c.letterbox);
        screen->PublishPickRay(c.mx, c.my);
        const cRay& ray = manager->GetPickRay();
        // From the near plane to the far plane, straight into the screen.
        ExpectNear(ray.origin, {c.design.x, c.design.y, -1799.0f}, 0.02f);
        ExpectNear(ray.direction, {0, 0, 1999.0f}, 0.02f);
    }
}

TEST_F(CameraTest, PerspectiveCamerasPickThroughTheirFieldOfView) {
    // Each ray is given by its near point (the near plane is 1 in front of
    // the eye); a 90-degree camera sees one unit up and 4/3 units right per
    // unit of depth at the edges of the 4:3 screen.
    using Props = std::vector<std::pair<const char*, const char*>>;
    const Props plain = {{"fov", "1.5707964"}, {"znear", "1"}, {"zfar", "1000"}};
    struct Case {
        const char* what;
        const char* type;
        Props props;
        cMatrix place;
        bool letterbox;
        float mx, my;
        cVector3 nearPoint;
    } cases[] = {
        {"centre", "camera", plain, cMatrix(), false, 512, 384, {0, 0, 1}},
        {"top edge", "camera", plain, cMatrix(), false, 512, 0, {0, 1, 1}},
        {"right edge", "camera", plain, cMatrix(), false, 1024, 384, {4.0f / 3.0f, 0, 1}},
        {"bottom-left corner", "camera", plain, cMatrix(), false, 0, 768, {-4.0f / 3.0f, -1, 1}},
        {"centre between bars", "camera", plain, cMatrix(), true, 960, 540, {0, 0, 1}},
        {"top edge between bars", "camera", plain, cMatrix(), true, 960, 0, {0, 1, 1}},
        {"right edge before the bar", "camera", plain, cMatrix(), true, 1680, 540, {4.0f / 3.0f, 0, 1}},
        {"a plain camera keeps the screen's aspect", "camera",
         {{"fov", "1.5707964"}, {"aspect", "2"}}, cMatrix(), false, 1024, 384, {4.0f / 3.0f, 0, 1}},
        {"camera_ex uses its own aspect", "camera_ex",
         {{"fov", "1.5707964"}, {"aspect", "2"}}, cMatrix(), false, 1024, 384, {2, 0, 1}},
        {"narrower field of view", "camera", {{"fov", "0.9272952"}}, cMatrix(), false, 512, 0, {0, 0.5f, 1}},
        {"placed by its matrix", "camera", plain, MatrixTranslation(10, 20, -30), false, 512, 0, {10, 21, -29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseMode(c.letterbox);
        cGameCamera* camera = MakeCamera(c.type, {});
        ASSERT_NE(camera, nullptr);
        camera->GetTransform().SetLocalMatrix(c.place);
        manager->UpdateObject(camera);
        for (const auto& [name, value] : c.props)
            camera->Properties().SetByName(name, value);
        camera->Update(0.0f);
        camera->PublishPickRay(c.mx, c.my);
        const cRay& ray = manager->GetPickRay();
        ExpectNear(ray.origin, c.nearPoint);
        // The far end is on the far plane along the same line from the eye.
        const cVector3 eye = c.place.GetTranslation();
        ExpectNear(ray.origin + ray.direction, eye + (c.nearPoint - eye) * 1000.0f, 0.5f);
        delete camera;
    }
}

TEST_F(CameraTest, TheCameraVisitedLastInTheInputPassDecidesThePickRay) {
    cGameCamera* a = MakeCamera("camera", {{"fov", "1.5707964"}});
    cGameCamera* b = MakeCamera("camera", {{"fov", "1"}});
    ASSERT_TRUE(a && b);
    a->GetTransform().SetLocalMatrix(MatrixTranslation(100, 0, 0));
    a->UpdateCameraMatrix();
    // Made cameras move before their siblings: the one made first is then
    // visited last. Without an input manager the cursor is at 0, 0.
    struct Step {
        cGameCamera* created;
        cGameCamera* decides;
    } steps[] = {{b, a}, {a, screen}, {screen, b}};
    for (const Step& step : steps) {
        step.created->OnCreated();
        EXPECT_EQ(manager->GetRoot()->GetChildren()[0], step.created);
        manager->ProcessInput();
        const cRay want = step.decides->GetGraphicsCamera().GetPickRay(0, 0, cMatrix());
        ExpectNear(manager->GetPickRay().origin, want.origin);
        ExpectNear(manager->GetPickRay().direction, want.direction, 0.01f);
    }
    // A camera that publishes nothing leaves the ray to the one before it.
    b->SetPublishPickRay(false);
    manager->ProcessInput();
    ExpectNear(manager->GetPickRay().origin, a->GetGraphicsCamera().GetPickRay(0, 0, cMatrix()).origin);
}

TEST_F(CameraTest, ProjectionPropertiesAreWriteOnlyTextAndTakeEffectAtTheNextUpdate) {
    cGameCamera* camera = MakeCamera("camera", {{"fov", "1.5707964"}});
    ASSERT_NE(camera, nullptr);
    cPropertyStore& p = camera->Properties();
    const cMatrix before = camera->GetGraphicsCamera().GetProjection();

    p.SetByName("fov", "1.0");
    EXPECT_TRUE(camera->IsDirty());
    EXPECT_EQ(camera->GetGraphicsCamera().GetProjection(), before);
    camera->Update(0.0f);
    EXPECT_FALSE(camera->IsDirty());
    const cMatrix& after = camera->GetGraphicsCamera().GetProjection();
    EXPECT_NEAR(after.m22, 1.0f / std::tan(0.5f), 1e-5f);
    EXPECT_NEAR(after.m11, after.m22 * 0.75f, 1e-5f);

    for (const char* name : {"fov", "znear", "zfar", "aspect", "ortho", "zenable"})
        EXPECT_EQ(p.GetString(name), "") << name;

    // Numbers the projection cannot use are refused.
    p.SetByName("zfar", "nan");
    EXPECT_FALSE(camera->IsDirty());
    EXPECT_EQ(camera->GetFar(), 1000.0f);
    EXPECT_TRUE(m_log->Contains("\"nan\" is not a number"));

    p.SetByName("zenable", "false");
    EXPECT_TRUE(camera->GetGraphicsCamera().depthOverride);
    EXPECT_FALSE(camera->GetGraphicsCamera().depthTestValue);
    p.SetByName("zenable", "1");
    EXPECT_TRUE(camera->GetGraphicsCamera().depthTestValue);

    // Ortho copies the screen camera whatever the field of view says.
    p.SetByName("ortho", "true");
    camera->Update(0.0f);
    EXPECT_EQ(camera->GetGraphicsCamera().GetProjection(), screen->GetGraphicsCamera().GetProjection());
    EXPECT_TRUE(camera->GetGraphicsCamera().depthOverride); // its own switch survives the copy
    p.SetByName("ortho", "false");
    camera->Update(0.0f);
    EXPECT_NEAR(camera->GetGraphicsCamera().GetProjection().m22, 1.0f / std::tan(0.5f), 1e-5f);
}

TEST_F(CameraTest, TheOffsetIsReadAndWrittenAsTwelveNumbersAndPlacesTheEye) {
    cGameCamera* camera = MakeCamera("camera", {});
    ASSERT_NE(camera, nullptr);
    cPropertyStore& p = camera->Properties();
    EXPECT_EQ(p.GetString("offset"), "1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 "
                                     "1.000000 0.000000 0.000000 0.000000");
    p.SetByName("offset", "2 0 0 0 2 0 0 0 2 5 6 -7");
    EXPECT_EQ(p.GetString("offset"), "2.000000 0.000000 0.000000 0.000000 2.000000 0.000000 0.000000 0.000000 "
                                     "2.000000 5.000000 6.000000 -7.000000");
    EXPECT_EQ(camera->GetOffset().GetTranslation(), cVector3(5, 6, -7));
    EXPECT_EQ(camera->GetOffset().m44, 1.0f);
    camera->GetTransform().SetLocalMatrix(MatrixTranslation(1, 1, 1));
    camera->UpdateCameraMatrix();
    // Camera matrix = offset x local: the eye sits at the offset moved by the object.
    ExpectNear(camera->GetGraphicsCamera().GetViewMatrix().TransformCoord(cVector3(6, 7, -6)), {0, 0, 0});
}

TEST_F(CameraTest, ScreenCameraAndRenderTargetPropertiesReadBackAsText) {
    cGameObject* screenCamera = manager->CreateObject("camera_screen", "s", manager->GetRoot());
    cGameObject* target = manager->CreateObject("render_target", "t", manager->GetRoot());
    ASSERT_TRUE(screenCamera && target);
    EXPECT_STREQ(screenCamera->GetTypeName(), "camera_screen");
    EXPECT_STREQ(target->GetTypeName(), "render_target");
    EXPECT_EQ(target->GetSortKey(), 5);
    struct Case {
        cGameObject* object;
        const char* name;
        const char* initial;
        const char* written;
        const char* readBack;
    } cases[] = {
        {screenCamera, "use_rt", "true", "false", "false"},
        {screenCamera, "use_rt", "false", "1", "true"},
        {target, "fill_color", "0", "80ff0000", "80ff0000"},
        {target, "fill_color", "80ff0000", "0xFF00FF00", "ff00ff00"},
        {target, "force", "false", "1", "true"},
        {target, "clear_z", "false", "true", "true"},
        {target, "auto_size", "false", "true", "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.object->Properties().GetString(c.name), c.initial);
        c.object->Properties().SetByName(c.name, c.written);
        EXPECT_EQ(c.object->Properties().GetString(c.name), c.readBack);
    }
    EXPECT_TRUE(static_cast<cGameScreenCamera*>(screenCamera)->GetUseRt());
    EXPECT_TRUE(static_cast<cGameRenderTarget*>(target)->IsActive()); // forced
}

TEST_F(CameraTest, AScreenCameraTakesOnlyACameraExNamedCameraAsItsView) {
    struct Case {
        const char* childType;
        const char* childName;
        bool taken;
    } cases[] = {{"camera_ex", "camera", true}, {"camera", "camera", false}, {"camera_ex", "eye", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.childType << " " << c.childName);
        auto* s = static_cast<cGameScreenCamera*>(manager->CreateObject("camera_screen", "s", manager->GetRoot()));
        auto* child = dynamic_cast<cGameCamera*>(manager->CreateObject(c.childType, c.childName, s));
        ASSERT_NE(child, nullptr);
        s->OnCreated();
        EXPECT_EQ(s->GetViewCamera() == child, c.taken);
        // The view's pick ray is the screen camera's to hand out.
        EXPECT_EQ(child->GetPublishPickRay(), !c.taken);
        if (c.taken) {
            delete child;
            EXPECT_EQ(s->GetViewCamera(), nullptr);
        }
        delete s;
    }
}

TEST_F(CameraTest, ACameraMadeInADetachedSubtreeTakesItsPlaceFromThatSubtree) {
    // As the loading thread builds a form: apart from the scene.
    auto* form = new cGameObject("form", nullptr);
    form->GetTransform().SetLocalMatrix(MatrixTranslation(5, 0, 0));
    new cGameObject("first", form);
    auto* eye = static_cast<cGameCamera*>(manager->CreateObject("camera_ex", "eye", form));
    eye->GetTransform().SetLocalMatrix(MatrixTranslation(0, 0, -10));
    eye->OnCreated();
    EXPECT_EQ(form->GetChildren()[0], eye);
    // The view puts the eye's world place, (5, 0, -10), at the origin.
    ExpectNear(eye->GetGraphicsCamera().GetViewMatrix().TransformCoord(cVector3(5, 0, -10)), {0, 0, 0});
    delete form;
}
