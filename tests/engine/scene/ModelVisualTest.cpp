// Model visuals and geometry objects drawn on a real device (llvmpipe
// through the offscreen SDL driver) under the scene camera, with the
// pixels read back; and the model handle's picking against mesh scenes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/BlendState.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/ModelInstance.h"
#include "tests/support/RenderTestSupport.h"
#include "tools/gscene/GSceneBuilder.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/GameTargetObject.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "engine/render/Material.h"
#include "engine/render/MeshAnimController.h"
#include "engine/render/DebugBoundsDrawer.h"
#include "engine/scene/SceneResource.h"
#include "engine/math/MathTypes.h"
#include "engine/scene/ModelHandle.h"
#include "engine/scene/ModelVisual.h"
#include "engine/resources/ResourceManager.h"
#include "engine/render/ResourceTexture.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "tests/engine/scene/TimedController.h"
#include "engine/core/Singleton.h"
#include "tests/support/TestSupport.h"
#include "tools/texfix/TextureFixtures.h"
#include "tests/support/LogCapture.h"

namespace {

// "m": a 16 x 16 quad on the coloured tile, a full-screen quad on the white
// one, a mesh without picking triangles, and collision shapes.
const char* const kModels = R"(
mesh quad xyz,diffuse,tex1
part tile
quad 0 0 16 16 uv 0 0 1 1

mesh screen xyz,diffuse,tex1
part white
quad 0 0 64 48 uv 0 0 1 1

collision tri triangles 0 0 0  10 0 0  0 10 0
collision poly polygon 0 0 0  10 0 0  10 10 0  0 10 0
collision dummy triangles 0 0 0  4 0 0  0 4 0

# Two overlapping quads half a unit apart in depth: a unit-long pick
# segment reaches both.
mesh stack xyz,diffuse,tex1
part tile
quad 0 0 16 16 0
quad 8 8 24 24 0.5

# A quad with clips: one that ends, one that loops, two of no length.
mesh clipped xyz,diffuse,tex1
part tile
quad 0 0 16 16
keys 0 1 2
clip walk 0 2 2
clip run 0 2 1 loop
clip blink 0 0 0
clip still 1 1 0 loop

motion slide
key 0 move 0 0 0
key 1 move 32 0 0
)";

// A scene whose quad slides right by 32 over 2 seconds when "go" plays.
const char* const kMover = R"(<mover>
  <geometry name="quad" model="m.quad" motion="m.slide" local="1 0 0 0 1 0 0 0 1 8 8 0">
    <add_motion name="go" first="0" last="1" length="2"/>
  </geometry>
</mover>)";

// Counts motion-end events. Delegate() gives out a callback bound to this very object, so the
// counter must outlive every event that can still fire through it; the test keeps it on its stack
// and reads ends between updates.
class cEndCounter {
public:
    void OnEnd(cGameObject*) { ++ends; }
    cDelegatePtr Delegate() { return MakeDelegate(this, &cEndCounter::OnEnd); }
    int ends = 0;
};

// A visual's own hit shape: its box, and its own answer inside it.
class cFixedHitShape : public cHitShape {
public:
    // The answer is fixed at construction and does not depend on the ray, so a test can tell
    // whether the handle asked this shape or worked the hit out from the model's triangles.
    cFixedHitShape(const cBoundBox& box, bool answer) : m_box(box), m_answer(answer) {}
    const cBoundBox& GetHitBox() override { return m_box; }
    bool IntersectsSegment(const cRay&) override { return m_answer; }
    bool IntersectRay(const cRay& ray, cVector3& point) override {
        // Fills in the ray's origin even when the answer is false, so the point means something
        // only together with a true result.
        point = ray.origin;
        return m_answer;
    }

private:
    cBoundBox m_box;
    bool m_answer;
};

// Alpha, red, green, blue from the top byte down: red 0x40, green 0x80, blue 0xC0. The three
// channels differ, so a swapped channel or a wrong tint shows up in the pixels read back.
constexpr uint32_t kTile = 0xFF4080C0;

// Draws and picks the models of kModels in a scene built anew for each test. The two textures are
// solid colours, so a pixel inside a quad has one expected value wherever in the texture it is
// sampled.
class ModelVisualTest : public DrawFixture {
protected:
    // Textures and the scene file go to disk and the factories are installed before the models are
    // opened, so that whatever a test creates afterwards finds them. The base runs first because
    // m_dir, which the paths start from, belongs to it.
    void SetUp() override {
        DrawFixture::SetUp();
        test::MakeDirs(m_dir / "data/textures");
        test::WriteFile(m_dir / "data/textures/tile.png", texfix::WritePng(texfix::MakeSolid(4, 4, kTile)));
        test::WriteFile(m_dir / "data/textures/white.png", texfix::WritePng(texfix::MakeSolid(4, 4, 0xFFFFFFFF)));
        test::WriteFile(m_dir / "data/mover.rscene", kMover);
        // Instances of a mesh with clips get a cTimedController, whose count of refreshes the clip
        // test reads; a mesh without clips gets no controller at all.
        cMeshAnimController::SetFactory(&cTimedController::Make);
        // Lets the "collision" property turn a name such as "m.tri" into a model handle that picks
        // against that shape.
        cCollisionShape::SetFactory(&cModelHandle::CreateNamed);
        Open(kModels);
    }
    // The factories are static and would otherwise stay installed for the tests that run after
    // this one in the same process.
    void TearDown() override {
        DrawFixture::TearDown();
        cMeshAnimController::SetFactory(nullptr);
        cMotionPlayerBase::SetFactory(nullptr);
        cCollisionShape::SetFactory(nullptr);
    }

    // Creates a geometry with its mesh corner at (x, y, 0) relative to its parent, the camera
    // unless another is given. Under the camera one unit is one pixel, so a 16 x 16 quad at (8, 8)
    // covers pixels 8 to 24. The cast is unchecked and relies on "geometry" creating a
    // cGameGeometry. The model's name doubles as the object's name, so two objects may share one.
    cGameGeometry* Geometry(const std::string& model, float x, float y, int sort = 0, cGameObject* parent = nullptr) {
        auto* object = static_cast<cGameGeometry*>(manager->CreateObject("geometry", model, parent ? parent : camera));
        object->SetModel(model);
        object->GetTransform().SetLocalMatrix(MatrixTranslation(x, y, 0));
        object->SetSortKey(sort);
        return object;
    }
};

} // namespace

