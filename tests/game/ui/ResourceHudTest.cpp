// The resource display inside a shown panel: texts, the money popup, the
// income cycle, arrivals, the time line and the warning.
#include <cmath>
#include <limits>

#include "engine/scene/GameObject.h"
#include "engine/sound/SoundPlayer.h"
#include "tests/game/ui/PanelFixture.h"

namespace {

using ResourceHudTest = PanelFixture;

// ChangeMoney works at once, so no Step is needed before the checks. A gain shows in font 39 and a
// loss in font 40, while a silent or zero change leaves the popup alone.
TEST_F(ResourceHudTest, MoneyChangesPopUpTheirAmountInTheirFont) {
    ShowPanel();
    cResourceHud& hud = panel->GetHud();
    struct sCase {
        int delta;
        bool silent;
        bool popup;
        const char* text;
        int font;
    };
    const sCase cases[] = {
        {250, false, true, "+250", 39},
        {-250, false, true, "-250", 40},
        {250, true, false, "", 0},
        {0, false, false, "", 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.delta);
        cGameObject* popup = Obj("small_money");
        // The popup is cleared before each case. Otherwise the "-250" of the second case would
        // still stand there and the silent and zero cases could not show that they leave it
        // untouched.
        popup->SetVisible(false);
        popup->Properties().SetByName("text", "");
        // Cleared here so that each case has to raise the flag itself, the zero change included.
        hud.SetPagesRefreshNeeded(false);
        const int before = profile->m_money;
        hud.ChangeMoney(c.delta, c.silent);
        EXPECT_EQ(popup->IsVisible(), c.popup);
        EXPECT_EQ(TextOf("small_money"), c.text);
        // The font is compared only when a popup is due, as the 0 in the other rows is just a
        // filler.
        if (c.popup) {
            EXPECT_EQ(FontOf("small_money"), c.font);
        }
        EXPECT_EQ(profile->m_money, before + c.delta);
        EXPECT_EQ(TextOf("money_icon/money"), std::to_string(profile->m_money));
        EXPECT_TRUE(hud.IsPagesRefreshNeeded()) << "every change asks the pages to refresh";
    }
    // With 5 left below the top, adding 1000 would overflow an int32_t, so the sum has to be
    // clamped rather than simply added.
    profile->m_money = std::numeric_limits<int32_t>::max() - 5;
    hud.ChangeMoney(1000, true);
    EXPECT_EQ(profile->m_money, std::numeric_limits<int32_t>::max()) << "money stops at the top, never wraps";
}

// Sixty frames of 0.1 make six seconds, enough for the whole run. A state is recorded only when it
// differs from the last one, so the list holds the order of states and not their lengths, and a
// popup that started again would add entries after the 0.
TEST_F(ResourceHudTest, ThePopupAppearsWorksAndDisappears) {
    ShowPanel();
    panel->GetHud().ChangeMoney(40, false);
    std::vector<int> states;
    for (int frame = 0; frame < 60; ++frame) {
        Step(0.1f);
        if (states.empty() || states.back() != panel->GetHud().GetPopupState())
            states.push_back(panel->GetHud().GetPopupState());
    }
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_FALSE(Obj("small_money")->IsVisible());
}

TEST_F(ResourceHudTest, ThePopupGoesEvenWhileTheLevelStandsStillUnderAWindow) {
    ShowPanel();
    panel->GetHud().ChangeMoney(1500, false);
    panel->SetLocked(true); // as under the results window
    // Makes sure the lock really holds the level still. Without it the test would pass on a popup
    // that merely runs with the level's time.
    ASSERT_TRUE(panel->IsBusy());
    Steps(60, 0.1f);
    EXPECT_EQ(panel->GetHud().GetPopupState(), 0);
    EXPECT_FALSE(Obj("small_money")->IsVisible()) << "not left standing over the window's time";
    panel->SetLocked(false);
}

TEST_F(ResourceHudTest, EachIncomeCyclePaysAndPlaysItsAnimations) {
    ShowPanel();
    panel->SetIncomeTotal(120);
    profile->m_money = 1000;
    // Showing the panel may already have used part of a cycle, so the count of steps below is
    // right only from this restart.
    panel->GetHud().Show(); // the cycle starts over
    // Two steps short of the end and then four more put the payout between the two checks, with
    // room for rounding in the division and in the summed steps. For a cycle of 3 seconds that is
    // 28 steps, then 32.
    Steps(static_cast<int>(ui_test::kIncomeCycle / 0.1f) - 2, 0.1f);
    EXPECT_EQ(profile->m_money, 1000) << "not before the cycle ends";
    Steps(4, 0.1f);
    EXPECT_EQ(profile->m_money, 1120);
    EXPECT_EQ(TextOf("small_money"), "+120");
    EXPECT_EQ(FontOf("small_money"), 39);
    EXPECT_TRUE(panel->Motion().IsPlayingMotion("income_done"));
    EXPECT_TRUE(Obj("income_progress")->Motion().IsPlayingMotion("income")) << "the next cycle runs";

    // The new total is set while the next cycle already runs and still counts at its end: 1120 -
    // 70 = 1050.
    panel->SetIncomeTotal(-70);
    Steps(static_cast<int>(ui_test::kIncomeCycle / 0.1f) + 1, 0.1f);
    EXPECT_EQ(profile->m_money, 1050);
    EXPECT_EQ(TextOf("small_money"), "-70");
    EXPECT_EQ(FontOf("small_money"), 40);
}

TEST_F(ResourceHudTest, WhileTheMenuIsOpenTheIncomeCycleStandsStill) {
    ShowPanel();
    panel->SetIncomeTotal(50);
    profile->m_money = 0;
    panel->OnMenuClick(nullptr);
    Steps(100, 0.1f); // ten seconds: three cycles if time ran
    EXPECT_TRUE(panel->IsBusy());
    EXPECT_EQ(profile->m_money, 0);
    panel->GetMenu()->OnCloseClick(nullptr);
    // One cycle's worth of steps after the menu closes pays exactly once. Had the ten seconds been
    // saved up, more than one payment of 50 would have come.
    Steps(31, 0.1f);
    EXPECT_EQ(profile->m_money, 50);
}

TEST_F(ResourceHudTest, TheTimeLineShowsTheMedalTheClockStillEarns) {
    ShowPanel();
    // The gold limit has a fraction on purpose: it is cut to 120 and shown as "02:00". The bronze
    // limit of 240 still covers a clock of 240.9, which is cut to 240, but not 241.
    panel->SetMedalTimes(120.9f, 150.0f, 240.0f);
    struct sCase {
        float now;
        int medal;
        const char* cur;
        const char* goal; // "" when hidden
    };
    const sCase cases[] = {
        {0.0f, 1, "00:00", "02:00"},   {120.5f, 1, "02:00", "02:00"}, // both cut to whole seconds
        {121.0f, 2, "02:01", "02:30"}, {200.0f, 3, "03:20", "04:00"}, {240.9f, 3, "04:00", "04:00"},
        {241.0f, 0, "04:01", ""},      {std::nanf(""), 1, "", "02:00"},
    };
    const char* const lines[] = {"line/gold", "line/silver", "line/bronze"};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.now);
        profile->m_levelTime = c.now;
        Step();
        EXPECT_EQ(panel->GetHud().GetMedal(), c.medal);
        // Medals are numbered 1 gold, 2 silver and 3 bronze, one above the index here. Medal 0
        // matches no index, so all three marks must be hidden.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Obj(lines[i])->IsVisible(), c.medal == i + 1) << lines[i];
        EXPECT_EQ(Obj("line/cur_time")->IsVisible(), *c.cur != 0);
        if (*c.cur) {
            EXPECT_EQ(TextOf("line/cur_time"), c.cur);
        }
        EXPECT_EQ(Obj("line/goal_time")->IsVisible(), *c.goal != 0);
        if (*c.goal) {
            EXPECT_EQ(TextOf("line/goal_time"), c.goal);
        }
    }
}

