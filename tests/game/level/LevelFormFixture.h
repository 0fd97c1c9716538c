#pragma once
// The sample level "location1" of data/level on a hidden window's device:
// the camera shows 960 x 640 world units, its whole field (960 x 480 from
// 160 up) and the lake below it, in a 480 x 320 window (two world units a
// pixel, y up). The meshes the sample's scenes name are made
// here (the game makes them with its sample content); the recording fakes
// and a progress profile are installed, the generator seeded, two event
// types recorded. Every singleton and the event table are gone after each
// test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/math/Matrix.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/SceneManager.h"
#include "game/level/Building.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/LevelEvent.h"
#include "game/progress/GameProfile.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "tests/game/level/support/FakeGameSide.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/gscene/GSceneBuilder.h"
#include "tools/texfix/TextureFixtures.h"

namespace leveltest {

constexpr uint32_t kGrass = 0xFF40A040;
constexpr uint32_t kLake = 0xFF2050C0;
constexpr uint32_t kRoad = 0xFF808080;
constexpr uint32_t kOffice = 0xFFC03030;
constexpr uint32_t kLodge = 0xFF3060E0;
constexpr uint32_t kBench = 0xFFE0D040;
constexpr uint32_t kWorker = 0xFFE020E0;

class LevelForm : public ::testing::Test {
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;
    static constexpr float kStep = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;
    // Writes more of the game folder before it is opened (after the base's files).
    virtual void WriteContent() {}

    // A level built for the location under the camera.
    cGameLevel* Build(const std::string& name);
    // The goals window opened by the level's appearance, then closed by the player.
    void AppearAndCloseGoals(cGameLevel* level);
    // Location 1 with the cars of its settings, its goals read and its
    // opening drop over, after the player pressed "start"; null when the
    // goals never opened.
    cGameLevel* StartWithCars();
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            manager->Update(kStep);
    }
    // Reads the settings from XML text.
    void Load(cGameLevel* level, const std::string& xml);
    // Runs a chunk in a script state of its own (as a quest would).
    void RunScript(const std::string& chunk);

    std::vector<cBuilding*> Buildings(cGameLevel* level) const;
    int Index(int column, int row) const { return row * 24 + column; }

    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    std::unique_ptr<test::LogCapture> m_log;
    void* m_window = nullptr;
    cSceneManager* manager = nullptr;
    cGameObject* camera = nullptr;
    test::FakeGameSide side;
    cGameProfile profile;
    cGameForm* effect = nullptr;
    cScriptInterface* m_questScript = nullptr;
    // The cars' speed is process-wide and the level scripts set it.
    float m_carSpeed = 0.0f;
};

// An event that records its firing.
class cRecordedEvent : public cLevelEvent {
public:
    using cLevelEvent::cLevelEvent;
    bool Test(const std::string&) override { return true; }
    void Act(const std::string&) override {
        fired.push_back(GetType() + "@" + std::to_string(static_cast<int>(GetTime())));
    }
    static std::vector<std::string> fired;
};

} // namespace leveltest
