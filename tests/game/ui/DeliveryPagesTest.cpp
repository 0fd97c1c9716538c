// The material and worker pages: rows set by the level's script, buttons
// by the player's money, and deliveries that take their time, run their
// clocks and raise the stock once.
#include <cmath>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>

#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "tests/game/ui/PlayFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the code in an interface created for it and then released. An ASSERT in here ends only this
// helper, so the calling test continues, marked as failed.
void RunScript(const std::string& code) {
    cScriptInterface* script = cScriptServer::Instance()->CreateInterface();
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(script->Run(code)) << code;
    cScriptServer::Instance()->ReleaseInterface(script);
}

class DeliveryPagesTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        // None of the material researches done; a test buys them as it needs.
        for (const char* research : {"mat_1", "mat_2", "mat_3"})
            profile->m_blueprints[research] = false;
        profile->m_money = 1000;
        ShowPanel();
        // The pages are checked once here, so the tests can use both pointers without checking
        // again.
        ASSERT_NE(MaterialPage(), nullptr);
        ASSERT_NE(WorkerPage(), nullptr);
    }
    // The flag is set in the profile first and the pages refreshed after it, so texts and buttons
    // follow the research at once. Nothing here takes a research back within a test.
    void Research(const char* name) {
        profile->m_blueprints[name] = true;
        panel->RefreshPages();
    }
    // The order is that of GetButtons(): for materials the three plain buttons and then the bonus
    // one, which belongs to row 3; for workers the two buttons.
    std::vector<bool> ButtonsShown(cDeliveryPage* page) {
        std::vector<bool> shown;
        for (cGameObject* button : page->GetButtons())
            shown.push_back(button->IsVisible());
        return shown;
    }
    // With no clocks at all, all stays true and any false, so an empty list fails the check
    // instead of passing as shown.
    bool ClocksShown(cDeliveryPage* page) {
        bool all = true, any = false;
        for (cGameObject* clock : page->GetClocks()) {
            all = all && clock->IsVisible();
            any = any || clock->IsVisible();
        }
        EXPECT_EQ(all, any) << "the clocks show together";
        return all;
    }
    // Reads one clock of the material page, which stands for the others.
    bool Hiding() { return Obj("back_4/clock")->Motion().IsPlayingMotion("hide"); }
    // Steps until the page's delivery is over; the seconds that took.
    float SecondsUntilDelivered(cDeliveryPage* page, float limit) {
        // Steps of 0.05 s make the result exact to about one step. A page with nothing running
        // (row -1) gives 0, and a delivery that never ends gives about the limit, which the
        // callers' comparisons then reject.
        float seconds = 0.0f;
        while (page->GetRunningRow() >= 0 && seconds < limit) {
            Step(0.05f);
            seconds += 0.05f;
        }
        return seconds;
    }
};

TEST_F(DeliveryPagesTest, TheScriptSetsRowsAndTheBonusTableTakesOverWithItsResearch) {
    // The arguments are row, amount, price, seconds and an optional flag for the bonus table
    // alone. A row without the flag fills both tables, so the x8 line must follow the x5 line or
    // be overwritten by it. Rows 4 and -1 for materials and 2 for workers lie outside the buttons.
    RunScript("material_config(0, 5, 300, 10.0) material_config(0, 8, 300, 10.0, true)"
              "material_config(1, 12, 650, 16.0) material_config(4, 99, 1, 1.0) material_config(-1, 99, 1, 1.0)"
              "worker_config(1, 3, 450, 5.0) worker_config(2, 99, 1, 1.0)");
    panel->RefreshPages();
    EXPECT_EQ(TextOf("page_4/material_button_0/lot"), "x5");
    EXPECT_EQ(TextOf("page_4/material_button_0/price"), "300");
    EXPECT_EQ(TextOf("page_4/material_button_1/lot"), "x12");
    EXPECT_EQ(TextOf("page_4/material_button_bonus/lot"), "x0") << "the bonus row was never set";
    EXPECT_EQ(TextOf("page_5/worker_button_1/lot"), "x3");
    EXPECT_EQ(TextOf("page_5/worker_button_1/price"), "450");
    EXPECT_EQ(WorkerPage()->GetRow(0).amount, 0) << "an index past the buttons changes nothing";
    // mat_3 switches the page to the other table: row 0 changes from 5 to 8, while row 1, set
    // without the flag, reads 12 in both.
    Research("mat_3");
    EXPECT_EQ(TextOf("page_4/material_button_0/lot"), "x8");
    EXPECT_EQ(TextOf("page_4/material_button_1/lot"), "x12") << "a plain row fills both tables";
}

