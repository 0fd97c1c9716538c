// The quests: loading from the profile, the events they hear, their
// bubbles, arrows and click checks, on the sample level "location1" with the
// sample quests and small quests written by the tests.
#include <algorithm>
#include <functional>

#include "engine/input/InputManager.h"
#include "engine/math/Matrix.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptResource.h"
#include "engine/script/ScriptServer.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/QuestManager.h"
#include "game/progress/ProgressLimits.h"
#include "tests/game/level/LevelFormFixture.h"

namespace leveltest {
namespace {

// Stand-ins for the shell's story screens while a test needs them: each
// notes its call, and a dialog closes at once, calling its callback back.
std::string g_storyScreens;
void NoteStoryDialog(cScriptArgs* args) {
    std::string name, callback;
    args->GetString(1, name);
    args->GetString(2, callback);
    g_storyScreens += "dialog " + name + ";";
    if (cScriptInterface* script = cScriptServer::Instance()->FindInterface(*args))
        script->Call(callback);
}

// The level's stop_level as a stand-in: each call noted, "true;" or "false;".
std::string g_levelHolds;
void NoteLevelHold(cScriptArgs* args) {
    bool frozen = false;
    args->GetBool(1, frozen);
    g_levelHolds += frozen ? "true;" : "false;";
}

struct sStoryScreenStandIns {
    sStoryScreenStandIns() {
        g_storyScreens.clear();
        g_levelHolds.clear();
        cScriptServer::Instance()->RegisterFunction("show_dialog", MakeFunctionDelegate(&NoteStoryDialog));
        cScriptServer::Instance()->RegisterFunction("stop_level", MakeFunctionDelegate(&NoteLevelHold));
    }
    ~sStoryScreenStandIns() {
        cScriptServer::Instance()->RegisterFunction("show_dialog", cDelegatePtr());
        cScriptServer::Instance()->RegisterFunction("stop_level", cDelegatePtr());
        g_storyScreens.clear();
        g_levelHolds.clear();
    }
};

// The hidden-object round as a stand-in: it is found through at once and
// calls the quest back.
void FinishRoundAtOnce(cScriptArgs* args) {
    std::string name, callback;
    args->GetString(1, name);
    args->GetString(2, callback);
    g_storyScreens += "round " + name + ";";
    if (cScriptInterface* script = cScriptServer::Instance()->FindInterface(*args))
        script->Call(callback);
}

struct sRoundStandIn {
    sRoundStandIn() { cScriptServer::Instance()->RegisterFunction("show_ispy", MakeFunctionDelegate(&FinishRoundAtOnce)); }
    ~sRoundStandIn() { cScriptServer::Instance()->RegisterFunction("show_ispy", cDelegatePtr()); }
};

class Quests : public LevelForm {
protected:
    void SetUp() override {
        // The tests' own quests, in the game folder before it is read.
        test::MakeDirs(m_dir / "game");
        WriteQuest("talker", R"(
function on_init() add_dialog_form("talk") add_dialog_form("talk_r") end
function on_demand(q) quest_display_dlg("sam", "talk", "hi", "a1") end
)");
        WriteQuest("alpha", R"(
function on_init() note("alpha init") end
function resume() note("alpha resume") end
function on_timer() note("alpha timer") end
function on_level_complete(l) note("alpha end " .. l) end
function on_level_start(l) note("alpha start") return false end
)");
        WriteQuest("beta", R"(
function on_init() note("beta init") end
function on_timer() note("beta timer") end
function on_level_start(l) note("beta start") return true end
function on_character_click(c) note("beta click " .. c) end
)");
        // Two quests that check each other.
        WriteQuest("ping", "function on_demand(q) note('ping') quest_check('pong') quest_check('pong') end");
        WriteQuest("pong", "function on_demand(q) note('pong') quest_check('ping') end");
        WriteQuest("clicker", R"(
function on_init() check_click("hq_marker", "got") end
function got() note("got") end
)");
        // The pointer's mesh and bob, and the village's and the ski slope's fields, from the
        // sample's descriptions.
        test::MakeDirs(m_dir / "game/models");
        for (const char* models : {"quest_models", "location2_models", "location4_models"}) {
            gscenefix::cGSceneBuilder builder;
            std::string error;
            ASSERT_TRUE(gscenefix::BuildFromText(
                test::ReadFile(test::SourceDir() + "/tools/scenec/sample/" + models + ".txt"), builder, &error))
                << error;
            ASSERT_TRUE(builder.WriteFile(m_dir / ("game/models/" + std::string(models) + ".gscene"), &error))
                << error;
        }
        LevelForm::SetUp();
        cGameScriptAPI::Instance(); // the game's functions, as the start-up makes them before the quests
        quests = cQuestManager::Instance();
    }
    // A quest script in the game folder; its functions note their calls in
    // the quest progress of "log" ("on_init;on_timer;...").
    void WriteQuest(const std::string& name, const std::string& body) {
        test::WriteFile(m_dir / ("game/" + name + ".lua"),
                        "local function note(s) quest_progress('log', quest_get_progress('log') .. s .. ';') end\n" + body);
    }
    std::string Noted() { return profile.m_questProgress["log"]; }
    void Start(const std::vector<std::string>& active) {
        profile.m_activeQuests = active;
        quests->Reset();
        quests->Update(kStep);
        manager->Update(0.0f); // the quests' forms arrive in the tree
    }
    // One frame of the quests with the left button going down (or not) and
    // the pick ray straight into the screen at (x, y).
    void ClickAt(float x, float y, bool press = true) {
        manager->SetPickRay(cRay(cVector3(x, y, -5000), cVector3(0, 0, 10000)));
        cInputManager::Instance()->SetMouseButton(cInputManager::kMouseLeft, false);
        cInputManager::Instance()->SetMouseButton(cInputManager::kMouseLeft, press);
        quests->Update(kStep);
        cInputManager::Instance()->SetMouseButton(cInputManager::kMouseLeft, false);
    }
    test::FakeQuestDialog* Bubble(const std::string& name) {
        return dynamic_cast<test::FakeQuestDialog*>(quests->FindDialog(name));
    }