// The quad covers 8 to 24 both ways. Samples at 9 and 22 lie just inside its edges and those at 6
// and 26 just outside, so a shift or a change of size by a few pixels fails the test.
TEST_F(ModelVisualTest, GeometryDrawsItsTexturedQuadAtItsPlaceTintedByItsColour) {
    cGameGeometry* quad = Geometry("m.quad", 8, 8);
    EXPECT_STREQ(quad->GetTypeName(), "geometry");
    Frame();
    EXPECT_TRUE(Near(At(16, 16), Channels(kTile)));
    EXPECT_TRUE(Near(At(9, 9), Channels(kTile)));
    EXPECT_TRUE(Near(At(22, 22), Channels(kTile)));
    for (auto [x, y] : {std::pair{6, 16}, {26, 16}, {16, 6}, {16, 26}, {50, 40}})
        EXPECT_TRUE(Near(At(x, y), {0, 0, 0})) << x << ", " << y;

    // The object's colour multiplies the texture.
    quad->GetTransform().SetColour(1.0f, 0.5f, 0.25f, 1.0f);
    // Channel by channel: 0x40 * 1 = 0x40, 0x80 * 0.5 = 0x40 and 0xC0 * 0.25 = 0x30.
    Frame();
    EXPECT_TRUE(Near(At(16, 16), {0x40, 0x40, 0x30}));

    // And a parent's colour reaches it through the inherited colour.
    camera->GetTransform().SetColour(0.5f, 1.0f, 1.0f, 1.0f);
    // The parent's red of 0.5 multiplies the object's own colour, halving 0x40 to 0x20; green and
    // blue are multiplied by 1 and stay.
    Frame();
    EXPECT_TRUE(Near(At(16, 16), {0x20, 0x40, 0x30}));
}

// Draws a half-transparent blue screen over an opaque red one. Plain blending gives 255 * 0.5 =
// 128 of each; additive blending keeps the full red and adds 128 of blue; with blending off the
// alpha has no effect and the blue is written whole.
TEST_F(ModelVisualTest, BlendingFollowsAlphaBlendAndIntensive) {
    struct Case {
        const char* alphaBlend;
        const char* intensive;
        Rgb over; // blue at half alpha drawn over red
    } cases[] = {
        {"true", "false", {128, 0, 128}},
        {"false", "false", {0, 0, 255}},
        {"true", "true", {255, 0, 128}}, // additive
        {"false", "true", {0, 0, 255}},  // intensive needs blending on
        {"1", "1", {255, 0, 128}},
    };
    cGameGeometry* back = Geometry("m.screen", 0, 0, 0);
    back->GetTransform().SetColour(1, 0, 0, 1);
    cGameGeometry* front = Geometry("m.quad", 8, 8, 1);
    // Swaps the 16 x 16 quad for the full-screen one, and the identity matrix below drops the (8,
    // 8) offset, so front and back cover the same pixels. Front's higher sort key puts it second,
    // which blending depends on.
    front->GetModelVisual().SetModel("m.screen");
    front->GetTransform().SetLocalMatrix(cMatrix());
    front->GetTransform().SetColour(0, 0, 1, 0.5f);
    // The same two objects serve all the cases, so each case sets both properties and the result
    // must not depend on what the case before left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.alphaBlend) + " / " + c.intensive);
        front->Properties().SetByName("alpha_blend", c.alphaBlend);
        front->Properties().SetByName("intensive", c.intensive);
        Frame();
        EXPECT_TRUE(Near(At(32, 24), c.over, 4));
    }
}

TEST_F(ModelVisualTest, PropertiesSetFilterBlendBlockAndModel) {
    cGameGeometry* object = Geometry("m.quad", 0, 0);
    cModelVisual& visual = object->GetModelVisual();
    struct FilterCase {
        const char* text;
        int kind;
    } filters[] = {{"true", 1}, {"linear", 1}, {"Linear", 0}, {"anisotropic", 3}, {"none", 0}, {"", 0}};
    // The order of the texts matters, since one object takes them in turn: "Linear" comes after
    // "linear" and must bring the filter from 1 back to 0, which shows both that case counts and
    // that an unknown word resets the filter instead of keeping the last one. "none" likewise
    // follows "anisotropic".
    for (const FilterCase& c : filters) {
        object->Properties().SetByName("filter", c.text);
        EXPECT_EQ(visual.GetFilter(), c.kind) << c.text;
    }

    // The material is fetched once and looked at after each property change, so the properties
    // have to act on the material the part already uses.
    const cMaterial* material = visual.GetModel()->GetParts().at(0).GetMaterial().Get();
    ASSERT_NE(material, nullptr);
    // Intensive is set while blending is off. It must not switch blending on, but it has to be
    // remembered: as soon as alpha_blend turns true, the destination factor is already
    // GFXBLEND_ONE.
    object->Properties().SetByName("alpha_blend", "false");
    object->Properties().SetByName("intensive", "true");
    ASSERT_NE(material->GetBlendState(), nullptr);
    EXPECT_FALSE(material->GetBlendState()->enabled);
    object->Properties().SetByName("alpha_blend", "true");
    EXPECT_TRUE(material->GetBlendState()->enabled);
    EXPECT_EQ(material->GetBlendState()->destBlend, GFXBLEND_ONE);
    object->Properties().SetByName("intensive", "false");
    EXPECT_EQ(material->GetBlendState()->destBlend, GFXBLEND_INVSRCALPHA);

    // The "model" property takes the mesh and its bounds.
    object->Properties().SetByName("model", "m.screen");
    // The box grows from the 16 of "m.quad" to the 64 of "m.screen", so culling and picking by
    // bounds follow the new mesh.
    EXPECT_EQ(object->GetTransform().GetLocalBox().max.x, 64.0f);
}

