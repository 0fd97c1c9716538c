// Camera arithmetic and light slots against the graphics object without a
// device (state is kept, nothing is drawn).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXLight.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/render/ScreenOrientation.h"
#include "engine/math/Vector4.h"

namespace {

cVector4 Project(const cMatrix& m, float x, float y, float z) {
    cVector4 out;
    Vec4Transform(out, cVector4(x, y, z, 1.0f), m);
    return cVector4(out.x / out.w, out.y / out.w, out.z / out.w, 1.0f);
}

// A graphics object whose main and saved viewports are 1024 x 768 at 0, 0.
cDirectXGraphics* Graphics() {
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    g->SetDesktop(1920, 1080, GfxRect{0, 0, 1920, 1080});
    g->SetVirtualScreen(GfxRect{0, 0, 1024, 768});
    cVideoSettings windowed;
    windowed.window = true;
    g->ComputeBackBufferRect(windowed);
    g->SetViewport(GfxViewport{0, 0, 1024, 768, 0.0f, 1.0f});
    return g;
}

// The graphics object the cases set up goes after each of them.
class GraphicsCamera : public testing::Test {
protected:
    void TearDown() override { SingletoneBase::DestroyAll(); }
};

void ExpectNear(const cVector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-3f);
    EXPECT_NEAR(v.y, y, 1e-3f);
    EXPECT_NEAR(v.z, z, 1e-3f);
}

} // namespace

TEST_F(GraphicsCamera, OrthographicScreenMapsToTheClipRange) {
    cGraphicsCamera camera;
    camera.SetOrtho(0, 0, 1024, 768, 1, 2000);
    EXPECT_EQ(camera.farDistance, 2000.0f);
    struct Case {
        float x, y, z;
        float cx, cy, cz;
    } cases[] = {
        {0, 0, 1, -1, -1, 0},    {1024, 0, 1, 1, -1, 0},     {0, 768, 1, -1, 1, 0},
        {1024, 768, 2000, 1, 1, 1}, {512, 384, 1000.5f, 0, 0, 0.5f},
    };
    for (const Case& c : cases) {
        const cVector4 p = Project(camera.GetProjection(), c.x, c.y, c.z);
        EXPECT_NEAR(p.x, c.cx, 1e-5f) << c.x;
        EXPECT_NEAR(p.y, c.cy, 1e-5f) << c.y;
        EXPECT_NEAR(p.z, c.cz, 1e-5f) << c.z;
    }
}

TEST_F(GraphicsCamera, ProjectionSetUpKeepsTheView) {
    cGraphicsCamera camera;
    const cMatrix world = MatrixTranslation(5, 6, -7);
    camera.SetCameraMatrix(world);
    const cMatrix view = camera.GetViewMatrix();
    ExpectNear(view.GetTranslation(), -5, -6, 7);
    camera.SetPerspective(60, 0.75f, 1, 100);
    EXPECT_EQ(camera.GetViewMatrix(), view);
    camera.SetOrtho(0, 0, 1024, 768, 1, 2000);
    EXPECT_EQ(camera.GetViewMatrix(), view);
}

TEST_F(GraphicsCamera, PickRayRunsFromTheNearToTheFarPlane) {
    Graphics();
    cGraphicsCamera camera;
    camera.SetPerspective(60, 0.75f, 1, 100);
    camera.SetCameraMatrix(cMatrix());

    // Through the viewport centre: along the viewing direction from the near plane.
    cRay ray = camera.GetPickRay(512, 384, cMatrix());
    ExpectNear(ray.origin, 0, 0, 1);
    ExpectNear(ray.direction, 0, 0, 99);

    // The right edge: x at the near plane is 1 / (cot(30 degrees) * 0.75).
    ray = camera.GetPickRay(1024, 384, cMatrix());
    ExpectNear(ray.origin, 1.0f / (1.7320508f * 0.75f), 0, 1);

    // In the object space of a world matrix.
    ray = camera.GetPickRay(512, 384, MatrixTranslation(10, 0, 0));
    ExpectNear(ray.origin, -10, 0, 1);

    // From a camera placed at z = -10.
    camera.SetCameraMatrix(MatrixTranslation(0, 0, -10));
    ray = camera.GetPickRay(512, 384, cMatrix());
    ExpectNear(ray.origin, 0, 0, -9);
}

