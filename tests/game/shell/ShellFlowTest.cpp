// The game's screen flow without a window: the loader's steps and where
// their forms land, the handlers' arithmetic and the small readers of the
// start-up (the quit-free exits, the homepage link, the system pointer box).
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/Saturating.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/ObjectHandles.h"
#include "game/level/GameLevel.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/GameSide.h"
#include "tests/support/TestSupport.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/SceneManager.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "framework/notices/OkMessage.h"
#include "game/progress/GameProfile.h"
#include "game/shell/DialogManager.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameLoader.h"
#include "game/shell/LevelMapForm.h"
#include "game/ui/GlobalPanel.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainMenuForm.h"
#include "game/shell/StandInForms.h"
#include "game/ui/ResultsWindow.h"
#include "tests/support/LogCapture.h"

namespace {

// Shared ground for the screen-flow tests: each one starts with a fresh scene manager and a
// listening log, and ends with the singletons destroyed, so nothing it put in the configuration,
// the resources or the script server reaches the next test.
class ShellFlow : public testing::Test {
protected:
    // The log listens first, so that whatever is logged while the scene manager is created is
    // captured too.
    void SetUp() override {
        log.Listen();
        cSceneManager::Instance();
    }
    void TearDown() override {
        // Tests point the current player at a profile on their own stack, which is gone by now.
        // Clearing the pointer before the singletons go means that nothing run during their
        // destruction can reach that dead profile.
        cGameProfile::s_current = nullptr;
        // This runs after every test although only one binds the option, so unbinding has to work
        // without an earlier bind.
        UnbindSystemCursorOption();
        SingletoneBase::DestroyAll();
    }
    test::LogCapture log;
};

} // namespace

TEST_F(ShellFlow, LoaderStepsReportTheirSharesAndBuildNoScreenButTheMenu) {
    cGameApplication app;
    cGameFormSteps steps(&app);
    std::vector<float> shares;
    // A share is noted only after a call that returned true, so the list holds one entry per true
    // answer, and the false that ends the loop adds none.
    while (steps.RunStep())
        shares.push_back(steps.GetProgress());
    // The floats are compared exactly and in order. Two steps in a row report 0.1, so the progress
    // may stand still between steps, but here it never falls and it ends at 1.
    EXPECT_EQ(shares, (std::vector<float>{0.1f, 0.1f, 0.2f, 0.4f, 0.5f, 0.6f, 0.7f, 1.0f}));
    // Once done, further calls build nothing more.
    EXPECT_FALSE(steps.RunStep());
    // The extra call above must leave the counter at the step count instead of moving it past the
    // end.
    EXPECT_EQ(steps.GetStep(), cGameFormSteps::kStepCount);
    // New forms join the tree in an update. A step of zero seconds gives them that chance without
    // moving any animation on.
    cSceneManager::Instance()->Update(0.0f);
    // No main-menu scene and no first screen here: no menu either, and the
    // other screens wait until they are asked for.
    EXPECT_EQ(app.GetMainMenu(), nullptr);
    // These getters only look: unlike GetScreen, asking them for a screen that was not built yet
    // gives null and builds nothing.
    EXPECT_EQ(app.GetGamePanel(), nullptr);
    EXPECT_EQ(app.GetGlobalPanel(), nullptr);
    EXPECT_EQ(app.GetLevelMap(), nullptr);
    EXPECT_EQ(app.GetAwardRoom(), nullptr);
}