TEST_F(ModelVisualTest, AMissingModelEmptiesTheVisualAndOnlyItsChildrenAreQueued) {
    test::LogCapture log;
    cGameGeometry* empty = Geometry("m.nothing", 0, 0);
    cGameGeometry* child = Geometry("m.quad", 8, 8, 0, empty);
    // Setting the model is what logs the failure, so the capture has to exist before the object is
    // created. The child's model is found and adds no such message.
    EXPECT_EQ(log.Matching("Model not found: m.nothing").size(), 1u);
    EXPECT_EQ(empty->GetModelVisual().GetModel()->GetMesh(), nullptr);
    EXPECT_TRUE(empty->GetTransform().GetLocalBox().IsEmpty());
    EXPECT_FALSE(empty->GetModelVisual().Draw());
    EXPECT_FALSE(empty->GetModelVisual().IsPlaying());
    EXPECT_EQ(empty->GetModelVisual().GetClipName(), "");

    Frame();
    std::vector<const cGameObject*> queued;
    for (const cRenderEntry& e : manager->GetRenderQueue().GetEntries())
        queued.push_back(e.Object());
    // The whole list is compared, so neither the empty parent nor the camera may add an entry,
    // while the child is still reached through a parent that has nothing to draw.
    EXPECT_EQ(queued, (std::vector<const cGameObject*>{child}));
    EXPECT_TRUE(Near(At(16, 16), Channels(kTile)));
}

TEST_F(ModelVisualTest, AGeometryWhoseTexturesAreNotBoundYetIsQueuedAndBindsThemWhenDrawn) {
    // Has to come before the object is created: it makes SetModel leave the textures unbound,
    // which NeedsMaterials() then reports. The first frame must both queue the object in that
    // state and bind the textures in time for its own pixels.
    manager->SetLoadNow(false);
    cGameGeometry* object = Geometry("m.quad", 8, 8);
    EXPECT_TRUE(object->GetModelVisual().NeedsMaterials());
    Frame();
    ASSERT_EQ(manager->GetRenderQueue().GetEntries().size(), 1u);
    EXPECT_FALSE(object->GetModelVisual().NeedsMaterials());
    EXPECT_TRUE(Near(At(16, 16), Channels(kTile)));
}

// The red screen lies at z -100, nearer than the quad at z 0, and is drawn first. A plain geometry
// drawn second fails the depth test and red stays; an ignore_z object shows as the tile tinted
// blue, (0, 0, 0xC0).
TEST_F(ModelVisualTest, IgnoreZDrawsOverNearerSceneryAndLeavesTheDepthTestAsItWas) {
    cGameGeometry* nearer = Geometry("m.screen", 0, 0, 0);
    nearer->GetTransform().SetColour(1, 0, 0, 1);
    nearer->GetTransform().LocalMatrix().m43 = -100.0f;
    // Writing m43 through LocalMatrix() goes round SetLocalMatrix, so the world matrix has to be
    // marked for rebuilding by hand.
    nearer->GetTransform().SetWorldDirty();
    nearer->Properties().SetByName("alpha_blend", "false");
    struct Case {
        const char* type;
        Rgb seen;
    } cases[] = {{"geometry", {255, 0, 0}}, {"ignore_z", {0, 0, 0xC0}}};
    // The type name must be registered before CreateObject can look it up in the second case.
    RegisterObjectType("ignore_z", &cIgnoreZObject::Create);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        cGameObject* farther = manager->CreateObject(c.type, "farther", camera);
        EXPECT_STREQ(farther->GetTypeName(), c.type);
        farther->SetModel("m.quad");
        farther->Properties().SetByName("alpha_blend", "false");
        farther->GetTransform().SetLocalMatrix(MatrixTranslation(8, 8, 0));
        farther->GetTransform().SetColour(0, 0, 1, 1);
        farther->SetSortKey(1);
        // The frame is spelled out step by step so that the depth test is switched on just before
        // Render() and can be checked straight after it, before anything else may change it. The
        // pixels are read before the frame ends.
        manager->Update(0.0f);
        g->BeginFrame();
        g->SetDepthTest(true);
        g->SetDepthWrite(true);
        manager->Render();
        EXPECT_TRUE(g->GetDepthTest());
        ASSERT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWidth, kHeight, m_pixels));
        g->EndFrame();
        EXPECT_TRUE(Near(At(16, 16), c.seen));
        // Leaves the red screen alone in the scene again, so the next case's pixel comes from its
        // own object.
        delete farther;
    }
}

TEST_F(ModelVisualTest, ClearZAndTargetObjectsHaveTheirTypes) {
    struct Case {
        const char* type;
    } cases[] = {{"target_object"}, {"dynamic_target_object"}, {"clear_z"}, {"camera"}};
    // The objects hang under the root for a moment and are deleted at once, so none of them, the
    // second camera included, takes part in the drawing below.
    for (const Case& c : cases) {
        cGameObject* object = manager->CreateObject(c.type, "o", manager->GetRoot());
        ASSERT_NE(object, nullptr) << c.type;
        EXPECT_STREQ(object->GetTypeName(), c.type);
        delete object;
    }
    // A clear_z between two draws lets the later one show over a nearer one.
    cGameGeometry* nearer = Geometry("m.screen", 0, 0, 0);
    nearer->GetTransform().SetColour(1, 0, 0, 1);
    nearer->GetTransform().LocalMatrix().m43 = -100.0f;
    nearer->GetTransform().SetWorldDirty();
    cGameObject* clear = manager->CreateObject("clear_z", "clear", camera);
    // Sort key 1 places the clear between the red screen (0) and the quad (2). Cleared any earlier
    // or later, the depth buffer would still hide the quad behind the screen at z -100.
    clear->SetSortKey(1);
    cGameGeometry* farther = Geometry("m.quad", 8, 8, 2);
    farther->GetTransform().SetColour(0, 0, 1, 1);
    // The same scene is drawn twice and differs only in whether the clear_z is visible. A hidden
    // one must leave the depth buffer alone, so red wins; a shown one lets the tinted quad
    // through.
    for (bool withClear : {false, true}) {
        clear->SetVisible(withClear);
        manager->Update(0.0f);
        g->BeginFrame();
        g->SetDepthTest(true);
        g->SetDepthWrite(true);
        manager->Render();
        ASSERT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWidth, kHeight, m_pixels));
        g->EndFrame();
        EXPECT_TRUE(Near(At(16, 16), withClear ? Rgb{0, 0, 0xC0} : Rgb{255, 0, 0})) << withClear;
    }
}

