// The game panel: tabs and build buttons by the player's means, the greyed
// button arrows, the quest gate, the busy rule and the script functions.
#include "engine/script/ScriptInterface.h"
#include "game/level/GameLevel.h"
#include "engine/script/ScriptServer.h"
#include "tests/game/level/support/FakeGameSide.h"
#include "tests/game/ui/PanelFixture.h"

namespace {

using GamePanelTest = PanelFixture;

// Where the player clicks (design points): tab i, the first two build
// buttons of the page strip.
float TabX(int i) {
    // Tabs stand 20 units apart, so tab 4 is clicked at x = 10 + 80 = 90 and tab 5 at x = 110.
    return 10.0f + 20.0f * static_cast<float>(i);
}
constexpr float kTabY = 5.0f;
constexpr float kFirstButtonX = 12.0f, kSecondButtonX = 36.0f, kButtonY = 24.0f;

// Each call gets an interface of its own and gives it back, so what a script changes is seen in
// the panel and not in the interface. The function returns void because ASSERT_ needs that. A
// failed ASSERT_ leaves this helper and not the test that called it, so the test goes on and
// reports its own checks as well.
void RunScript(const std::string& code) {
    cScriptInterface* script = cScriptServer::Instance()->CreateInterface();
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(script->Run(code)) << code;
    cScriptServer::Instance()->ReleaseInterface(script);
}

// A tab and the back object of the same number must agree, so both are checked for every page. The
// two hotels are made available before the panel shows, and the later changes are each followed by
// RefreshPages, which has to work the tabs out again in both directions.
TEST_F(GamePanelTest, TabsShowOnlyForPagesWithSomethingToOffer) {
    cBuildingManager::Instance()->MakeAvailable("hotel_button_0");
    cBuildingManager::Instance()->MakeAvailable("hotel_button_1");
    ShowPanel();
    // Page 0 has hotels, page 1 none available, page 2 no kind at all, page
    // 3 a plain page with nothing on it but an information group, pages 4
    // and 5 always sell.
    const bool shown[] = {true, false, false, false, true, true};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Obj("button_" + std::to_string(i))->IsVisible(), shown[i]);
        EXPECT_EQ(Obj("back_" + std::to_string(i))->IsVisible(), shown[i]);
    }
    cBuildingManager::Instance()->MakeAvailable("raiting_button_0");
    panel->RefreshPages();
    EXPECT_TRUE(Obj("button_1")->IsVisible());
    // Something shown on the plain page brings its tab; hidden again, it goes.
    auto* offer = new cGameObject("offer", Obj("page_3"));
    panel->RefreshPages();
    EXPECT_TRUE(Obj("button_3")->IsVisible());
    EXPECT_TRUE(Obj("back_3")->IsVisible());
    // The object still hangs under page_3 here, so the tab has to go by what is visible on the
    // page and not by whether the page has children.
    offer->SetVisible(false);
    panel->RefreshPages();
    EXPECT_FALSE(Obj("button_3")->IsVisible());
}

