// The end of a level (cup, research points, awards, the results window and
// the script's last word), the level functions that count, change and break
// buildings, display_dlg's dialogs, and the ground plots.
#include "engine/scene/ObjectHandles.h"
#include "game/level/BuildingKind.h"
#include "game/level/GroundPlot.h"
#include "tests/game/level/LevelEventsFixture.h"
#include "tools/gscene/GSceneBuilder.h"

namespace leveltest {
namespace {

using Completion = EventLevel;

// Every location on its own field, for what each location's script does.
class EveryLocation : public EventLevel {
protected:
    void SetUp() override {
        // The directory has to exist before the scenes are written into it, and here that happens
        // ahead of the base class's own set-up.
        test::MakeDirs(m_dir / "game/models");
        for (const char* models : {"location3_models", "location4_models", "location6_models"}) {
            const std::string text = test::ReadFile(test::SourceDir() + "/tools/scenec/sample/" + models + ".txt");
            gscenefix::cGSceneBuilder builder;
            std::string error;
            // A fatal failure leaves this SetUp before the base class has run its own; GoogleTest
            // then skips the test body, so no test works on a half-made fixture.
            ASSERT_TRUE(gscenefix::BuildFromText(text, builder, &error)) << error;
            ASSERT_TRUE(builder.WriteFile(m_dir / ("game/models/" + std::string(models) + ".gscene"), &error))
                << error;
        }
        EventLevel::SetUp();
    }
};

// location1's research points by cup (data/config/levels_desc.xml).
constexpr int kCommon = 5, kBronze = 10, kSilver = 15, kGold = 20;

TEST_F(Completion, TheLaterLevelsKeepTheCupWonAtTheFirst) {
    for (const char* later : {"location2", "location5"}) {
        SCOPED_TRACE(later);
        for (int32_t cup : {cLocationResult::kNoCup, cLocationResult::kBronze, cLocationResult::kGold}) {
            SCOPED_TRACE(cup);
            profile.m_locationResults.clear();
            profile.m_locationResults["location1"] = {cup, 12};
            cGameLevel* level = Build(later);
            level->Show(); // "Initialize" runs
            // The later level's "Initialize" records at least a pass for location1: kNoCup becomes
            // kPassed, while bronze and gold stay as they were. The guest count of 12 must come
            // through untouched in all three cases.
            EXPECT_EQ(profile.m_locationResults["location1"].m_cup, std::max(cup, cLocationResult::kPassed));
            EXPECT_EQ(profile.m_locationResults["location1"].m_tourists, 12);
            // The level is only marked here; the step lets the deletion take place before the next
            // pass builds its own.
            level->MarkForDeletion();
            Steps(1);
        }
    }
}

// A level's goal rows show what they count from the first frame of a start
// or a restart, while the level still waits for its Start: they read 0 (0 of
// 38000 with 8000 in hand) until the script's first second of play.
TEST_F(Completion, GoalRowsShowTheirFiguresFromTheLevelsFirstFrame) {
    for (const char* name : {"location1", "location2", "location3", "location4", "location5", "location6"}) {
        SCOPED_TRACE(name);
        // The goals panel outlives the levels, so rows left by the previous location would
        // otherwise satisfy the checks below.
        side.goals.tasks.clear();
        // Set before the level is built, because "Initialize" copies the display's money into the
        // row.
        side.hud.money = 8000;
        cGameLevel* level = Build(name);
        level->Show(); // "Initialize" sets the rows
        // Asserted first, as indexing a missing row would quietly create an empty one.
        ASSERT_TRUE(side.goals.tasks.count("money"));
        EXPECT_EQ(side.goals.tasks["money"].value, 8000);
        EXPECT_FALSE(side.goals.tasks["money"].done);
        // A figure other than the first, so a row that the restart failed to refresh would still
        // read 8000 and be caught.
        side.hud.money = 9500;
        level->OnRestart();
        EXPECT_EQ(side.goals.tasks["money"].value, 9500) << "after a restart";
        level->MarkForDeletion();
        Steps(1);
    }
}

// What a level's start has set up, as text: the stock, the capacity, the
// medal times, the goals, the buildings, the level's own variables and
// switches, the results it keeps.
std::string StartedState(cGameLevel* level, const test::FakeGameSide& side, const cGameProfile& profile,
                         const std::vector<cBuilding*>& buildings) {
    // Everything goes into one string, so a single comparison covers it and a failure prints both
    // states in full. Money appears twice because the profile and the display each hold their own
    // figure.
    std::string out = "money " + std::to_string(profile.m_money) + "/" + std::to_string(side.hud.money) +
                      " workers " + std::to_string(profile.m_workers) + " materials " +
                      std::to_string(profile.m_materials) + " people " + std::to_string(profile.m_people) +
                      " capacity " + std::to_string(side.panel.capacity) + " times";
    for (float time : side.panel.medalTimes)
        out += " " + std::to_string(time);
    for (const auto& [name, task] : side.goals.tasks)
        out += "\ntask " + name + " " + std::to_string(task.value) + "/" + std::to_string(task.need) +
               (task.done ? " done" : "");
    // Buildings are written in the order given, so a change of order counts as a difference, as do
    // a duplicate and a moved corner.
    for (const cBuilding* building : buildings) {
        const CellRect at = building->GetFootprint();
        out += "\n" + building->GetKindName() + " at " + std::to_string(at.x0) + "," + std::to_string(at.y0) +
               (building->IsOwned() ? " owned" : "");
    }
    // A variable that was not set reads as an empty string, so one list serves all locations, and
    // a value that appears at only one of the two shows is noticed. A variable missing from this
    // list is not compared.
    for (const char* var : {"loaded", "visits", "repairs", "ticks", "held", "neighbour_due", "neighbour_sale_left",
                            "completed", "started"})
        out += std::string("\nvar ") + var + "=" + level->GetLocalVar(var);
    out += "\ndemolish " + std::to_string(level->IsDemolishAllowed()) + " drown " +
           std::to_string(level->IsDrownAllowed()) + " random at " + std::to_string(level->GetStartRandomAt());
    // Only the cup is written; the guest counts of the results are not compared.
    for (const auto& [location, result] : profile.m_locationResults)
        out += "\nresult " + location + " " + std::to_string(result.m_cup);
    return out;
}

// The shell shows a level as it makes it and once more as it arrives
// under the camera, and each show starts it: every location's "Initialize"
// sets up the same level the second time.
TEST_F(EveryLocation, StartsTheSameAtItsSecondShow) {
    for (const char* name : {"location1", "location2", "location3", "location4", "location5", "location6"}) {
        SCOPED_TRACE(name);
        side.goals.tasks.clear();
        // Results that an earlier location's start recorded must not reach the next one.
        profile.m_locationResults.clear();
        cGameLevel* level = Build(name);
        level->Show();
        const std::string first = StartedState(level, side, profile, Buildings(level));
        // No step runs between the two shows, so a difference comes from the start itself: stock
        // that is added instead of set, or buildings placed twice, would show here.
        level->Show();
        EXPECT_EQ(StartedState(level, side, profile, Buildings(level)), first);
        level->MarkForDeletion();
        Steps(1);
    }
}

// The guests already in the lodges when a level opens count in its goals
// as the level waits for its Start, after a restart from the in-game menu
// as after the first start: the row does not read 0 of 14 while the panel
// shows 4, neither under the goals window nor after its OK.
TEST_F(EveryLocation, TheOpeningGuestsCountInTheGoalsAfterARestartAsAtTheFirstStart) {
    for (const char* name : {"location1", "location2", "location3", "location4", "location5", "location6"}) {
        SCOPED_TRACE(name);
        side.goals.tasks.clear();
        cGameLevel* level = Build(name);
        AppearAndCloseGoals(level);
        Steps(10);
        // With no guests at the opening, a row stuck at 0 would pass the comparisons below.
        ASSERT_GT(side.panel.tourists, 0) << "the lodges of the settings have guests at the opening";
        ASSERT_TRUE(side.panel.frozen) << "the level waits for its Start";
        ASSERT_TRUE(side.goals.tasks.count("guests"));
        EXPECT_EQ(side.goals.tasks["guests"].value, side.panel.tourists) << "the first start";
        // Kept apart because the restart works the panel's figure out again, and that too has to
        // come back to the same number.
        const int opening = side.panel.tourists;

        // The restart opens the goals window once more. The row is checked twice after it: with
        // the window still up, and after the player closes it.
        level->OnRestart();
        ASSERT_TRUE(side.goals.open);
        Steps(10);
        EXPECT_EQ(side.panel.tourists, opening);
        EXPECT_EQ(side.goals.tasks["guests"].value, opening) << "under the goals window of the restart";
        side.goals.CloseByPlayer();
        Steps(10);
        EXPECT_EQ(side.goals.tasks["guests"].value, opening) << "after its OK";
        level->MarkForDeletion();
        Steps(1);
    }
}

TEST_F(Completion, TheTimeGivesTheCupAndItsResearchPoints) {
    struct sCase {
        // One row: the time played and the result held before, then what is expected. points is
        // what this run adds to the profile, not the total; newlyPassed is the expected
        // m_firstCompletedLocation, 1 for a first pass of location1 and -1 for a replay.
        const char* name;
        float levelTime;
        int cupBefore, touristsBefore;
        int cup, tourists, points, newlyPassed;
    };
    // The limits set below are 120, 180 and 240 s. A run of 180.9 s still gets silver, so the
    // fraction of a second costs no medal, while 241 s is past bronze. Points follow the cup of
    // this run, not the one kept: 200 s over an earlier gold leaves gold in the profile but adds
    // the 10 points of bronze, 3 + 10 = 13.
    const sCase cases[] = {
        {"silver at 180.9 s", 180.9f, 0, 0, cLocationResult::kSilver, 9, kSilver, 1},
        {"no medal at 241 s", 241.0f, 0, 0, cLocationResult::kPassed, 9, kCommon, 1},
        {"gold", 100.0f, 0, 0, cLocationResult::kGold, 9, kGold, 1},
        {"a worse replay keeps the cup, its guests count", 200.0f, cLocationResult::kGold, 7, cLocationResult::kGold, 9,
         kBronze, -1},
        {"fewer guests keep the count", 200.0f, cLocationResult::kGold, 12, cLocationResult::kGold, 12, kBronze, -1},
        {"a better replay raises it", 100.0f, cLocationResult::kBronze, 7, cLocationResult::kGold, 9, kGold, -1},
        {"a better cup with fewer guests", 100.0f, cLocationResult::kBronze, 12, cLocationResult::kGold, 12, kGold, -1},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Profile and fakes are shared by the cases, so what the last one left is cleared; the
        // starting 3 points show that points are added and not overwritten.
        side.log.clear();
        side.results.shown = false;
        profile.m_researchPoints = 3;
        profile.m_locationResults.clear();
        // A cup of 0 stands for a location without any entry, not for an entry with an empty cup.
        if (c.cupBefore)
            profile.m_locationResults["location1"] = {c.cupBefore, c.touristsBefore};
        cGameLevel* level = Build("location1");
        level->Show();
        // Set after Show, because a level's start sets the medal times itself and would replace
        // these.
        side.panel.SetMedalTimes(120.0f, 180.0f, 240.0f);
        side.panel.tourists = 9;
        side.hud.levelTime = c.levelTime;
        RunScript("level_complete()");
        // The cup and the guests are kept separately, each at its best: gold with 9 guests over an
        // earlier bronze with 12 gives gold and 12.
        const cLocationResult& entry = profile.m_locationResults["location1"];
        EXPECT_EQ(entry.m_cup, c.cup);
        EXPECT_EQ(entry.m_tourists, c.tourists);
        EXPECT_EQ(profile.m_researchPoints, 3 + c.points);
        EXPECT_EQ(profile.m_firstCompletedLocation, c.newlyPassed);
        EXPECT_TRUE(level->IsCompleted());
        EXPECT_EQ(cGameLevel::GetFinished(), level);
        EXPECT_TRUE(side.panel.frozen && side.panel.startHidden);
        EXPECT_TRUE(side.hud.incomeHidden);
        EXPECT_EQ(side.hud.workers, 0);
        EXPECT_TRUE(side.results.shown) << "no award: the results at once";
        EXPECT_TRUE(side.awards.awards.empty());
        level->MarkForDeletion();
        Steps(1);
    }
}

TEST_F(Completion, ASecondCompletionOnlyPlaysItsSoundsAgain) {
    cGameLevel* level = Build("location1");
    level->Show();
    side.panel.SetMedalTimes(120.0f, 180.0f, 240.0f);
    side.hud.levelTime = 50.0f;
    RunScript("level_complete()");
    const int points = profile.m_researchPoints;
    // Lowered by hand, so that a results window opened a second time would be seen.
    side.results.shown = false;
    // Past the bronze limit: if the second call were scored, it would add the 5 points of a plain
    // pass.
    side.hud.levelTime = 500.0f;
    RunScript("level_complete()");
    EXPECT_EQ(profile.m_researchPoints, points);
    EXPECT_EQ(profile.m_locationResults["location1"].m_cup, cLocationResult::kGold);
    EXPECT_FALSE(side.results.shown);
    EXPECT_EQ(cGameLevel::GetFinished(), level);
}

TEST_F(Completion, MilestoneAwardsComeBeforeTheResults) {
    // Results of other locations, set before a gold on location1.
    const auto golds = [](cGameProfile& p, int from, int count, int cup) {
        // Writes the given cup, whatever it is, to count locations starting at number from: (2, 2,
        // gold) fills location2 and location3, and the gold about to be won at location1 makes
        // three.
        for (int n = from; n < from + count; ++n)
            p.m_locationResults["location" + std::to_string(n)].m_cup = cup;
    };
    struct sCase {
        const char* name;
        std::function<void(cGameProfile&)> before;
        // The award numbers expected, in the order they are shown. From the cases, 2 goes with
        // three golds, 9 with all six locations passed and 10 with all six at gold.
        std::vector<int> shown;
    };
    // The game has six locations (data/config/levels_desc.xml): the gold
    // award asks half of them, the other two every one.
    const sCase cases[] = {
        {"the third gold", [&](cGameProfile& p) { golds(p, 2, 2, cLocationResult::kGold); }, {2}},
        {"the fourth gold",
         [&](cGameProfile& p) {
             // Location2 to location4 and the new one make four golds. Award 2 is already in the
             // profile, so it is not shown again.
             golds(p, 2, 3, cLocationResult::kGold);
             p.m_awards = {2};
         },
         {}},
        {"two golds", [&](cGameProfile& p) { golds(p, 2, 1, cLocationResult::kGold); }, {}},
        {"six passed", [&](cGameProfile& p) { golds(p, 2, 5, cLocationResult::kBronze); }, {9}},
        {"six gold", [&](cGameProfile& p) { golds(p, 2, 5, cLocationResult::kGold); }, {2, 9, 10}},
        {"six, one never passed",
         [&](cGameProfile& p) {
             // Five golds are written and the one at location4 is then taken back, which leaves
             // five of six with location1. Award 2 is marked as held so that only 9 and 10 could
             // appear, and neither may.
             golds(p, 2, 5, cLocationResult::kGold);
             p.m_locationResults["location4"].m_cup = cLocationResult::kNoCup;
             p.m_awards = {2};
         },
         {}},
        {"five passed", [&](cGameProfile& p) { golds(p, 2, 4, cLocationResult::kBronze); }, {}},
        {"locations the game does not have do not count",
         [&](cGameProfile& p) {
             // Entries location7 to location15 are added without a cup. A check that asked for a
             // pass in every entry of the profile would withhold award 9 here.
             golds(p, 2, 5, cLocationResult::kBronze);
             golds(p, 7, 9, cLocationResult::kNoCup);
         },
         {9}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        profile.m_locationResults.clear();
        profile.m_awards.clear();
        side.awards.awards.clear();
        side.awards.shown = false;
        side.results.shown = false;
        // Runs after the clearing and before the level is built, so the level finds the profile of
        // its case from the start.
        c.before(profile);
        cGameLevel* level = Build("location1");
        level->Show();
        side.panel.SetMedalTimes(120.0f, 180.0f, 240.0f);
        // Well within the 120 s for gold, so location1 adds a gold in every case.
        side.hud.levelTime = 60.0f;
        RunScript("level_complete()");
        EXPECT_EQ(side.awards.awards, c.shown);
        EXPECT_EQ(cGameLevel::WasAwardShown(), !c.shown.empty());
        EXPECT_EQ(side.results.shown, c.shown.empty()) << "with an award the results wait for its window";
        if (!c.shown.empty()) {
            // One close brings up the results even in the case with three awards.
            side.awards.CloseByPlayer();
            EXPECT_TRUE(side.results.shown);
        }
        level->MarkForDeletion();
        Steps(1);
    }
}

TEST_F(Completion, ClosingTheResultsEndsWithTheScriptThenStopsTheLevel) {
    const struct {
        const char* level;
        const char* variable; // what the script's last word sets
    } cases[] = {{"location2", "ended"}, {"location5", "chapter_end"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        cGameLevel* level = Build(c.level);
        // The delegate holds this object's address. The level is deleted at the end of the same
        // pass, before the recorder goes out of scope.
        sEventRecorder recorder;
        level->BindEvent("on_level_stop", MakeDelegate(&recorder, &sEventRecorder::OnLevelStop));
        level->Show();
        RunScript("level_complete()");
        ASSERT_TRUE(side.results.events.count("on_close"));
        // Still unset after the completion itself, which shows that closing the window is what
        // runs the script's last word.
        EXPECT_EQ(level->GetLocalVar(c.variable), "");
        InvokeDelegate(side.results.events["on_close"]);
        EXPECT_EQ(level->GetLocalVar(c.variable), "1");
        EXPECT_EQ(recorder.stops, 1);
        level->MarkForDeletion();
        Steps(1);
    }
}

TEST_F(Completion, Location5HoldsItsDropThenStartsLateInTheSeasonAndEndsTheChapter) {
    cGameLevel* level = Build("location5");
    ASSERT_EQ(level->GetGrid().GetWidth(), 19);
    EXPECT_EQ(level->GetLevelNumber(), 5);
    AppearAndCloseGoals(level);
    // Stands for the player pressing Start. The drop does not follow at once, because the script
    // holds it back.
    side.panel.frozen = false;
    EXPECT_FALSE(level->IsFallEnabled()) << "the script holds the drop";
    Steps(60);
    EXPECT_FALSE(level->IsGameStarted());
    // The limit of 600 steps turns a drop that never ends into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 600 && !level->IsGameStarted(); ++i)
        Steps(1);
    ASSERT_TRUE(level->IsGameStarted()) << "the drop runs after three ticks";
    EXPECT_EQ(level->GetLocalVar("started"), "1");
    for (int i = 0; i < 120 && level->GetLocalVar("late") != "1"; ++i)
        Steps(1);
    // The clock of play begins near 35 s and not at 0, so the times below are 10 and 50 s after
    // the start. The tolerance leaves room for the few steps between the tick and this check.
    EXPECT_NEAR(level->GetElapsed(), 35.0f, 0.1f) << "play_time at the first tick of play";
    // Each event is bracketed by two checks: nothing yet at 44.9 s, done by 45.05 s.
    PlayUntil(level, 44.9f);
    EXPECT_EQ(level->GetLocalVar("offers"), "");
    PlayUntil(level, 45.05f);
    EXPECT_EQ(level->GetLocalVar("offers"), "1") << "the neighbour's lodge at 45 s";
    // One guest, and only one, falls into the tarn.
    PlayUntil(level, 84.9f);
    EXPECT_EQ(level->GetLocalVar("drowned"), "");
    PlayUntil(level, 85.05f);
    EXPECT_EQ(level->GetLocalVar("drowned"), "1") << "the tarn's swimmer at 85 s";
    // Played far beyond the event, so that a second fall would raise the count above 1.
    PlayUntil(level, 200.0f);
    EXPECT_EQ(level->GetLocalVar("drowned"), "1");
}

TEST_F(Completion, BuildingCountCountsWorkingBuildingsOfTheKind) {
    // Has to come before the buildings are loaded: the casts to cBreakableTestBuilding below rely
    // on this kind being made as that class.
    MakeBreakable({"hotel_button_0"});
    cGameLevel* level = Build("location1");
    Load(level, R"(<l><buildings>
        <building index="0" type="hotel_button_0" player_own="True"/>
        <building index="4" type="hotel_button_0" player_own="True"/>
        <building index="8" type="hotel_button_0" player_own="True"/>
        <building index="12" type="hotel_button_0" player_own="False"/>
        <building index="16" type="hotel_button_0" player_own="True"/>
    </buildings></l>)");
    dynamic_cast<cBreakableTestBuilding*>(At(level, 8))->SetState(cBuilding::kUnderConstruction);
    // Neither this building nor the one under construction is working, so of the five the count
    // sees those at 0, 4 and 12.
    dynamic_cast<cBreakableTestBuilding*>(At(level, 16))->SetState(2);
    struct sCase {
        const char* call;
        int count;
    };
    // Of the filters tried, only 'player_own' with a value narrows the count: false leaves the one
    // at 12. 'upgrade' changes nothing, and a kind must match by its full name, since 'hotel'
    // finds none.
    const sCase cases[] = {
        {"building_count('hotel_button_0')", 3},
        {"building_count('hotel_button_0', 'player_own', false)", 1},
        {"building_count('hotel_button_0', 'player_own')", 3}, // the second argument alone is ignored
        {"building_count('hotel_button_0', 'upgrade', 2)", 3},
        {"building_count('hotel_button_1')", 0},
        {"building_count('hotel')", 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.call);
        // The script's answer comes back through a level variable. It is compared as text, so the
        // count must also print as a plain whole number, "3" and not "3.0".
        RunScript(std::string("set_loc_var('n', tostring(") + c.call + "))");
        EXPECT_EQ(level->GetLocalVar("n"), std::to_string(c.count));
    }
}

TEST_F(Completion, BuildingFunctionsFindTheirBuildingByHandleAndSkipGoneOnes) {
    MakeBreakable({"hotel_button_0"});
    cGameLevel* level = Build("location1");
    Load(level, R"(<l><buildings>
        <building index="0" type="hotel_button_0" player_own="True"/>
        <building index="4" type="hotel_button_0" player_own="True"/>
        <building index="8" type="raiting_button_0" player_own="False"/>
    </buildings></l>)");
    auto* kept = dynamic_cast<cBreakableTestBuilding*>(At(level, 0));
    auto* gone = dynamic_cast<cBreakableTestBuilding*>(At(level, 4));
    cBuilding* bench = At(level, 8);
    // Handles are taken while all three buildings stand, so the one for the removed building was
    // valid once. They are text because they are pasted into the script.
    const std::string keptId = std::to_string(ObjectHandles::Get(kept));
    const std::string goneId = std::to_string(ObjectHandles::Get(gone));
    const std::string benchId = std::to_string(ObjectHandles::Get(bench));
    // No step is run after this, and the test goes on reading the removed object to show that the
    // script functions left it alone.
    level->RemoveBuilding(gone);
    for (const std::string& id : {keptId, goneId})
        RunScript("upgrade(" + id + ", '2') set_building_param(" + id + ", 'max_cost', '9000') break_building(" + id + ")");
    EXPECT_EQ(kept->Properties().GetString("upgrade"), "2");
    EXPECT_EQ(kept->GetMaxCost(), 9000);
    EXPECT_TRUE(kept->broken);
    EXPECT_EQ(gone->Properties().GetString("upgrade"), "") << "a demolished building is no longer on the grid";
    EXPECT_EQ(gone->GetMaxCost(), cBuilding::kDefaultMaxCost);
    EXPECT_FALSE(gone->broken);
    // The bench's kind was not made breakable, and 0 is passed as a handle that belongs to none of
    // the three buildings.
    RunScript("break_building(" + benchId + ") break_building(0)");
    EXPECT_EQ(bench->GetState(), cBuilding::kWorking) << "a building that cannot break is left alone";
}

// display_dlg's dialogs: the level stands still while one is open.
class Dialogs : public EventLevel {
protected:
    void WriteContent() override {
        // A notice without its close button, and one whose button is elsewhere.
        test::WriteFile(m_dir / "game/bare_notice.rscene", R"(<bare_notice><object name="back"/></bare_notice>)");
        // Here "close" lies beside "back" and not under it, so the path "back/close" that the
        // dialogs look up finds nothing, just as in the bare notice.
        test::WriteFile(m_dir / "game/odd_notice.rscene",
                        R"(<odd_notice><object name="back"/><button name="close"/></odd_notice>)");
    }
    void SetUp() override {
        EventLevel::SetUp();
        // A failed ASSERT in the base class only returns from the base class's SetUp, so it has to
        // be asked for before a level is built on top.
        if (HasFatalFailure())
            return;
        level = Build("location1");
        level->Show();
        side.panel.frozen = false;
        // Appends one x per call, so the variable counts the calls: "x" is one, "xx" would be two.
        RunInLevel(level, "function Seen(tag) set_loc_var('seen', get_loc_var('seen') .. 'x') end");
    }
    // Finds the button of the n-th notice, counted from 0 in child order, or null when there are
    // fewer. A closed notice still counts for as long as it is a child of the level, so the
    // numbers hold only until a step removes it.
    cGameObject* CloseButton(size_t dialog) {
        int seen = 0;
        for (cGameObject* child : level->GetChildren())
            if (child->GetName() == "location2_notice" && seen++ == static_cast<int>(dialog))
                return child->FindByPath("back/close");
        return nullptr;
    }
    cGameLevel* level = nullptr;
};

TEST_F(Dialogs, TheLevelStandsStillUntilTheCloseButtonThenTheCallbackRunsOnce) {
    RunScript("display_dlg('location2_notice', 'Seen')");
    EXPECT_TRUE(level->IsDialogOpen());
    EXPECT_TRUE(side.panel.locked);
    const float elapsed = level->GetElapsed();
    Steps(20);
    // Compared for exact equality: the clock may not move at all in these 20 steps.
    EXPECT_EQ(level->GetElapsed(), elapsed) << "frozen";
    cGameObject* close = CloseButton(0);
    ASSERT_NE(close, nullptr);
    close->FireEvent("on_click");
    // Fired again with no step in between, while the button object still exists.
    close->FireEvent("on_click");
    EXPECT_EQ(level->GetLocalVar("seen"), "x") << "a second close does nothing";
    EXPECT_FALSE(level->IsDialogOpen());
    EXPECT_FALSE(side.panel.locked);
    Steps(20);
    EXPECT_GT(level->GetElapsed(), elapsed);
}

TEST_F(Dialogs, TwoDialogsKeepTheLevelFrozenUntilBothAreClosed) {
    RunScript("display_dlg('location2_notice', 'Seen') display_dlg('location2_notice', '')");
    EXPECT_EQ(level->GetOpenDialogCount(), 2);
    CloseButton(0)->FireEvent("on_click");
    EXPECT_TRUE(level->IsDialogOpen()) << "the other is still open";
    EXPECT_TRUE(side.panel.locked);
    // Still the first notice, as no step has removed it, so this repeats the same close. The
    // number of open dialogs must not fall to zero through it.
    CloseButton(0)->FireEvent("on_click");
    EXPECT_TRUE(level->IsDialogOpen()) << "closing the same one twice counts once";
    CloseButton(1)->FireEvent("on_click");
    EXPECT_FALSE(level->IsDialogOpen());
    EXPECT_FALSE(side.panel.locked);
    EXPECT_EQ(level->GetLocalVar("seen"), "x") << "an empty callback calls nothing";
}

TEST_F(Dialogs, AMissingSceneShowsNothingFreezesNothingAndStillCallsBack) {
    RunScript("display_dlg('no_such_notice', 'Seen')");
    EXPECT_FALSE(level->IsDialogOpen());
    EXPECT_FALSE(side.panel.locked);
    EXPECT_EQ(level->GetOpenDialogCount(), 0);
    EXPECT_EQ(level->FindChild("no_such_notice"), nullptr);
    // The callback runs although nothing was shown, so a script that waits for it is not left
    // hanging.
    EXPECT_EQ(level->GetLocalVar("seen"), "x");
    EXPECT_EQ(m_log->Count("\"no_such_notice\" does not exist"), 1);
}

TEST_F(Dialogs, AWindowWithoutItsCloseButtonIsNeitherShownNorLeftFrozen) {
    for (const char* scene : {"bare_notice", "odd_notice"}) {
        SCOPED_TRACE(scene);
        // Emptied for each scene, or the second pass would read "xx".
        RunInLevel(level, "set_loc_var('seen', '')");
        RunScript(std::string("display_dlg('") + scene + "', 'Seen')");
        EXPECT_FALSE(level->IsDialogOpen());
        EXPECT_FALSE(side.panel.locked);
        EXPECT_EQ(level->GetOpenDialogCount(), 0);
        EXPECT_EQ(level->GetLocalVar("seen"), "x") << "the script goes on at once";
        EXPECT_EQ(m_log->Count(std::string("\"") + scene + "\" has no \"back/close\" button"), 1);
        const float elapsed = level->GetElapsed();
        Steps(20);
        EXPECT_GT(level->GetElapsed(), elapsed) << "the level runs";
        // Looked up after the steps, which give the window time to be deleted.
        EXPECT_EQ(level->FindChild(scene), nullptr) << "the window is gone";
    }
}

TEST_F(Dialogs, StopLevelCannotThawALevelWhileADialogIsOpen) {
    RunScript("display_dlg('location2_notice', '')");
    // The script's hold and the dialog's are separate: stop_level(false) releases the first and
    // leaves the second in force.
    RunScript("stop_level(true) stop_level(false)");
    EXPECT_TRUE(level->IsDialogOpen()) << "the notice is still up";
    EXPECT_TRUE(side.panel.locked);
    const float elapsed = level->GetElapsed();
    Steps(20);
    EXPECT_EQ(level->GetElapsed(), elapsed);
    CloseButton(0)->FireEvent("on_click");
    EXPECT_FALSE(level->IsDialogOpen());
    EXPECT_FALSE(side.panel.locked);

    // Nor does closing the last dialog thaw a level the script holds.
    RunScript("stop_level(true) display_dlg('location2_notice', '')");
    // Number 1, because the notice closed above is still among the children: no step has run
    // since.
    CloseButton(1)->FireEvent("on_click");
    // IsDialogOpen also answers true for the script's own hold: both notices are closed by now,
    // and only stop_level(true) keeps the level still.
    EXPECT_TRUE(level->IsDialogOpen());
    EXPECT_TRUE(side.panel.locked);
    RunScript("stop_level(false)");
    EXPECT_FALSE(level->IsDialogOpen());
    EXPECT_FALSE(side.panel.locked);
}

TEST_F(EventLevel, ABoughtPlotTakesItsPriceOnceThenFreesItsCells) {
    cGameLevel* level = Build("location1");
    StartPlay(level);
    // Columns 16..18, rows 0..2 of the camp's meadow.
    Load(level, R"(<l><buildings><building index="16" type="ground_3_3" player_own="False" cost="1500"/></buildings></l>)");
    auto* plot = dynamic_cast<cGroundBuilding*>(At(level, 16));
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->GetName(), "ground");
    EXPECT_EQ(plot->GetFootprint().Width(), 3) << "from the model: 119 units";
    EXPECT_FALSE(plot->IsOwned());
    EXPECT_TRUE(plot->IsOfferClosed()) << "no offer before an event makes one";
    EXPECT_FALSE(plot->FindByPath("parent/sfx")->IsVisible());

    plot->OnForSale(20.0f);
    // Below the price of 1500, so the attempt must leave both the money and the offer as they are.
    side.hud.money = 1000;
    plot->Buy();
    EXPECT_FALSE(plot->IsBought()) << "short of money";
    EXPECT_EQ(side.hud.money, 1000);

    side.hud.money = 5000;
    // Frozen on purpose, so that the check below can tell that buying sets the panel going again.
    side.panel.frozen = true;
    plot->Buy();
    // A second call while the plot is still standing: 5000 - 1500 leaves 3500, where paying twice
    // would leave 2000.
    plot->Buy();
    EXPECT_TRUE(plot->IsBought());
    EXPECT_EQ(side.hud.money, 3500) << "the price, once";
    // A bought plot is marked as bought but does not become one of the player's buildings.
    EXPECT_FALSE(plot->IsOwned());
    EXPECT_FALSE(side.panel.frozen);
    EXPECT_FALSE(plot->GetSaleSign()->IsVisible());
    EXPECT_TRUE(plot->Motion().IsPlayingMotion("buy")) << "it pulses once as it is bought";

    // The pointer is no use once the plot is deleted, while its handle can still be looked up and
    // then gives null. Both the handle and the building count, which includes the plot, are
    // therefore taken now.
    const int32_t id = ObjectHandles::Get(plot);
    const size_t standing = level->GetGrid().GetBuildingCount();
    Steps(30);
    EXPECT_EQ(At(level, 16), plot) << "it stands while \"buy\" plays";
    // Waits for the deletion at the end of the motion, for 120 steps at most, so a plot that stays
    // fails the next check instead of hanging the test.
    for (int i = 0; i < 120 && ObjectHandles::Find(id); ++i)
        Steps(1);
    EXPECT_EQ(ObjectHandles::Find(id), nullptr);
    // Further steps give a second removal the chance to show in the count.
    Steps(10);
    EXPECT_EQ(level->GetGrid().GetBuildingCount(), standing - 1) << "taken off once; the others stay";
    // The field is 24 cells wide, so 40 is column 16 of row 1, and 64 and 66 are columns 16 and 18
    // of row 2.
    for (int32_t cell : {16, 17, 18, 40, 64, 66})
        EXPECT_EQ(level->GetGrid().BuildingAt(cell), nullptr) << cell;
    // The rectangle's far edges are exclusive: 16 to 19 and 0 to 3 name columns 16 to 18 and rows
    // 0 to 2, the nine cells the plot stood on.
    EXPECT_TRUE(level->GetGrid().CanPlace(CellRect{16, 0, 19, 3}, BuildingKind::kPadLand)) << "free land again";
}

} // namespace
} // namespace leveltest