TEST_F(DeliveryPagesTest, AButtonIsEnabledWhileItsPriceIsAffordable) {
    RunScript("material_config(0, 5, 300, 10.0) worker_config(0, 2, 300, 8.0)");
    // Having exactly the price is enough: 299 is refused and 300 accepted. Money below zero
    // disables the button like any other shortage.
    for (const auto& [money, enabled] : {std::pair{299, false}, {300, true}, {301, true}, {-5, false}}) {
        SCOPED_TRACE(money);
        profile->m_money = money;
        panel->RefreshPages();
        EXPECT_EQ(Obj("page_4/material_button_0")->IsEnabled(), enabled);
        EXPECT_EQ(Obj("page_5/worker_button_0")->IsEnabled(), enabled);
    }
}

// Every location that sells deliveries sets a row for each button a player
// can see: an unset row would offer nothing for nothing ("x0", price 0).
TEST_F(DeliveryPagesTest, EveryLocationSetsARowForEachDeliveryButtonShown) {
    // Group 1 is the function's name and group 2 its arguments up to the first closing bracket, so
    // an argument with brackets of its own would be cut short. The \b keeps longer names that
    // merely end in these words from matching.
    const std::regex call(R"re(\b(material_config|worker_config)\(([^)]*)\))re");
    // Reduces a level script to its delivery calls, so they can run here without the rest of what
    // the script does.
    const auto callsIn = [&call](const std::string& script) {
        std::string calls;
        for (std::sregex_iterator it(script.begin(), script.end(), call), end; it != end; ++it)
            calls += (*it)[1].str() + "(" + (*it)[2].str() + ") ";
        return calls;
    };
    // The shared offers of level_helpers.lua, for the locations that make
    // them (their own bonus price left out: the helper's default stands in).
    const std::string helpers = test::ReadFile(test::SourceDir() + "/data/level/level_helpers.lua");
    const size_t offersAt = helpers.find("function level_offers(");
    ASSERT_NE(offersAt, std::string::npos);
    // The function's body runs up to the first "end" at the start of a line. Indented ends inside
    // it do not match, so the helper must keep its closing "end" unindented.
    const std::string sharedOffers = callsIn(helpers.substr(offersAt, helpers.find("\nend", offersAt) - offersAt));
    ASSERT_FALSE(sharedOffers.empty());
    int locations = 0;
    for (int n = 1; n <= 6; ++n) {
        const std::string file = test::SourceDir() + "/data/level/location" + std::to_string(n) + ".lua";
        const std::string script = test::ReadFile(file);
        std::string calls = callsIn(script);
        // Only the extracted calls are run, so a call to level_offers would be lost; the calls it
        // makes are added in its place.
        if (script.find("level_offers(") != std::string::npos)
            calls += sharedOffers;
        if (calls.empty())
            continue;
        ++locations;
        SCOPED_TRACE(file);
        // Without the reset, rows from the location before would remain and hide one that this
        // location forgot to set.
        panel->ResetForLevel(); // as entering the location does
        RunScript(calls);
        // Done for the bonus button, which shows only with mat_1, so that its row is checked along
        // with the plain ones.
        Research("mat_1");
        const std::pair<const char*, const cDeliveryPage*> pages[] = {{"page_4/", MaterialPage()},
                                                                       {"page_5/", WorkerPage()}};
        for (const auto& [path, page] : pages) {
            for (cGameObject* button : page->GetButtons()) {
                if (button->IsVisible()) {
                    EXPECT_NE(TextOf(path + button->GetName() + "/lot"), "x0") << button->GetName();
                }
            }
        }
    }
    // Guards the loop itself: if the file names or the pattern stopped matching, each location
    // would be skipped and the test would pass without checking a thing.
    EXPECT_GE(locations, 3) << "the locations that sell deliveries were not found";
}

