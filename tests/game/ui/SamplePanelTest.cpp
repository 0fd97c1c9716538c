// The game's own panel and in-game menu scenes (data/ui) with the sample
// content made from tools/scenec/sample: every object the panel, its
// resource display and the menu drive is there, and the panel draws on the
// 1024 x 768 design screen. PELLORIN_UI_SHOT=<file.png> keeps the picture.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/image/Image.h"
#include "engine/particles/ParticleEngines.h"
#include "framework/dialogs/HintManager.h"
#include "framework/dialogs/TextHintWindow.h"
#include "game/ui/BuildButtonPopups.h"
#include "game/ui/GoalsPanel.h"
#include "game/ui/ResultsWindow.h"
#include "game/ui/DeliveryPages.h"
#include "game/ui/TouristMeter.h"
#include "tests/game/ui/PanelFixture.h"
#include "tools/meshgen/PeopleContent.h"
#include "tools/scenec/SampleContent.h"

namespace {

class SamplePanelTest : public PanelFixture {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(samplecontent::WriteSampleContent(test::SourceDir() + "/tools/scenec/sample", m_dir / "data",
                                                      &error))
            << error;
        // The goal rows' sparkle and the results' fireworks.
        ASSERT_TRUE(peoplegen::WritePeopleContent(test::SourceDir() + "/tools/meshgen/people", m_dir / "data", &error))
            << error;
        // The build buttons' popups and the page tabs' hints come with the panel.
        for (const char* scene : {"button_popup", "hint"})
            test::WriteFile(m_dir / ("data/" + std::string(scene) + ".rscene"),
                            test::ReadFile(test::SourceDir() + "/data/ui/" + scene + ".rscene"));
        // The building page's popups come with the panel.
        for (const char* popup : {"buy_popup", "sell_popup", "demolish_popup", "repair_popup", "upgrade_popup"})
            test::WriteFile(m_dir / ("data/" + std::string(popup) + ".rscene"),
                            test::ReadFile(test::SourceDir() + "/data/ui/" + popup + ".rscene"));
        PanelFixture::SetUp();
        if (HasFatalFailure())
            return;
        camera->GetGraphicsCamera().SetOrtho(0, 0, 1024, 768, 1, 2000);
        camera->UpdateCameraMatrix();
    }
    std::string InterfaceText() const override { return test::ReadFile(test::SourceDir() + "/data/ui/interface.rscene"); }
    std::string MenuText() const override { return test::ReadFile(test::SourceDir() + "/data/ui/in_game_options.rscene"); }
    void WriteMoreData() override {
        // Before the folder is read, so that it knows the effects' files.
        RegisterParticleEngines();
        RegisterObjectType(cTouristMeter::kTypeName, &cTouristMeter::Create);
        for (const char* scene : {"goals", "window_goals", "window_result"})
            test::WriteFile(m_dir / ("data/" + std::string(scene) + ".rscene"),
                            test::ReadFile(test::SourceDir() + "/data/ui/" + scene + ".rscene"));
    }
};

