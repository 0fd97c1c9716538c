/*
 * Builds a small level on disk and drives it one frame at a time with made-up mouse and key
 * events. The scene texts below are written out as resource files, and the level loads its figures
 * from them. Setup then starts the input manager and makes the camera publish its pick ray. From
 * there events go into the queue, are pumped, read by the input manager and handed to the scene
 * manager, which updates last.
 */
#include "tests/game/level/LevelFrameFixture.h"

#include "engine/scene/GameCamera.h"
#include "game/level/QuestControl.h"
#include "platform/window/ScancodeTable.h"
#include "tools/gscene/GSceneBuilder.h"

namespace leveltest {

namespace {

// The quad reaches 30 and the click box 15 to each side, so kBodyHalf and kClickHalf must change
// with them. The two equal keys give the motions below a range from 0 to 1 to play without moving
// anything.
const char* const kRescueModels = R"(
mesh heli xyz
part
quad -30 -30 30 30 0
collision click box -15 -15 -5 15 15 5
motion still
key 0
key 1
)";

// Template 0: the figure in the water; "build" and "disappear" on the
// swimmer, "working" on the figure, so one does not end the other.
const char* const kTourist = R"(<tourist>
  <object name="swimmer" motion="rescue_models.still">
    <add_motion name="build" first="0" last="1" length="1"/>
    <add_motion name="disappear" first="0" last="1" length="0.5"/>
    <object name="tourist" motion="rescue_models.still">
      <add_motion name="working" first="0" last="1" length="1" loop="1"/>
      <object name="focus"/>
      <object name="click_area" collision="rescue_models.click"/>
    </object>
    <object name="rescue"/>
  </object>
</tourist>)";

// Both motions sit on the same node, unlike the tourist's, so starting one ends the other.
const char* const kHelicopter = R"(<helicopter>
  <geometry name="helicopter" model="rescue_models.heli" motion="rescue_models.still">
    <add_motion name="safe" first="0" last="1" length="0.5"/>
    <add_motion name="up" first="0" last="1" length="0.5"/>
  </geometry>
</helicopter>)";

const char* const kReward = R"(<income_tourist>
  <object name="income" motion="rescue_models.still">
    <add_motion name="income_tourist" first="0" last="1" length="1"/>
    <object name="money"/>
  </object>
</income_tourist>)";

// One object per weather motion, so starting one does not stop another.
const char* const kWeather = R"(<stuff>
  <object name="sky" motion="rescue_models.still">
    <add_motion name="snow1" first="0" last="1" length="1000" loop="1"/>
  </object>
  <object name="drift" motion="rescue_models.still">
    <add_motion name="snow2" first="0" last="1" length="1"/>
  </object>
  <object name="veil" motion="rescue_models.still">
    <add_motion name="show_snow" first="0" last="1" length="1"/>
    <add_motion name="hide_snow" first="0" last="1" length="1"/>
  </object>
  <object name="snowflake"/>
  <object name="eagle_01" motion="rescue_models.still"><add_motion name="eagl" first="0" last="1" length="3"/></object>
  <object name="eagle_02" motion="rescue_models.still"><add_motion name="eagl" first="0" last="1" length="3"/></object>
  <object name="eagle_03" motion="rescue_models.still"><add_motion name="eagl" first="0" last="1" length="3"/></object>
</stuff>)";

} // namespace

void LevelFrame::WriteContent() {
    gscenefix::cGSceneBuilder builder;
    std::string error;
    ASSERT_TRUE(gscenefix::BuildFromText(kRescueModels, builder, &error)) << error;
    ASSERT_TRUE(builder.WriteFile(m_dir / "game/models/rescue_models.gscene", &error)) << error;
    test::WriteFile(m_dir / "game/tourist.rscene", kTourist);
    test::WriteFile(m_dir / "game/helicopter.rscene", kHelicopter);
    test::WriteFile(m_dir / "game/income_tourist.rscene", kReward);
    test::WriteFile(m_dir / "game/stuff.rscene", kWeather);
}

void LevelFrame::SetUp() {
    LevelForm::SetUp();
    ASSERT_TRUE(m_events.IsReady());
    input = cInputManager::Instance();
    ASSERT_TRUE(input->Init(false));
    dynamic_cast<cGameCamera*>(camera)->SetPublishPickRay(true);
}

void LevelFrame::TearDown() {
    questcontrol::Reset();
    LevelForm::TearDown();
}

cGameLevel* LevelFrame::StartedLevel() {
    cGameLevel* level = Build("location1");
    AppearAndCloseGoals(level);
    // The wait is capped at 300 frames, five seconds at 1/60 s each, so a level that never starts
    // fails the check below instead of hanging the test.
    for (int i = 0; i < 300 && !level->IsGameStarted(); ++i)
        Steps(1);
    EXPECT_TRUE(level->IsGameStarted());
    side.panel.frozen = false;
    return level;
}

// World y = 640 is pixel row 0, so the point (400, 300) becomes pixel (200, 170). The cast drops
// fractions, so points less than two units apart can share a pixel.
void LevelFrame::Frame(float x, float y, eButton button) {
    // Two world units a pixel, y up: the window's pixel over the point.
    PixelFrame(static_cast<int>(x * 0.5f), static_cast<int>((640.0f - y) * 0.5f), button);
}

void LevelFrame::PixelFrame(int px, int py, eButton button) {
    m_events.Motion(px, py, 0, 0);
    if (button != eButton::kNone)
        m_events.Button(eMouseButton::kLeft, button == eButton::kPress, px, py);
    // Queued events must be pumped before the input manager updates, or this frame would miss
    // them.
    m_events.Pump();
    input->Update(kStep);
    manager->ProcessInput();
    manager->Update(kStep);
}

// This only queues the key; it takes effect in the next Frame or PixelFrame call, which pumps the
// queue.
void LevelFrame::Key(unsigned char key, bool down) { m_events.Key(ScancodeFromKeyCode(key), down); }

} // namespace leveltest
