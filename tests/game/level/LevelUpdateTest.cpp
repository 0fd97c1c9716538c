// The level's frame on the sample level: its clocks and what stops them,
// "OnTimer", the random-event gate, the drowning tourist, snow and eagles.
#include <cmath>
#include <set>

#include "engine/script/ScriptInterface.h"
#include "game/level/HumanWalker.h"
#include "tests/game/level/LevelFrameFixture.h"

namespace leveltest {
namespace {

// Counts the frames it is updated in.
class cCountingChild : public cGameObject {
public:
    using cGameObject::cGameObject;
    void Update(float dt) override {
        ++updates;
        cGameObject::Update(dt);
    }
    // The count runs on across test cases, so a caller takes a reading before its frames and
    // compares it with one after them.
    int updates = 0;
};

// A periodic check that never comes due: it only adds up the time given.
std::unique_ptr<cLevelEvent> GatheringEvent(cGameLevel* level) {
    auto event = std::make_unique<cLevelEvent>("check", level);
    event->SetRepeating(true);
    // A due time of 1e9 seconds is far beyond what a test steps through, so GetGathered simply
    // grows from 0 and shows whether a frame gave the check time.
    event->SetTime(1.0e9f);
    return event;
}

// A script variable that was not set reads as empty text. Returning -1 for it makes the comparison
// in the test fail with a readable value, where std::stof would throw on an empty string.
float Number(const std::string& text) { return text.empty() ? -1.0f : std::stof(text); }

// A null object counts as not playing, so the result of FindChild can be passed straight in.
bool Plays(const cGameObject* object, const std::string& motion) {
    return object && object->Motion().IsPlayingMotion(motion);
}

// The tests step whole frames and watch the level from outside. What happens in the script comes
// back as text in local variables, which GetLocalVar reads and Number converts.
class LevelUpdate : public LevelFrame {
protected:
    // Steps a frame before it looks, so the result counts frames from 1, and a condition that
    // already held still gives 1. It gives -1 when the limit runs out. Times kStep, the result is
    // the seconds waited from this call, not from the start of the test.
    template <class Condition>
    int Until(int limit, Condition condition) {
        for (int frame = 1; frame <= limit; ++frame) {
            Steps(1);
            if (condition())
                return frame;
        }
        return -1;
    }
    // Whether the script's OnTimer comes in the next two seconds of frames:
    // the seconds of play that the level script (and through it the story)
    // counts.
    bool ScriptTimerRuns(cGameLevel* level) {
        // The mark is cleared first, so a call seen by an earlier use cannot count. The new
        // OnTimer replaces the one the script had, including the recording one of
        // RecordScriptEvents.
        EXPECT_TRUE(level->GetScriptInterface()->Run(R"(
            set_loc_var("timer_seen", "")
            function OnTimer(seconds) set_loc_var("timer_seen", "1") end
        )"));
        // At 60 frames a second this is two seconds, twice the timer's interval, so a running
        // clock has to call at least once wherever its countdown stands.
        Steps(120);
        return level->GetLocalVar("timer_seen") == "1";
    }
    // The level script notes every OnTimer argument and every drowning.
    static void RecordScriptEvents(cGameLevel* level) {
        // Each call writes a variable of its own, timer1, timer2 and so on, so a test can check a
        // call's argument and also that a later call has not come. It has to run before the events
        // it is to record.
        level->GetScriptInterface()->Run(R"(
            timer_calls = 0
            function OnTimer(seconds)
                timer_calls = timer_calls + 1
                set_loc_var("timer" .. timer_calls, tostring(seconds))
            end
            function OnTouristDrow(tourist) set_loc_var("drowned", tostring(tourist)) end
        )");
    }
};

TEST_F(LevelUpdate, OnTimerFirstCarriesTheTimeSinceStartThenASecondAtATime) {
    cGameLevel* level = Build("location1");
    level->Show();
    side.panel.frozen = false;
    RecordScriptEvents(level);
    effect->Show();
    const int working = Until(300, [&] { return level->GetState() == cGameForm::kWorking; });
    ASSERT_GT(working, 0);
    // The countdown starts at -1 and falls by every running frame until the
    // level works: the first call carries 2 s plus those frames.
    const float first = Number(level->GetLocalVar("timer1"));
    // If the level took 30 frames to start working, the first call would carry 2 + 30 / 60 = 2.5
    // s. The tolerance of one and a half frames covers the frame in which the state changes.
    EXPECT_NEAR(first, 2.0f + working * kStep, 1.5f * kStep);
    // One second is 60 frames, and the extra one absorbs rounding. That is enough for the second
    // call and well short of the third, whose variable must still be empty.
    Steps(61);
    EXPECT_NEAR(Number(level->GetLocalVar("timer2")), 1.0f, 1.5f * kStep);
    EXPECT_EQ(level->GetLocalVar("timer3"), "");
}

TEST_F(LevelUpdate, TheClockRunsForScriptsOnlyFromStartTillTheEnd) {
    cGameLevel* level = Build("location1");
    AppearAndCloseGoals(level);
    // The wait is bounded at 300 frames, five seconds, so a level that does not start fails the
    // assertion below instead of hanging the test.
    for (int i = 0; i < 300 && !level->IsGameStarted(); ++i)
        Steps(1);
    ASSERT_TRUE(level->IsGameStarted());
    ASSERT_TRUE(side.panel.frozen) << "the level waits for Start";
    EXPECT_FALSE(ScriptTimerRuns(level)) << "working, but Start not pressed";
    side.panel.frozen = false;
    EXPECT_TRUE(ScriptTimerRuns(level)) << "Start pressed";
    level->SetCompleted(true);
    EXPECT_FALSE(ScriptTimerRuns(level)) << "the level is over";
}

TEST_F(LevelUpdate, ABusyPanelStopsTheClocksAndTheMenuStopsTheChildren) {
    struct Case {
        const char* name;
        bool busy, menu, award, screen;
        bool clocksRun, childrenRun;
    };
    // The two results are separate because the holders differ: a busy panel stops the clocks while
    // the children go on, an award window does the opposite, and the menu stops both.
    const Case cases[] = {
        {"running", false, false, false, false, true, true},
        {"panel busy", true, false, false, false, false, true},
        {"in-game menu", false, true, false, false, false, false},
        {"award window", false, false, true, false, true, false},
        // A story screen takes the clicks, and holds nothing of the level.
        {"a story screen over the level", false, false, false, true, true, true},
    };
    cGameLevel* level = StartedLevel();
    auto* child = new cCountingChild("counter", level);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        side.panel.busy = c.busy;
        side.panel.menu.visible = c.menu;
        side.awards.shown = c.award;
        side.shell.dialogRunning = c.screen;
        // 77 is only a mark. A frame that restarts the income total overwrites it, and a frame
        // that is held leaves it standing.
        side.panel.incomeTotal = 77;
        const float time = profile.m_levelTime, elapsed = level->GetElapsed();
        const int updates = child->updates, walkers = cHumanWalker::GetLiveCount();
        Steps(150);
        EXPECT_EQ(profile.m_levelTime > time, c.clocksRun);
        EXPECT_EQ(level->GetElapsed() > elapsed, c.clocksRun);
        // This steps another 120 frames under the same flags, so the child's count and the income
        // below are judged over both stretches.
        EXPECT_EQ(ScriptTimerRuns(level), c.clocksRun) << "the story is timed by the level script's seconds";
        EXPECT_EQ(child->updates > updates, c.childrenRun);
        EXPECT_EQ(side.panel.incomeTotal != 77, c.childrenRun) << "the frame's income restarts with the children";
        // With the maximum already live no further walker may come, so the growth is checked only
        // below it.
        if (walkers < cHolidayMakerSpawner::kMaxLive) {
            EXPECT_GT(cHumanWalker::GetLiveCount(), walkers) << "holiday-makers come on the frame time";
        }
    }
}

TEST_F(LevelUpdate, RandomEventsWaitForWholeSecondsBeyondEveryMedalOrStartRandomAt) {
    struct Case {
        const char* name;
        float levelTime;
        float startRandomAt; // < 0: not set
        float elapsed;
        bool open;
    };
    // The latest medal time set above is 180 s. The level time is compared in whole seconds, so
    // 180.5 counts as 180 and keeps the gate shut, while 181 opens it. The start_random_at rows
    // keep the level time at 10 s, so only the elapsed time can open the gate there.
    const Case cases[] = {
        {"before the medal times", 100.0f, -1.0f, 100.0f, false},
        {"180.5 s is not beyond 180 s", 180.5f, -1.0f, 180.5f, false},
        {"181 s is", 181.0f, -1.0f, 181.0f, true},
        {"start_random_at passed", 10.0f, 60.0f, 60.5f, true},
        {"start_random_at not yet", 10.0f, 60.0f, 59.5f, false},
        {"start_random_at 0 never opens by itself", 10.0f, 0.0f, 500.0f, false},
    };
    cGameLevel* level = StartedLevel();
    side.panel.SetMedalTimes(120.9f, 150.0f, 180.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto event = GatheringEvent(level);
        // The plain pointer is taken before the move, since the unique_ptr is empty afterwards and
        // the level holds the event. A new event for each case starts with nothing gathered.
        cLevelEvent* check = event.get();
        level->AddPeriodicEvent(std::move(event));
        level->GetScriptInterface()->Run("start_random_at(" + std::to_string(c.startRandomAt) + ")");
        profile.m_levelTime = c.levelTime;
        level->SetElapsed(c.elapsed);
        EXPECT_EQ(level->IsRandomGateOpen(), c.open);
        // The frozen frame comes first, while the gathered time is still 0, so even one leaked
        // step would show. The two frames add at most a thirtieth of a second, too little to carry
        // a case over its threshold.
        side.panel.busy = true;
        Steps(1);
        side.panel.busy = false;
        EXPECT_EQ(check->GetGathered(), 0.0f) << "a frozen frame gives the checks no time";
        Steps(1);
        EXPECT_EQ(check->GetGathered() > 0.0f, c.open);
    }
}

TEST_F(LevelUpdate, ADrowningTouristFloatsThenSinksOnWaterAndTheScriptHears) {
    cGameLevel* level = StartedLevel();
    RecordScriptEvents(level);
    level->DrownTourist();
    cGameObject* tourist = level->GetTouristTemplate(0);
    ASSERT_EQ(level->GetTouristVariant(), 0) << "without research only the first template drowns";
    ASSERT_TRUE(tourist->IsVisible());
    const CellRect& rect = level->GetDrownRect();
    // Cells are numbered row by row on a field 24 columns wide, so column 5 of row 10 would be 5 +
    // 24 * 10 = 245. The bounds below keep the drowning two columns away from either side.
    const int32_t cell = rect.x0 + 24 * rect.y0;
    EXPECT_EQ(level->GetGrid().GetCell(cell)->water, 1);
    EXPECT_GE(rect.x0, 2);
    EXPECT_LE(rect.x0, 21);
    const cMatrix& world = tourist->GetTransform().GetWorldMatrix();
    const cVector3 centre = CellCentre(level, rect.x0, rect.y0);
    EXPECT_EQ(world.m41, centre.x);
    EXPECT_EQ(world.m42, centre.y);
    EXPECT_EQ(world.m43, cGameLevel::kTouristDepth);
    EXPECT_EQ(Number(level->GetLocalVar("drowned")), static_cast<float>(ObjectHandles::Peek(tourist)));
    EXPECT_EQ(level->GetRescueState(), cGameLevel::kRescueIdle);

    // "build" (1 s), then "disappear" (0.5 s), then the tourist is lost.
    const int sinks = Until(120, [&] { return level->IsSinking(); });
    // One second is 60 frames, and the tolerance accepts 58 to 62. The wait below starts its own
    // count at the sinking frame, so it expects about 30. A -1 from Until fails both checks.
    EXPECT_NEAR(sinks * kStep, 1.0f, 2.5f * kStep);
    const int lost = Until(120, [&] { return !tourist->IsVisible(); });
    EXPECT_NEAR(lost * kStep, 0.5f, 2.5f * kStep);
}

TEST_F(LevelUpdate, TheTouristLevelChoosesAmongTheTemplates) {
    struct Case {
        int tourResearch;
        int level;
    };
    cGameLevel* level = StartedLevel();
    // The level is the research plus one. Going from 4 back to 2 also checks that a restart takes
    // up a lower value and keeps nothing of the higher one.
    for (const Case c : {Case{0, 1}, Case{3, 4}, Case{1, 2}}) {
        SCOPED_TRACE(c.tourResearch);
        side.shell.researchLevels["tour"] = c.tourResearch;
        level->Restart();
        ASSERT_EQ(level->GetTouristLevel(), c.level);
        std::set<int> variants;
        for (int i = 0; i < 40; ++i) {
            level->DrownTourist();
            variants.insert(level->GetTouristVariant());
            EXPECT_TRUE(level->GetTouristTemplate(level->GetTouristVariant())->IsVisible());
        }
        EXPECT_EQ(static_cast<int>(variants.size()), c.level);
        // Together with the count this pins down the set: four different variants with 3 as the
        // largest can only be 0, 1, 2 and 3.
        EXPECT_EQ(*variants.rbegin(), c.level - 1);
    }
    EXPECT_EQ(cGameLevel::RescueReward(0), 1500);
    EXPECT_EQ(cGameLevel::RescueReward(3), 3000);
}

// The built-in check drops the current template when guests are about.
// Two things of ours: it keeps to allow_drow, and a tourist it drops after
// one was lost stays afloat instead of vanishing at the next frame.
TEST_F(LevelUpdate, TheBuiltInDrownCheckKeepsToAllowDrowAndItsTouristStaysAfloat) {
    cGameLevel* level = StartedLevel();
    Load(level, R"(<l><settings drown_probability="100" drown_check="1"/></l>)");
    side.panel.tourists = 3;
    cGameObject* tourist = level->GetTouristTemplate(0);
    // The tiny positive start time opens the random gate almost at once, which 0 would not do.
    // That leaves allow_drow as the thing holding the drowning back.
    level->GetScriptInterface()->Run("allow_drow(false) start_random_at(0.001)");
    EXPECT_EQ(Until(150, [&] { return tourist->IsVisible(); }), -1) << "drowning is switched off";

    level->GetScriptInterface()->Run("allow_drow(true)");
    const int shown = Until(150, [&] { return tourist->IsVisible(); });
    EXPECT_GT(shown, 0);
    EXPECT_NEAR(shown * kStep, 1.0f, 1.0f) << "within one check interval";
    EXPECT_EQ(level->GetGrid().GetCell(level->GetDrownRect().x0 + 24 * level->GetDrownRect().y0)->water, 1);
    ASSERT_GT(Until(300, [&] { return !tourist->IsVisible(); }), 0) << "nobody clicked: it is lost";
    // The sinking state outlasts the lost tourist, so the next drop has to clear it, or the new
    // tourist would vanish in the following frame.
    ASSERT_TRUE(level->IsSinking());
    // The next check drops a tourist that floats as long as the first.
    ASSERT_GT(Until(150, [&] { return tourist->IsVisible(); }), 0);
    // Thirty frames are half a second, inside the one second that a tourist floats before it
    // sinks.
    Steps(30);
    EXPECT_TRUE(tourist->IsVisible()) << "still afloat half a second later";
    EXPECT_FALSE(level->IsSinking());
}

TEST_F(LevelUpdate, SnowAndEaglesComeAtTheirSeededTimes) {
    cGameLevel* level = StartedLevel();
    // With two of the eagles gone, a draw that picks one of them shows nothing, which the count at
    // the end relies on.
    delete level->FindChild("eagle_02");
    delete level->FindChild("eagle_03");
    cGameObject* snow = level->FindChild("snowflake");
    ASSERT_NE(snow, nullptr);
    EXPECT_FALSE(snow->IsVisible()) << "hidden by the start";
    const float firstSnow = level->GetSnowTimer(), firstEagle = level->GetEagleTimer();
    EXPECT_GE(firstSnow, 15.0f);
    EXPECT_LE(firstSnow, 30.0f);
    EXPECT_GE(firstEagle, 10.0f);
    EXPECT_LE(firstEagle, 15.0f);

    // The timer starts at 15 s at most and runs down, so a value above 20 can only mean that it
    // came due and was set again.
    const int eagleDue = Until(1000, [&] { return level->GetEagleTimer() > 20.0f; });
    EXPECT_NEAR(eagleDue * kStep, firstEagle, 1.5f * kStep);
    const float nextEagle = level->GetEagleTimer();
    EXPECT_GE(nextEagle, 25.0f);
    EXPECT_LE(nextEagle, 35.0f);

    // Until counts from its own call, so the frames already spent waiting for the eagle are added
    // to measure from the moment the timers were read.
    const int snowStarts = Until(2000, [&] { return Plays(level, "snow1"); }) + eagleDue;
    EXPECT_NEAR(snowStarts * kStep, firstSnow, 1.5f * kStep);
    EXPECT_TRUE(snow->IsVisible());
    EXPECT_TRUE(Plays(level->FindChild("veil"), "show_snow"));
    // Once the snow starts, the same timer holds the length of the snowfall. The drift and the end
    // of the snow below are both measured against it.
    const float length = level->GetSnowTimer();
    EXPECT_GE(length, 20.0f);
    EXPECT_LE(length, 40.0f);
    const int drift = Until(3000, [&] { return Plays(level->FindChild("drift"), "snow2"); });
    EXPECT_GE(drift * kStep, 10.0f - kStep);
    EXPECT_LE(drift * kStep, length);
    const int ends = Until(3000, [&] { return Plays(level->FindChild("veil"), "hide_snow"); }) + drift;
    EXPECT_NEAR(ends * kStep, length, 1.5f * kStep);
    EXPECT_FALSE(Plays(level, "snow1"));

    // Only the first eagle exists: over many due times some draws show it,
    // the others show nothing and still wait 25 to 35 s.
    int shown = 0, due = 0;
    cGameObject* eagle = level->FindChild("eagle_01");
    // Five minutes of frames are 300 s. Even if each wait took the full 35 s, eight due times
    // would fit, as 8 * 35 = 280.
    for (int frame = 0; frame < 60 * 60 * 5; ++frame) {
        const float before = level->GetEagleTimer();
        Steps(1);
        // The timer falls from frame to frame, so a rise marks the frame in which an eagle was due
        // and a new wait was drawn.
        if (level->GetEagleTimer() > before) {
            ++due;
            shown += Plays(eagle, "eagl") ? 1 : 0;
        }
    }
    EXPECT_GE(due, 8);
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, due);
}

} // namespace
} // namespace leveltest