// Greyed and hidden are two different answers. A kind offered in the level but too dear stays
// visible and disabled, without its lock, while a kind not offered is hidden and its lock shows.
// The cases sit on the limits: 10 materials and 5 workers just suffice for the second button, and
// one less of either greys it while the first stays enabled.
TEST_F(GamePanelTest, BuildButtonsGreyWhenShortAndHideWhenNotOffered) {
    cBuildingManager::Instance()->MakeAvailable("hotel_button_0");
    cBuildingManager::Instance()->MakeAvailable("hotel_button_1");
    ShowPanel();
    struct sCase {
        int materials, workers;
        bool firstEnabled, secondEnabled;
    };
    // hotel_button_0 needs 4 materials and 2 workers, hotel_button_1 10 and 5.
    const sCase cases[] = {{10, 5, true, true}, {9, 5, true, false}, {10, 4, true, false},
                           {3, 9, false, false}, {-5, -1, false, false}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.materials << " materials, " << c.workers << " workers");
        // The stocks are written straight into the profile, which tells the panel nothing. The
        // change of money by 0 below asks for the refresh, and the Step after it carries it out
        // before the buttons are read.
        profile->m_materials = c.materials;
        profile->m_workers = c.workers;
        panel->GetHud().ChangeMoney(0, true); // any stock change asks for a refresh
        Step();
        EXPECT_TRUE(Obj("page_0/hotel_button_0")->IsVisible());
        EXPECT_EQ(Obj("page_0/hotel_button_0")->IsEnabled(), c.firstEnabled);
        EXPECT_EQ(Obj("page_0/hotel_button_1")->IsEnabled(), c.secondEnabled);
        // The button may be disabled in this case, yet the lock has to stay hidden, since being
        // short of stock is not the same as not being offered.
        EXPECT_FALSE(Obj("page_0/hotel_button_0/lock")->IsVisible());
    }
    EXPECT_FALSE(Obj("page_1/raiting_button_0")->IsVisible()) << "not offered in this level";
    EXPECT_TRUE(Obj("page_1/raiting_button_0/lock")->IsVisible());
    EXPECT_TRUE(Obj("page_0/tourist_big_icon")->IsVisible()) << "children marked ignore are left alone";
    // A name that no kind has must give a plain answer instead of failing.
    EXPECT_EQ(panel->GetBuildButtonState("no_such_kind"), cGamePanel::kButtonUnavailable);
}

