// Scene lights lighting a model on a real device (llvmpipe through the
// offscreen SDL driver), read back; and water objects' settings.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/DirectXLight.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/GameSceneLight.h"
#include "engine/scene/GameWater2D.h"
#include "engine/scene/SceneManager.h"
#include "platform/gfx/GfxDevice.h"
#include "tests/engine/scene/DrawFixture.h"

namespace {

// A white, untextured quad facing the camera, filling the screen.
const char* const kModels = R"(
mesh screen xyz,normal,tex1
part -
quad 0 0 64 48
)";

class SceneLightTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        Open(kModels);
        // No light of the whole scene: only the scene lights light.
        g->SetAmbient(0.0f, 0.0f, 0.0f, 1.0f);
    }

    cGameGeometry* LitQuad() {
        auto* quad = static_cast<cGameGeometry*>(manager->CreateObject("geometry", "quad", camera));
        quad->SetModel("m.screen");
        quad->Properties().SetByName("light_rec", "true");
        return quad;
    }
    cGameSceneLight* Light(const std::string& name, const std::string& diffuse, float x, float y, float z) {
        auto* light = dynamic_cast<cGameSceneLight*>(manager->CreateObject("scene_light", name, camera));
        EXPECT_NE(light, nullptr);
        light->Properties().SetByName("diffuse", diffuse);
        light->GetTransform().SetLocalMatrix(MatrixTranslation(x, y, z));
        return light;
    }
    // A frame drawn with lighting switched on when it starts.
    void LitFrame() {
        g->SetLighting(true);
        Frame();
        EXPECT_TRUE(g->GetLighting()) << "the frame's lighting is restored";
    }
};

TEST_F(SceneLightTest, ALightLightsTheModelWhileItIsShown) {
    LitQuad();
    LitFrame();
    // No light in use: drawn unlit, in its own colour.
    const Rgb unlit = Channels(At(32, 24));
    EXPECT_TRUE(Near(At(32, 24), {255, 255, 255}));

    // A light straight in front of the middle: its diffuse colour (N.L close
    // to 1 everywhere at this distance) plus its ambient 0.1.
    cGameSceneLight* light = Light("sun", "0.5 0.25 0.75", 32, 24, -600);
    LitFrame();
    const Rgb lit{153, 89, 217};
    EXPECT_TRUE(Near(At(32, 24), lit, 4));
    EXPECT_TRUE(Near(At(2, 2), lit, 6));
    ASSERT_NE(light->GetSlot(), nullptr);
    const int slot = light->GetSlot()->light.GetSlot();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(light->GetSlot()->light.GetLight().position.z, -600.0f) << "placed by its object";
    EXPECT_TRUE(g->GetDevice()->IsLightEnabled(static_cast<uint32_t>(slot)));

    // Hidden, the next frame is lit as it was before the light came.
    light->SetVisible(false);
    LitFrame();
    EXPECT_TRUE(Near(At(32, 24), unlit));
    EXPECT_EQ(light->GetSlot()->light.GetSlot(), -1);
    EXPECT_FALSE(g->GetDevice()->IsLightEnabled(static_cast<uint32_t>(slot)));

    // Shown again it lights again; deleted, its slot and light are gone.
    light->SetVisible(true);
    LitFrame();
    EXPECT_TRUE(Near(At(32, 24), lit, 4));
    delete light;
    EXPECT_TRUE(manager->GetLightSlots().empty());
    EXPECT_EQ(cDirectXLight::GetUsedSlotCount(), 0);
    LitFrame();
    EXPECT_TRUE(Near(At(32, 24), unlit));
}

TEST_F(SceneLightTest, LightsAddUpAndAFifthGetsNoDeviceLight) {
    LitQuad();
    std::vector<cGameSceneLight*> lights;
    for (int i = 0; i < 5; ++i)
        lights.push_back(Light("l" + std::to_string(i), "0.1 0.1 0.1", 32, 24, -600));
    LitFrame();
    // Four lights of 0.1 diffuse and 0.1 ambient each.
    EXPECT_TRUE(Near(At(32, 24), {204, 204, 204}, 6));
    EXPECT_EQ(cDirectXLight::GetUsedSlotCount(), 4);
    EXPECT_EQ(lights[4]->GetSlot()->light.GetSlot(), -1);
    EXPECT_TRUE(lights[4]->GetSlot()->used);

    // A light with nothing to show, or skipped, is not used.
    lights[0]->GetTransform().SetColour(1, 1, 1, 0.0001f);
    lights[1]->SetFlag(cGameObject::kFlagSkipRender, true);
    LitFrame();
    EXPECT_FALSE(lights[0]->GetSlot()->used);
    EXPECT_FALSE(lights[1]->GetSlot()->used);
    EXPECT_EQ(cDirectXLight::GetUsedSlotCount(), 3);
}

TEST_F(SceneLightTest, WithLightingOffAtTheStartNothingIsLit) {
    LitQuad();
    Light("sun", "0.5 0.25 0.75", 32, 24, -600);
    g->SetLighting(false);
    Frame();
    EXPECT_FALSE(g->GetLighting());
    EXPECT_TRUE(Near(At(32, 24), {255, 255, 255}));
}

TEST_F(SceneLightTest, WaterKeepsItsSettingsAndDrawsAsGeometry) {
    auto* water = dynamic_cast<cGameWater2D*>(manager->CreateObject("water2d", "lake", camera));
    ASSERT_NE(water, nullptr);
    EXPECT_STREQ(water->GetTypeName(), "water2d");
    cPropertyStore& p = water->Properties();
    EXPECT_EQ(p.GetString("frames"), "60");
    EXPECT_EQ(p.GetString("frames_per_line"), "8");
    EXPECT_EQ(p.GetString("speed"), "2.000000");
    p.SetByName("frames", "16");
    p.SetByName("frames_per_line", "4");
    p.SetByName("speed", "0.5");
    EXPECT_EQ(water->GetFrames(), 16);
    EXPECT_EQ(water->GetFramesPerLine(), 4);
    EXPECT_EQ(p.GetString("speed"), "0.500000");
    water->SetModel("m.screen");
    water->GetTransform().SetColour(0, 0, 1, 1);
    Frame();
    EXPECT_TRUE(Near(At(32, 24), {0, 0, 255}));
}

} // namespace
