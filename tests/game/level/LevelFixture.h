#pragma once
// A level stub on a hidden window's device under the scene camera (the
// design screen is the window, y up, cells of 40 units): a game folder with
// the kind models, the bar scene and a building_config written by the
// test, the recording fakes installed, the generator seeded. Every
// singleton and the cell size are gone after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/input/InputManager.h"
#include "engine/math/MathTypes.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/SceneManager.h"
#include "game/level/Building.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "tests/game/level/support/FakeGameSide.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/gscene/GSceneBuilder.h"

class LevelFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 120;
    static constexpr float kCell = 40.0f;
    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr uint32_t kHouseColour = 0xFF3060C0;
    static constexpr uint32_t kGlowColour = 0xFFFFE040;

    void SetUp() override {
        SingletoneBase::DestroyAll();
        SeedRand(1);
        m_log = std::make_unique<test::LogCapture>();
        m_window = GfxCreateHiddenWindow(kWidth, kHeight);
        ASSERT_NE(m_window, nullptr);
        const GfxRect screen{0, 0, kWidth, kHeight};
        ASSERT_TRUE(test::CreateWindowedDevice(m_window, kWidth, kHeight, 1920, 1080, &screen));
        manager = cSceneManager::Instance();
        auto* camera = dynamic_cast<cGameCamera*>(manager->GetCamera());
        ASSERT_NE(camera, nullptr);
        camera->GetGraphicsCamera().SetOrtho(0, 0, kWidth, kHeight, 1, 2000);
        camera->SetOffset(MatrixTranslation(0, 0, -1800));
        camera->UpdateCameraMatrix();
        camera->SetPublishPickRay(false); // the tests point the pick ray themselves
        cMapObject::SetCellSize(kCell, kCell);
        WriteContent();
        WriteMoreContent();
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
        cBuildingManager::Instance()->AddKindModel("tall");
        level = new cGameLevel("stub", cLocationDesc(), camera);
        level->SetVisible(true);
        // Nothing to drop: the opening drop ends at the first update, and
        // from then on the level and its buildings take input.
        level->OnGoalClosed();
        manager->Update(0.0f);
    }
    void TearDown() override {
        m_log.reset();
        cMapObject::SetCellSize(0.0f, 0.0f);
        SingletoneBase::DestroyAll();
        if (m_window)
            GfxDestroyWindow(m_window);
    }

    void WriteContent();
    // A fixture's own files, written over or beside the common ones before
    // the folder is read.
    virtual void WriteMoreContent() {}
    void WriteFile(const std::string& path, const std::string& text) { test::WriteFile(m_dir / path, text); }

    cBuilding* Create(const std::string& kind, float x, float y) {
        cBuilding* b = cBuildingManager::Instance()->CreateBuilding(kind, level);
        b->GetTransform().SetLocalMatrix(MatrixTranslation(x, y, 0));
        manager->Update(0.0f); // placed before the next input pass
        return b;
    }
    // Points the pick ray straight into the screen at (x, y).
    void PointAt(float x, float y) { manager->SetPickRay(cRay(cVector3(x, y, -1000), cVector3(0, 0, 3000))); }
    // One frame at the fixed step: input (with the left button as given), update.
    void Step(bool leftDown = false) {
        cInputManager::Instance()->SetMouseButton(cInputManager::kMouseLeft, leftDown);
        manager->ProcessInput();
        manager->Update(kStep);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            Step();
    }

    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    std::unique_ptr<test::LogCapture> m_log;
    void* m_window = nullptr;
    cSceneManager* manager = nullptr;
    cGameLevel* level = nullptr;
    test::FakeGameSide side;
};