TEST_F(SamplePanelTest, EveryObjectThePanelDrivesIsThereAndItDraws) {
    cBuildingManager::Instance()->MakeAvailable("hotel_button_0");
    profile->m_materials = 10;
    profile->m_workers = 4;
    ShowPanel();
    EXPECT_TRUE(m_log->Matching("The game panel has no").empty()) << m_log->Matching("The game panel has no")[0];
    EXPECT_TRUE(m_log->Matching("The in-game menu has no").empty());
    EXPECT_TRUE(m_log->Matching("Create object failed").empty());
    EXPECT_TRUE(m_log->Matching("not found").empty());
    EXPECT_TRUE(m_log->Matching("The goal rows have no").empty());
    EXPECT_TRUE(m_log->Matching("The goals window has no").empty());
    ASSERT_NE(dynamic_cast<cBuildingPage*>(Obj("page_0")), nullptr);
    // The delivery pages with their buttons and clocks, the building page's rows.
    auto* materials = dynamic_cast<cMaterialPage*>(Obj("page_4"));
    auto* workers = dynamic_cast<cWorkerPage*>(Obj("page_5"));
    ASSERT_NE(materials, nullptr);
    ASSERT_NE(workers, nullptr);
    EXPECT_EQ(materials->GetButtons().size(), 4u);
    EXPECT_EQ(materials->GetClocks().size(), 3u);
    EXPECT_EQ(workers->GetButtons().size(), 2u);
    EXPECT_EQ(workers->GetClocks().size(), 1u);
    for (eInfoRow row : {eInfoRow::kBuy, eInfoRow::kBuilding, eInfoRow::kSpecial})
        EXPECT_NE(panel->GetBuildingInfoPage().GetRow(row), nullptr);
    for (eInfoObject info : {eInfoObject::kHotel, eInfoObject::kRating, eInfoObject::kIncome, eInfoObject::kSupport,
                             eInfoObject::kSpecial})
        EXPECT_NE(panel->GetBuildingInfoPage().GetInfoObject(info), nullptr);
    EXPECT_TRUE(Obj("page_0/hotel_button_0")->IsVisible());
    EXPECT_FALSE(Obj("page_0/hotel_button_1")->IsVisible()) << "not offered in the level";
    EXPECT_FALSE(Obj("button_1")->IsVisible()) << "no rating building offered: no tab";

    // The income cycle of the scene pays out within its length.
    panel->SetIncomeTotal(25);
    profile->m_money = 0;
    panel->GetHud().Show();
    Steps(105, 0.1f);
    EXPECT_EQ(profile->m_money, 25);

    panel->UpdateHierarchy(true, true);
    Frame();
    if (const char* shot = std::getenv("PELLORIN_UI_SHOT")) {
        cImage image;
        ASSERT_TRUE(image.Allocate(kWidth, kHeight, kPixelA8R8G8B8));
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(image.Row(static_cast<uint32_t>(y)), &m_pixels[static_cast<size_t>(y * kWidth)], 4 * kWidth);
        test::WriteFile(shot, texfix::WritePng(image));
    }
    // The strip covers the bottom 150 points (pixels 0..9 at 16 points a
    // pixel); above it the level shows through (nothing drawn here).
    EXPECT_FALSE(Near(At(32, 4), {0, 0, 0}, 8)) << "the strip is drawn";
    EXPECT_TRUE(Near(At(32, 24), {0, 0, 0}, 8)) << "the middle of the screen is the level's";
}

namespace {

// Shows the window beside its control on a 1024 x 768 screen; answers the
// screen box it then covers.
cBoundBox ShowOnScreenNextTo(cHintWindow* window, cGameObject* control) {
    window->SetBounds(0, 0, 1024, 768);
    window->ShowNextTo(control);
    const cMatrix& world = window->GetTransform().GetWorldMatrix();
    const cVector3 at(world.m41, world.m42, 0.0f);
    return cBoundBox(window->GetBox().min + at, window->GetBox().max + at);
}

} // namespace

// The building page's popups open over their buttons on the 1024 x 768
// screen: each whole on the screen and clear of the button it explains
// (the upgrade button sits at the strip's left edge).
TEST_F(SamplePanelTest, TheBuildingPagePopupsStayOnTheScreenAndOffTheirButtons) {
    ShowPanel();
    const struct {
        eInfoPopup popup;
        const char* button;
    } popups[] = {{eInfoPopup::kUpgrade, "page_6/building/upgrade"},
                  {eInfoPopup::kSell, "page_6/building/sell"},
                  {eInfoPopup::kDemolish, "page_6/building/remove"},
                  {eInfoPopup::kBuy, "page_6/buy/buy"}};
    for (const auto& p : popups) {
        SCOPED_TRACE(p.button);
        auto* window = dynamic_cast<cHintWindow*>(panel->GetBuildingInfoPage().GetPopup(p.popup));
        cGameObject* button = Obj(p.button);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(button, nullptr);
        const cBoundBox box = ShowOnScreenNextTo(window, button);
        const cBoundBox control = button->GetTransform().GetWorldBox();
        ASSERT_FALSE(control.IsEmpty());
        EXPECT_GE(box.min.x, 0.0f);
        EXPECT_GE(box.min.y, 0.0f);
        EXPECT_LE(box.max.x, 1024.0f);
        EXPECT_LE(box.max.y, 768.0f);
        EXPECT_GE(box.min.y, control.max.y) << "above the button, not over it";
        // Still told apart from its neighbours: it reaches over its own button.
        EXPECT_LT(box.min.x, control.max.x);
        EXPECT_GT(box.max.x, control.min.x);
        window->CloseNow();
        Step();
    }
}

