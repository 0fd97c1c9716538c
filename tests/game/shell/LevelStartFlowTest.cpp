// The way from the levels map into a level and back through the game's own
// frame: a location whose script fails or asks for another level while its
// level starts leaves the player on the map with nothing recorded; a
// script's level change waits for the next frame and goes the map's way;
// a level starts at both its shows; the quests answer a level's end at the
// update that finds it gone; the map's and the level's screens are
// built ahead, hidden, and show the progress of when they are shown.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "framework/notices/OkMessage.h"
#include "game/level/GameLevel.h"
#include "game/level/GameScriptAPI.h"
#include "game/shell/GameApplication.h"
#include "game/shell/MainMenuForm.h"
#include "game/shell/ShellSide.h"
#include "game/ui/GamePanel.h"
#include "game/ui/ResultsWindow.h"
#include "tests/game/shell/MapFixture.h"

namespace {

class LevelStartFlow : public MapFixture {
protected:
    void SetUp() override {
        SetUpOnTheMenu();
        // A player on the map: the menu has given way.
        menu->SelectState(cGameForm::kHidden);
        app->OnPlay(nullptr);
        map = app->GetLevelMap();
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(FramesUntil([&] { return map->GetState() == cGameForm::kWorking; }));
    }
    // The application with its main menu (a bare stand-in), not shown yet.
    void SetUpOnTheMenu() {
        MapFixture::SetUp();
        // The location scripts, rewritten by each test before the level starts.
        test::MakeDirs(m_scripts.Path());
        WriteScript("location1", "");
        WriteScript("location2", "");
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(m_scripts.Path()));
        m_told = SetOkMessageHandler([this](const sOkMessage& message) { told.push_back(message.title); });
        cGameScriptAPI::Instance();
        app = std::make_unique<cGameApplication>();
        m_shellSide = std::make_unique<cShellSide>(*app);
        cGameSide::Get().shell = m_shellSide.get();
        menu = new cMainMenuForm();
        menu->SetParent(manager->GetCamera(), false);
        app->SetMainMenu(menu);
        script = cScriptServer::Instance()->CreateInterface();
    }
    void TearDown() override {
        if (script)
            cScriptServer::ReleaseInterface(script);
        app.reset();
        m_shellSide.reset();
        SetOkMessageHandler(m_told);
        MapFixture::TearDown();
    }

    void WriteScript(const std::string& location, const std::string& text) {
        test::WriteFile(m_scripts / (location + ".lua"), text);
    }
    // One frame of the game (nothing is drawn).
    void Frame() { app->Update(kStep); }
    template <class Done>
    bool FramesUntil(Done done, int frames = 600) {
        for (int i = 0; i < frames && !done(); ++i)
            Frame();
        return done();
    }
    bool HasCup(const std::string& location) const {
        const auto it = profile->m_locationResults.find(location);
        return it != profile->m_locationResults.end() && it->second.m_cup != cLocationResult::kNoCup;
    }
    bool PanelShown() const { return app->GetGamePanel() && app->GetGamePanel()->IsVisible(); }

    test::TempDir m_scripts;
    OkMessageHandler m_told;
    std::vector<std::string> told;
    std::unique_ptr<cGameApplication> app;
    std::unique_ptr<cShellSide> m_shellSide;
    cScriptInterface* script = nullptr;
    cMainMenuForm* menu = nullptr;
};

// From the main menu, before Play.
class ScreensAhead : public LevelStartFlow {
protected:
    void SetUp() override { SetUpOnTheMenu(); }
};