// Each name builds its screen with the screens it works with, once; the
// application holds them at once, the tree takes them at the next update.
TEST_F(ShellFlow, AScreenAskedForByNameIsBuiltOnceWithItsCompanions) {
    // "map" and "global_panel" list each other, so the group has to come out the same whichever of
    // its screens is asked for first.
    const struct {
        const char* name;
        std::vector<std::string> companions;
    } cases[] = {
        {"map", {"global_panel", "research_lab", "build_scene"}},
        {"global_panel", {"map", "research_lab", "build_scene"}},
        {"game_panel", {"level_complete", "award_receive", "award_room"}},
        {"award_room", {"award_receive"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block ends the application before DestroyAll below, so its destructor
            // still runs with the scene manager alive.
            cGameApplication app;
            log.Clear();
            cGameForm* first = app.GetScreen(c.name);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->GetName(), c.name);
            EXPECT_EQ(first->GetParent(), nullptr) << "the tree takes it at the next update";
            // Asked again before any update, the application must hand out the form it already
            // holds, not a second one that would also enter the tree.
            EXPECT_EQ(app.GetScreen(c.name), first);
            for (const std::string& companion : c.companions) {
                cGameForm* other = app.GetScreen(companion);
                ASSERT_NE(other, nullptr) << companion;
                EXPECT_EQ(other->GetName(), companion);
            }
            // The companions came with the first ask: each group was built once.
            EXPECT_LE(log.Count("Map screens built in"), 1);
            // An upper limit, because a case need not touch every group and its line may be
            // missing. A count of two would mean that asking for a companion built the group
            // again.
            EXPECT_LE(log.Count("Level screens built in"), 1);
            EXPECT_LE(log.Count("Award screens built in"), 1);
            cSceneManager* scene = cSceneManager::Instance();
            scene->Update(0.0f);
            // The screen hangs under the camera when the scene has one, and under the root
            // otherwise.
            EXPECT_EQ(first->GetParent(), scene->GetCamera() ? scene->GetCamera() : scene->GetRoot());
            // Moving into the tree must not make the application lose the screen or build another.
            EXPECT_EQ(app.GetScreen(c.name), first);
        }
        // Each case starts from a scene without screens.
        SingletoneBase::DestroyAll();
        // The next case needs a new scene manager, because DestroyAll removed the one that SetUp
        // made.
        cSceneManager::Instance();
    }
}

TEST_F(ShellFlow, TheMapScreensArriveConnectedAndPlayShowsTheMap) {
    cGameApplication app;
    cGameForm* map = app.GetScreen(cLevelMapForm::kFormName);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(app.GetLevelMap(), map);
    ASSERT_NE(app.GetGlobalPanel(), nullptr);
    // The link between map and panel is checked before any scene update, so it has to be made
    // while the screens are built.
    EXPECT_EQ(app.GetLevelMap()->GetGlobalPanel(), app.GetGlobalPanel());
    EXPECT_EQ(app.GetGamePanel(), nullptr) << "the level's panel waits for a level";

    // Play goes to the map; the way back and on again keeps one flag.
    app.OnPlay(nullptr);
    EXPECT_EQ(app.GetLevelMap()->GetState(), cGameForm::kAppear);
    EXPECT_FALSE(app.IsReturningToMenu());
    app.OnMainMenu(nullptr);
    // The flag goes up on the way to the menu and down again at the next Play; were it left up,
    // the application would still count as returning while the map is shown.
    EXPECT_TRUE(app.IsReturningToMenu());
    EXPECT_EQ(app.GetLevelMap()->GetState(), cGameForm::kDisappear);
    app.OnPlay(nullptr);
    EXPECT_FALSE(app.IsReturningToMenu());
    // The second Play arrives while the map is still disappearing, and it must turn that same form
    // round instead of building a new one.
    EXPECT_EQ(app.GetLevelMap(), map);
}

TEST_F(ShellFlow, PlayBuildsTheMapOnItsFirstUse) {
    cGameApplication app;
    // Checked before Play, so that the map found afterwards can only come from OnPlay. No loader
    // step and no GetScreen call has run in this test.
    EXPECT_EQ(app.GetLevelMap(), nullptr);
    app.OnPlay(nullptr);
    ASSERT_NE(app.GetLevelMap(), nullptr);
    EXPECT_EQ(app.GetLevelMap()->GetState(), cGameForm::kAppear);
    EXPECT_TRUE(log.Contains(cGameApplication::kMapShownLine));
}

TEST_F(ShellFlow, ANameNoScreenHasIsLoggedAndAnswersNull) {
    cGameApplication app;
    // The empty name, an unknown name and a known name in capitals: "MAP" fails where "map" works,
    // so names are matched with their case.
    for (const char* name : {"", "no_such_screen", "MAP"}) {
        log.Clear();
        EXPECT_EQ(app.GetScreen(name), nullptr) << name;
        EXPECT_TRUE(log.Contains(std::string("No screen is named \"") + name + "\"")) << name;
    }
    EXPECT_EQ(app.GetLevelMap(), nullptr) << "a wrong name builds nothing";
}