TEST_F(ResourceHudTest, MedalTimesFromSettingsAreKeptInRange) {
    ShowPanel();
    // One bad value of each kind: not a number and a negative time become 0, and a time far too
    // large becomes kMaxMedalTime.
    panel->SetMedalTimes(std::nanf(""), 1.0e12f, -30.0f);
    EXPECT_EQ(panel->GetMedalTime(0), 0.0f);
    EXPECT_EQ(panel->GetMedalTime(1), cResourceHud::kMaxMedalTime);
    EXPECT_EQ(panel->GetMedalTime(2), 0.0f);
    // At 5000 seconds the gold and bronze limits of 0 are long past, so only the clamped silver
    // limit can still give a medal.
    profile->m_levelTime = 5000.0f;
    EXPECT_EQ(panel->GetHud().GetMedal(), 2) << "a huge silver time still earns silver, no overflow";
}

TEST_F(ResourceHudTest, StocksAndWorkersShowTheProfilesValues) {
    ShowPanel();
    profile->m_money = 2500;
    profile->m_materials = 12;
    profile->m_workers = 5;
    profile->m_busyWorkers = 2;
    cResourceHud& hud = panel->GetHud();
    // The fields above were written straight into the profile without ChangeMoney, so the display
    // is told to read them again. Free workers are 5 - 2 = 3, shown as "3/5".
    hud.RefreshFromProfile();
    hud.SetBags(7);
    hud.AddArrivedTourists(4);
    Step();
    EXPECT_EQ(TextOf("money_icon/money"), "2500");
    EXPECT_EQ(TextOf("back_4/material_icon/material"), "12");
    EXPECT_EQ(TextOf("page_4/material_big_icon/material"), "12");
    EXPECT_EQ(TextOf("back_5/worker_icon/worker"), "3/5") << "free over total";
    EXPECT_EQ(TextOf("page_5/worker_big_icon/worker"), "3/5");
    EXPECT_EQ(TextOf("back_1/bag_icon/bag"), "7");
    EXPECT_EQ(TextOf("back_0/tourist/tourist"), "4");
    EXPECT_EQ(TextOf("page_0/tourist_big_icon/tourist"), "4");
    EXPECT_FALSE(Obj("back_4/no_material")->IsVisible());
    profile->m_materials = 0;
    // A single frame is enough for the empty-stock marks to follow the profile, with no call to
    // RefreshFromProfile.
    Step();
    EXPECT_TRUE(Obj("back_4/no_material")->IsVisible());
    EXPECT_TRUE(Obj("page_4/no_material")->IsVisible());
}