TEST_F(GraphicsCamera, ApplyMakesTheCameraCurrentWithItsStates) {
    cDirectXGraphics* g = Graphics();
    cGraphicsCamera camera;
    camera.SetOrtho(0, 0, 1024, 768, 1, 2000);
    camera.SetCameraMatrix(MatrixTranslation(1, 2, 3));
    camera.depthOverride = true;
    camera.depthTestValue = false;
    g->SetDepthTest(true);
    camera.Apply();
    EXPECT_EQ(g->GetCurrentCamera(), &camera);
    EXPECT_EQ(g->GetViewMatrix(), camera.GetViewMatrix());
    EXPECT_EQ(g->GetProjectionMatrix(), camera.GetProjection());
    EXPECT_FALSE(g->GetDepthTest());
    EXPECT_FALSE(g->GetScissorTest());

    // Without the override the depth test is left as it is.
    cGraphicsCamera other;
    other.SetOrtho(0, 0, 1024, 768, 1, 2000);
    g->SetDepthTest(true);
    other.Apply();
    EXPECT_TRUE(g->GetDepthTest());
    EXPECT_EQ(g->GetCurrentCamera(), &other);
}

TEST_F(GraphicsCamera, ScissorBoxBecomesAScreenRectangle) {
    cDirectXGraphics* g = Graphics();
    cGraphicsCamera camera;
    camera.SetOrtho(0, 0, 1024, 768, 1, 2000);
    camera.SetCameraMatrix(cMatrix());
    struct Case {
        const char* name;
        cBoundBox box;
        cGraphicsCamera::Rect expected;
    } cases[] = {
        // y = 0 is the bottom of this camera's view, so y 100..200 lies 568..668 from the top.
        {"inside the view", cBoundBox(cVector3(100, 100, 10), cVector3(300, 200, 10)), {100, 568, 300, 668}},
        {"the whole view", cBoundBox(cVector3(0, 0, 10), cVector3(1024, 768, 10)), {0, 0, 1024, 768}},
        {"one point", cBoundBox(cVector3(256, 384, 10), cVector3(256, 384, 10)), {256, 384, 256, 384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.SetScissorBox(true, c.box);
        camera.Apply();
        EXPECT_TRUE(g->GetScissorTest());
        const cGraphicsCamera::Rect r = camera.GetScissorRect();
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }

    // A rectangle given as such is kept as it is.
    camera.SetScissorRect(true, {1, 2, 3, 4});
    camera.Apply();
    EXPECT_FALSE(camera.IsScissorFromBox());
    EXPECT_EQ(camera.GetScissorRect().bottom, 4);

    // A projection that sends the box to infinity still gives whole pixels.
    camera.SetProjection(cMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0));
    camera.SetScissorBox(true, cBoundBox(cVector3(1, 1, 1), cVector3(2, 2, 2)));
    camera.Apply();
    EXPECT_EQ(camera.GetScissorRect().left, 0);
}

TEST_F(GraphicsCamera, FrustumIsRebuiltWhenTheOrientationStateChanges) {
    cDirectXGraphics* g = Graphics();
    cGraphicsCamera camera;
    camera.SetPerspective(60, 0.75f, 1, 100);
    camera.SetCameraMatrix(cMatrix());
    const cBoundBox ahead(cVector3(-1, -1, 50), cVector3(1, 1, 51));
    const cBoundBox behind(cVector3(-1, -1, -51), cVector3(1, 1, -50));
    EXPECT_TRUE(camera.GetFrustum().Intersects(ahead));
    EXPECT_FALSE(camera.GetFrustum().Intersects(behind));

    // A projection copied in does not rebuild the frustum by itself...
    cMatrix flipped;
    MatrixPerspective(flipped, 1.0471976f, 0.75f, 1, 100);
    flipped = MatrixScaling(1, 1, -1) * flipped; // looks along -z
    camera.SetProjection(flipped);
    EXPECT_TRUE(camera.GetFrustum().Intersects(ahead));
    // ...but a change of the render-target state does.
    g->GetScreenOrientation()->SetOrientation(0, !g->GetScreenOrientation()->IsRenderTarget());
    EXPECT_FALSE(camera.GetFrustum().Intersects(ahead));
    EXPECT_TRUE(camera.GetFrustum().Intersects(behind));
}

TEST(DirectXLight, SlotsAreTheLowestFreeAndNeverShared) {
    std::vector<std::unique_ptr<cDirectXLight>> lights;
    for (int i = 0; i < 6; ++i)
        lights.push_back(std::make_unique<cDirectXLight>());
    cDirectXLight &a = *lights[0], &b = *lights[1], &c = *lights[2], &d = *lights[3], &e = *lights[4], &f = *lights[5];
    for (cDirectXLight* l : {&a, &b, &c, &d})
        l->Apply();
    EXPECT_EQ(a.GetSlot(), 0);
    EXPECT_EQ(d.GetSlot(), 3);
    e.Apply(); // a fifth light is not shown
    EXPECT_EQ(e.GetSlot(), -1);
    EXPECT_EQ(cDirectXLight::GetUsedSlotCount(), 4);

    d.Disable();
    e.Apply();
    EXPECT_EQ(e.GetSlot(), 3);

    // A light switched off in the middle frees its slot for the next one,
    // while the later lights keep theirs.
    b.Disable();
    f.Apply();
    EXPECT_EQ(f.GetSlot(), 1);
    EXPECT_EQ(e.GetSlot(), 3);
    b.Apply();
    EXPECT_EQ(b.GetSlot(), -1);
    a.Apply(); // sent again to the slot it holds
    EXPECT_EQ(a.GetSlot(), 0);

    // Destroying a light that never held a slot changes nothing; destroying one that did frees it.
    const int used = cDirectXLight::GetUsedSlotCount();
    { cDirectXLight never; }
    EXPECT_EQ(cDirectXLight::GetUsedSlotCount(), used);
    lights[2].reset(); // c, slot 2
    EXPECT_EQ(cDirectXLight::GetUsedSlotCount(), used - 1);
    b.Apply();
    EXPECT_EQ(b.GetSlot(), 2);
}

TEST(DirectXLight, TypeAndTransform) {
    cDirectXLight light;
    EXPECT_EQ(light.GetLight().type, uint32_t(GFXLIGHT_POINT));
    EXPECT_EQ(light.GetLight().range, 1000.0f);
    EXPECT_EQ(light.GetLight().attenuation0, 1.0f);
    EXPECT_EQ(light.GetLight().diffuse.a, 1.0f);
    const std::pair<int, uint32_t> kinds[] = {{0, GFXLIGHT_POINT}, {1, GFXLIGHT_SPOT}, {2, GFXLIGHT_DIRECTIONAL},
                                              {-5, GFXLIGHT_DIRECTIONAL}};
    for (auto [kind, type] : kinds) {
        light.SetType(kind);
        EXPECT_EQ(light.GetLight().type, type) << kind;
    }
    cMatrix m = MatrixRotationX(0.5f);
    m.m41 = 7;
    m.m42 = 8;
    m.m43 = 9;
    light.SetTransform(m);
    EXPECT_EQ(light.GetLight().position.x, 7.0f);
    EXPECT_EQ(light.GetLight().position.z, 9.0f);
    EXPECT_EQ(light.GetLight().direction.y, m.m32);
    EXPECT_EQ(light.GetLight().direction.z, m.m33);
}