// Picking.

TEST_F(ModelVisualTest, PickRaysAgainstShapesModelsAndBounds) {
    cGameGeometry* quad = Geometry("m.quad", 0, 0);
    // SetModel also gives the object a collision shape: a handle on the very model instance that
    // is drawn, not on a copy of it.
    auto* own = dynamic_cast<cModelHandle*>(quad->GetTransform().GetCollisionShape());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetModel(), quad->GetModelVisual().GetModel());

    cModelHandle tri, poly, dummy, missingNode, missingFile, empty;
    tri.SetName("m.tri");
    poly.SetName("m.poly");
    dummy.SetName("m");
    missingNode.SetName("m.none");
    missingFile.SetName("nofile.tri");
    empty.SetName("");
    ASSERT_NE(tri.GetNode(), nullptr);
    ASSERT_NE(dummy.GetNode(), nullptr);

    // A pick ray is a segment from origin to origin plus direction. Starting at z -5 with this
    // direction it ends at z 5 and so crosses the shapes, which lie at z 0.
    const cVector3 down(0, 0, 10);
    // The triangle's long side is x + y = 10: (2, 2) is inside, while (8, 8) is outside yet still
    // in the 10 x 10 box, so the box test alone cannot decide. The polygon fills the whole square
    // and does hold (8, 8). The dummy's long side is x + y = 4, which separates (1, 1) from (3,
    // 3). A direction of (0, 0, 2) stops at z -3, short of everything.
    struct Case {
        const char* what;
        const cModelHandle* handle;
        cRay ray;
        bool hit;
    } cases[] = {
        {"inside the triangle", &tri, {{2, 2, -5}, down}, true},
        {"inside its box, outside the triangle", &tri, {{8, 8, -5}, down}, false},
        {"outside the box", &tri, {{20, 2, -5}, down}, false},
        {"segment ends before the box", &tri, {{2, 2, -5}, {0, 0, 2}}, false},
        {"pointing away", &tri, {{2, 2, -5}, {0, 0, -4}}, false},
        {"polygon corner the triangle lacks", &poly, {{8, 8, -5}, down}, true},
        {"outside the polygon", &poly, {{12, 8, -5}, down}, false},
        {"name without a dot uses dummy", &dummy, {{1, 1, -5}, down}, true},
        {"dummy is smaller", &dummy, {{3, 3, -5}, down}, false},
        {"visual's model, on the quad", own, {{15, 1, -5}, down}, true},
        {"visual's model, beside it", own, {{17, 1, -5}, down}, false},
        {"missing node", &missingNode, {{2, 2, -5}, down}, false},
        {"missing file", &missingFile, {{2, 2, -5}, down}, false},
        {"empty", &empty, {{2, 2, -5}, down}, false},
    };
    // Both queries are asked for each ray, since they must agree on what counts as a hit.
    for (const Case& c : cases) {
        EXPECT_EQ(c.handle->IntersectsRay(c.ray), c.hit) << c.what;
        cVector3 point;
        EXPECT_EQ(c.handle->RayHitPoint(c.ray, point), c.hit) << c.what;
    }

    // Hit points are exact for a unit direction (triangle distances are in
    // units of the direction's length); polygons for any.
    struct PointCase {
        const cModelHandle* handle;
        cRay ray;
    } points[] = {
        {&tri, {{2, 3, -0.5f}, {0, 0, 1}}},
        {own, {{5, 6, -0.5f}, {0, 0, 1}}},
        {&poly, {{7, 8, -5}, down}},
    };
    for (const PointCase& c : points) {
        cVector3 point;
        EXPECT_TRUE(c.handle->RayHitPoint(c.ray, point));
        // The shapes lie at z 0 and the rays run along z, so the expected point is the origin's x
        // and y with z 0.
        EXPECT_NEAR(Vec3Length(point - cVector3(c.ray.origin.x, c.ray.origin.y, 0)), 0.0f, 1e-4f);
    }

    // A miss still answers a point far along the unit direction.
    cVector3 point;
    EXPECT_FALSE(tri.RayHitPoint(cRay({8, 8, -5}, down), point));
    // The step of 100000 is taken along the normalised direction: from z -5 it ends at 99995,
    // although the direction given is 10 long.
    EXPECT_NEAR(point.z, 100000.0f - 5.0f, 1.0f);

    // Bounds: the node's, the model's, none for an empty handle.
    EXPECT_EQ(tri.GetBoundingBox().max, cVector3(10, 10, 0));
    // The handle on the visual's model takes its box from the mesh, which is 16 wide; the named
    // handle above takes it from the collision node.
    EXPECT_EQ(own->GetBoundingBox().max.x, 16.0f);
    cBoundBox box;
    EXPECT_FALSE(empty.GetBoundingBox(box));
    EXPECT_FALSE(missingNode.GetBoundingBox(box));

    // The "collision" property replaces the visual's model with a named shape.
    quad->Properties().SetByName("collision", "m.tri");
    EXPECT_EQ(quad->GetTransform().GetLocalBox().max, cVector3(10, 10, 0));
    // Picking goes through world matrices, which are brought up to date here because no frame has
    // been run since the objects were set up.
    manager->UpdateObject(manager->GetRoot());
    // The camera's offset is not part of the object's world matrix.
    manager->SetPickRay(cRay({2, 2, -5}, down));
    EXPECT_TRUE(quad->HitTestPickRay());
    // (15, 1) is on the 16 x 16 quad but outside the triangle, so a miss shows that the named
    // shape decides and not the model still being drawn.
    manager->SetPickRay(cRay({15, 1, -5}, down));
    EXPECT_FALSE(quad->HitTestPickRay());
}