TEST_F(ResourceHudTest, EachArrivalPlaysOneBagAnimationAfterAnother) {
    cBuildingManager::Instance()->MakeAvailable("raiting_button_0"); // the bags' tab shows
    ShowPanel();
    cResourceHud& hud = panel->GetHud();
    // Three leave while nobody is there. The count must be held at 0 and not just shown as 0, or
    // the three who arrive next would bring it from -3 to 0 instead of 3.
    hud.AddArrivedTourists(-3);
    EXPECT_EQ(hud.GetPendingArrivals(), 0);
    EXPECT_EQ(hud.GetTourists(), 0) << "never below zero";
    hud.AddArrivedTourists(3);
    // The frames at which the next bag animation started.
    std::vector<int> starts;
    int pending = hud.GetPendingArrivals();
    for (int frame = 0; frame < 40; ++frame) {
        Step(0.1f);
        // The pending number drops when an animation takes an arrival from the queue, so each
        // change marks a start.
        if (hud.GetPendingArrivals() != pending)
            starts.push_back(frame);
        pending = hud.GetPendingArrivals();
        // Arrivals may wait only behind a running animation; a queue with nothing playing would be
        // stuck.
        EXPECT_TRUE(pending == 0 || Obj("back_1/bag_animated")->Motion().IsPlayingMotion("tourist_in"));
    }
    // Stops the test here on a wrong count, because the lines below index three entries.
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_GE(starts[1] - starts[0], 5) << "one after another, each the length of the animation";
    EXPECT_GE(starts[2] - starts[1], 5);
    EXPECT_EQ(hud.GetPendingArrivals(), 0);
    EXPECT_EQ(hud.GetTourists(), 3);
    EXPECT_EQ(hud.GetArrivalsTotal(), 3) << "departures are not arrivals";
}