// A broken start is handled as a script that does not compile: a log line,
// "Location unavailable", and the map again, with no level and no cup.
TEST_F(LevelStartFlow, AScriptThatFailsOrAsksForALevelAsItStartsLeavesThePlayerOnTheMap) {
    const struct {
        const char* what;
        const char* script;
        const char* reason;
    } cases[] = {
        {"an error at the top", "error('at the top')", "its script failed as the level started"},
        {"an error in OnLoading", "function OnLoading() error('no loading') end", "its script failed as the level started"},
        {"an error in Initialize", "function Initialize() error('no settings') end",
         "its script failed as the level started"},
        {"OnLoading asks for its own level", "function OnLoading() load_level('location1') end",
         "its script asked for \"location1\" as the level started"},
        {"Initialize asks for another", "function Initialize() run_level('location2') end",
         "its script asked for \"location2\" as the level started"},
        // Its goals gone, "all" of none are met at once: a script that goes
        // on would win it with gold.
        {"Initialize goes on to the end", "function Initialize() error('x') end "
                                          "function OnTimer() if is_level_completed() then level_complete() end end",
         "its script failed as the level started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteScript("location1", c.script);
        told.clear();
        m_log->Clear();
        map->StartLocation("location1");
        ASSERT_TRUE(FramesUntil([&] { return !map->IsVisible(); })) << "the map zooms in and closes";
        Frame();
        EXPECT_TRUE(m_log->Contains(std::string("Location \"location1\" cannot run: ") + c.reason));
        EXPECT_EQ(told, std::vector<std::string>{"location_unavailable_title"}) << "the title's text key";
        EXPECT_EQ(app->GetLevel(), nullptr);
        EXPECT_EQ(cGameLevel::GetCurrent(), nullptr) << "the level is gone";
        EXPECT_FALSE(PanelShown());
        EXPECT_TRUE(map->IsVisible()) << "the map is back";
        ASSERT_TRUE(FramesUntil([&] { return map->GetState() == cGameForm::kWorking; }));
        for (int i = 0; i < 120; ++i)
            Frame();
        EXPECT_FALSE(HasCup("location1"));
        EXPECT_FALSE(HasCup("location2"));
        EXPECT_EQ(profile->m_completedLevel, "") << "the quests hear of no level's end";
    }
}

// A start the script fails only when the level starts again (as it arrives
// under the camera, or from the in-game menu's Restart) is handled as a
// failed first start: the log line, "Location unavailable" and the map, not
// an empty level with no office, goals or way on.
TEST_F(LevelStartFlow, AStartTheScriptFailsOnlyWhenTheLevelStartsAgainLeavesThePlayerOnTheMap) {
    const struct {
        const char* what;
        int failingStart; // 1 the first, 2 the show as it arrives, 3 the restart
        bool restart;
    } cases[] = {
        {"as the level arrives", 2, false},
        {"on the in-game menu's restart", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteScript("location1", "function Initialize() "
                                 "  local n = (tonumber(get_loc_var('starts')) or 0) + 1 "
                                 "  set_loc_var('starts', tostring(n)) "
                                 "  set_task('goal', 'icon_goal', 5, 1, 'goal_text') "
                                 "  if n == " + std::to_string(c.failingStart) + " then error('not now') end "
                                 "end "
                                 "function OnTimer() if is_level_completed() then level_complete() end end");
        told.clear();
        m_log->Clear();
        map->StartLocation("location1");
        ASSERT_TRUE(FramesUntil([&] { return app->GetLevel() && app->GetLevel()->GetParent(); }));
        if (c.restart) {
            ASSERT_TRUE(FramesUntil([&] { return app->GetLevel()->GetState() == cGameForm::kWorking; }));
            EXPECT_TRUE(told.empty());
            app->GetLevel()->OnRestart();
        }
        ASSERT_TRUE(FramesUntil([&] { return app->GetLevel() == nullptr; }, 120)) << "the level goes";
        EXPECT_TRUE(m_log->Contains("Location \"location1\" cannot run: its script failed as the level started"));
        EXPECT_EQ(told, std::vector<std::string>{"location_unavailable_title"});
        ASSERT_TRUE(FramesUntil([&] { return map->GetState() == cGameForm::kWorking; })) << "the map is back";
        for (int i = 0; i < 120; ++i)
            Frame();
        EXPECT_FALSE(PanelShown());
        EXPECT_EQ(cGameLevel::GetCurrent(), nullptr) << "the level is gone";
        EXPECT_FALSE(m_log->Contains("level_complete is refused"));
        EXPECT_FALSE(HasCup("location1"));
        EXPECT_EQ(profile->m_completedLevel, "") << "the quests hear of no level's end";
        EXPECT_TRUE(told.size() == 1) << "told once";
    }
}

// The main script's way into a level (a bonus house, the final button)
// runs as the player's click would: after the script's call, with the map's
// zoom, into the location the script names, open or not; nothing the script
// does meanwhile wins a location, nor does it win the level the player has
// just left. A name the map has no location for starts nothing.
TEST_F(LevelStartFlow, ARunLevelFromTheMapsScriptZoomsIntoTheLocationItNames) {
    WriteScript("location1", "function Initialize() set_loc_var('ran', '1') end");
    WriteScript("location2", "function Initialize() set_loc_var('ran', '2') end");
    map->StartLocation("location1");
    ASSERT_TRUE(FramesUntil([&] { return app->GetLevel() && app->GetLevel()->GetState() == cGameForm::kWorking; }));
    app->GetLevel()->OnMap();
    ASSERT_TRUE(script->Run("level_complete()"));
    EXPECT_FALSE(HasCup("location1")) << "the level on its way out";
    ASSERT_TRUE(FramesUntil([&] { return !app->GetLevel() && map->GetState() == cGameForm::kWorking; }));

    ASSERT_TRUE(script->Run("run_level('location9') level_complete()"));
    Frame();
    EXPECT_EQ(app->GetLevel(), nullptr) << "the map has no such location";
    EXPECT_TRUE(map->GetPendingLocation().empty());
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(m_log->Contains("A script asked for the level \"location9\": it cannot start from here"));

    ASSERT_FALSE(map->IsLocationPlayable(map->GetLocation("location2")));
    ASSERT_TRUE(script->Run("run_level('location2') level_complete()"));
    EXPECT_EQ(app->GetLevel(), nullptr) << "not inside the script's call";
    Frame();
    EXPECT_EQ(map->GetPendingLocation(), "location2") << "the map zooms in, though the player could not click it";
    EXPECT_NE(app->GetGlobalPanel()->GetState(), cGameForm::kWorking) << "its panel goes";
    ASSERT_TRUE(FramesUntil([&] { return app->GetLevel() != nullptr; }));
    EXPECT_EQ(app->GetLevel()->GetName(), "location2");
    EXPECT_FALSE(map->IsVisible());
    EXPECT_FALSE(app->GetGlobalPanel()->IsVisible()) << "nothing of the map over the level";
    EXPECT_EQ(app->GetLevel()->GetLocalVar("ran"), "2");
    EXPECT_FALSE(HasCup("location2"));
    EXPECT_FALSE(HasCup("location1"));
}

// Two asks before a frame: the first goes, the second is dropped; a level
// change asked during play replaces the level at the next frame.
TEST_F(LevelStartFlow, ALevelChangeAskedDuringPlayHappensAtTheNextFrameOnce) {
    SetCup(1, cLocationResult::kPassed);
    map->Refresh();
    WriteScript("location2", "function Initialize() set_loc_var('ran', '2') end");
    map->StartLocation("location1");
    ASSERT_TRUE(FramesUntil([&] { return app->GetLevel() && app->GetLevel()->GetState() == cGameForm::kWorking; }));
    cGameLevel* first = app->GetLevel();
    ASSERT_TRUE(script->Run("load_level('location2') load_level('location1')"));
    EXPECT_EQ(app->GetLevel(), first);
    EXPECT_TRUE(m_log->Contains("A script asked for the level \"location1\" while \"location2\" waits: it is not run"));
    Frame();
    ASSERT_NE(app->GetLevel(), nullptr);
    EXPECT_EQ(app->GetLevel()->GetName(), "location2");
    EXPECT_EQ(app->GetLevel()->GetLocalVar("ran"), "2");
    Frame();
    EXPECT_EQ(app->GetLevel()->GetName(), "location2") << "the dropped ask stays dropped";
}

// The level is shown as it is made and once more as it arrives under the
// camera, and each show starts it. The quests answer its end at the update
// that finds it gone.
TEST_F(LevelStartFlow, ALevelStartsAtBothShowsAndTheQuestsResumeOnceItIsGone) {
    WriteScript("location1", "function Initialize() starts = (starts or 0) + 1 set_loc_var('starts', tostring(starts)) end");
    map->StartLocation("location1");
    ASSERT_TRUE(FramesUntil([&] { return app->GetLevel() && app->GetLevel()->GetState() == cGameForm::kWorking; }));
    cGameLevel* level = app->GetLevel();
    EXPECT_EQ(level->GetLocalVar("starts"), "2");
    ASSERT_NE(level->GetParent(), nullptr) << "it has arrived";

    level->OnMap();
    ASSERT_TRUE(FramesUntil([&] { return app->GetLevel() == nullptr; })) << "the closed level goes";
    EXPECT_TRUE(app->QuestsMayRun()) << "at once";
}

// The map's screens come while the main menu stands still and the level's
// while the map does, hidden; a screen built ahead shows the player's
// progress of the moment it is shown, not of the moment it was built.
TEST_F(ScreensAhead, TheNextScreensAreBuiltHiddenAndShowTheProgressOfTheirShowing) {
    menu->Show();
    ASSERT_TRUE(FramesUntil([&] { return menu->GetState() == cGameForm::kWorking; }));
    EXPECT_EQ(app->GetLevelMap(), nullptr) << "not in the menu's first frames";
    ASSERT_TRUE(FramesUntil([&] { return app->GetLevelMap() != nullptr; }, 10));
    map = app->GetLevelMap();
    EXPECT_FALSE(map->IsVisible());
    ASSERT_NE(app->GetGlobalPanel(), nullptr);
    EXPECT_FALSE(app->GetGlobalPanel()->IsVisible());
    EXPECT_EQ(app->GetGamePanel(), nullptr) << "the level's screens wait for the map";
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(app->GetGamePanel(), nullptr);

    // Location 1 won after the map was built: Play shows location 2 open.
    SetCup(1, cLocationResult::kSilver);
    app->OnPlay(nullptr);
    ASSERT_TRUE(FramesUntil([&] { return map->GetState() == cGameForm::kWorking; }));
    EXPECT_TRUE(Location(2)->IsEnabled());
    EXPECT_TRUE(Location(1)->FindByPath("cups/silver")->IsVisible());

    ASSERT_TRUE(FramesUntil([&] { return app->GetGamePanel() != nullptr; }, 10));
    EXPECT_FALSE(PanelShown());
    ASSERT_NE(app->GetResultsWindow(), nullptr);
    EXPECT_FALSE(app->GetResultsWindow()->IsVisible());
    map->StartLocation("location2");
    ASSERT_TRUE(FramesUntil([&] { return app->GetLevel() && app->GetLevel()->GetState() == cGameForm::kWorking; }));
    EXPECT_EQ(app->GetLevel()->GetName(), "location2");
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(m_log->Count("Map screens built in"), 1);
    EXPECT_EQ(m_log->Count("Level screens built in"), 1);
}

} // namespace