TEST_F(ShellFlow, ALevelWithoutASceneLeavesTheMapShown) {
    cGameApplication app;
    cGameFormSteps steps(&app);
    while (steps.RunStep()) {
    }
    app.GetScreen(cLevelMapForm::kFormName);
    cSceneManager::Instance()->Update(0.0f);
    ASSERT_NE(app.GetLevelMap(), nullptr);
    app.GetLevelMap()->Close();
    // Closing takes several frames. The limit of 600 frames at 1/60 s is ten seconds, so a map
    // that never hides fails at the assertion below and does not hang the test.
    for (int frame = 0; frame < 600 && app.GetLevelMap()->IsVisible(); ++frame)
        cSceneManager::Instance()->Update(1.0f / 60.0f);
    ASSERT_FALSE(app.GetLevelMap()->IsVisible());
    // The handler takes the level's name from the object it is given, so a bare object with a name
    // is enough to ask for a level.
    cGameObject location("location_nowhere", nullptr);
    app.OnLevelRun(&location);
    EXPECT_EQ(app.GetLevel(), nullptr);
    // It comes back at the next frame, not inside its own disappear step.
    EXPECT_FALSE(app.GetLevelMap()->IsVisible());
    // This call stands for the next frame: OnLevelRun only leaves the wish to show the map, and
    // the map starts to appear here.
    app.UpdateMapScreens(1.0f / 60.0f);
    EXPECT_EQ(app.GetLevelMap()->GetState(), cGameForm::kAppear);
    EXPECT_TRUE(log.Contains("Location \"location_nowhere\" has no level scene"));
}

// A location whose script is missing or does not compile would open as an
// empty level: no money, no goals, no buttons. The map stays, the log says
// why and the player is told.
TEST_F(ShellFlow, ALevelWhoseScriptDoesNotLoadLeavesTheMapShownAndTellsThePlayer) {
    // Both locations have a scene, so the missing scene cannot be the reason for refusing them.
    // The first has no script at all, and the second has one that breaks inside its parameter
    // list.
    test::TempDir dir;
    test::WriteFile(dir / "location_noscript.rscene", "<location_noscript/>");
    test::WriteFile(dir / "location_broken.rscene", "<location_broken/>");
    test::WriteFile(dir / "location_broken.lua", "function Initialize( load_xml('x') end");
    cScriptServer::Instance(); // knows the "lua" files before the folder is read
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(dir.Path()));
    std::vector<sOkMessage> told;
    // The handler writes into the local list by reference, so the earlier handler is kept here and
    // put back before the list goes out of scope.
    const OkMessageHandler before = SetOkMessageHandler([&](const sOkMessage& m) { told.push_back(m); });
    cGameApplication app;
    cGameFormSteps steps(&app);
    while (steps.RunStep()) {
    }
    app.GetScreen(cLevelMapForm::kFormName);
    cSceneManager::Instance()->Update(0.0f);
    ASSERT_NE(app.GetLevelMap(), nullptr);
    const struct {
        const char* location;
        const char* reason;
    } cases[] = {
        {"location_noscript", "Location \"location_noscript\" cannot run: it has no script"},
        {"location_broken", "Location \"location_broken\" cannot run: its script does not compile: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        // The list and the log are emptied for each case, so the single message and the reason
        // found below belong to this location and not to the one before.
        told.clear();
        log.Clear();
        // The case before ended with the map appearing again, so it has to be closed anew each
        // time.
        app.GetLevelMap()->Close();
        for (int frame = 0; frame < 600 && app.GetLevelMap()->IsVisible(); ++frame)
            cSceneManager::Instance()->Update(1.0f / 60.0f);
        ASSERT_FALSE(app.GetLevelMap()->IsVisible());
        cGameObject location(c.location, nullptr);
        app.OnLevelRun(&location);
        EXPECT_EQ(app.GetLevel(), nullptr);
        // The application's own pointer could be null while a level still existed, so the level
        // class is asked as well.
        EXPECT_EQ(cGameLevel::GetCurrent(), nullptr) << "no level was built";
        app.UpdateMapScreens(1.0f / 60.0f);
        EXPECT_EQ(app.GetLevelMap()->GetState(), cGameForm::kAppear);
        EXPECT_TRUE(log.Contains(c.reason));
        ASSERT_EQ(told.size(), 1u);
        // In the player's language: the box's words are text keys.
        EXPECT_EQ(told[0].kind, eMessageText::kTextKeys);
        EXPECT_EQ(told[0].title, "location_unavailable_title");
        EXPECT_EQ(told[0].text, "location_unavailable_text");
    }
    // The log was last cleared at the start of the broken script's case, so its lines are still
    // there after the loop.
    EXPECT_TRUE(log.Contains("location_broken:1:")) << "the compiler's own words, with the line";
    SetOkMessageHandler(before);
}