TEST_F(ModelVisualTest, PickingAModelUploadsNothingAgain) {
    // Picking reads the mesh file's shared buffers; a read changes nothing
    // the device holds, so the next frame sends no buffer again.
    cGameGeometry* quad = Geometry("m.quad", 0, 0);
    auto* handle = dynamic_cast<cModelHandle*>(quad->GetTransform().GetCollisionShape());
    ASSERT_NE(handle, nullptr);
    // A reference to the device's running counters, so the count has to be copied into before for
    // a later comparison.
    const GfxStats& stats = g->GetDevice()->GetStats();
    Frame();
    uint64_t before = stats.bufferUploads;
    // The first frame may upload the new buffers. This second one sets the baseline: with nothing
    // changed, the count must stand still, or the comparison at the end would prove nothing.
    Frame();
    ASSERT_EQ(stats.bufferUploads, before) << "an idle frame uploads nothing";
    const cRay down({2, 2, -5}, {0, 0, 10});
    ASSERT_TRUE(handle->IntersectsRay(down));
    cVector3 point;
    ASSERT_TRUE(handle->RayHitPoint(down, point));
    // Taken again after the picks, so what is compared is exactly what the next frame sends.
    before = stats.bufferUploads;
    Frame();
    EXPECT_EQ(stats.bufferUploads, before);
    EXPECT_TRUE(Near(At(8, 8), Channels(kTile)));
}

TEST_F(ModelVisualTest, PickingReadsTheVerticesEachInstanceDraws) {
    // Two instances of one quad; the second draws its own copy of the
    // vertices, squeezed into the quad's left half after the mesh's corners
    // were read for the first. Each pick follows what its instance draws.
    cGameGeometry* shared = Geometry("m.quad", 0, 0);
    cGameGeometry* squeezed = Geometry("m.quad", 0, 0);
    auto* sharedHandle = dynamic_cast<cModelHandle*>(shared->GetTransform().GetCollisionShape());
    auto* squeezedHandle = dynamic_cast<cModelHandle*>(squeezed->GetTransform().GetCollisionShape());
    ASSERT_NE(sharedHandle, nullptr);
    ASSERT_NE(squeezedHandle, nullptr);
    // At x 4 and x 12, one ray in each half of the 16-wide quad. After the squeeze the second
    // instance reaches only to x 8 and must lose the right one.
    const cRay left({4, 4, -5}, {0, 0, 10}), right({12, 4, -5}, {0, 0, 10});
    // Both handles are asked before the vertices change, so that corners kept from these first
    // picks would show up as a wrong hit on the right further down.
    ASSERT_TRUE(sharedHandle->IntersectsRay(right));
    ASSERT_TRUE(squeezedHandle->IntersectsRay(right));

    cModelInstance* model = squeezed->GetModelVisual().GetModel();
    const cDirectXVertexBuffer* own = model->GetVertexBuffer();
    ASSERT_NE(own, nullptr);
    // The position is found through the buffer's stride and the offset of its GFXFVF_XYZ element,
    // so the loop does not assume how the vertex is laid out beyond x being the first float of the
    // position.
    const uint32_t stride = own->GetStride(), offset = own->GetElementOffset(GFXFVF_XYZ);
    // Locked with kLockNone because the vertices are written. The lock has to be released before
    // the picks and draws that should see the new positions.
    uint8_t* vertices = model->LockVertices(kLockNone);
    ASSERT_NE(vertices, nullptr);
    for (uint32_t i = 0; i < own->GetCount(); ++i) {
        float x = 0.0f;
        // Copied through a float with memcpy, because the vertex data is a plain run of bytes and
        // a float pointer into it would break the aliasing rules.
        std::memcpy(&x, vertices + i * stride + offset, sizeof x);
        x /= 2.0f;
        std::memcpy(vertices + i * stride + offset, &x, sizeof x);
    }
    model->UnlockVertices();

    struct Case {
        const char* what;
        const cModelHandle* handle;
        const cRay& ray;
        bool hit;
    } cases[] = {
        {"the mesh's quad, left", sharedHandle, left, true},
        {"the mesh's quad, right", sharedHandle, right, true},
        {"the squeezed quad, left", squeezedHandle, left, true},
        {"the squeezed quad, right", squeezedHandle, right, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.handle->IntersectsRay(c.ray), c.hit);
        cVector3 point;
        EXPECT_EQ(c.handle->RayHitPoint(c.ray, point), c.hit);
    }
}

// The distance is counted in lengths of the direction: 5 units at a direction of length 2 give
// 2.5. It is not cut off at the end of the segment, so a unit direction still hits at 5; the
// handle is what limits a pick to the segment's length.
TEST(MeshHitTest, TriangleDistanceAlongTheRayAndInItsPlane) {
    const cVector3 p0(0, 0, 0), p1(10, 0, 0), p2(0, 10, 0);
    struct Case {
        const char* what;
        cRay ray;
        bool hit;
        float distance;
    } cases[] = {
        {"straight down", {{2, 2, -5}, {0, 0, 1}}, true, 5.0f},
        {"half-length direction counts in its units", {{2, 2, -5}, {0, 0, 2}}, true, 2.5f},
        {"outside", {{8, 8, -5}, {0, 0, 1}}, false, 0.0f},
        // Along the plane: the nearest edge crossing in x-y, measured at z 0.
        {"in the plane", {{-5, 2, 0}, {1, 0, 0}}, true, 5.0f},
        {"in the plane, missing", {{-5, 20, 0}, {1, 0, 0}}, false, 0.0f},
    };
    for (const Case& c : cases) {
        float d = -1.0f;
        EXPECT_EQ(RayTriangleDistance(c.ray, p0, p1, p2, d), c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(d, c.distance, 1e-4f) << c.what;
        }
        // The yes-or-no test differs from the distance for a ray lying in the triangle's plane: it
        // reports no hit there, although the distance function finds an edge. Hence the extra
        // condition on direction.z.
        EXPECT_EQ(RayHitsTriangle(c.ray, p0, p1, p2), c.hit && c.ray.direction.z != 0.0f) << c.what;
    }
    // The lower bound itself counts as in range.
    EXPECT_TRUE(InRange(1.0f, 1.0f, 2.0f));
    EXPECT_FALSE(InRange(2.5f, 1.0f, 2.0f));
}

