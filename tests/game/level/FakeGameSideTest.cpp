/*
 * Checks the fake interface and shell that level tests run against. Each test builds a
 * test::FakeGameSide on the stack, sets its public fields, makes the calls a level would make and
 * reads the fields back. While the object lives, cGameSide::Get() hands out its parts; once it is
 * gone, panel and hud read null again.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Delegate.h"
#include "game/level/GameSide.h"
#include "tests/game/level/support/FakeGameSide.h"

// The fakes stand in for the interface and the shell in every level test,
// so what they answer has to be what the real ones answer.
namespace {

TEST(FakeGameSide, InstallsItselfWhileItLives) {
    {
        test::FakeGameSide side;
        EXPECT_EQ(cGameSide::Get().panel, &side.panel);
        EXPECT_EQ(cGameSide::Get().shell, &side.shell);
        EXPECT_EQ(cGameSide::Get().panel->GetInfoPage(), &side.panel.page);
    }
    EXPECT_EQ(cGameSide::Get().panel, nullptr);
    EXPECT_EQ(cGameSide::Get().hud, nullptr);
}

TEST(FakeGameSide, ResearchRequirementsReadAsTheShellReadsThem) {
    test::FakeGameSide side;
    side.shell.researchLevels = {{"hotel_button_2", 1}, {"sauna", 2}};
    side.shell.specialBuildings = {"sauna"};
    // "#n" asks for level n: hotel_button_2 is at 1, so "#1" holds and "#2" fails. "_n" means a
    // level just for names in specialBuildings: sauna at 2 meets sauna_2 but not sauna_3, while
    // lodge_1 holds although lodge has no level.
    const std::pair<const char*, bool> cases[] = {
        {"hotel_button_2#1", true}, {"hotel_button_2#2", false}, {"hotel_button_2", true},
        {"sauna_2", true},          {"sauna_3", false},          {"sauna#2", true},
        {"lodge", true},            {"lodge#1", false},          {"lodge_1", true},
    };
    for (const auto& [requirement, holds] : cases) {
        SCOPED_TRACE(requirement);
        EXPECT_EQ(side.shell.IsResearched(requirement), holds);
    }
}

TEST(FakeGameSide, DisplayPaysTheIncomeTotalOncePerCycle) {
    struct sCase {
        float cycle;
        bool hidden;
        int paid;
    };
    // 20.5 s hold two full cycles of 10 s (2 x 100 = 200) or four of 5 s (400); the spare half
    // second keeps float rounding in the summed frames from losing the last payment.
    const sCase cases[] = {{10.0f, false, 200}, {5.0f, false, 400}, {10.0f, true, 0}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.cycle) + (c.hidden ? " hidden" : ""));
        test::FakeGameSide side;
        side.panel.incomeTotal = 100;
        side.hud.payCycle = c.cycle;
        side.hud.incomeHidden = c.hidden;
        for (int frame = 0; frame < 1230; ++frame) // 20.5 s at 1/60
            side.hud.Update(1.0f / 60.0f);
        EXPECT_EQ(side.hud.money, c.paid);
    }
}

TEST(FakeGameSide, MedalsCountWholeSeconds) {
    test::FakeGameSide side;
    side.panel.SetMedalTimes(120.0f, 180.0f, 240.0f);
    // The time is cut to whole seconds and the limits are inclusive: 120.9 counts as 120 and still
    // earns medal 1, 121.0 drops to 2, and past 240 there is none.
    const std::pair<float, int> cases[] = {{0.0f, 1}, {120.9f, 1}, {121.0f, 2}, {180.9f, 2},
                                           {181.0f, 3}, {240.99f, 3}, {241.0f, 0}};
    for (const auto& [time, medal] : cases) {
        SCOPED_TRACE(time);
        side.hud.levelTime = time;
        EXPECT_EQ(side.hud.GetMedal(), medal);
    }
}

TEST(FakeGameSide, ClosingWindowsCallsTheirHandlersOnce) {
    test::FakeGameSide side;
    int calls = 0;
    struct sCounter {
        int* calls;
        void OnClose(void*) { ++*calls; }
    } counter{&calls};
    side.goals.OpenWithCallback(MakeDelegate(&counter, &sCounter::OnClose));
    EXPECT_TRUE(side.goals.IsOpen());
    side.goals.CloseByPlayer();
    // The second close finds the window shut and must not call the handler again, so two windows
    // give two calls.
    side.goals.CloseByPlayer();
    EXPECT_FALSE(side.goals.IsOpen());
    side.awards.ShowAwardThen(MakeDelegate(&counter, &sCounter::OnClose), 4);
    side.awards.CloseByPlayer();
    side.awards.CloseByPlayer();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(side.awards.awards, std::vector<int>{4});
}

TEST(FakeGameSide, TouristCountsNeverGoBelowZeroAndArrivalsOnlyGrow) {
    test::FakeGameSide side;
    side.hud.AddTouristCapacity(5);
    side.hud.AddTouristCapacity(-8);
    side.hud.AddArrivedTourists(3);
    // A negative arrival is ignored, not subtracted: 3 stay pending.
    side.hud.AddArrivedTourists(-5);
    EXPECT_EQ(side.panel.capacity, 0);
    EXPECT_EQ(side.panel.tourists, 0);
    EXPECT_EQ(side.hud.GetPendingArrivals(), 3);
}

} // namespace