    cQuestManager* quests = nullptr;
};

// A new player is greeted with no click; "Later" waits for a click on Mira,
// "Yes" tells the story and points at the first location; in the first camp
// the steps follow the camp's start; once the camp is over Mira's help can
// be asked for again.
TEST_F(Quests, TheWelcomeQuestGreetsByItselfAndLeadsThroughTheFirstCamp) {
    sStoryScreenStandIns storyScreens;
    Start({"quest_intro"});
    ASSERT_TRUE(quests->IsLoaded("quest_intro"));
    EXPECT_EQ(profile.m_questStartup["quest_intro"], "on_resume") << "a new start resumes";
    EXPECT_EQ(profile.m_enabledCharacters, (std::vector<std::string>{"mira", "tomas"}));
    for (const char* host : {"mira", "tomas"})
        EXPECT_EQ(profile.m_characterQuests[host], std::vector<std::string>{"quest_intro"}) << host;
    EXPECT_NE(std::find(side.log.begin(), side.log.end(), "GlobalPanel.RefreshCharacters"), side.log.end());
    for (const char* form : {"quest_bubble", "quest_bubble_r", "quest_note", "quest_note_r"})
        ASSERT_NE(Bubble(form), nullptr) << form;
    EXPECT_EQ(Bubble("quest_bubble")->GetParent(), camera) << "forms go under the camera, which draws them";
    ASSERT_NE(quests->FindScene("super_arrow"), nullptr);
    ASSERT_NE(quests->FindScene("super_arrow2"), nullptr);
    EXPECT_NE(quests->FindScene("super_arrow2")->FindChild("arrow"), nullptr) << "the second arrow is the first's scene";
    // The greeting, asked at once.
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "greeting");
    EXPECT_EQ(Bubble("quest_bubble")->message, "quests\\intro\\hello");
    EXPECT_EQ(Bubble("quest_bubble")->answers, (std::vector<std::string>{"on_show_around", "on_later"}));
    EXPECT_TRUE(quests->IsDialogManualStop());

    // On the map, both hosts stand in the panel's right-hand slots.
    side.globalPanel.visible = true;
    side.globalPanel.characters = {"mira", "tomas"};
    side.log.clear();
    quests->OnCharacterClick("tomas");
    ASSERT_FALSE(side.log.empty());
    EXPECT_EQ(side.log.back(), "GlobalPanel.ShowCharacterBubble tomas");
    EXPECT_EQ(Bubble("quest_note_r")->message, "quests\\intro\\advice");
    EXPECT_EQ(Bubble("quest_note_r")->answers, std::vector<std::string>{"on_note_read"});

    // "Later" puts the question off until Mira is clicked again.
    test::FakeQuestDialog* bubble = Bubble("quest_bubble");
    bubble->Show();
    bubble->Answer(1);
    EXPECT_EQ(bubble->GetState(), cGameForm::kDisappear) << "stopped by hand, closed by dlg_close";
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "later");
    for (int i = 0; i < 61; ++i)
        quests->Update(kStep);
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "later") << "no second question by itself";
    quests->OnCharacterClick("mira");
    EXPECT_EQ(side.log.back(), "GlobalPanel.ShowCharacterBubble mira");
    bubble = Bubble("quest_bubble_r");
    EXPECT_EQ(bubble->message, "quests\\intro\\hello");

    // "Yes": the story (its stand-in closes at once), then a word on the first location.
    bubble->Show();
    bubble->Answer(0);
    EXPECT_EQ(g_storyScreens, "dialog intro;");
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "to_location");
    EXPECT_EQ(Bubble("quest_note_r")->message, "quests\\intro\\go");
    EXPECT_EQ(quests->GetClickTarget(), nullptr) << "the map keeps every click";

    // The first camp opens as usual; once its goals are read Start is pointed at.
    EXPECT_FALSE(quests->OnLevelStart("location1"));
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "camp");
    side.globalPanel.visible = false;
    cGameLevel* level = Build("location1");
    level->UpdateHierarchy(true, true);
    for (int i = 0; i < 62; ++i)
        quests->Update(kStep);
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "camp") << "nothing before the camp asks";
    RunScript("quest_check('quest_intro')");
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "camp_start");
    EXPECT_EQ(Bubble("quest_note")->message, "quests\\intro\\start");
    RunScript("quest_check('quest_intro')");
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "camp_start") << "the start is pointed at once";
    EXPECT_EQ(quests->GetClickTarget(), nullptr) << "the camp keeps every click";
    // The note goes with the player's next click: on to the Lodge button.
    test::FakeQuestDialog* note = Bubble("quest_note");
    note->Show();
    note->Answer(0);
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "camp_lodge");
    EXPECT_EQ(note->message, "quests\\intro\\lodge");
    note->Answer(0);
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "camp_place");
    // The first lodge stands (the camp's script asks at every building it
    // finishes): the rating buildings' tab next, since lodges alone never
    // raise the number of guests. Said once.
    RunScript("quest_check('quest_intro')");
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "camp_rating");
    EXPECT_EQ(note->message, "quests\\intro\\rating");
    note->Answer(0);
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "camp_rated");
    RunScript("quest_check('quest_intro')");
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "camp_rated") << "a later building brings no second note";

    // The camp over: the quest stays, and Mira's help is there for the asking.
    profile.m_completedLevel = "location1";
    quests->Update(kStep);
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "done");
    EXPECT_TRUE(quests->IsLoaded("quest_intro"));
    side.globalPanel.visible = true;
    quests->OnCharacterClick("mira");
    EXPECT_EQ(Bubble("quest_note_r")->message, "quests\\intro\\help");
    EXPECT_FALSE(quests->OnLevelStart("location1"));
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "done") << "a played camp is not led again";

    RunScript("release_build()");
    EXPECT_EQ(side.buildMode.stops, 1);
}

// A camp's note still up when the camp is won (the results closed from the
// keyboard, no click to take the note) goes with the camp, not onto the map.
TEST_F(Quests, TheCampsNoteGoesWhenTheCampIsWon) {
    profile.m_questStartup["quest_intro"] = "on_resume";
    profile.m_questProgress["quest_intro"] = "camp";
    Start({"quest_intro"});
    RunScript("quest_check('quest_intro')");
    test::FakeQuestDialog* note = Bubble("quest_note");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->message, "quests\\intro\\start");
    note->Show();
    ASSERT_TRUE(note->IsVisible());
    profile.m_completedLevel = "location1";
    quests->Update(kStep);
    EXPECT_EQ(profile.m_questProgress["quest_intro"], "done");
    EXPECT_TRUE(note->GetState() == cGameForm::kDisappear || note->GetState() == cGameForm::kClosed ||
                !note->IsVisible())
        << "state " << note->GetState();
}

