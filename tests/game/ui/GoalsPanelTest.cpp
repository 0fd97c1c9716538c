// The goals window and the goal rows over the panel fixture's small game:
// rows by task, long and short figures, the done state with its sound, the
// window's texts and its close callback, and the faults of a fourth task, a
// negative count and a profile whose tasks were emptied.
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/GameWindow.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "engine/sound/SoundPlayer.h"
#include "game/progress/ProgressLimits.h"
#include "game/ui/GoalsPanel.h"
#include "tests/game/ui/PanelFixture.h"

namespace {

// The parts of one row, as the scene "goals" and each task of "window_goals" have them.
std::string RowParts(bool clickable) {
    // In the panel the row's back is a button that can be clicked, in the window it is a plain
    // object. The other parts are the same, so one RowView can read both.
    std::string s = clickable ? "<button name=\"goal_back\" model=\"m.bbtn\" collision=\"m.bbtn\"/>"
                              : "<object name=\"goal_back\"/>";
    s += "<object name=\"goal_done_back\"/><object name=\"goal_done_check\"/>";
    for (const char* name : {"need", "long_need", "cur", "long_cur", "slash", "long_slash"})
        s += ui_test::Text(name, 0, 0);
    s += "<object name=\"star_1\"/><object name=\"star_2\"/><object name=\"star_3\"/>";
    s += "<object name=\"icon_hut\"/><object name=\"icon_coin\"/>";
    return s;
}

std::string GoalsScene() { return "<object name=\"goals\">" + RowParts(true) + "</object>"; }

std::string WindowScene() {
    // Each task holds a goal_icon with the row's parts and a text of its own. The blank cover
    // starts hidden, and the ok button lies at 60, 40, where the tests click it.
    std::string s = "<window_goals><object name=\"window_goal\">" + ui_test::Text("text", 0, 100);
    for (int i = 1; i <= 3; ++i)
        s += "<object name=\"task_" + std::to_string(i) + "\"><object name=\"goal_icon\">" + RowParts(false) +
             "</object>" + ui_test::Text("goal", 0, 0) + "</object>";
    for (const char* name : {"gold_time", "silver_time", "bronze_time", "common_rp", "bronze_rp", "silver_rp", "gold_rp"})
        s += ui_test::Text(name, 0, 0);
    s += "<object name=\"blank\" visible=\"0\"/>";
    s += "<button name=\"ok\" model=\"m.tab\" collision=\"m.tab\"" + ui_test::At(60, 40) + "/>";
    return s + "</object></window_goals>";
}

// Adds the goal rows, the goals scene and, unless a subclass refuses it, the goals window to the
// panel fixture. The panel is already shown and installed when a test begins.
class GoalsTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // A failed ASSERT_ in the base SetUp leaves just that function. Without this check the
        // lines below would use a panel that may not exist.
        if (HasFatalFailure())
            return;
        ShowPanel();
        panel->InstallIntoGameSide();
    }
    void WriteMoreData() override {
        WriteSound(cGoalsPanel::kCompletionSound, 2.0);
        test::WriteFile(m_dir / "data/goals.rscene", GoalsScene());
        // Asks the virtual function, so a subclass can leave the file out and run the same set-up
        // without a window scene.
        if (WithWindow())
            test::WriteFile(m_dir / "data/window_goals.rscene", WindowScene());
    }
    virtual bool WithWindow() const { return true; }
    std::string InterfaceText() const override {
        std::string s = ui_test::InterfaceScene();
        // The goals button lies at 120, 100 and the rows at x = 100, each 24 further up the
        // numbers: goal_1 at y = 76, goal_2 at 52, goal_3 at 28. The clicks in the tests land one
        // unit inside these places.
        std::string rows = "<button name=\"goals\" model=\"m.tab\" collision=\"m.tab\"" + ui_test::At(120, 100) + "/>";
        for (int i = 1; i <= 3; ++i)
            rows += "<object name=\"goal_" + std::to_string(i) + "\"" + ui_test::At(100, 100.0f - 24.0f * i) + "/>";
        // The new objects go in just before the last closing tag, which makes them children of the
        // scene's root like the ones already there.
        return s.insert(s.rfind("</interface>"), rows);
    }

    cGoalsPanel& Goals() const { return panel->GetGoals(); }
    // Opens the window with a callback that counts its calls in `closed`.
    void OpenCounted() { Goals().OpenWithCallback(MakeDelegate(this, &GoalsTest::OnClosed)); }
    void OnClosed() { ++closed; }
    int closed = 0;
    // A path under the panel, or with "@" under the goals window (which
    // shares its name with the panel's goals button).
    cGameObject* Get(const std::string& path) const {
        // The mark is cut off before the search, and the rest is a path below the window.
        return path[0] == '@' ? Goals().GetWindow()->FindByPath(path.substr(1)) : Obj(path);
    }
    bool Shown(const std::string& path) const {
        const cGameObject* object = Get(path);
        // A missing object counts as not shown, so a misspelt path can pass an EXPECT_FALSE.
        return object && object->IsVisible();
    }
    std::string Shows(const std::string& path) const {
        auto* text = dynamic_cast<cGameText*>(Get(path));
        return text ? ToUtf8(text->GetTextVisual().GetText()) : "(none)";
    }
    // Which of a row's parts show, as one line: "need cur slash", "long_...", "done check", stars.
    std::string RowView(const std::string& row) const {
        std::string out;
        // The parts are named in the order of this list, not in the order of the scene. The
        // expected strings in the tests have to keep to it.
        for (const char* part : {"need", "cur", "slash", "long_need", "long_cur", "long_slash", "goal_back",
                                 "goal_done_back", "goal_done_check", "star_1", "star_2", "star_3", "icon_hut", "icon_coin"})
            if (Shown(row + "/" + part))
                out += std::string(out.empty() ? "" : " ") + part;
        return out;
    }
    // The scene "goals" is placed under the panel's row object, hence the extra level in the path.
    // In the window the same parts lie under goal_icon.
    std::string GoalRow(int i) const { return "goal_" + std::to_string(i) + "/goals"; }
    std::string TaskRow(int i) const { return "@window_goal/task_" + std::to_string(i) + "/goal_icon"; }

    // A member is built before SetUp runs and lives until after TearDown, so the sound is in place
    // for as long as the panel is.
    soundtest::LoopbackSound m_sound;
};