TEST_F(ShellFlow, GiftsAndAddsNeverWrapRound) {
    // Rows two to four would pass the limits of 32 bits and stop at them: INT_MAX - 50 plus 100
    // gives INT_MAX. The last row crosses zero and stays exact, -100 + 1000000 = 999900, so only a
    // real overflow is cut.
    const struct {
        int32_t value, add, sum;
    } cases[] = {
        {0, 100, 100},
        {INT_MAX - 50, 100, INT_MAX},
        {INT_MAX, 1000000, INT_MAX},
        {INT_MIN + 5, -100, INT_MIN},
        {-100, 1000000, 999900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " + " + std::to_string(c.add));
        EXPECT_EQ(SaturatingAdd(c.value, c.add), c.sum);
    }

    cGameApplication app;
    // Without a player the keys give nothing (and do not crash).
    app.AddWealthGift();
    app.AddPointsGift();
    cGameProfile profile;
    cGameProfile::s_current = &profile;
    // Both sums start 10 below the top, so a gift of any larger size must stop at INT_MAX, where
    // plain addition would overflow.
    profile.m_wealth = INT_MAX - 10;
    profile.m_researchPoints = INT_MAX - 10;
    app.AddWealthGift();
    app.AddPointsGift();
    EXPECT_EQ(profile.m_wealth, INT_MAX);
    EXPECT_EQ(profile.m_researchPoints, INT_MAX);
    // From a small start the gift shows its full size: 5 + 1000000 = 1000005. Without this check a
    // gift that simply set the maximum would pass too.
    profile.m_wealth = 5;
    app.AddWealthGift();
    EXPECT_EQ(profile.m_wealth, 1000005);
}

// The map's scripts (the trial house's round, the quests) change the
// player's progress as a level's do: before any level was played, and again
// after the main menu, where the level's hold on the progress ends.
TEST_F(ShellFlow, TheMapsScriptsReachThePlayersProgress) {
    // The script below calls add_param and is_level_completed, which the test does not register
    // itself, so the game's script functions are set up before the interface is made.
    cGameScriptAPI::Instance();
    cGameApplication app;
    cGameProfile profile;
    cGameProfile::s_current = &profile;
    // The script asks about level 1 by number, and the answer has to come from this record under
    // the name "location1", whose bronze cup counts as completed.
    profile.m_locationResults["location1"] = {cLocationResult::kBronze, 10};
    cScriptInterface* script = cScriptServer::Instance()->CreateInterface();
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(script->Run("function won() return is_level_completed(1) end"));
    // The second round matters most: OnMainMenu ended the first one, so OnPlay has to connect the
    // scripts to the player's progress again.
    for (const char* visit : {"the first visit", "after the main menu"}) {
        SCOPED_TRACE(visit);
        // Set anew each round, so both expect the same sum, 100 + 250 = 350, and a change lost in
        // the second round cannot hide behind the first.
        profile.m_wealth = 100;
        app.OnPlay(nullptr);
        ASSERT_TRUE(script->Run("add_param('wealth', 250)"));
        EXPECT_EQ(profile.m_wealth, 350);
        // A false answer makes Lua's assert raise an error, which Run reports as false, so the
        // script's result reaches the test without a return value.
        ASSERT_TRUE(script->Run("assert(won())"));
        app.OnMainMenu(nullptr);
    }
    cScriptServer::ReleaseInterface(script);
    // Cleared while the profile and the application still exist, so the hold on this player's
    // progress does not outlive them.
    cGameSide::Clear();
}