// On page 0 a lack of workers brings super_arrow at button_5 and a lack of materials brings
// super_arrow2 at button_4, in that order when both are short. The special button on page 6 takes
// its price from the phrases and points at the money instead.
TEST_F(GamePanelTest, AGreyedButtonPointsAtWhatIsShort) {
    cBuildingManager::Instance()->MakeAvailable("hotel_button_0");
    ShowPanel();
    // These phrases are the price of the special button: 3 workers and 500 money. The cases hold
    // exactly 3 workers, so that 400 money is short and 500 is enough.
    SetTexts(R"(<phrase name="snowboard_worker" text="3"/><phrase name="snowboard_money" text="500"/>)");
    // The button is greyed by hand, so that the last case clicks a disabled button with enough of
    // both and shows that no arrow comes from the greying alone.
    Obj("page_6/special/cb_snowboard")->SetEnabled(false);
    struct sCase {
        const char* what;
        int page;
        float x;
        int workers, materials, money;
        std::vector<std::string> arrows;
    };
    const sCase cases[] = {
        {"short of both", 0, kFirstButtonX, 1, 3, 0,
         {"show super_arrow at button_5", "show super_arrow2 at button_4"}},
        {"stocks below zero still point the way", 0, kFirstButtonX, -4, -1, 0,
         {"show super_arrow at button_5", "show super_arrow2 at button_4"}},
        {"short of workers only", 0, kFirstButtonX, 1, 8, 0, {"show super_arrow at button_5"}},
        {"special: money text 500, 400 held", 6, kFirstButtonX, 3, 0, 400, {"show super_arrow_up at money"}},
        {"special: enough of both", 6, kFirstButtonX, 3, 0, 500, {}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        profile->m_workers = c.workers;
        profile->m_materials = c.materials;
        profile->m_money = c.money;
        panel->SelectPage(c.page, true);
        Step(); // the page shown takes effect in the update
        // Page 0 must have greyed its button by itself from the stocks just set. The button on
        // page 6 was disabled above and is not asked about.
        if (c.page == 0) {
            ASSERT_FALSE(Obj("page_0/hotel_button_0")->IsEnabled());
        }
        // Takes out whatever was recorded up to now, such as calls made while the page was
        // selected, so that the comparison below sees just what this click causes.
        quests.Take();
        PointAt(c.x, kButtonY);
        // The press and the release come in two updates, which together make one click. The
        // pointer is placed first, so both happen over the button.
        Step(kStep, true);
        Step(kStep, false);
        EXPECT_EQ(quests.Take(), c.arrows);
    }
    // With enough of both the button is enabled: clicking it points nowhere.
    profile->m_workers = 9;
    profile->m_materials = 9;
    // No Step comes between this call and the check below: the button's state has to be right as
    // soon as SelectPage returns.
    panel->SelectPage(0, true);
    ASSERT_TRUE(Obj("page_0/hotel_button_0")->IsEnabled());
    ClickAt(kFirstButtonX, kButtonY);
    EXPECT_TRUE(quests.Take().empty());
}

// Page 4 is selected first and serves as the mark: while a gate holds, a click on tab 5 must leave
// the panel on 4. In the end the same click goes through, which shows that the gate stopped it and
// not the position.
TEST_F(GamePanelTest, TabsSelectTheirPageUnlessAQuestHoldsTheInput) {
    ShowPanel();
    ClickAt(TabX(4), kTabY);
    EXPECT_EQ(panel->GetCurrentPage(), 4);
    EXPECT_TRUE(Obj("page_4")->IsVisible());
    EXPECT_FALSE(Obj("page_0")->IsVisible());
    // Choosing a tab also takes away both arrows that a greyed button may have put up.
    EXPECT_EQ(quests.Take(), (std::vector<std::string>{"hide super_arrow", "hide super_arrow2"}));

    struct sGate {
        const char* what;
        bool controlAllowed, waitingForClick, dialogRunning;
    };
    // Each row closes the gate by one condition while the other two would let the click pass, so
    // no condition can hide behind another.
    const sGate gates[] = {{"a quest waits for one object", true, true, false},
                           {"a quest took control", false, false, false},
                           {"a scripted dialog runs", true, false, true}};
    test::CallLog calls;
    test::FakeShell shell(calls);
    for (const sGate& g : gates) {
        SCOPED_TRACE(g.what);
        quests.controlAllowed = g.controlAllowed;
        quests.waitingForClick = g.waitingForClick;
        shell.dialogRunning = g.dialogRunning;
        // The record keeps a pointer to the shell and not a copy of its flag. That is why clearing
        // dialogRunning at the end of the test works without another Install.
        cGameSide side;
        side.shell = &shell;
        cGameSide::Install(side);
        ClickAt(TabX(5), kTabY);
        EXPECT_EQ(panel->GetCurrentPage(), 4) << "the click never reached the tab";
    }
    // All three conditions are let go together, since one left standing would be enough to swallow
    // the click below.
    quests.controlAllowed = true;
    quests.waitingForClick = false;
    shell.dialogRunning = false;
    ClickAt(TabX(5), kTabY);
    EXPECT_EQ(panel->GetCurrentPage(), 5);
}

TEST_F(GamePanelTest, ARightClickCancelsOnlyAnActiveTool) {
    ShowPanel();
    // A point away from the strip, which spans 12 to 48, so the right click meets no button.
    PointAt(80, 90);
    // The third argument is the right button. The next Step releases it, so a whole click passes
    // with no tool in hand and must change nothing.
    Step(kStep, false, true);
    Step();
    EXPECT_EQ(panel->GetBuildTool(), eBuildTool::kNone);
    panel->OnRemoveClick(nullptr);
    EXPECT_EQ(panel->GetBuildTool(), eBuildTool::kDemolish);
    panel->OnRemoveClick(nullptr);
    EXPECT_EQ(panel->GetBuildTool(), eBuildTool::kNone) << "remove toggles";
    // The third click on remove brings the demolish tool back. The right press below has to drop
    // it within its own update, as the check comes before any release.
    panel->OnRemoveClick(nullptr);
    Step(kStep, false, true);
    EXPECT_EQ(panel->GetBuildTool(), eBuildTool::kNone);
}

// Freezing brings up the start button, and a click on that button would end the freeze.
// HideStartButton has to take the button away and leave the freeze as it is, so the two states
// must not be tied together.
TEST_F(GamePanelTest, ACompletedLevelStaysFrozenWithoutItsStartButton) {
    MakePanel();
    panel->Show();
    Steps(40);
    panel->SetFrozen(true);
    ASSERT_TRUE(Obj("start")->IsVisible());
    panel->HideStartButton();
    EXPECT_FALSE(Obj("start")->IsVisible());
    EXPECT_TRUE(panel->IsFrozen());
}

// Busy has several causes: a freeze, the open menu and the lock. The test raises and drops them in
// turn and expects the panel to be busy as long as one of them is left.
TEST_F(GamePanelTest, StartUnfreezesTheLevelAndTheMenuMakesItBusy) {
    MakePanel();
    panel->Show();
    Steps(40);
    // The freeze comes from the script function here, so this also covers the way from the script
    // to the panel.
    RunScript("frozen = setFreeze(true)");
    EXPECT_TRUE(panel->IsFrozen());
    EXPECT_TRUE(panel->IsBusy());
    EXPECT_TRUE(Obj("start")->IsVisible());
    panel->OnStartClick(Obj("start"));
    EXPECT_FALSE(panel->IsFrozen());
    EXPECT_FALSE(Obj("start")->IsVisible());
    EXPECT_FALSE(panel->IsBusy());

    panel->OnMenuClick(nullptr);
    EXPECT_TRUE(panel->IsBusy());
    // The menu animates (its own motion advances) while the pages stand still.
    cGameObject* window = panel->GetMenu()->FindChild("window_options");
    ASSERT_NE(window, nullptr);
    // Ten updates of 0.1 pass below, and the time must not move at all, hence the exact comparison
    // of two floats.
    const float before = Obj("income_progress")->Motion().GetTime();
    Steps(10, 0.1f);
    EXPECT_EQ(Obj("income_progress")->Motion().GetTime(), before);
    EXPECT_EQ(panel->GetMenu()->GetState(), cGameForm::kWorking) << "the menu went on to its working phase";
    // The lock is set before the menu closes, so busy never lapses in between. Once the menu is
    // gone the lock is the one cause left, and lifting it must free the panel.
    panel->SetLocked(true);
    panel->GetMenu()->OnCloseClick(nullptr);
    Steps(2);
    EXPECT_TRUE(panel->IsBusy()) << "locked";
    panel->SetLocked(false);
    EXPECT_FALSE(panel->IsBusy());
}

// The last argument of panel_hide is never hidden, so a call with a single path does nothing. What
// was hidden stays so through the panel's updates and comes back when it is closed and shown
// again.
TEST_F(GamePanelTest, PanelHideHidesAllButTheLastPathUntilThePanelCloses) {
    ShowPanel();
    RunScript(R"(panel_hide("line/gold", "menu", "remove"))");
    EXPECT_FALSE(Obj("line/gold")->IsVisible());
    EXPECT_FALSE(Obj("menu")->IsVisible());
    EXPECT_TRUE(Obj("remove")->IsVisible()) << "the last argument is not hidden";
    RunScript(R"(panel_hide("remove"))");
    EXPECT_TRUE(Obj("remove")->IsVisible()) << "one argument hides nothing";
    profile->m_levelTime = 0.0f;
    // At level time 0 the gold time of 100 still lies ahead, and the Step lets the time line do
    // its work. The hiding asked for by the script has to win.
    panel->SetMedalTimes(100, 200, 300);
    Step();
    EXPECT_FALSE(Obj("line/gold")->IsVisible()) << "the time line leaves a hidden medal line alone";
    panel->Close();
    // The closing gets a few updates to finish before the panel is shown again.
    Steps(5);
    panel->Show();
    Steps(5);
    EXPECT_TRUE(Obj("line/gold")->IsVisible());
    EXPECT_TRUE(Obj("menu")->IsVisible());
}

// The script gives alpha, red, green, blue, while GetColour returns red, green, blue, alpha. So
// "0.5 1 0 0" is read back as 1, 0, 0, 0.5. "0.25 0.2" sets alpha and red and leaves green and
// blue at 1, and a text without numbers leaves all four.
TEST_F(GamePanelTest, SetupColorReadsAlphaFirstAndKeepsWhatIsMissing) {
    ShowPanel();
    RunScript(R"(setupColor("0.5 1 0 0", "0.25 0.2", "nonsense", "1 1 1 1"))");
    const float* first = panel->GetColour(0);
    // GetColour gives a bare pointer to four floats. They are copied into vectors so that the
    // values are compared and not the addresses.
    EXPECT_EQ((std::vector<float>{first[0], first[1], first[2], first[3]}), (std::vector<float>{1, 0, 0, 0.5f}));
    const float* second = panel->GetColour(1);
    EXPECT_EQ((std::vector<float>{second[0], second[1], second[2], second[3]}),
              (std::vector<float>{0.2f, 1, 1, 0.25f}))
        << "the numbers given are taken, the missing ones keep the old values";
    const float* third = panel->GetColour(2);
    EXPECT_EQ((std::vector<float>{third[0], third[1], third[2], third[3]}), (std::vector<float>{1, 1, 1, 1}));
}

TEST_F(GamePanelTest, TheLevelReachesThePanelThroughTheGameSideUntilItGoes) {
    MakePanel();
    panel->InstallIntoGameSide();
    EXPECT_EQ(cGameSide::Get().panel, panel);
    EXPECT_EQ(cGameSide::Get().hud, &panel->GetHud());
    auto* level = new cGameLevel("location1", cLocationDesc(), manager->GetCamera());
    panel->SetLevel(level);
    auto* followUp = new cGameForm("follow_up", manager->GetCamera());
    panel->SetAwardFollowUp(followUp);
    EXPECT_EQ(panel->GetLevel(), level);
    EXPECT_EQ(panel->GetAwardFollowUp(), followUp);
    // The test deletes both objects itself while the panel still knows them. The panel must then
    // answer with null and not with a pointer to something gone.
    delete level;
    delete followUp;
    EXPECT_EQ(panel->GetLevel(), nullptr) << "a level gone is not followed";
    EXPECT_EQ(panel->GetAwardFollowUp(), nullptr);
    // The panel has to take itself and its hud out of the game side when it is destroyed, or later
    // readers would follow dead pointers.
    delete panel;
    EXPECT_EQ(cGameSide::Get().panel, nullptr);
    EXPECT_EQ(cGameSide::Get().hud, nullptr);
}

TEST_F(GamePanelTest, TheBubblesOverTheLevelKeepAboveTheStrip) {
    MakePanel(); // asked by the level's buildings before the panel first shows
    EXPECT_FLOAT_EQ(panel->GetAreaTop(), 48.0f); // the strip: 36 high at 12
}

// An "interface" scene with nothing but a first page.
class BareInterfaceTest : public PanelFixture {
protected:
    // The fixture builds its scene from this text, so the page is there but the tabs, the strip
    // and the objects of the hud are missing.
    std::string InterfaceText() const override { return "<interface><object name=\"page_0\"/></interface>"; }
};

// Every call here reaches for objects the scene lacks. The panel must skip them, keep its figures
// right and log each missing name a single time, however often the updates come back to it.
TEST_F(BareInterfaceTest, MissingObjectsAreLoggedOnceAndLeftOut) {
    MakePanel();
    panel->Show();
    panel->GetHud().ChangeMoney(10, false);
    panel->GetHud().AddArrivedTourists(2);
    panel->GetHud().RefreshWarning();
    panel->SetIncomeTotal(5);
    // Ten updates of 0.5 make 5 seconds, with an income of 5 set. The money must still be the 10
    // given above.
    Steps(10, 0.5f);
    ClickAt(TabX(0), kTabY);
    EXPECT_EQ(profile->m_money, 10) << "no income cycle object, no payout";
    EXPECT_LT(panel->GetAreaTop(), 0.0f) << "no strip, no limit for the bubbles";
    // The names are searched for with their quotes, so a longer name that contains a shorter one
    // is not counted for it.
    for (const char* name : {"\"small_money\"", "\"line/gold\"", "\"income_progress\"", "\"start\"", "\"menu\"",
                             "\"line_bound\"", "\"back_5/worker_icon/worker\""})
        EXPECT_EQ(m_log->Count(name), 1) << name;
}

} // namespace