TEST_F(ModelVisualTest, DebugModeOneDrawsAHighlightFirstAndPutsTheTextureBack) {
    cGameGeometry* quad = Geometry("m.quad", 8, 8);
    Frame();
    // Measured rather than written as a number, so the check that the highlight doubles the draws
    // holds however many draw calls the plain frame takes.
    const uint32_t plainDraws = g->GetFrameDrawCalls();
    ASSERT_GT(plainDraws, 0u);

    quad->SetDebugMode(1);
    Frame();
    EXPECT_EQ(g->GetFrameDrawCalls(), 2 * plainDraws);
    // The object itself comes last and covers its highlight.
    EXPECT_TRUE(Near(At(16, 16), Channels(kTile)));
    const cMaterialStage& stage = quad->GetModelVisual().GetModel()->GetParts().at(0).GetMaterial()->GetStage(0);
    // The highlight is drawn by putting its own texture into the material's stage. Were the stage
    // not set back to its resource's texture, the object's next draw would use the highlight's.
    ASSERT_NE(stage.GetResource(), nullptr);
    EXPECT_EQ(stage.GetTexture(), stage.GetResource()->GetTexture());
    EXPECT_NE(stage.GetTexture(), cModelVisual::GetHighlightTexture());
}

TEST_F(ModelVisualTest, DebugModeOneTintsInTheVisualsDebugColourAtHalfAlpha) {
    // An invisible object in debug mode is still drawn: its highlight shows
    // alone, the white texture in the visual's colour blended at half alpha.
    cGameGeometry* quad = Geometry("m.quad", 8, 8);
    // At alpha 0 the object's own draw, which comes after the highlight, adds nothing and leaves
    // the highlight's pixels to be read.
    quad->GetTransform().SetColour(1, 1, 1, 0);
    quad->SetDebugMode(1);
    Frame();
    float colour[4];
    cModelVisual::HighlightColour(&quad->GetModelVisual(), colour);
    EXPECT_EQ(colour[3], 0.5f);
    float expected[4];
    cDebugBoundsDrawer::ColorFor(&quad->GetModelVisual(), expected);
    // The background is black, so blending at half alpha leaves half of each component, rounded to
    // a byte: a component of 1 gives 1 * 0.5 * 255 + 0.5, cut to 128.
    EXPECT_TRUE(Near(At(16, 16), {static_cast<int>(expected[0] * 0.5f * 255 + 0.5f),
                                  static_cast<int>(expected[1] * 0.5f * 255 + 0.5f),
                                  static_cast<int>(expected[2] * 0.5f * 255 + 0.5f)}));
    // Outside the quad nothing is tinted: the highlight has the object's shape and does not cover
    // the screen.
    EXPECT_TRUE(Near(At(4, 4), {0, 0, 0}));
}

// Clips.

TEST_F(ModelVisualTest, ClipsPlayLoopPauseAndRunBackwardsOnTheMeshController) {
    enum Op { kPlay, kUpdate, kPause, kResume, kBackward, kAt, kLoop, kLength };
    // One call on the visual, then everything the visual must report straight after it. The steps
    // of a case build on each other, so time and direction carry over from one to the next.
    struct Step {
        Op op;
        const char* clip; // kPlay, kLoop, kLength
        // Seconds for kUpdate and kLength, a fraction of the clip's length for kAt, and for kLoop
        // zero or not zero; the other operations ignore it.
        float value;
        // What the visual reports afterwards.
        const char* current;
        bool playing;
        float time, duration;
    };
    // Expected times by hand: a loop of length 1 updated by 2.25 stands at 0.25; kAt 0.75 of 2
    // seconds is 1.5, and a backward second from there is 0.5; another one would pass 0, so it
    // stops at 0. With the length set to 4, a looping walk updated by 5 stands at 1; with looping
    // off, 5 more would be 6, so it stops at 4.
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"plays to its end and stays there",
         {{kPlay, "walk", 0, "walk", true, 0, 2}, {kUpdate, "", 1.5f, "walk", true, 1.5f, 2},
          {kUpdate, "", 1, "walk", false, 2, 2}, {kResume, "", 0, "walk", true, 2, 2},
          {kUpdate, "", 0.5f, "walk", false, 2, 2}}},
        {"a looping clip wraps and playing it again does not restart it",
         {{kPlay, "run", 0, "run", true, 0, 1}, {kUpdate, "", 2.25f, "run", true, 0.25f, 1},
          {kPlay, "run", 0, "run", true, 0.25f, 1}}},
        {"a name the mesh lacks changes nothing",
         {{kPlay, "walk", 0, "walk", true, 0, 2}, {kUpdate, "", 0.5f, "walk", true, 0.5f, 2},
          {kPlay, "jump", 0, "walk", true, 0.5f, 2}}},
        {"pause holds the time",
         {{kPlay, "run", 0, "run", true, 0, 1}, {kUpdate, "", 0.5f, "run", true, 0.5f, 1},
          {kPause, "", 0, "run", false, 0.5f, 1}, {kUpdate, "", 0.3f, "run", false, 0.5f, 1},
          {kResume, "", 0, "run", true, 0.5f, 1}, {kUpdate, "", 0.25f, "run", true, 0.75f, 1}}},
        {"backwards to the start, forwards again when played",
         {{kPlay, "walk", 0, "walk", true, 0, 2}, {kAt, "", 0.75f, "walk", true, 1.5f, 2},
          {kBackward, "", 0, "walk", true, 1.5f, 2}, {kUpdate, "", 1, "walk", true, 0.5f, 2},
          {kUpdate, "", 1, "walk", false, 0, 2}, {kPlay, "walk", 0, "walk", true, 0, 2},
          {kUpdate, "", 1, "walk", true, 1, 2}}},
        {"overrides of length and looping",
         {{kLength, "walk", 4, "", false, 0, 0}, {kLoop, "walk", 1, "", false, 0, 0},
          {kPlay, "walk", 0, "walk", true, 0, 4}, {kUpdate, "", 5, "walk", true, 1, 4},
          // Looping off applies to the current clip at once.
          {kLoop, "walk", 0, "walk", true, 1, 4}, {kUpdate, "", 5, "walk", false, 4, 4}}},
        {"no length: stops at once, or loops standing still",
         {{kPlay, "blink", 0, "blink", true, 0, 0}, {kUpdate, "", 0.5f, "blink", false, 0, 0},
          {kPlay, "still", 0, "still", true, 0, 0}, {kUpdate, "", 0.5f, "still", true, 0, 0},
          {kAt, "", 0.5f, "still", true, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets an object of its own, so the lengths and looping set in one case do not
        // reach the next.
        cGameGeometry* object = Geometry("m.clipped", 0, 0);
        cModelVisual& visual = object->GetModelVisual();
        auto* controller = dynamic_cast<cTimedController*>(visual.GetModel()->GetController());
        ASSERT_NE(controller, nullptr);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            const int refreshes = controller->refreshes;
            // Noted before the step, because an update that reaches the clip's end stops it and
            // must still show the final pose; asking afterwards would take it for an update of a
            // stopped clip.
            const bool wasPlaying = visual.IsPlaying();
            switch (s.op) {
            case kPlay: visual.PlayClip(s.clip); break;
            // Time goes in through the object, which has to pass it on to its visual; the other
            // operations call the visual directly.
            case kUpdate: object->Update(s.value); break;
            case kPause: visual.Pause(); break;
            case kResume: visual.Resume(); break;
            case kBackward: visual.SetPlayForward(false); break;
            case kAt: visual.SetClipTimeNormalized(s.value); break;
            case kLoop: visual.SetClipLooped(s.clip, s.value != 0); break;
            case kLength: visual.SetClipDuration(s.clip, s.value); break;
            }
            EXPECT_EQ(visual.GetClipName(), s.current);
            EXPECT_TRUE(visual.IsCurrentClip(s.current));
            EXPECT_EQ(visual.IsPlaying(), s.playing);
            EXPECT_EQ(visual.IsPlayingClip(s.current), s.playing);
            // Playing a clip sets the direction forward again, even after SetPlayForward(false)
            // and even when the name is not found or the loop already runs. The other operations
            // say nothing about the direction, so it is checked for these two.
            if (s.op == kBackward || s.op == kPlay) {
                EXPECT_EQ(visual.IsPlayingForward(), s.op == kPlay);
            }
            EXPECT_NEAR(visual.GetClipTime(), s.time, 1e-5f);
            EXPECT_NEAR(visual.GetClipDuration(), s.duration, 1e-5f);
            // Every setting of the time, and every step of a playing clip,
            // shows its pose; a stopped clip is left alone.
            if (s.op == kAt || (s.op == kUpdate && wasPlaying)) {
                // Asks for more refreshes than before and not for exactly one, so a step may show
                // the pose more than once.
                EXPECT_GT(controller->refreshes, refreshes);
            } else if (s.op == kUpdate) {
                EXPECT_EQ(controller->refreshes, refreshes);
            }
        }
        delete object;
    }
}