TEST_F(ShellFlow, TheFigureAnimationPlaysOnlyWhenTheFigureChanges) {
    cGameApplication app;
    cGameProfile profile;
    cGameProfile::s_current = &profile;
    // A bare form without children, so the handler also has to manage when the menu has no figure
    // or name object to change.
    cGameForm menu("menu", nullptr);
    // A female profile first: the application starts on "female", so nothing plays.
    profile.m_male = false;
    app.OnChangeProfile(&menu);
    // The figure the application remembers decides whether the next change counts as one. It
    // starts as female, so this first call leaves it as it was.
    EXPECT_FALSE(app.IsLastMale());
    profile.m_male = true;
    app.OnChangeProfile(&menu);
    EXPECT_TRUE(app.IsLastMale());
}

// The menu shows the player's name; with the last player removed, none.
TEST_F(ShellFlow, TheMenuNamesTheCurrentPlayerAndNobodyWithoutOne) {
    cGameApplication app;
    cGameForm menu("menu", nullptr);
    // Made as a child of the menu, because the handler looks for the label inside the form it is
    // given.
    cGameObject* name = new cGameObject("name", &menu);
    cGameProfile profile;
    profile.SetName(u"Ann");
    cGameProfile::s_current = &profile;
    app.OnChangeProfile(&menu);
    EXPECT_EQ(name->Properties().GetString("text"), "Ann");
    cGameProfile::s_current = nullptr;
    app.OnChangeProfile(&menu);
    // The text must be emptied, not just left alone, or the removed player's "Ann" would stay on
    // the menu.
    EXPECT_EQ(name->Properties().GetString("text"), "");
}

TEST_F(ShellFlow, LogoNumbersOutsideTheirRangeBecomeZero) {
    // Numbers from 0 to 99 pass and all else gives 0, so a caller cannot tell a bad text from a
    // real "0". The last text has fourteen digits, more than a 32-bit int holds, and must give 0
    // as well, not some wrapped number.
    const struct {
        const char* text;
        int logo;
    } cases[] = {{"7", 7}, {"99", 99}, {"0", 0}, {"", 0}, {"x3", 0}, {"100", 0}, {"-2", 0}, {"99999999999999", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseLogoNumber(c.text), c.logo);
    }
}

TEST_F(ShellFlow, TheSystemPointerBoxSetsTheSavedFlagOnlyForItsTwoYesTexts) {
    // Set before the option is bound, so the pointer flag being on afterwards shows that binding
    // takes over the value already in the configuration.
    cConfig::Instance()->SetString(kSystemCursorKey, "true");
    BindSystemCursorOption();
    EXPECT_TRUE(IsSystemCursorOn());
    EXPECT_TRUE(cConfig::Instance()->IsSavedKey(kSystemCursorKey));
    cGameObject box("systemcursor", nullptr);
    // Only the exact texts "1" and "true" switch the pointer on; other spellings such as "TRUE"
    // and "yes" count as off. The flag is on when the rows begin, so "0" is the first one that has
    // to change it.
    const struct {
        const char* checked;
        bool on;
    } cases[] = {{"1", true}, {"true", true}, {"0", false}, {"false", false}, {"TRUE", false}, {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checked);
        box.Properties().SetByName("checked", c.checked);
        OnSystemCursorCheck(&box);
        EXPECT_EQ(IsSystemCursorOn(), c.on);
        // The live flag and the configuration are checked separately, because changing only one of
        // them would make the choice differ after a restart.
        EXPECT_EQ(cConfig::Instance()->GetBool(kSystemCursorKey), c.on);
    }
}

