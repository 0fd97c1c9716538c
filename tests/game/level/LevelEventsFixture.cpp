/*
 * Writes two generated scene files into the test's game folder, runs the base setup over them,
 * then registers the event kinds and one late model. The helpers drive a built level by stepping
 * frames until a condition holds, so tests read results at level times instead of frame counts.
 */
#include "tests/game/level/LevelEventsFixture.h"

#include "engine/script/ScriptInterface.h"
#include "game/level/BuildingManager.h"
#include "tools/gscene/GSceneBuilder.h"

namespace leveltest {

namespace {

cBuilding* MakeBreakableBuilding(const std::string& kind, cGameObject* owner) {
    return new cBreakableTestBuilding(kind, owner);
}

} // namespace

void EventLevel::SetUp() {
    // The meshes are in place before the fixture lists the game's folder.
    test::MakeDirs(m_dir / "game/models");
    for (const char* models : {"location2_models", "location5_models"}) {
        const std::string text = test::ReadFile(test::SourceDir() + "/tools/scenec/sample/" + models + ".txt");
        gscenefix::cGSceneBuilder builder;
        std::string error;
        ASSERT_TRUE(gscenefix::BuildFromText(text, builder, &error)) << error;
        ASSERT_TRUE(builder.WriteFile(m_dir / ("game/models/" + std::string(models) + ".gscene"), &error)) << error;
    }
    LevelForm::SetUp();
    // A fatal assertion in the base setup only returns from that call, so this check stops the
    // registrations from running on a half-made fixture.
    if (HasFatalFailure())
        return;
    RegisterLevelEventKinds();
    // The plot's model comes from a mesh scene made after the catalogue first looked.
    cBuildingManager::Instance()->AddKindModel("ground_3_3");
}

void EventLevel::MakeBreakable(const std::vector<std::string>& kinds) {
    for (const std::string& kind : kinds)
        cBuildingManager::Instance()->RegisterFactory(kind, &MakeBreakableBuilding);
}

void EventLevel::StartPlay(cGameLevel* level) {
    AppearAndCloseGoals(level);
    side.panel.frozen = false;
    // The cap turns a level that never starts into a failed assertion instead of a hang.
    for (int i = 0; i < 1200 && !level->IsGameStarted(); ++i)
        Steps(1);
    ASSERT_TRUE(level->IsGameStarted());
}

void EventLevel::PlayUntil(cGameLevel* level, float seconds) {
    // Stops on the first frame at or past the time, so 30.05 lands just after an event due at 30.
    // An open notice halts the level's clock; the cap then ends the loop without a failure.
    for (int i = 0; i < 100000 && level->GetElapsed() < seconds; ++i)
        Steps(1);
}

void EventLevel::RunInLevel(cGameLevel* level, const std::string& chunk) {
    ASSERT_NE(level->GetScriptInterface(), nullptr);
    ASSERT_TRUE(level->GetScriptInterface()->Run(chunk)) << chunk;
}

cBuilding* EventLevel::At(cGameLevel* level, int32_t cell) {
    // Null when the object there is not a cBuilding.
    return dynamic_cast<cBuilding*>(level->GetGrid().BuildingAt(cell));
}

} // namespace leveltest