// A page tab's hint names the tab it stands by: it is never drawn over it.
TEST_F(SamplePanelTest, APageTabsHintStaysOffItsTab) {
    ShowPanel();
    std::vector<cGameObject*> tabs;
    panel->FindNumbered(tabs, "button_", 0);
    ASSERT_FALSE(tabs.empty());
    auto* hints = dynamic_cast<cHintManager*>(panel->GetHintLayer());
    ASSERT_NE(hints, nullptr);
    for (cGameObject* tab : tabs) {
        SCOPED_TRACE(tab->GetName());
        auto* window = dynamic_cast<cHintWindow*>(hints->FindChild(tab->GetName() + "_hint"));
        ASSERT_NE(window, nullptr);
        const cBoundBox box = ShowOnScreenNextTo(window, tab);
        const cBoundBox control = tab->GetTransform().GetWorldBox();
        ASSERT_FALSE(control.IsEmpty());
        EXPECT_GE(box.min.x, 0.0f);
        EXPECT_LE(box.max.x, 1024.0f);
        EXPECT_LE(box.max.y, 768.0f);
        const bool overlaps = box.min.x < control.max.x && box.max.x > control.min.x && box.min.y < control.max.y &&
                              box.max.y > control.min.y;
        EXPECT_FALSE(overlaps) << "hint " << box.min.x << "," << box.min.y << "-" << box.max.x << "," << box.max.y
                               << " over its tab " << control.min.x << "," << control.min.y << "-" << control.max.x
                               << "," << control.max.y;
        // What it draws is what it measured: a border past the box went off
        // the screen's edge with the first tab's hint.
        for (const char* part : {"bubble/border", "bubble/frame"}) {
            cGameObject* drawn = window->FindByPath(part);
            ASSERT_NE(drawn, nullptr) << part;
            const cBoundBox shape = drawn->GetTransform().GetWorldBox();
            EXPECT_GE(shape.min.x, 0.0f) << part;
            EXPECT_LE(shape.max.x, 1024.0f) << part;
        }
        window->CloseNow();
        Step();
    }
}

// A build button's popup stands above the page tabs: over them it hid the
// tabs' counters while the player chose what to build.
TEST_F(SamplePanelTest, ABuildButtonsPopupLeavesThePageTabsClear) {
    ShowPanel();
    std::vector<cGameObject*> tabs;
    panel->FindNumbered(tabs, "button_", 0);
    ASSERT_FALSE(tabs.empty());
    float tabsTop = 0.0f;
    for (cGameObject* tab : tabs)
        tabsTop = std::max(tabsTop, tab->GetTransform().GetWorldBox().max.y);
    cGameObject* button = Obj("page_0/hotel_button_0");
    ASSERT_NE(button, nullptr);
    auto* popup = new cHotelButtonPopup("hotel_button_0", Obj("page_0/build_info"), panel->GetHintLayer());
    const cBoundBox box = ShowOnScreenNextTo(popup, button);
    EXPECT_GE(box.min.y, tabsTop) << "the popup reaches down to " << box.min.y;
    EXPECT_LE(box.max.y, 768.0f);
    popup->CloseNow();
    Step();
}

// The "+N" of a money change rises and fades in the panel's dark text
// colour, readable on the level's light ground, and stops below the top bar
// instead of over the money figure.
TEST_F(SamplePanelTest, TheMoneyPopupRisesInDarkTextBelowTheMoney) {
    ShowPanel();
    cGameObject* popup = Obj("small_money");
    cGameObject* money = Obj("money_icon/money");
    cGameObject* topbar = Obj("topbar");
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(money, nullptr);
    ASSERT_NE(topbar, nullptr);
    panel->GetHud().ChangeMoney(100, false);
    EXPECT_TRUE(popup->IsVisible());
    float highest = -1.0f, mostOpaque = 0.0f;
    for (int i = 0; i < 16 && popup->IsVisible(); ++i) {
        Step(0.1f);
        popup->UpdateHierarchy(true, true);
        const float* colour = popup->GetTransform().GetInheritedColour();
        SCOPED_TRACE(i);
        if (colour[3] > 0.05f) {
            EXPECT_LE(std::max({colour[0], colour[1], colour[2]}), 0.3f) << "dark, whatever its alpha";
            mostOpaque = std::max(mostOpaque, colour[3]);
        }
        const cBoundBox box = popup->GetTransform().GetWorldBox();
        highest = std::max(highest, box.max.y);
        EXPECT_LT(box.max.y, topbar->GetTransform().GetWorldBox().min.y) << "under the top bar";
        EXPECT_LT(box.max.y, money->GetTransform().GetWorldBox().min.y) << "under the money figure";
    }
    EXPECT_GT(mostOpaque, 0.9f) << "it was shown";
    EXPECT_GT(highest, 0.0f);
}