// A plain test without the fixture: both functions only read the text they are given and need no
// scene, log or singletons.
TEST(GameMainSwitches, TheTextureTestIsAWholeArgumentAndTheHomepageOnlyGivesItsAddress) {
    const struct {
        // The switch may stand anywhere in the line but has to be a whole word: one letter more
        // behind it or in front of it makes it another argument.
        const char* line;
        bool test;
    } switches[] = {{"-ttest", true}, {"game -loc en -ttest", true}, {"-ttests", false}, {"x-ttest", false}, {"", false}};
    for (const auto& c : switches) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(IsTextureTestCommand(c.line), c.test);
    }
    // The rows show what the reader accepts: either kind of line end, other keys before the
    // address, spaces after it, a missing section header and any scheme. The key itself must be in
    // capitals, and a file without it gives an empty text.
    const struct {
        const char* file;
        const char* url;
    } links[] = {
        {"[InternetShortcut]\r\nURL=https://example.org/play\r\n", "https://example.org/play"},
        {"[InternetShortcut]\nIconIndex=0\nURL=mailto:team@example.org  \n", "mailto:team@example.org"},
        {"URL=file:///etc/passwd", "file:///etc/passwd"},
        {"[InternetShortcut]\n", ""},
        {"", ""},
        {"url=http://lower.example", ""},
    };
    for (const auto& c : links) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ReadShortcutUrl(c.file), c.url);
    }
}

TEST_F(ShellFlow, ASecondLevelReplacesTheFirstAndTheFirstGoesAtTheNextUpdate) {
    test::TempDir dir;
    test::MakeDirs(dir / "data");
    test::WriteFile(dir / "data/location1.rscene", "<location1><object name=\"ground\"/></location1>");
    test::WriteFile(dir / "data/location2.rscene", "<location2><object name=\"ground\"/></location2>");
    // A location runs only with its script.
    test::WriteFile(dir / "data/location1.lua", "");
    test::WriteFile(dir / "data/location2.lua", "");
    // The script server has to exist before the folder is added, or the "lua" files would not be
    // known when the folder is read.
    cScriptServer::Instance();
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(dir / "data"));
    cGameApplication app;
    cGameObject first("location1", nullptr);
    cGameObject second("location2", nullptr);
    app.OnLevelRun(&first);
    ASSERT_NE(app.GetLevel(), nullptr);
    EXPECT_EQ(app.GetLevel()->GetName(), "location1");
    cSceneManager::Instance()->Update(0.0f);
    // Kept because the application forgets the first level once the second one runs. The pointer
    // may be used only until the next update, which deletes the object.
    cGameLevel* firstLevel = app.GetLevel();
    ASSERT_NE(firstLevel->GetParent(), nullptr) << "the level is in the tree after the update";
    // A handle can still be looked up after its object is gone and then gives null, so it can
    // prove the deletion where the raw pointer could not.
    const int32_t firstHandle = ObjectHandles::Get(firstLevel);

    app.OnLevelRun(&second);
    ASSERT_NE(app.GetLevel(), nullptr);
    EXPECT_EQ(app.GetLevel()->GetName(), "location2");
    // The first level is only marked here and stays in memory until the update, so code still
    // running inside it is not left without its object.
    EXPECT_TRUE(firstLevel->IsMarkedForDeletion());
    cSceneManager::Instance()->Update(0.0f);
    EXPECT_EQ(ObjectHandles::Find(firstHandle), nullptr);
    EXPECT_EQ(app.GetLevel()->GetParent(), cSceneManager::Instance()->GetCamera());
}