TEST_F(DeliveryPagesTest, AMaterialDeliveryRunsItsClocksThenHidesThemAndDelivers) {
    RunScript("material_config(0, 5, 300, 10.0)");
    profile->m_materials = 2;
    // Frozen beforehand, so the check after the click shows that buying is what sets the level
    // going.
    panel->SetFrozen(true);
    panel->SelectPage(cGamePanel::kMaterialPage, true);
    Obj("page_4/material_button_0")->FireEvent("on_click");
    EXPECT_EQ(MaterialPage()->GetRunningRow(), 0);
    EXPECT_EQ(ButtonsShown(MaterialPage()), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(ClocksShown(MaterialPage()));
    // The price is taken at the click, 1000 - 300 = 700, and not when the goods arrive.
    EXPECT_EQ(profile->m_money, 700);
    EXPECT_EQ(TextOf("small_money"), "-300");
    EXPECT_FALSE(panel->IsFrozen()) << "a purchase starts the level";

    // 50 steps of 0.1 s are 5 of the 10 seconds, so the clocks' motion stands at 0.5.
    Steps(50, 0.1f); // half way
    for (cGameObject* clock : MaterialPage()->GetClocks())
        EXPECT_NEAR(clock->Motion().GetMotionTime("build"), 0.5f, 0.02f) << clock->GetName();
    // Together with the first 50 steps this makes 10.1 s, just past the delivery time: the clocks
    // have begun to hide and the stock is still 2.
    Steps(51, 0.1f);
    EXPECT_TRUE(Hiding());
    EXPECT_EQ(profile->m_materials, 2) << "the materials come after the clocks hide";
    // The cast rounds the number of steps down, and the two extra steps make up for that, so the
    // hide is certainly over. Then 2 + 5 = 7 materials are in stock.
    Steps(static_cast<int>(play_test::kHideLength / 0.05f) + 2, 0.05f);
    EXPECT_EQ(profile->m_materials, 7);
    EXPECT_EQ(TextOf("back_4/material_icon/material"), "7");
    EXPECT_EQ(MaterialPage()->GetRunningRow(), -1);
    EXPECT_EQ(ButtonsShown(MaterialPage()), (std::vector<bool>{true, false, false, false}))
        << "only the row set comes back; no bonus without mat_1";
    EXPECT_FALSE(ClocksShown(MaterialPage()));
}

TEST_F(DeliveryPagesTest, ResearchStretchesADeliveryAndShowsTheBonusButtonWhileIdle) {
    RunScript("material_config(0, 5, 300, 10.0) material_config(3, 40, 1500, 20.0)");
    const float hide = play_test::kHideLength;
    // With mat_2 the 10 seconds are divided by 0.75, giving about 13.3. The plain case has to come
    // first, as the research stays done for the rest of the test.
    for (const auto& [research, seconds] : {std::pair{false, 10.0f}, {true, 10.0f / 0.75f}}) {
        SCOPED_TRACE(research ? "mat_2" : "none");
        if (research)
            Research("mat_2");
        Obj("page_4/material_button_0")->FireEvent("on_click");
        // The hide of the clocks comes on top of the delivery time. The tolerance of 0.15 s is
        // three of the 0.05 s steps.
        EXPECT_NEAR(SecondsUntilDelivered(MaterialPage(), 60.0f), seconds + hide, 0.15f);
    }
    Research("mat_1");
    EXPECT_TRUE(Obj("page_4/material_button_bonus")->IsVisible());
    // The third purchase at 300 out of the 1000 from SetUp; only 100 is left after it, so one more
    // would need more money.
    Obj("page_4/material_button_0")->FireEvent("on_click");
    // A refresh in the middle of a delivery must not bring the bonus button back, although its
    // research is done and its row is set.
    panel->RefreshPages();
    EXPECT_FALSE(Obj("page_4/material_button_bonus")->IsVisible()) << "not while a delivery runs";
    SecondsUntilDelivered(MaterialPage(), 60.0f);
    EXPECT_TRUE(Obj("page_4/material_button_bonus")->IsVisible());
}

TEST_F(DeliveryPagesTest, WorkersArriveAtTheirTimeWithoutAHideAndJoinTheCount) {
    RunScript("worker_config(0, 2, 400, 8.0)");
    profile->m_workers = 3;
    profile->m_busyWorkers = 1;
    panel->SelectPage(0, true); // the delivery goes on behind another page
    Obj("page_5/worker_button_0")->FireEvent("on_click");
    EXPECT_EQ(profile->m_money, 600);
    EXPECT_EQ(ButtonsShown(WorkerPage()), (std::vector<bool>{false, false}));
    EXPECT_TRUE(Obj("page_5/build_progress")->IsVisible());
    // 79 steps of 0.1 s reach 7.9 of the 8 seconds, and the two that follow reach 8.1. The workers
    // arrive in between with no wait for a hide.
    Steps(79, 0.1f);
    EXPECT_EQ(profile->m_workers, 3);
    Steps(2, 0.1f);
    EXPECT_EQ(profile->m_workers, 5);
    // Idle workers over the total: 3 + 2 = 5, less the one who is busy, gives 4/5.
    EXPECT_EQ(TextOf("back_5/worker_icon/worker"), "4/5");
    EXPECT_EQ(ButtonsShown(WorkerPage()), (std::vector<bool>{true, false}));
    EXPECT_FALSE(Obj("page_5/build_progress")->IsVisible());
}

TEST_F(DeliveryPagesTest, ADeliveryWithoutAUsableTimeEndsAtTheNextUpdate) {
    // A NaN or infinite time would never be reached by a running clock, so such a row would block
    // its page for good. These values must end the delivery at once, as zero and negative ones do.
    const float times[] = {0.0f, -4.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
    profile->m_money = 100000;
    for (float time : times) {
        SCOPED_TRACE(time);
        // Set directly on the page, so NaN and infinity need not be written in script. Each row
        // brings one worker for 10.
        ASSERT_TRUE(WorkerPage()->Configure(0, sDeliveryRow{1, 10, time}));
        const int workers = profile->m_workers;
        Obj("page_5/worker_button_0")->FireEvent("on_click");
        Step();
        EXPECT_EQ(profile->m_workers, workers + 1);
        EXPECT_EQ(WorkerPage()->GetRunningRow(), -1);
    }
    // A material row never set costs nothing and ends once the clocks hide.
    Obj("page_4/material_button_2")->FireEvent("on_click");
    // Four worker deliveries at 10 make 40, and the unset material row adds nothing.
    EXPECT_EQ(profile->m_money, 100000 - 40);
    EXPECT_NEAR(SecondsUntilDelivered(MaterialPage(), 5.0f), play_test::kHideLength, 0.15f);
}

TEST_F(DeliveryPagesTest, ARestartEndsADeliveryWithoutPayingItBack) {
    // With times of 1000 s both deliveries are still running after the one second stepped below,
    // so it is the reset that ends them.
    RunScript("material_config(1, 5, 300, 1000.0) worker_config(1, 2, 100, 1000.0)");
    Obj("page_4/material_button_1")->FireEvent("on_click");
    Obj("page_5/worker_button_1")->FireEvent("on_click");
    Steps(10, 0.1f);
    panel->ResetForLevel();
    // Both pointers are cast to the base class because the braced list needs a single element
    // type.
    for (cDeliveryPage* page : {static_cast<cDeliveryPage*>(MaterialPage()), static_cast<cDeliveryPage*>(WorkerPage())}) {
        SCOPED_TRACE(page->GetName());
        EXPECT_EQ(page->GetRunningRow(), -1);
        EXPECT_FALSE(ClocksShown(page));
    }
    // 1000 - 300 - 100 = 600: both prices stay paid.
    EXPECT_EQ(profile->m_money, 600);
}

// The next location's script runs after the reset: what the last one set
// (rows, prices, buttons) must be gone, and only the new rows offered.
TEST_F(DeliveryPagesTest, ALocationOffersOnlyTheRowsItsOwnScriptSets) {
    // With mat_1 done, the bonus button depends just on whether row 3 has been set.
    Research("mat_1");
    // The Lua loop includes its upper bound, so rows 0 to 3 get the amounts 40 to 43 and the
    // prices 500 to 503.
    RunScript("for i = 0, 3 do material_config(i, 40 + i, 500 + i, 9.0) end "
              "worker_config(0, 2, 400, 8.0) worker_config(1, 5, 900, 14.0)");
    panel->RefreshPages();
    EXPECT_EQ(ButtonsShown(MaterialPage()), (std::vector<bool>{true, true, true, true}));

    panel->ResetForLevel();
    // The buttons are hidden by the reset itself, with no RefreshPages in between.
    EXPECT_EQ(ButtonsShown(MaterialPage()), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(ButtonsShown(WorkerPage()), (std::vector<bool>{false, false}));
    RunScript("material_config(0, 5, 300, 10.0) material_config(1, 12, 650, 16.0) worker_config(0, 3, 450, 8.0)");
    panel->RefreshPages();
    EXPECT_EQ(ButtonsShown(MaterialPage()), (std::vector<bool>{true, true, false, false}))
        << "neither the last location's third lot nor its bonus lot";
    EXPECT_EQ(ButtonsShown(WorkerPage()), (std::vector<bool>{true, false}));
    // Rows 2 and 3 are the ones the second script leaves out. Both values of the flag are asked
    // for, since the first script filled both tables.
    for (size_t row : {2u, 3u}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(MaterialPage()->GetRow(row, false).price, 0);
        EXPECT_EQ(MaterialPage()->GetRow(row, true).amount, 0);
    }
    EXPECT_EQ(WorkerPage()->GetRow(1).price, 0);
    EXPECT_EQ(TextOf("page_4/material_button_1/lot"), "x12");
    EXPECT_EQ(TextOf("page_5/worker_button_0/price"), "450");

    // A row set while a delivery runs waits for its end to show.
    Obj("page_4/material_button_0")->FireEvent("on_click");
    RunScript("material_config(2, 25, 1200, 24.0)");
    EXPECT_EQ(ButtonsShown(MaterialPage()), (std::vector<bool>{false, false, false, false}));
    SecondsUntilDelivered(MaterialPage(), 60.0f);
    // The new row appears when the delivery ends, without a refresh from the test. Its price of
    // 1200 is above the 700 left, so being shown depends on the row being set and not on the
    // money.
    EXPECT_EQ(ButtonsShown(MaterialPage()), (std::vector<bool>{true, true, true, false}));
}

} // namespace