TEST_F(ModelVisualTest, ClipQueriesWithoutAControllerAndThroughTheAnimator) {
    // The plain quad has no clips, so no controller: every clip call is harmless.
    cGameGeometry* plain = Geometry("m.quad", 0, 0);
    cModelVisual& visual = plain->GetModelVisual();
    ASSERT_EQ(visual.GetModel()->GetController(), nullptr);
    visual.PlayClip("walk");
    visual.SetClipTime(1);
    visual.SetPlayForward(false);
    plain->Update(1);
    EXPECT_FALSE(visual.IsPlaying());
    EXPECT_FALSE(visual.IsCurrentClip(""));
    EXPECT_EQ(visual.GetClipName(), "");
    // Still true after SetPlayForward(false): the direction belongs to the controller, and without
    // one the call leaves no trace.
    EXPECT_TRUE(visual.IsPlayingForward());
    EXPECT_FALSE(visual.IsClipLooped());
    EXPECT_EQ(visual.GetClipDuration(), 0.0f);
    EXPECT_EQ(visual.GetClipTime(), 0.0f);

    // The animator reaches the clip of a child's mesh.
    cGameGeometry* child = Geometry("m.clipped", 0, 0, 0, plain);
    // The parent has no controller, so the call has an effect only if the animator goes on to the
    // children.
    plain->Animator().PlayClip("run");
    EXPECT_TRUE(plain->Animator().IsPlayingClip("run"));
    EXPECT_TRUE(child->GetModelVisual().IsClipLooped());
    plain->Animator().SetClipTimeNormalizedFor("run", 0.5f);
    EXPECT_FLOAT_EQ(plain->Animator().GetClipProgress("run"), 0.5f);
    plain->Animator().PauseClip("run");
    EXPECT_FALSE(plain->Animator().IsPlaying());
}

// Motions drawn.

TEST_F(ModelVisualTest, AMotionFromTheSceneMovesTheModelWhereItsKeysSay) {
    cResourcePtr<cSceneResource> scene("mover");
    ASSERT_TRUE(scene && scene->GetRoot());
    cGameObject* mover = CreateObjectFromNode(scene->GetRoot(), camera);
    ASSERT_NE(mover, nullptr);
    cGameObject* quad = mover->FindChild("quad");
    ASSERT_NE(quad, nullptr);
    cEndCounter ends;
    // Bound on the quad, since the scene file puts the motion there; the test then plays it from
    // the parent through mover->Motion().
    quad->BindEvent(cGameObject::kMotionEndEvent, ends.Delegate());
    Frame();
    EXPECT_TRUE(Near(At(16, 16), Channels(kTile)));

    // Half of the 2 seconds: half of the 32 to the right.
    mover->Motion().Play("go");
    // Half of 32 moves the quad from 8 to 24, so it covers 24 to 40: 26 and 32 are inside, 20 and
    // 42 outside.
    manager->Update(1.0f);
    Frame();
    EXPECT_TRUE(Near(At(32, 16), Channels(kTile)));
    EXPECT_TRUE(Near(At(26, 16), Channels(kTile)));
    EXPECT_TRUE(Near(At(20, 16), {0, 0, 0}));
    EXPECT_TRUE(Near(At(42, 16), {0, 0, 0}));
    EXPECT_EQ(ends.ends, 0);

    // Past its end it rests at the last key, having ended once.
    manager->Update(1.5f);
    // The update before this one passes the end (2.5 of 2 seconds) and raises the event. This one
    // runs on a finished motion and must not raise it again. The quad rests at 8 + 32 = 40 and
    // covers 40 to 56.
    manager->Update(1.0f);
    Frame();
    EXPECT_TRUE(Near(At(48, 16), Channels(kTile)));
    EXPECT_TRUE(Near(At(36, 16), {0, 0, 0}));
    EXPECT_FALSE(mover->Motion().IsPlaying());
    EXPECT_EQ(ends.ends, 1);
}