TEST_F(ShellFlow, LeavingALevelRecordsItUnlocksWhatItsCupAllowsShowsTheMapAndSaves) {
    test::TempDir dir;
    // The player's file goes to the test's own folder.
    cConfig::Instance()->SetString(cConfig::kEngineDirectory, dir.Path());
    test::MakeDirs(dir / "data");
    test::WriteFile(dir / "data/location1.rscene", "<location1><object name=\"ground\"/></location1>");
    // Items opening after locations 0, 1 and 2.
    test::WriteFile(dir / "data/upgrade_buttons.xml",
                    "<upgrade_buttons><group><button name=\"first\"/></group>"
                    "<group><button name=\"second\" opens_after=\"1\"/></group>"
                    "<group><button name=\"third\" opens_after=\"2\"/></group></upgrade_buttons>");
    test::WriteFile(dir / "data/location1.lua", "");
    cScriptServer::Instance();
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(dir / "data"));
    cGameApplication app;
    cGameFormSteps steps(&app);
    while (steps.RunStep()) {
    }
    app.GetScreen(cLevelMapForm::kFormName);
    cSceneManager::Instance()->Update(0.0f);
    ASSERT_NE(app.GetLevelMap(), nullptr);

    cGameProfile profile;
    profile.SetName(u"Ola");
    cGameProfile::s_current = &profile;
    // All three items start locked at -1; an item that opens goes to 0.
    profile.m_researchLevels = {{"first", -1}, {"second", -1}, {"third", -1}};
    cGameObject location("location1", nullptr);
    app.OnLevelRun(&location);
    cSceneManager::Instance()->Update(0.0f);
    cGameLevel* level = app.GetLevel();
    ASSERT_NE(level, nullptr);
    // The level brought a cup for location 1; the in-game menu's "Map" ends it.
    profile.LocationResult(1).m_cup = cLocationResult::kBronze;
    log.Clear();
    // This one call has to do everything checked below: record the level, open the items, close
    // the level, bring the map back and save the player.
    level->OnMap();

    EXPECT_EQ(profile.m_completedLevel, "location1");
    EXPECT_EQ(level->GetState(), cGameForm::kDisappear) << "the level closes";
    // The first item names no location and so needs no cup, the second needs the cup of location
    // 1, which was just won, and the third has to wait for location 2.
    EXPECT_EQ(profile.m_researchLevels["first"], 0);
    EXPECT_EQ(profile.m_researchLevels["second"], 0);
    EXPECT_EQ(profile.m_researchLevels["third"], -1) << "not before location 2 has a cup";
    EXPECT_EQ(app.GetLevelMap()->GetState(), cGameForm::kAppear);
    EXPECT_TRUE(log.Contains(cGameApplication::kMapShownLine));
    EXPECT_TRUE(log.Contains("Progress saved for Ola"));
    // The log line alone would not prove that anything was written, so the file itself is looked
    // for.
    EXPECT_TRUE(std::filesystem::exists(profile.GetFilePath()));
    // Locals go in reverse order, so the profile is destroyed before the application. Clearing the
    // pointer here keeps the application's destructor from finding a dead player.
    cGameProfile::s_current = nullptr;
}

TEST_F(ShellFlow, TheQuestsWaitWhileAStoryScreenIsUp) {
    cGameApplication app;
    cGameFormSteps steps(&app);
    while (steps.RunStep()) {
    }
    app.GetScreen(cGlobalPanel::kFormName);
    cSceneManager::Instance()->Update(0.0f);
    // No menu scene here: a bare menu stands in for it.
    auto* menu = new cMainMenuForm();
    // The menu hangs under the camera like the other screens, and the application is told of it
    // separately, because the loader found no menu scene to build one from.
    menu->SetParent(cSceneManager::Instance()->GetCamera(), false);
    app.SetMainMenu(menu);
    ASSERT_NE(app.GetGlobalPanel(), nullptr);
    cGameProfile profile;
    cGameProfile::s_current = &profile;
    // The player is on the levels map: the menu has gone, the panel works.
    app.GetMainMenu()->SelectState(cGameForm::kHidden);
    app.GetGlobalPanel()->SelectState(cGameForm::kWorking);
    if (app.GetEffect())
        app.GetEffect()->SelectState(cGameForm::kHidden);
    // Asserted first, because the false answers below would prove nothing if the quests were held
    // up by something else.
    ASSERT_TRUE(app.QuestsMayRun());

    // Two screens, one closing over the other: the quests wait for both.
    cGameForm letter("letter", nullptr), talk("talk", nullptr);
    cDialogManager* dialogs = cDialogManager::Instance();
    dialogs->OnScreenShown(&talk);
    EXPECT_FALSE(app.QuestsMayRun());
    dialogs->OnScreenShown(&letter);
    dialogs->OnScreenClosed(&letter);
    // The talk screen was shown first and is still open under the closed letter. A single flag
    // cleared at any closing would let the quests run here, so the open screens have to be tracked
    // one by one.
    EXPECT_FALSE(app.QuestsMayRun());
    dialogs->OnScreenClosed(&talk);
    EXPECT_TRUE(app.QuestsMayRun());
    cGameProfile::s_current = nullptr;
}