// A restart from the camp's in-game menu leads the guide from its first
// step again, as a new start of the camp from the map does: Start, then
// the Lodge button, not the rating tab with nothing built. A played camp is
// not led again; a note or arrow of the old run goes.
TEST_F(Quests, TheCampsRestartLeadsTheGuideFromItsFirstStep) {
    const struct {
        const char* reached;
        const char* after;
    } cases[] = {
        {"camp_start", "camp"}, {"camp_lodge", "camp"}, {"camp_place", "camp"},
        {"camp_rating", "camp"}, {"camp_rated", "camp"}, {"done", "done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reached);
        profile.m_questStartup["quest_intro"] = "on_resume";
        profile.m_questProgress["quest_intro"] = "to_location";
        Start({"quest_intro"});
        EXPECT_FALSE(quests->OnLevelStart("location1"));
        cGameLevel* level = Build("location1");
        level->Show();
        level->Show();
        EXPECT_EQ(profile.m_questProgress["quest_intro"], "camp") << "the first start leaves the map's step";
        profile.m_questProgress["quest_intro"] = c.reached;
        test::FakeQuestDialog* note = Bubble("quest_note");
        ASSERT_NE(note, nullptr);
        note->Show();
        cGameForm* arrow = quests->FindScene("super_arrow");
        ASSERT_NE(arrow, nullptr);
        arrow->Show();
        level->OnRestart();
        EXPECT_EQ(profile.m_questProgress["quest_intro"], c.after);
        if (std::string(c.after) == "camp") {
            EXPECT_TRUE(note->GetState() == cGameForm::kDisappear || note->GetState() == cGameForm::kClosed ||
                        !note->IsVisible())
                << "the old run's note goes (state " << note->GetState() << ")";
            EXPECT_EQ(arrow->GetState(), cGameForm::kDisappear) << "and its arrow";
            // The camp's start asks the guide (on_game_started).
            RunScript("quest_check('quest_intro')");
            EXPECT_EQ(profile.m_questProgress["quest_intro"], "camp_start");
            EXPECT_EQ(note->message, "quests\\intro\\start");
        }
        level->MarkForDeletion();
        Steps(1);
    }
}

TEST_F(Quests, TheBubbleSideFollowsTheCharactersPlaceOnTheShownPanel) {
    Start({"talker"});
    struct sCase {
        bool panelShown;
        std::vector<std::string> characters;
        const char* form;
        bool asBubble;
    } cases[] = {
        {false, {"sam"}, "talk", false},
        {true, {"sam"}, "talk_r", true},
        {true, {}, "talk", false}, // not on the panel: no side
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.form);
        side.log.clear();
        side.globalPanel.visible = c.panelShown;
        side.globalPanel.characters = c.characters;
        RunScript("quest_check('talker')");
        test::FakeQuestDialog* bubble = Bubble(c.form);
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->message, "hi");
        EXPECT_EQ(bubble->answers, std::vector<std::string>{"a1"});
        const bool shownAsBubble = !side.log.empty() && side.log.back() == "GlobalPanel.ShowCharacterBubble sam";
        EXPECT_EQ(shownAsBubble, c.asBubble);
        EXPECT_EQ(bubble->GetState() == cGameForm::kAppear, !c.asBubble);
        bubble->SelectState(cGameForm::kHidden);
    }
    RunScript("quest_display_dlg('sam', 'nobody', 'x')");
    EXPECT_EQ(Bubble("nobody"), nullptr) << "a dialog never made shows nothing";
}

