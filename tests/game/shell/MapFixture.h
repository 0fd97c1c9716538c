#pragma once
// A small levels map on a hidden window's device, under the scene camera
// (an orthographic design screen of 1024 x 768 units, y up): six locations
// on one row with their shadow copies on a row below, one route with its
// buy button, four bonus objects, a global panel, and the player "Ann"
// current with a fresh progress profile. The content is written by the
// fixture; every singleton and the input gate are reset after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Config.h"
#include "engine/core/Singleton.h"
#include "engine/input/InputManager.h"
#include "engine/math/MathTypes.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/SceneManager.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileManager.h"
#include "game/level/BuildingManager.h"
#include "game/progress/GameProfile.h"
#include "game/shell/LevelButton.h"
#include "game/shell/LevelMapForm.h"
#include "game/ui/GlobalPanel.h"
#include "game/ui/PlayerGate.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

class MapFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 192;
    static constexpr float kStep = 1.0f / 60.0f;
    // Location N's button spans x 100N..100N+80, y 100..160; its shadow
    // copy the same x at y 300..360. The route's buy button: 700..780, 500..560.
    static float LocationX(int n) { return 100.0f * static_cast<float>(n) + 40.0f; }
    static constexpr float kLocationY = 130.0f;
    static constexpr float kShadowY = 330.0f;

    void SetUp() override;
    void TearDown() override;
    void WriteContent();
    void WriteFile(const std::string& path, const std::string& text) { test::WriteFile(m_dir / path, text); }

    // The map under the camera with the panel, as the loader would make them.
    cLevelMapForm* MakeMap();
    cGameObject* Location(int n) const { return map->FindLocationButton("location" + std::to_string(n)); }
    cGameObject* Shadow(int n) const { return map->FindShadow("location" + std::to_string(n)); }
    void SetCup(int n, int cup) { profile->m_locationResults["location" + std::to_string(n)].m_cup = cup; }

    // Points the pick ray straight into the screen at (x, y).
    void PointAt(float x, float y) { manager->SetPickRay(cRay(cVector3(x, y, -1000), cVector3(0, 0, 3000))); }
    // One frame: input (with the left button as given), update.
    void Step(bool leftDown = false) {
        cInputManager::Instance()->SetMouseButton(cInputManager::kMouseLeft, leftDown);
        manager->ProcessInput();
        manager->Update(kStep);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            Step();
    }
    // A press and a release at the point.
    void ClickAt(float x, float y) {
        PointAt(x, y);
        Step();
        Step(true);
        Step(false);
    }

    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    test::TempDir m_home;
    std::unique_ptr<test::LogCapture> m_log;
    void* m_window = nullptr;
    cSceneManager* manager = nullptr;
    cGameProfile* profile = nullptr;
    cLevelMapForm* map = nullptr;
    cGlobalPanel* panel = nullptr;
};