TEST_F(ResourceHudTest, MoreFreeBedsThanFreeCapacityTurnsTheWarningOn) {
    ShowPanel();
    // The last three numbers of the text become colour[0] to colour[2], so this one reads back as
    // 1, 0, 0 and the calm one as 0, 1, 0.
    panel->SetColourFromText(1, "1 1 0 0");
    panel->SetColourFromText(2, "1 0 1 0");
    panel->GetHud().Reset(); // takes the calm colour
    int freeBeds = 0;
    bool broken = false;
    cResourceHud& hud = panel->GetHud();
    // Both sources read the locals by reference, so a case changes what the display sees just by
    // setting them.
    hud.SetWarningSources([&] { return freeBeds; }, [&] { return broken; });
    // Ten places less four tourists leave 6 free. Six free beds are still fine and seven warn, so
    // the comparison is strict; something broken warns even with no free beds.
    hud.SetCapacity(10);
    hud.AddArrivedTourists(4);
    struct sCase {
        int beds;
        bool broken;
        bool warning;
    };
    const sCase cases[] = {{6, false, false}, {7, false, true}, {0, false, false}, {0, true, true}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.beds);
        freeBeds = c.beds;
        broken = c.broken;
        hud.RefreshWarning();
        EXPECT_EQ(hud.IsWarning(), c.warning);
        const float* colour = Obj("income")->GetTransform().GetColour();
        EXPECT_EQ(colour[0], c.warning ? 1.0f : 0.0f) << "the second colour warns, the third is calm";
        EXPECT_EQ(colour[1], c.warning ? 0.0f : 1.0f);
    }
    // The last case leaves the warning on, which is the state this motion belongs to.
    EXPECT_EQ(Obj("line/minus")->Motion().GetCurrentAnimationName(), "minus_show");
}

// The income cycle's sound, heard through a loopback device.
class ResourceHudSoundTest : public PanelFixture {
protected:
    void WriteMoreData() override { WriteSound("turn_complete", 1.0); }
    // As a member it is built before SetUp runs and destroyed after TearDown, so the sound device
    // outlives the panel's use of it.
    soundtest::LoopbackSound m_sound;
};

TEST_F(ResourceHudSoundTest, TheEndOfEachIncomeCyclePlaysTurnComplete) {
    ShowPanel();
    cSoundHandle turn("turn_complete");
    // An empty handle would let the "not before the cycle ends" check pass without testing
    // anything.
    ASSERT_TRUE(turn);
    panel->SetIncomeTotal(10);
    panel->GetHud().Show();
    Steps(static_cast<int>(ui_test::kIncomeCycle / 0.1f) - 2, 0.1f);
    EXPECT_FALSE(cSoundPlayer::Instance()->IsEffectPlaying(turn)) << "not before the cycle ends";
    Steps(4, 0.1f);
    EXPECT_TRUE(cSoundPlayer::Instance()->IsEffectPlaying(turn));
    EXPECT_EQ(cSoundPlayer::Instance()->GetEffectCount(), 1u) << "once per cycle";
}

} // namespace