TEST_F(Quests, QuestsLoadAtTheNextUpdateWithTheirStartupFunctionAndGoAtTheOneAfterRemoval) {
    Start({"alpha", "missing", "beta"});
    EXPECT_EQ(Noted(), "alpha init;beta init;") << "a quest without a script is passed over";
    EXPECT_EQ(quests->GetLoadedQuests(), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(profile.m_activeQuests.size(), 3u) << "the missing one is tried again at the next reset";

    profile.m_questProgress["log"].clear();
    for (int i = 0; i < 61; ++i)
        quests->Update(kStep);
    EXPECT_EQ(Noted(), "alpha timer;beta timer;") << "one on_timer a second, in load order";

    profile.m_questProgress["log"].clear();
    EXPECT_TRUE(quests->OnLevelStart("location1"));
    profile.m_characterQuests["ann"] = {"beta", "alpha"};
    quests->OnCharacterClick("ann");
    quests->OnCharacterClick("nobody");
    profile.m_completedLevel = "location1";
    quests->Update(kStep);
    EXPECT_EQ(Noted(), "alpha start;beta start;beta click ann;alpha end location1;");
    EXPECT_TRUE(profile.m_completedLevel.empty());
    EXPECT_TRUE(profile.m_characterQuests["nobody"].empty());

    profile.m_questStartup["alpha"] = "resume";
    profile.m_questProgress["log"].clear();
    Start({"alpha"});
    EXPECT_EQ(Noted(), "alpha resume;") << "a recorded startup function replaces on_init";
    EXPECT_EQ(quests->GetLoadedQuests(), std::vector<std::string>{"alpha"});
}

TEST_F(Quests, AddingAQuestTwiceOrAddingAndRemovingItInOneFrame) {
    Start({});
    RunScript("allow_control(false)");
    EXPECT_FALSE(quests->IsControlAllowed());
    RunScript("quest_add('quest_extra')");
    EXPECT_EQ(profile.m_activeQuests, std::vector<std::string>{"quest_extra"});
    EXPECT_EQ(quests->GetTimer(), 0.0f) << "every quest hears on_timer at the next update";
    EXPECT_FALSE(quests->IsControlAllowed());
    RunScript("quest_add('quest_extra')");
    EXPECT_EQ(profile.m_activeQuests.size(), 1u);
    EXPECT_EQ(quests->GetPending().size(), 1u);
    EXPECT_TRUE(quests->IsControlAllowed()) << "adding an active quest gives control back";
    quests->Update(kStep);
    EXPECT_TRUE(quests->IsLoaded("quest_extra"));

    profile.m_activeQuests.clear();
    Start({});
    profile.m_questProgress.clear();
    RunScript("quest_add('quest_extra'); quest_remove('quest_extra')");
    EXPECT_TRUE(profile.m_activeQuests.empty());
    quests->Update(kStep);
    EXPECT_EQ(profile.m_questProgress["quest_extra"], "started") << "loaded, its on_init ran";
    EXPECT_FALSE(quests->IsLoaded("quest_extra")) << "and unloaded in the same update";
    RunScript("quest_remove('quest_extra')");
    EXPECT_TRUE(quests->GetPending().empty());
}

// The story's moments inside a level come after seconds of play, which the
// location's script reports (quest_check at each second of its clock), so
// that the goals window a player reads before Start never has one over it.
TEST_F(Quests, TheSummitTalkWaitsForSecondsOfPlayNotOfTheLevelShown) {
    const sStoryScreenStandIns screens;
    Start({"quest_story"});
    ASSERT_TRUE(quests->IsLoaded("quest_story"));
    EXPECT_FALSE(quests->OnLevelStart("location5"));
    const auto play = [&](bool running, int seconds) {
        for (int s = 0; s < seconds; ++s) {
            for (int frame = 0; frame < 4; ++frame)
                quests->Update(0.25f);
            if (running)
                RunScript(R"(quest_check("quest_story"))");
        }
    };
    play(false, 60);
    EXPECT_EQ(g_storyScreens, "") << "a minute before Start";
    play(true, 14);
    EXPECT_EQ(g_storyScreens, "") << "14 s of play";
    play(true, 1);
    EXPECT_EQ(g_storyScreens, "dialog summit;") << "at 15 s of play";
    EXPECT_EQ(g_levelHolds, "true;false;") << "the level held while the hosts talk";
    play(true, 30);
    EXPECT_EQ(g_storyScreens, "dialog summit;") << "once";
}

// The ranger pays for his things once: money for the forest lake while it
// is played, map money when he was asked from the map.
TEST_F(Quests, TheRangerPaysForHisThingsOnceInTheLevelOrOnTheMap) {
    const sStoryScreenStandIns screens;
    const sRoundStandIn round;
    const struct {
        const char* what;
        bool inTheLevel;
        int money, wealth;
    } cases[] = {
        {"asked in the forest lake", true, 4000, 0},
        {"asked again from the map", false, 0, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_storyScreens.clear();
        g_levelHolds.clear();
        side.hud.money = 0;
        profile.m_wealth = 0;
        profile.m_questStartup.clear();
        profile.m_questProgress["quest_story"] = c.inTheLevel ? "" : "ranger;";
        // The welcome quest, its greeting long answered, makes the bubbles.
        profile.m_questStartup["quest_intro"] = "on_resume";
        profile.m_questProgress["quest_intro"] = "done";
        Start({"quest_intro", "quest_story"});
        ASSERT_TRUE(quests->IsLoaded("quest_story"));
        if (c.inTheLevel) {
            EXPECT_FALSE(quests->OnLevelStart("location3"));
            for (int second = 0; second < 15; ++second)
                RunScript(R"(quest_check("quest_story"))");
        } else {
            side.globalPanel.visible = true;
            side.globalPanel.characters = {"mira", "tomas", "ranger"};
            quests->OnCharacterClick("ranger");
        }
        test::FakeQuestDialog* bubble = Bubble("quest_bubble");
        if (!c.inTheLevel)
            bubble = Bubble("quest_bubble_r");
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->message, "quests\\story\\lost");
        bubble->Show();
        bubble->Answer(0);
        EXPECT_EQ(g_storyScreens, "round ispy_round;");
        EXPECT_EQ(g_levelHolds, c.inTheLevel ? "true;false;" : "") << "the level held while the round is up";
        EXPECT_EQ(side.hud.money, c.money);
        EXPECT_EQ(profile.m_wealth, c.wealth);
        // Asked once more, the round pays nothing again.
        quests->OnCharacterClick("ranger");
        EXPECT_EQ(g_storyScreens, "round ispy_round;") << "no second question once found";
        RunScript(R"(quest_check("quest_story"))");
        EXPECT_EQ(side.hud.money, c.money);
        EXPECT_EQ(profile.m_wealth, c.wealth);
        side.globalPanel.visible = false;
        side.globalPanel.characters.clear();
        profile.m_questProgress.erase("quest_story");
    }
}

// The ranger's offer is the forest lake's until the player answers it: a
// lake left before the answer (for the map, or with the game's window
// closed) offers it again in its next play; once answered, it waits for a
// click on the ranger instead.
TEST_F(Quests, TheRangersOfferComesBackInTheNextPlayUntilItIsAnswered) {
    const struct {
        const char* what;
        bool gameClosed;
    } cases[] = {
        {"the lake left for the map", false},
        {"the game closed over the offer", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        profile.m_questStartup.clear();
        profile.m_questProgress.erase("quest_story");
        profile.m_questStartup["quest_intro"] = "on_resume";
        profile.m_questProgress["quest_intro"] = "done";
        Start({"quest_intro", "quest_story"});
        ASSERT_TRUE(quests->IsLoaded("quest_story"));
        // Plays the forest lake for 15 seconds; whether the ranger asked.
        auto playLake = [&] {
            test::FakeQuestDialog* bubble = Bubble("quest_bubble");
            if (!bubble)
                return false;
            bubble->message.clear();
            EXPECT_FALSE(quests->OnLevelStart("location3"));
            for (int second = 0; second < 15; ++second)
                RunScript(R"(quest_check("quest_story"))");
            const bool asked = bubble->message == "quests\\story\\lost";
            bubble->message.clear();
            for (int second = 0; second < 5; ++second)
                RunScript(R"(quest_check("quest_story"))");
            EXPECT_EQ(bubble->message, "") << "asked once a play, not at every second after";
            return asked;
        };
        ASSERT_TRUE(playLake()) << "the first play";
        // Left unanswered.
        if (c.gameClosed) {
            Start({"quest_intro", "quest_story"});
            ASSERT_TRUE(quests->IsLoaded("quest_story"));
        } else {
            profile.m_completedLevel = "location3";
            quests->Update(kStep);
        }
        ASSERT_TRUE(playLake()) << "a later play asks again";
        // "Later" answers it: the next plays leave the player alone.
        test::FakeQuestDialog* bubble = Bubble("quest_bubble");
        bubble->Show();
        bubble->Answer(1);
        profile.m_completedLevel = "location3";
        quests->Update(kStep);
        EXPECT_FALSE(playLake()) << "answered once, not asked again unasked";
        EXPECT_NE(std::find(profile.m_enabledCharacters.begin(), profile.m_enabledCharacters.end(), "ranger"),
                  profile.m_enabledCharacters.end())
            << "he waits on the map";
        profile.m_enabledCharacters.clear();
    }
}

// Mira says a thing the first time it matters, once to each player: the
// research cards after the camp's opening movie, upgrades on the map before
// the ski slope, the income figure, the first breakdown, the first swimmer
// in trouble and the first ski school in the meadow village.
TEST_F(Quests, MiraSaysEachNewThingOnceWhenItFirstMatters) {
    profile.m_questStartup["quest_intro"] = "on_resume";
    profile.m_questProgress["quest_intro"] = "done";
    Start({"quest_intro", "quest_story"});
    ASSERT_TRUE(quests->IsLoaded("quest_story"));
    profile.m_materials = 30; // no word on materials running low
    test::FakeQuestDialog* note = Bubble("quest_note");
    ASSERT_NE(note, nullptr);
    const auto said = [&](const std::string& what) {
        note->message.clear();
        if (what == "movie") {
            // The movie screen calls the story back when the movie is over.
            const cResourcePtr<cScriptResource> story("quest_story");
            ASSERT_TRUE(story && story->GetInterface());
            story->GetInterface()->Call("on_movie_over");
        } else if (what == "ski slope ahead") {
            profile.m_locationResults["location3"] = {cLocationResult::kBronze, 10};
            profile.m_completedLevel = "location3";
            quests->Update(kStep);
        } else {
            cGameLevel* level = Build("location2");
            ASSERT_NE(level, nullptr);
            cScriptInterface* script = level->GetScriptInterface();
            ASSERT_NE(script, nullptr);
            if (what == "notice read") {
                script->Call("OnNoticeClosed");
            } else if (what == "swimmer in trouble") {
                script->Call("OnTouristDrow");
            } else if (what == "first ski school") {
                // A lodge first: what the village builds before then says nothing.
                script->Call("OnBuildComplete");
                EXPECT_EQ(note->message, "") << "a lodge is no ski school";
                ASSERT_NE(level->GetGrid().PlaceBuilding(24 * 6 + 10, "income_button_0", true), nullptr);
                script->Call("OnBuildComplete");
            } else {
                script->Run("set_loc_var('last_built', '1') set_loc_var('ticks', '89')");
                script->Call("OnTimer");
            }
        }
    };
    const struct {
        const char* what;
        const char* tip;
    } moments[] = {
        {"movie", "quests\\tips\\research"},
        {"ski slope ahead", "quests\\tips\\upgrades"},
        {"notice read", "quests\\tips\\income"},
        {"breakdown", "quests\\tips\\breakdown"},
        {"swimmer in trouble", "quests\\tips\\drowning"},
        {"first ski school", "quests\\tips\\ski_school"},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.what);
        ASSERT_NO_FATAL_FAILURE(said(m.what));
        EXPECT_EQ(note->message, m.tip);
        EXPECT_EQ(note->answers, std::vector<std::string>{"on_tip_read"});
    }
    for (const auto& m : moments) {
        SCOPED_TRACE(std::string(m.what) + ", again");
        ASSERT_NO_FATAL_FAILURE(said(m.what));
        EXPECT_EQ(note->message, "") << "said once";
    }
    EXPECT_EQ(profile.m_questProgress["tips"], ";research;upgrades;income;breakdown;drowning;ski_school;");
}

// A note of Mira's that comes while another is up waits for it to be read
// (the first swimmer came while the income note was still up, and the
// income note went unread); left unread, a note gives way after a while.
TEST_F(Quests, ANoteThatComesWhileAnotherIsUpWaitsForIt) {
    profile.m_questStartup["quest_intro"] = "on_resume";
    profile.m_questProgress["quest_intro"] = "done";
    Start({"quest_intro", "quest_story"});
    profile.m_materials = 30; // no word on materials running low
    test::FakeQuestDialog* note = Bubble("quest_note");
    ASSERT_NE(note, nullptr);
    cGameLevel* level = Build("location2");
    ASSERT_NE(level, nullptr);
    cScriptInterface* script = level->GetScriptInterface();
    ASSERT_NE(script, nullptr);
    script->Call("OnTimer"); // the notice comes with the first second of play
    script->Call("OnNoticeClosed");
    EXPECT_EQ(note->message, "quests\\tips\\income");
    script->Call("OnTouristDrow");
    EXPECT_EQ(note->message, "quests\\tips\\income") << "the income note stays up";
    script->Call("on_tip_read");
    EXPECT_EQ(note->message, "quests\\tips\\drowning") << "once it is read, the next";

    // The first breakdown while the swimmer's note is left unread.
    script->Run("set_loc_var('last_built', '1') set_loc_var('ticks', '89')");
    script->Call("OnTimer");
    for (int second = 1; second < 12; ++second) {
        EXPECT_EQ(note->message, "quests\\tips\\drowning") << second << " s";
        script->Call("OnTimer");
    }
    EXPECT_EQ(note->message, "quests\\tips\\breakdown");
    EXPECT_EQ(profile.m_questProgress["tips"], ";income;drowning;breakdown;");
}

// Materials run out with repairs and builds: once the stock falls below what
// a lodge takes, Mira says once where more are bought and the arrow points at
// the materials tab; it points again each time the stock falls that low anew.
TEST_F(Quests, MiraPointsAtTheMaterialsTabWhenTheStockRunsLow) {
    profile.m_questStartup["quest_intro"] = "on_resume";
    profile.m_questProgress["quest_intro"] = "done";
    Start({"quest_intro", "quest_story"});
    auto* tab = new cGameObject("button_4", camera);
    tab->Properties().SetByName("marker", "material_tab");
    tab->GetTransform().SetLocalMatrix(MatrixTranslation(490.0f, 112.0f, 0.0f));
    test::FakeQuestDialog* note = Bubble("quest_note");
    cGameForm* arrow = quests->FindScene("super_arrow");
    ASSERT_NE(note, nullptr);
    ASSERT_NE(arrow, nullptr);
    cGameLevel* level = Build("location2");
    cScriptInterface* script = level->GetScriptInterface();
    ASSERT_NE(script, nullptr);
    const struct {
        int materials;
        const char* note; // "" for none
        bool arrow;
    } seconds[] = {
        {30, "", false},
        {4, "", false},                      // enough for a lodge
        {3, "quests\\tips\\materials", true}, // short of one
        {1, "", false},                      // still low: nothing new
        {12, "", false},                     // bought
        {0, "", true},                       // low anew: the arrow, not the note again
    };
    for (const auto& second : seconds) {
        SCOPED_TRACE(second.materials);
        profile.m_materials = second.materials;
        note->message.clear();
        arrow->Close();
        manager->Update(1.0f);
        script->Call("OnTimer");
        EXPECT_EQ(note->message, second.note);
        EXPECT_EQ(arrow->GetState() == cGameForm::kAppear || arrow->GetState() == cGameForm::kWorking, second.arrow);
        if (second.arrow) {
            EXPECT_EQ(arrow->GetTransform().GetWorldMatrix().m41, 490.0f) << "over the materials tab";
        }
    }
}

// The ski slope's neighbour lodge is not the player's: Mira says so in the
// first second of play after the start, and when it goes on sale the second arrow points at
// it for the thirty seconds the offer lasts.
TEST_F(Quests, MiraTellsOfTheNeighboursLodgeAndPointsAtItWhileOnSale) {
    profile.m_questStartup["quest_intro"] = "on_resume";
    profile.m_questProgress["quest_intro"] = "done";
    Start({"quest_intro", "quest_story"});
    test::FakeQuestDialog* note = Bubble("quest_note");
    cGameForm* arrow = quests->FindScene("super_arrow2");
    ASSERT_NE(note, nullptr);
    ASSERT_NE(arrow, nullptr);
    profile.m_materials = 30;
    cGameLevel* level = Build("location4");
    level->Show();
    cScriptInterface* script = level->GetScriptInterface();
    ASSERT_NE(script, nullptr);
    cBuilding* neighbour = nullptr;
    for (cBuilding* building : Buildings(level))
        if (building && !building->IsOwned())
            neighbour = building;
    ASSERT_NE(neighbour, nullptr);
    const auto shown = [&] { return arrow->GetState() == cGameForm::kAppear || arrow->GetState() == cGameForm::kWorking; };

    script->Call("OnTimer");
    EXPECT_EQ(note->message, "") << "not while the goals are read, before Start";
    script->Call("on_game_started");
    script->Call("OnTimer");
    EXPECT_EQ(note->message, "quests\\tips\\neighbour_lodge");
    note->message.clear();
    for (int second = 2; second < 90; ++second)
        script->Call("OnTimer");
    EXPECT_EQ(note->message, "") << "said once";
    EXPECT_FALSE(shown());

    ASSERT_TRUE(level->CallScript("OnForSale", neighbour));
    EXPECT_TRUE(shown());
    const cMatrix& at = neighbour->GetTransform().GetWorldMatrix();
    EXPECT_EQ(arrow->GetTransform().GetWorldMatrix().m41, at.m41) << "over the lodge";
    EXPECT_EQ(arrow->GetTransform().GetWorldMatrix().m42, at.m42);
    for (int second = 0; second < 29; ++second)
        script->Call("OnTimer");
    EXPECT_TRUE(shown()) << "while the offer lasts";
    for (int second = 0; second < 2; ++second)
        script->Call("OnTimer");
    EXPECT_FALSE(shown()) << "the offer is over";
    // A later offer of another kind brings no arrow.
    ASSERT_TRUE(level->CallScript("OnForSale", neighbour));
    EXPECT_FALSE(shown());
}

// The trial house's card round pays map money: the first round, and the
// first after each location won; the count of paid rounds stays with the
// player.
TEST_F(Quests, TheCardRoundPaysItsFirstRoundAndOneAfterEachLocationWon) {
    Start({});
    RunScript(test::ReadFile(test::SourceDir() + "/data/scripts/main.lua"));
    profile.m_wealth = 100;
    const struct {
        const char* what;
        int locationsWon;
        int wealth;
    } steps[] = {
        {"a new player's first round", 0, 350}, {"a second round", 0, 350},
        {"after the camp's cup", 1, 600},      {"again", 1, 600},
        {"after two more cups", 3, 850},       {"one more round", 3, 1100},
        {"and no further", 3, 1100},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        for (int n = 1; n <= step.locationsWon; ++n)
            profile.m_locationResults["location" + std::to_string(n)] = {cLocationResult::kBronze, 10};
        RunScript("on_card_round_closed()");
        EXPECT_EQ(profile.m_wealth, step.wealth);
    }
    EXPECT_EQ(profile.m_questProgress["card_rounds"], "4");
}

// The ranger stands on the map while his lost things wait to be found, and
// leaves once they are: at the forest lake's end, or at the next start for
// a player whose round was already won.
TEST_F(Quests, TheRangerLeavesTheMapOnceHisThingsAreFound) {
    const struct {
        const char* what;
        const char* progress;
        bool laterStart;
        bool stays;
    } cases[] = {
        {"asked, the level ends", "ranger;", false, true},
        {"asked, found, the level ends", "ranger;found;", false, false},
        {"found, a later start", "ranger;found;", true, false},
        {"asked, a later start", "ranger;", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        profile.m_enabledCharacters = {"mira", "ranger", "tomas"};
        profile.m_questStartup.clear();
        profile.m_questProgress["quest_story"] = c.laterStart ? c.progress : "";
        if (c.laterStart)
            profile.m_questStartup["quest_story"] = "on_resume";
        Start({"quest_story"});
        ASSERT_TRUE(quests->IsLoaded("quest_story"));
        if (!c.laterStart) {
            profile.m_questProgress["quest_story"] = c.progress;
            profile.m_completedLevel = "location3";
            quests->Update(kStep);
        }
        const std::vector<std::string> withRanger = {"mira", "ranger", "tomas"}, without = {"mira", "tomas"};
        EXPECT_EQ(profile.m_enabledCharacters, c.stays ? withRanger : without);
    }
}

// The story's end comes once, after the coast is won: leaving it without a
// result, or winning it again, shows nothing.
TEST_F(Quests, TheStoryEndsWithTheClosingDialogOnceTheCoastIsWon) {
    const sStoryScreenStandIns screens;
    Start({"quest_story"});
    ASSERT_TRUE(quests->IsLoaded("quest_story"));
    const struct {
        const char* what;
        int32_t cup;
        const char* shown;
    } cases[] = {
        {"left without a result", cLocationResult::kNoCup, ""},
        {"won", cLocationResult::kBronze, "dialog outro;"},
        {"won again", cLocationResult::kGold, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_storyScreens.clear();
        if (c.cup != cLocationResult::kNoCup)
            profile.m_locationResults["location6"] = {c.cup, 30};
        profile.m_completedLevel = "location6";
        quests->Update(kStep);
        EXPECT_EQ(g_storyScreens, c.shown);
    }
}

// A location whose goals are met puts the guide's note and arrow away
// before its results come up: they stayed behind the results window, and an
// arrow stayed on through the dialogs and the map after it.
TEST_F(Quests, AGuidesNoteAndArrowGoWhenALocationsGoalsAreMet) {
    Start({"quest_intro"});
    cGameLevel* level = Build("location1");
    level->UpdateHierarchy(true, true);
    profile.m_questProgress["quest_intro"] = "camp";
    RunScript("quest_check('quest_intro')");
    test::FakeQuestDialog* note = Bubble("quest_note");
    ASSERT_NE(note, nullptr);
    note->Show();
    cGameForm* arrow = quests->FindScene("super_arrow");
    ASSERT_NE(arrow, nullptr);
    arrow->Show();
    side.goals.SetForcedDone(true);
    ASSERT_TRUE(level->GetScriptInterface()->Run("level_progress()"));
    EXPECT_TRUE(level->IsCompleted());
    EXPECT_EQ(note->GetState(), cGameForm::kDisappear) << "the note";
    EXPECT_EQ(arrow->GetState(), cGameForm::kDisappear) << "the arrow";
}

TEST_F(Quests, ProgressParametersAndCharacterLists) {
    profile.m_blueprints = {{"hotel_button_1", true}, {"route_1", false}, {"income_button_0", true}};
    Start({});
    RunScript(R"(
quest_progress("q", "step 2")
r1 = quest_get_progress("q")
r2 = quest_get_progress("never")
r3 = quest_get_param("blueprints", "")
r4 = quest_get_param("blueprints", "route_1")
r5 = quest_get_param("blueprints", "hotel_button_1")
r6 = quest_get_param("money", "")
char_enable("ann", false) char_enable("ann", true)
char_quest("ann", "q") char_quest("ann", "q") char_quest("ann", "p")
quest_startup("q", "later")
quest_progress("out", r1 .. "|" .. r2 .. "|" .. r3 .. "|" .. r4 .. "|" .. r5 .. "|" .. tostring(r6))
)");
    EXPECT_EQ(profile.m_questProgress["out"], "step 2||2|0|1|nil");
    EXPECT_EQ(profile.m_questProgress.count("never"), 1u) << "asking makes an empty entry";
    EXPECT_EQ(profile.m_enabledCharacters, std::vector<std::string>{"ann"}) << "false for one not shown: nothing";
    RunScript(R"(char_enable("bo", true) char_enable("ann", false) char_enable("cy") char_enable("ann", false))");
    EXPECT_EQ(profile.m_enabledCharacters, (std::vector<std::string>{"bo", "cy"}))
        << "false sends one away; without the flag one comes";
    profile.m_locationResults["location6"] = {cLocationResult::kSilver, 30};
    RunScript(R"(local cup = quest_get_param("cup", "location6") quest_progress("cup", tostring(cup)))");
    EXPECT_EQ(profile.m_questProgress["cup"], "nil") << "only blueprints are answered";
    EXPECT_EQ(profile.m_characterQuests["ann"], (std::vector<std::string>{"q", "p"}));
    EXPECT_EQ(profile.m_questStartup["q"], "later");
}

TEST_F(Quests, AClickCheckOnAMarkerThatIsMissingModelLessOrGone) {
    Start({});
    cGameLevel* level = Build("location1");
    auto* plain = new cGameObject("plain", level);
    plain->Properties().SetByName("marker", "flat");
    level->UpdateHierarchy(true, true);
    RunScript("function clicked() quest_progress('c', 'yes') end");

    RunScript("check_click('nowhere', 'clicked')");
    EXPECT_TRUE(m_log->Contains("Check object ['nowhere'] not found"));
    EXPECT_FALSE(quests->IsWaitingForClick());

    RunScript("check_click('flat', 'clicked')");
    EXPECT_TRUE(m_log->Contains("Check object ['flat'] hasn't model object"));
    EXPECT_TRUE(quests->IsWaitingForClick()) << "armed all the same";
    ClickAt(0, 0);
    EXPECT_TRUE(quests->IsWaitingForClick()) << "an object without a model is never hit";
    EXPECT_TRUE(profile.m_questProgress["c"].empty());

    RunScript("check_click('hq_marker', 'clicked')");
    quests->HideMarkers();
    EXPECT_FALSE(quests->IsWaitingForClick());

    RunScript("check_click('hq_marker', 'clicked')");
    delete level->FindChild("office_marker");
    EXPECT_FALSE(quests->IsWaitingForClick()) << "a marker gone disarms the check";
    ClickAt(140, 500);
    EXPECT_TRUE(profile.m_questProgress["c"].empty());
}

TEST_F(Quests, AClickArmedByAQuestThatWasRemovedCallsNothing) {
    Build("location1")->UpdateHierarchy(true, true);
    Start({"clicker"});
    ASSERT_TRUE(quests->IsWaitingForClick());
    RunScript("quest_remove('clicker')");
    quests->Update(kStep);
    ClickAt(140, 500);
    EXPECT_EQ(Noted(), "") << "its state is gone: the click runs nothing";
}

TEST_F(Quests, FormsAreShownAtMarkersHiddenAndClosed) {
    Start({"quest_intro"});
    cGameLevel* level = Build("location1");
    level->UpdateHierarchy(true, true);
    cGameForm* arrow = quests->FindScene("super_arrow2");
    RunScript("show_form('super_arrow2', 'no_marker')");
    EXPECT_EQ(arrow->GetState(), cGameForm::kHidden);
    RunScript("show_form('super_arrow2', 'hq_marker')");
    EXPECT_TRUE(arrow->IsVisible());
    EXPECT_NE(arrow->GetState(), cGameForm::kHidden);
    RunScript("hide_form('super_arrow2'); hide_form('nothing')");
    EXPECT_EQ(arrow->GetState(), cGameForm::kDisappear);

    cGameObject* office = level->FindChild("office_marker");
    quests->ShowWorkingArrow("super_arrow", office);
    cGameForm* first = quests->FindScene("super_arrow");
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(first->GetTransform().GetWorldMatrix().m41, 140.0f);
    quests->ShowWorkingArrow("unknown", office);
    quests->ShowWorkingArrow("super_arrow", nullptr);
    quests->HideWorkingArrow("super_arrow");
    EXPECT_FALSE(first->Motion().IsPlayingMotion(cQuestManager::kArrowMotion));
    EXPECT_EQ(first->GetState(), cGameForm::kDisappear);

    RunScript("quest_display_dlg('mira', 'quest_bubble', 'k')");
    quests->HideMarkers();
    EXPECT_FALSE(quests->FindDialog("quest_bubble")->IsVisible());
    EXPECT_FALSE(arrow->IsVisible());

    side.shell.missingQuestForms = {"broken"};
    RunScript("add_dialog_form('broken'); add_scene('no_such_scene')");
    EXPECT_EQ(quests->FindDialog("broken"), nullptr);
    ASSERT_NE(quests->FindScene("no_such_scene"), nullptr) << "an empty form all the same";
    EXPECT_TRUE(quests->FindScene("no_such_scene")->GetChildren().empty());
}

// The sample's pointer bobs over what it points at while it works, and
// stops when it is hidden; the form itself stays on its object.
TEST_F(Quests, TheWorkingArrowBobsOverItsObjectUntilHidden) {
    Start({"quest_intro"});
    cGameLevel* level = Build("location1");
    level->UpdateHierarchy(true, true);
    cGameObject* office = level->FindChild("office_marker");
    ASSERT_NE(office, nullptr);
    for (const char* name : {"super_arrow", "super_arrow2"}) {
        SCOPED_TRACE(name);
        cGameForm* form = quests->FindScene(name);
        ASSERT_NE(form, nullptr);
        cGameObject* arrow = form->FindChild("arrow");
        ASSERT_NE(arrow, nullptr);
        quests->ShowWorkingArrow(name, office);
        EXPECT_TRUE(form->Motion().IsPlayingMotion(cQuestManager::kArrowMotion));
        float low = 1e9f, high = -1e9f;
        for (int frame = 0; frame < 60; ++frame) { // more than one 0.8 s bob
            Steps(1);
            const float y = arrow->GetTransform().GetWorldMatrix().m42;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        EXPECT_NEAR(high - low, 16.0f, 1.0f) << "up and back down";
        EXPECT_NEAR(low, 500.0f + 40.0f, 1.0f) << "from its place over the marker";
        EXPECT_TRUE(form->Motion().IsPlayingMotion(cQuestManager::kArrowMotion)) << "it keeps pointing";
        EXPECT_EQ(form->GetTransform().GetWorldMatrix().m42, 500.0f);
        quests->HideWorkingArrow(name);
        EXPECT_FALSE(form->Motion().IsPlayingMotion(cQuestManager::kArrowMotion));
    }
}

// What quest_progress keeps is saved with the player: a script storing
// without end is refused beyond a bound (the old text stays), long before
// the player's file could pass what the next start reads.
TEST_F(Quests, QuestProgressKeepsABoundedAmount) {
    Start({});
    RunScript(R"(
quest_progress("q", "step 1")
quest_progress("q", string.rep("x", 70000))
quest_progress("fits", string.rep("y", 60000))
)");
    EXPECT_EQ(profile.m_questProgress["q"], "step 1");
    EXPECT_EQ(profile.m_questProgress["fits"].size(), 60000u);
    // Many quests at the bound each: the whole is bounded too.
    RunScript(R"(
for i = 1, 40 do quest_progress("many" .. i, string.rep("z", 60000)) end
quest_progress("q", "step 2")
)");
    size_t total = 0;
    for (const auto& [quest, text] : profile.m_questProgress)
        total += quest.size() + text.size();
    EXPECT_LE(total, 1024u * 1024u);
    EXPECT_GT(total, 900u * 1024u);
    EXPECT_EQ(profile.m_questProgress["q"], "step 2") << "a small change still fits";
    EXPECT_EQ(profile.m_questProgress.count("many40"), 0u);
}

// The other stores a script keeps in the player's profile are bounded as
// quest progress is: past the bound a call is refused with one line, and
// what was kept stays.
TEST_F(Quests, EveryStoreOfTheProfileKeepsABoundedAmount) {
    const size_t asked = progress_limits::kMaxStoreEntries + 500;
    const struct {
        const char* function;
        const char* many; // stores entry i
        const char* huge; // one entry past the bound of one
        std::function<size_t()> entries;
    } cases[] = {
        {"quest_startup", "quest_startup('q' .. i, 'begin')", "quest_startup(string.rep('x', 70000), 'begin')",
         [&] { return profile.m_questStartup.size(); }},
        {"char_quest", "char_quest('sam', 'q' .. i)", "char_quest('sam', string.rep('x', 70000))",
         [&] {
             size_t n = 0;
             for (const auto& [character, list] : profile.m_characterQuests)
                 n += list.size();
             return n;
         }},
    };
    Start({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        m_log->Clear();
        RunScript(std::string(c.huge) + " for i = 1, " + std::to_string(asked) + " do " + c.many + " end");
        EXPECT_EQ(c.entries(), progress_limits::kMaxStoreEntries);
        EXPECT_EQ(m_log->Count(std::string(c.function) + ": "), static_cast<int>(asked - c.entries() + 1));
        EXPECT_TRUE(m_log->Contains(std::string(c.function) + ": xxxx"));
    }
    EXPECT_EQ(profile.m_questStartup["q1"], "begin");
    EXPECT_EQ(profile.m_characterQuests["sam"].front(), "q1");
}

// Asking about a location records it, but only one the game can have.
TEST_F(Quests, IsLevelCompletedRecordsOnlyLocationNumbers) {
    Start({});
    RunScript("answers = '' for _, n in ipairs({-2147483648, -1, 0, 10000, 2147483647, 12}) do "
              "answers = answers .. tostring(is_level_completed(n)) end quest_progress('answers', answers)");
    EXPECT_EQ(profile.m_questProgress["answers"], "falsefalsefalsefalsefalsefalse");
    EXPECT_EQ(profile.m_locationResults.size(), 1u);
    EXPECT_EQ(profile.m_locationResults.count("location12"), 1u);
    EXPECT_EQ(m_log->Count("is_level_completed: "), 5);
}

// Two quests that check each other: the second asks for the first, which
// is still being checked, and is refused; nothing nests any further.
TEST_F(Quests, QuestsCheckingEachOtherStopAtTheFirstRepeat) {
    Start({"ping", "pong"});
    m_log->Clear();
    RunScript("quest_check('ping')");
    EXPECT_EQ(Noted(), "ping;pong;pong;");
    EXPECT_EQ(m_log->Count("quest_check: ping is not checked: it is being checked already"), 2);
}

} // namespace
} // namespace leveltest