// Picking against meshes and scene objects.

TEST_F(ModelVisualTest, PickRaysFindTheNearestTriangleAndSkipWhatIsHiddenOrReplaced) {
    // Hit points are exact along a unit direction, whose segment is one
    // unit long: the nearest of the stacked quads.
    cGameGeometry* stack = Geometry("m.stack", 0, 0);
    auto* handle = dynamic_cast<cModelHandle*>(stack->GetTransform().GetCollisionShape());
    ASSERT_NE(handle, nullptr);
    // One unit long, so a segment from z -0.25 ends at 0.75 and crosses both quads, at z 0 and z
    // 0.5. From z 0.75 backwards it meets the one at 0.5 first, and from z -2 it ends at -1,
    // before either.
    const cVector3 forward(0, 0, 1), back(0, 0, -1);
    struct PointCase {
        const char* what;
        cRay ray;
        bool hit;
        float z;
    } points[] = {
        {"only the near quad", {{4, 4, -0.25f}, forward}, true, 0},
        {"both quads: the near one", {{12, 12, -0.25f}, forward}, true, 0},
        {"both quads from behind: the far one", {{12, 12, 0.75f}, back}, true, 0.5f},
        {"only the far quad", {{20, 20, -0.25f}, forward}, true, 0.5f},
        {"between the quads' corners", {{20, 4, -0.25f}, forward}, false, 0},
        {"outside the bounds", {{30, 30, -0.25f}, forward}, false, 0},
        {"the segment stops short of both", {{12, 12, -2}, forward}, false, 0},
    };
    for (const PointCase& c : points) {
        SCOPED_TRACE(c.what);
        cVector3 point;
        EXPECT_EQ(handle->RayHitPoint(c.ray, point), c.hit);
        EXPECT_EQ(handle->IntersectsRay(c.ray), c.hit);
        if (c.hit) {
            // The hit's z tells which of the two quads was taken; a true result alone would not.
            EXPECT_NEAR(point.z, c.z, 1e-4f);
        }
    }

    // An instance drawing only the first quad's vertices: triangles that
    // would read past them end the walk instead of reading outside.
    cGameGeometry* cut = Geometry("m.stack", 0, 0);
    // A quad has four corners, so this count keeps the first quad and drops the second. The ray at
    // (20, 20), which hit the second quad above, must now miss.
    cut->GetModelVisual().GetModel()->SetVertexCount(4);
    auto* cutHandle = dynamic_cast<cModelHandle*>(cut->GetTransform().GetCollisionShape());
    ASSERT_NE(cutHandle, nullptr);
    EXPECT_TRUE(cutHandle->IntersectsRay({{4, 4, -0.25f}, forward}));
    EXPECT_FALSE(cutHandle->IntersectsRay({{20, 20, -0.25f}, forward}));
    cVector3 point;
    EXPECT_FALSE(cutHandle->RayHitPoint({{20, 20, -0.25f}, forward}, point));
    delete cut;

    // Scene objects under one parent, tested through the scene's pick ray.
    auto* group = new cGameObject("group", camera);
    Geometry("m.stack", 0, 0, 0, group);
    // Each object under the group has a place of its own, clear of the others, so a hit reported
    // for the whole group can be traced to a single object.
    cGameGeometry* hidden = Geometry("m.quad", 40, 0, 0, group);
    hidden->SetVisible(false);
    cGameGeometry* disabled = Geometry("m.quad", 40, 20, 0, group);
    disabled->SetEnabled(false);
    // Its model is the stack, but its named collision shape decides.
    cGameGeometry* shaped = Geometry("m.stack", 0, 30, 0, group);
    shaped->Properties().SetByName("collision", "m.tri");
    // A visual's own hit shape answers inside its box.
    cGameGeometry* custom = Geometry("m.quad", 60, 30, 0, group);
    auto* customHandle = dynamic_cast<cModelHandle*>(custom->GetTransform().GetCollisionShape());
    ASSERT_NE(customHandle, nullptr);
    // The box encloses the quad with a unit of depth to either side, so the ray at (68, 38), local
    // (8, 8), passes through both the box and the quad. Only the shape's own no can turn it into a
    // miss.
    cFixedHitShape no({{0, 0, -1}, {16, 16, 1}}, false);
    customHandle->Attach(&no);
    manager->UpdateObject(manager->GetRoot());
    struct ObjectCase {
        const char* what;
        cVector3 at;
        bool hit;
    } objects[] = {
        {"the shown stack", {12, 12, -10}, true},
        {"beside everything", {34, 10, -10}, false},
        {"a hidden quad", {48, 8, -10}, false},
        {"a disabled quad", {48, 28, -10}, false},
        {"the named shape inside", {2, 32, -10}, true},
        {"the model outside the named shape", {12, 42, -10}, false},
        {"a hit shape that says no", {68, 38, -10}, false},
    };
    for (const ObjectCase& c : objects) {
        SCOPED_TRACE(c.what);
        // The segment runs from z -10 to z 10 and crosses all the shapes, so a miss comes from the
        // object's state or shape and not from the ray's length.
        manager->SetPickRay(cRay(c.at, forward * 20));
        EXPECT_EQ(group->HitTestPickRay(), c.hit);
    }
    // Shown again, the hidden quad is hit.
    hidden->SetVisible(true);
    manager->SetPickRay(cRay({48, 8, -10}, forward * 20));
    EXPECT_TRUE(group->HitTestPickRay());
    // The attached shape is a local of this test, while the object that holds the handle is not
    // deleted here. Putting the handle back on the model keeps it from pointing at a shape that no
    // longer exists.
    customHandle->Init(custom->GetModelVisual().GetModel());
}