// Takes one task from just short of its target to done and then back to a small value. The panel's
// row and the window's row must say the same at each step, and being done is final.
TEST_F(GoalsTest, ATaskFillsBothRowsUntilItIsDoneAndThenKeepsItsValue) {
    SetTexts("<phrase name=\"task_huts\" text=\"Huts\"/>");
    Goals().SetTask("huts", "icon_hut", 1500, 2, "task_huts");
    const cSoundHandle chime(cGoalsPanel::kCompletionSound);
    ASSERT_TRUE(chime);
    struct Step {
        int value;
        const char* view;     // the panel row's shown parts
        const char* current;  // the long current figure
        bool done;
        bool chime;
    };
    // At 1499 of 1500 the figures show. At 1500 they give way to the done back and the check mark,
    // while the star and the icon stay.
    const Step steps[] = {
        {1499, "long_need long_cur long_slash goal_back star_2 icon_hut", "1499", false, false},
        {1500, "goal_done_back goal_done_check star_2 icon_hut", "1500", true, true},
        // A done task keeps its value and state; the chime does not play again.
        {10, "goal_done_back goal_done_check star_2 icon_hut", "1500", true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        // The count is taken before each step, so the chime is seen as a rise of one and its
        // absence as no change.
        const size_t effects = cSoundPlayer::Instance()->GetEffectCount();
        Goals().ModifyTask(step.value, "huts");
        EXPECT_EQ(RowView(GoalRow(1)), step.view);
        EXPECT_EQ(RowView(TaskRow(1)), step.view) << "the window's row says the same";
        // The text is read even when the figure is hidden, which shows that the 10 of the last
        // step never reached a finished task.
        EXPECT_EQ(Shows(GoalRow(1) + "/long_cur"), step.current);
        EXPECT_EQ(Shows(GoalRow(1) + "/long_need"), "1500");
        EXPECT_EQ(profile->m_tasks["huts"].m_done, step.done);
        EXPECT_EQ(cSoundPlayer::Instance()->GetEffectCount(), effects + (step.chime ? 1u : 0u));
        if (step.chime) {
            EXPECT_TRUE(cSoundPlayer::Instance()->IsEffectPlaying(chime));
        }
    }
    EXPECT_EQ(Shows("@window_goal/task_1/goal"), "Huts");
    EXPECT_FALSE(Shown("goal_2")) << "a row shows only once a task fills it";
}

// The length of the figures goes by the target and not by the current value: 99 uses the short set
// and 100 the long one. With a target of 0 there is nothing to count, so no figures show.
TEST_F(GoalsTest, FiguresAreShortBelowAHundredLongFromItAndAbsentForNothingNeeded) {
    struct Case {
        int need;
        const char* view;
    };
    const Case cases[] = {{99, "need cur slash goal_back star_1 icon_coin"},
                          {100, "long_need long_cur long_slash goal_back star_1 icon_coin"},
                          {0, "goal_back star_1 icon_coin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.need);
        // The same name is set again each time, so the task has to fill its own row anew and not
        // take another one.
        Goals().SetTask("coins", "icon_coin", c.need, 1, "");
        EXPECT_EQ(RowView(GoalRow(1)), c.view);
    }
}

// A target is what the row can show: nothing at least, six figures at most.
TEST_F(GoalsTest, TargetsAreClampedToWhatARowShows) {
    // The lowest int is written as a difference because 2147483648 does not fit an int before the
    // minus applies. Both negative targets are kept as 0, the largest one is cut to kMaxNeed.
    const struct {
        int need, kept;
        const char* view;
    } cases[] = {{-2147483647 - 1, 0, "goal_back star_1 icon_coin"},
                 {-1, 0, "goal_back star_1 icon_coin"},
                 {2147483647, cGoalsPanel::kMaxNeed, "long_need long_cur long_slash goal_back star_1 icon_coin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.need);
        Goals().SetTask("coins", "icon_coin", c.need, 1, "");
        EXPECT_EQ(profile->m_tasks["coins"].m_need, c.kept);
        EXPECT_EQ(RowView(GoalRow(1)), c.view);
    }
    // The last case's target is still in the row, cut to its six figures.
    EXPECT_EQ(Shows(GoalRow(1) + "/long_need"), "999999");
}

// A count below zero shows as 0 and leaves the task open. The 5 that follows reaches the target,
// so the negative value has not spoilt the task.
TEST_F(GoalsTest, ANegativeCountNeverCompletesATask) {
    Goals().SetTask("coins", "icon_coin", 5, 1, "");
    Goals().ModifyTask(-1, "coins");
    EXPECT_FALSE(profile->m_tasks["coins"].m_done);
    EXPECT_EQ(Shows(GoalRow(1) + "/cur"), "0") << "below nothing reads as nothing";
    EXPECT_FALSE(Goals().AreTasksDone());
    Goals().ModifyTask(5, "coins");
    EXPECT_TRUE(Goals().AreTasksDone());
}

// A task without a row is still a task: it is stored, it counts, and it keeps the level from being
// complete. Just the display stops at three.
TEST_F(GoalsTest, AFourthTaskIsKeptWithoutARowAndLoggedOnce) {
    // Lines logged during the set-up are dropped, so the count below belongs to this test.
    m_log->Clear();
    for (const char* task : {"a", "b", "c", "d"})
        Goals().SetTask(task, "icon_hut", 3, 1, "");
    Goals().ModifyTask(1, "d");
    // A second task past the rows must not bring a second line in the log.
    Goals().SetTask("e", "icon_hut", 3, 1, "");
    EXPECT_EQ(m_log->Count("past the 3 that have rows"), 1);
    EXPECT_EQ(Goals().GetDisplayOrder(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(profile->m_tasks["d"].m_current, 1) << "the task still counts";
    EXPECT_FALSE(Goals().AreTasksDone()) << "and still has to be done";
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(Shown("goal_" + std::to_string(i)));
}

// Tasks are kept with the player, as the other stores a script fills are:
// past their bounds a new task (or one too large) is refused with one line a
// call, and what was kept still counts and changes.
TEST_F(GoalsTest, TheTasksAScriptNamesAreBoundedAsTheProfileStoresAre) {
    // Fifty more names than the store takes, so the refusals can be counted exactly. With the one
    // oversized name tried first, 51 lines are expected for each function.
    const size_t asked = progress_limits::kMaxStoreEntries + 50;
    const std::string huge(progress_limits::kMaxEntryBytes + 1, 'x');
    const struct {
        const char* function;
        std::function<void(const std::string&)> add;
        bool counts; // a kept task still counts after it (one that is done keeps its value)
    } cases[] = {
        {"set_task", [&](const std::string& name) { Goals().SetTask(name, "icon_hut", 3, 1, ""); }, true},
        {"modify_task", [&](const std::string& name) { Goals().ModifyTask(1, name); }, false},
    };
    // Both functions can create a task, so each is run against an emptied store and a cleared log.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        profile->m_tasks.clear();
        m_log->Clear();
        c.add(huge);
        // Looked up with count, because the [] operator would add the very entry whose absence is
        // checked.
        EXPECT_EQ(profile->m_tasks.count(huge), 0u) << "an entry past its own bound";
        for (size_t i = 0; i < asked; ++i)
            c.add("task" + std::to_string(i));
        EXPECT_EQ(profile->m_tasks.size(), progress_limits::kMaxStoreEntries);
        EXPECT_EQ(m_log->Count(std::string(c.function) + ": "),
                  static_cast<int>(asked - progress_limits::kMaxStoreEntries + 1));
        EXPECT_TRUE(m_log->Contains(std::string(c.function) + ": xxxx"));
        // The store is full, but this name is already in it. The bound applies to new entries, so
        // no further line may appear.
        c.add("task0");
        EXPECT_EQ(m_log->Count(std::string(c.function) + ": "),
                  static_cast<int>(asked - progress_limits::kMaxStoreEntries + 1))
            << "a kept task takes its call";
        // A task that modify_task created was given no target and is done at once, so a further
        // count would not change it. That is why just the set_task case goes on.
        if (c.counts) {
            Goals().ModifyTask(2, "task0");
            EXPECT_EQ(profile->m_tasks["task0"].m_current, 2);
        }
    }
    // The bytes of every task together are bounded too.
    profile->m_tasks.clear();
    // Forty texts of 60,000 bytes make 2,400,000 bytes, far fewer entries than the store allows. A
    // refusal of the last one must therefore come from the bound on the bytes.
    const std::string text(60000, 't');
    for (int i = 0; i < 40; ++i)
        Goals().SetTask("long" + std::to_string(i), "icon_hut", 3, 1, text);
    size_t bytes = 0;
    for (const auto& [name, task] : profile->m_tasks)
        bytes += name.size() + task.m_text.size() + task.m_extra.size();
    EXPECT_LE(bytes, progress_limits::kMaxStoreBytes);
    EXPECT_EQ(profile->m_tasks.count("long39"), 0u);
}

// A row belongs to a task's name and not to its place in the profile's map. With the map gone,
// "second" must still be shown in row 2, and the value goes into the profile that is current now.
TEST_F(GoalsTest, RowsFollowTaskNamesWhenTheProfileDropsItsTasks) {
    Goals().SetTask("first", "icon_hut", 10, 1, "");
    Goals().SetTask("second", "icon_coin", 10, 3, "");
    // A restart or another player empties the map the rows were filled from.
    profile->m_tasks.clear();
    cGameProfile other;
    cGameProfile::s_current = &other;
    Goals().ModifyTask(4, "second");
    EXPECT_EQ(Shows(GoalRow(2) + "/cur"), "4") << "the second task keeps the second row";
    EXPECT_TRUE(other.m_tasks.count("second"));
    // The other profile is a local that ends with this test, so the fixture's own becomes current
    // again before the tear-down.
    cGameProfile::s_current = profile.get();
}

// Completion has two ways in: no task left open, or the forced flag. The flag wins over an open
// task, and ResetForLevel must clear it so that it does not carry into the next level.
TEST_F(GoalsTest, EveryTaskDoneOrTheForcedFlagCompletesTheLevel) {
    EXPECT_TRUE(Goals().AreTasksDone()) << "a level without tasks is complete";
    Goals().SetTask("a", "icon_hut", 2, 1, "");
    EXPECT_FALSE(Goals().AreTasksDone());
    Goals().SetForcedDone(true);
    EXPECT_TRUE(Goals().AreTasksDone());
    panel->ResetForLevel();
    EXPECT_FALSE(Goals().IsForcedDone()) << "a new level clears the flag";
    // With the flag cleared, a true answer can come just from the tasks themselves.
    Goals().ModifyTask(7, "a");
    EXPECT_TRUE(Goals().AreTasksDone());
}

// The medal times are given in seconds before the reset and must appear as minutes and seconds
// after it: 90 as 01:30, 150 as 02:30 and 240 as 04:00.
TEST_F(GoalsTest, ResetHidesTheRowsAndWritesTheMedalTimes) {
    panel->SetMedalTimes(90.0f, 150.0f, 240.0f);
    Goals().SetTask("a", "icon_hut", 2, 1, "");
    Goals().SetTask("b", "icon_hut", 2, 1, "");
    panel->ResetForLevel();
    for (const char* row : {"goal_1", "goal_2", "@window_goal/task_1", "@window_goal/task_2"})
        EXPECT_FALSE(Shown(row)) << row;
    EXPECT_EQ(Shows("@window_goal/gold_time"), "01:30");
    EXPECT_EQ(Shows("@window_goal/silver_time"), "02:30");
    EXPECT_EQ(Shows("@window_goal/bronze_time"), "04:00");
    // "b" held the second row before the reset. That it now takes the first shows that the old
    // order of rows was forgotten.
    Goals().SetTask("b", "icon_coin", 2, 1, "");
    EXPECT_TRUE(Shown("goal_1")) << "the first task of the new level takes the first row";
}

// The window is opened with a callback, closed by OK and then opened twice more by clicks. The
// callback must run once and belong to that first opening alone.
TEST_F(GoalsTest, TheWindowShowsThePointsHoldsThePanelAndCallsBackOnceAfterOk) {
    cLocationDesc location;
    // The entry at index 1 is the common amount and the one at index 4 the gold amount, which is
    // what the texts below are compared with.
    location.m_researchPoints = {0, 5, 10, 15, 20};
    Goals().SetLocation(location);
    SetTexts("<phrase name=\"location1_name\" text=\"Camp\"/>");
    // SetText takes the key of a phrase, and the window shows the text behind it.
    Goals().SetText("location1_name");
    OpenCounted();
    Steps(5);
    EXPECT_TRUE(Goals().GetWindow()->IsVisible());
    EXPECT_TRUE(panel->IsBusy()) << "the level stands still under the window";
    EXPECT_EQ(Shows("@window_goal/common_rp"), "5");
    EXPECT_EQ(Shows("@window_goal/gold_rp"), "20");
    EXPECT_EQ(Shows("@window_goal/text"), "Camp");

    ClickAt(61, 41); // OK
    // The closing takes some updates, and the callback and the end of the busy state are checked
    // once these have passed.
    Steps(5);
    EXPECT_FALSE(Goals().GetWindow()->IsVisible());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel->IsBusy());
    Steps(5);
    EXPECT_EQ(closed, 1) << "the callback is dropped once it ran";

    // The panel's goals button and a goal row open it again, without a callback.
    Goals().SetTask("a", "icon_hut", 2, 1, "");
    // goal_1 lies at 100, 76. A task has just been set because a row shows only once it is filled,
    // and a hidden row could not be clicked.
    ClickAt(101, 77); // goal_1's strip
    Steps(2);
    EXPECT_TRUE(Goals().GetWindow()->IsVisible());
    // Closed by code and not by OK this time. The callback is gone already, so the count stays at
    // 1 here too.
    Goals().CloseWindow();
    Steps(5);
    ClickAt(121, 101); // "goals"
    Steps(2);
    EXPECT_TRUE(Goals().GetWindow()->IsVisible());
    Goals().CloseWindow();
    Steps(5);
    EXPECT_EQ(closed, 1);
}

// The key has to take the same way out as the button: the window goes, the callback runs once and
// the panel is free again.
TEST_F(GoalsTest, EscapeClosesTheWindowAsOkDoes) {
    OpenCounted();
    Steps(5);
    ASSERT_TRUE(Goals().GetWindow()->IsVisible());
    TapKey(kKeyEscape);
    Steps(5);
    EXPECT_FALSE(Goals().GetWindow()->IsVisible());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel->IsBusy());
}

// The cover starts hidden in the scene, so what makes it visible here is the script call. The
// panel's next Show must hide it again, or it would stay over the window.
TEST_F(GoalsTest, TheBlankCoverShowsForTheScriptAndGoesWithTheNextShow) {
    cScriptInterface* script = cScriptServer::Instance()->CreateInterface();
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->Run("hide_awards()"));
    cScriptServer::Instance()->ReleaseInterface(script);
    EXPECT_TRUE(Shown("@window_goal/blank"));
    panel->Show();
    EXPECT_FALSE(Shown("@window_goal/blank"));
}

// Leaves out the window's scene file and keeps everything else, the goals button in the panel
// included.
class GoalsWithoutWindowTest : public GoalsTest {
protected:
    bool WithWindow() const override { return false; }
};

// The window object still exists without its scene, so GetWindow can be used, but it has no
// children. The rows in the panel must fill and finish as usual, and a click on the goals button
// must not bring up an empty window.
TEST_F(GoalsWithoutWindowTest, TheRowsStillWorkAndTheWindowStaysEmpty) {
    Goals().SetTask("a", "icon_hut", 2, 1, "");
    Goals().ModifyTask(2, "a");
    EXPECT_EQ(RowView(GoalRow(1)), "goal_done_back goal_done_check star_1 icon_hut");
    EXPECT_EQ(Goals().GetWindow()->GetChildren().begin(), Goals().GetWindow()->GetChildren().end());
    ClickAt(121, 101); // "goals" is not bound
    EXPECT_FALSE(Goals().GetWindow()->IsVisible());
}

} // namespace
