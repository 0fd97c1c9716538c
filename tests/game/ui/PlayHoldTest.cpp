// A real level under the real panel while a story screen (a letter, a
// dialog scene, a mini-game, a movie) covers it: the level holds as it does
// under the pause window - no income is paid and its buildings stand still -
// and goes on once the screen has gone.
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

TEST_F(PlayHoldTest, NoIncomeWhileAStoryScreenCoversTheLevel) {
    Cycles(2);
    const int earning = profile->m_money;
    ASSERT_GT(earning, 1000) << "the lodge earns while nothing covers the level";

    shell.screenOverLevel = true;
    Cycles(1); // a payment under way when the screen came may not land either
    const int held = profile->m_money;
    EXPECT_EQ(held, earning) << "the income cycle stood still from the screen's first frame";
    const float cycle = Obj("income_progress")->Motion().GetTime();
    Cycles(3);
    EXPECT_EQ(profile->m_money, held) << "no income under the screen";
    EXPECT_EQ(Obj("income_progress")->Motion().GetTime(), cycle) << "the income bar stands";

    shell.screenOverLevel = false;
    Cycles(2);
    EXPECT_GT(profile->m_money, held) << "the income comes again once the screen has gone";
}

} // namespace
