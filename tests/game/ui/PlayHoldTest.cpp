// A real level under the real panel while a story screen (a letter, a
// dialog scene, a mini-game) covers it: the screen takes the clicks and holds
// nothing, so the income goes on; a location that wants the level held under
// its story says so with stop_level, which locks the panel as the pause
// window does.
#include "engine/scene/GameObject.h"
#include "game/level/GameLevel.h"
#include "game/level/HotelBuilding.h"
#include "game/progress/LocationDesc.h"
#include "tests/game/level/support/FakeGameSide.h"
#include "tests/game/ui/PlayFixture.h"

namespace {

class PlayHoldTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        ShowPanel();
        panel->GetHud().Reset();
        panel->InstallIntoGameSide();
        cGameSide::Get().shell = &shell;
        level = new cGameLevel("location1", cLocationDesc(), manager->GetCamera());
        panel->SetLevel(level);
        // In play: the scene updates it (no script, no settings of its own).
        level->SetVisible(true);
        // An owned lodge with guests: it earns every cycle.
        lodge = dynamic_cast<cHotelBuilding*>(cHotelBuilding::Create("hotel_button_0", level));
        ASSERT_NE(lodge, nullptr);
        lodge->SetOwned(true);
        lodge->SetGuests(3);
        profile->m_money = 1000;
        panel->GetHud().RefreshFromProfile();
    }

    // Frames over a few of the panel's income cycles.
    void Cycles(int n) { Steps(static_cast<int>(n * ui_test::kIncomeCycle / kStep) + 2); }

    test::CallLog calls;
    test::FakeShell shell{calls};
    cGameLevel* level = nullptr;
    cHotelBuilding* lodge = nullptr;
};

TEST_F(PlayHoldTest, TheIncomeGoesOnUnderAStoryScreenAndStopsForALockedPanel) {
    Cycles(2);
    const int earning = profile->m_money;
    ASSERT_GT(earning, 1000) << "the lodge earns while nothing covers the level";

    shell.dialogRunning = true;
    Cycles(2);
    const int under = profile->m_money;
    EXPECT_GT(under, earning) << "the story screen holds nothing";

    // What stop_level(true) does to the panel.
    panel->SetLocked(true);
    Cycles(1); // a payment under way may land
    const int held = profile->m_money;
    Cycles(3);
    EXPECT_EQ(profile->m_money, held) << "no income while the panel is locked";
    panel->SetLocked(false);
    shell.dialogRunning = false;
    Cycles(2);
    EXPECT_GT(profile->m_money, held) << "the income comes again";
}

} // namespace