// Each page tab carries a counter and reads as one: pointing at it says
// which page it opens and what the number counts, in a text the game has.
TEST_F(SamplePanelTest, EveryPageTabHasAHintThatSaysWhatItIs) {
    ShowPanel();
    auto* hints = dynamic_cast<cHintManager*>(panel->GetHintLayer());
    ASSERT_NE(hints, nullptr);
    const std::string texts = test::ReadFile(test::SourceDir() + "/data/texts/texts.xml");
    for (int tab = 0; tab <= 5; ++tab) {
        SCOPED_TRACE(tab);
        const std::string name = "button_" + std::to_string(tab);
        cTextHintWindow* window = nullptr;
        for (const cHintEntry& entry : hints->GetEntries())
            if (entry.target == Obj(name))
                window = dynamic_cast<cTextHintWindow*>(entry.window);
        ASSERT_NE(window, nullptr) << "no text hint";
        EXPECT_EQ(window->GetTextKey(), "panel\\tabs\\tab_" + std::to_string(tab));
        EXPECT_NE(texts.find("<phrase name=\"tab_" + std::to_string(tab) + "\" text="), std::string::npos);
    }
}

// The goals window and the results window of the game's scenes hold every
// object their code fills, and the goal rows show a task.
TEST_F(SamplePanelTest, TheLevelWindowsHaveEveryObjectTheyFill) {
    ShowPanel();
    cGoalsPanel& goals = panel->GetGoals();
    goals.SetTask("guests", "icon_guests", 12, 2, "location1_task_guests");
    goals.ModifyTask(5, "guests");
    EXPECT_TRUE(Obj("goal_1")->IsVisible());
    EXPECT_TRUE(Obj("goal_1/goals/icon_guests")->IsVisible());
    EXPECT_EQ(TextOf("goal_1/goals/cur"), "5");
    EXPECT_TRUE(Obj("goal_1/goals/star_2")->IsVisible());
    for (const char* path : {"text", "ok", "blank", "gold_time", "silver_time", "bronze_time", "common_rp", "bronze_rp",
                             "silver_rp", "gold_rp", "task_1/goal", "task_2/goal_icon/long_need",
                             "task_3/goal_icon/goal_done_check", "task_1/goal_icon/icon_money"})
        EXPECT_NE(goals.GetWindow()->FindByPath(std::string("window_goal/") + path), nullptr) << path;
    EXPECT_TRUE(goals.GetWindow()->FindByPath("window_goal/task_1/goal_icon/icon_guests")->IsVisible());

    auto* results = new cResultsWindow("level_complete", camera);
    manager->Update(0.0f);
    for (const char* path : {"gold", "silver", "bronze", "done", "line_1/money", "line_2/bonus", "line_3/rp",
                             "line_4/time", "line_5/rp_sum", "line_5/money_sum", "ok"})
        EXPECT_NE(results->FindByPath(std::string("window_results/") + path), nullptr) << path;
    // The rule between the figures and the totals is a plain line: the
    // holder the game moves under it draws nothing there.
    cGameObject* onRule = results->FindByPath("window_results/line_3/rp");
    ASSERT_NE(onRule, nullptr);
    EXPECT_EQ(onRule->GetVisual(), nullptr) << "a mark drawn on the rule";
    for (int line = 1; line <= 5; ++line)
        EXPECT_GT(results->FindByPath("window_results/line_" + std::to_string(line))
                      ->Motion()
                      .GetMotionLength("show_" + std::to_string(line)),
                  0.0f)
            << "line " << line << " fades in with its own motion";
}

} // namespace

namespace {

cGameObject* FindGuideMarker(cGameObject* from, const std::string& name) {
    for (cGameObject* child : from->GetChildren()) {
        if (child->Properties().GetString("marker") == name)
            return child;
        if (cGameObject* found = FindGuideMarker(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// The guide's arrow stands on a marker, 40 points above it, and points down:
// each marker the guide names in the panel puts the arrow over the middle of
// its control, with its tip on the control or just above it.
TEST_F(SamplePanelTest, TheGuidesArrowPointsAtTheMiddleOfEachControlItNames) {
    ShowPanel();
    constexpr float kArrowRise = 40.0f;
    for (const char* name : {"lodge_button", "rating_tab", "level_start"}) {
        SCOPED_TRACE(name);
        cGameObject* marker = FindGuideMarker(panel, name);
        ASSERT_NE(marker, nullptr);
        ASSERT_NE(marker->GetParent(), nullptr);
        const cBoundBox control = marker->GetParent()->GetTransform().GetWorldBox();
        ASSERT_FALSE(control.IsEmpty());
        const cMatrix& world = marker->GetTransform().GetWorldMatrix();
        EXPECT_NEAR(world.m41, (control.min.x + control.max.x) / 2, 1.0f) << "the arrow stands over the middle";
        EXPECT_GE(world.m42 + kArrowRise, control.min.y);
        EXPECT_LE(world.m42 + kArrowRise, control.max.y + 10.0f) << "the tip reaches its control";
    }
}
