// The research lab over a research table the test writes: a 30 s hotel
// blueprint, an income building done at once, a rating building that needs
// the hotel, a 15 s bonus and a route. What the items offer while nothing or
// something runs, a timed research from its start to "finish now", routes
// bought outright beside a running research, the popups' values, the finish
// popup judged by research points, and the way in and out under the
// transition form.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Singleton.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneManager.h"
#include "framework/dialogs/HintManager.h"
#include "game/level/BuildingManager.h"
#include "game/progress/GameProfile.h"
#include "game/ui/PlayerGate.h"
#include "game/ui/ResearchLab.h"
#include "game/ui/ResearchPopups.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tools/gscene/GSceneBuilder.h"

namespace {

// One child list serves the four popup templates, whatever kind of building they describe. A test
// can therefore look up income, tourists or bag in a popup of another kind and find an object to
// read.
constexpr const char* kPopupChildren = R"(<object name="box"><object name="name"/><object name="desc"/>
  <object name="income"/><object name="tourists"/><object name="bag"/><object name="time"/><object name="text_time"/>
  <object name="research_process"/><object name="another_research"/><object name="cost"/></object>)";

// The name is also the key of the research in the config, and the hint picks the kind of popup, as
// "hotel" goes with the template "hotel_info". The layout gives an item only cost and done. The
// avail and no_stars marks that the tests look for are not written here, so they have to come from
// the lab itself.
std::string LabItem(const char* name, const char* hint) {
    return std::string("<object name=\"") + name + "\" hint=\"" + hint +
           "\"><object name=\"cost\"/><object name=\"done\"/></object>";
}

std::string LabTemplate(const char* name) { return std::string("<object name=\"") + name + "\">" + kPopupChildren + "</object>"; }

// Keeps the profile as a plain member and makes it the current one by pointer, so a test sets
// points, blueprints and the running research directly and then looks at the lab's objects. No
// profile manager or saved file takes part.
class ResearchLabTest : public ::testing::Test {
protected:
    // The order matters. The old singletons go first so that nothing of the previous test is left,
    // the files are written before the directory is added as a resource, and the config is loaded
    // before its researches are copied into the profile. The lab is built last, when the config
    // and the current profile are in place.
    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_log = std::make_unique<test::LogCapture>();
        test::MakeDirs(m_dir / "data");
        // Items and the labels of the running research lie under "back", while "buy", "pictures"
        // and the templates are direct children of the lab; the paths in the tests follow this.
        // The item ghost_1 has a research and the hint of a hotel, but the config has no building
        // of that name. Only the hotel and the bonus have a picture.
        test::WriteFile(m_dir / "data/research_lab.rscene",
                        "<research_lab><object name=\"back\">" + LabItem("hotel_button_1", "hotel") +
                            LabItem("income_button_1", "income") + LabItem("raiting_button_2", "raiting") +
                            LabItem("bonus_1", "bonus") + LabItem("ghost_1", "hotel") +
                            "<object name=\"left\"/><object name=\"time\"/><object name=\"rp\"/><object name=\"name\"/>"
                            "<object name=\"research_progress\" motion=\"m.fill\"><add_motion name=\"income\" first=\"0\" "
                            "last=\"1\" length=\"1\"/></object><object name=\"back\"/></object><object name=\"buy\"/>"
                            "<object name=\"pictures\"><object name=\"hotel_button_1\"/><object name=\"bonus_1\"/>"
                            "</object>" +
                            LabTemplate("hotel_info") + LabTemplate("income_info") + LabTemplate("raiting_info") +
                            LabTemplate("bonus_info") + "</research_lab>");
        test::WriteFile(m_dir / "data/research_buy_bubble.rscene", R"(<research_buy_bubble><object name="research">
          <object name="money"/><object name="no_money"/></object></research_buy_bubble>)");
        // money_time is the price of starting a research and money_fast that of finishing it at
        // once: the hotel takes 3 points at the click and 5 more to end early. A time of 0 means
        // done at the click, and building_0 names a blueprint that must be there first. The route
        // has no time and is sold for its money_fast, 20.
        test::WriteFile(m_dir / "data/building_config.xml", R"(<building_config>
          <building name="hotel_button_1" max_people="4" income_0="10" income_1="20"/>
          <building name="income_button_1" income="80"/>
          <building name="raiting_button_2" people="8"/>
          <researches>
            <research building="hotel_button_1" time="30" money_time="3" money_fast="5"/>
            <research building="income_button_1" time="0" money_time="2"/>
            <research building="raiting_button_2" time="20" money_time="4" money_fast="6" building_0="hotel_button_1"/>
            <research building="bonus_1" time="15" money_time="1" money_fast="2"/>
            <research building="ghost_1" time="5" money_time="1"/>
            <research building="route_1" money_fast="20"/>
          </researches></building_config>)");
        // The progress bar's keyframes: it fills as its motion runs.
        gscenefix::cGSceneBuilder models;
        std::string error;
        // The text is built into a real model file because the layout's bar asks for "m.fill": the
        // file written below must be called m and its motion fill, or the bar has nothing to play.
        ASSERT_TRUE(gscenefix::BuildFromText("motion fill\nkey 0 scale -0.999 0 0\nkey 1 scale 0 0 0\n", models, &error))
            << error;
        test::MakeDirs(m_dir / "data/models");
        ASSERT_TRUE(models.WriteFile(m_dir / "data/models/m.gscene", &error)) << error;
        cSceneManager::Instance();
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
        cBuildingManager::Instance()->LoadConfig();
        // Each research of the config, the route included, starts as a known blueprint not yet
        // bought. A name outside the config, such as route_7, gets no entry.
        for (const auto& [name, record] : cBuildingManager::Instance()->GetConfig().researches)
            profile.m_blueprints[name] = false;
        cGameProfile::s_current = &profile;
        // The fixture never deletes the lab. It is hung under the scene's camera, and the pointer
        // kept here is only for looking at it.
        lab = new cResearchLabForm(cResearchLabForm::kFormName, nullptr);
        lab->SetParent(cSceneManager::Instance()->GetCamera(), false);
    }
    // The static pointer is cleared because the profile dies with the fixture and would leave it
    // dangling. The gate is cleared because its hooks may hold references to a test's local
    // variables. Only then do the singletons go.
    void TearDown() override {
        cGameProfile::s_current = nullptr;
        cPlayerGate::Clear();
        m_log.reset();
        SingletoneBase::DestroyAll();
    }
    cGameObject* Item(const std::string& name) const { return lab->FindByPath("back/" + name); }
    // A missing object counts as not shown, so a true result also proves that the object exists,
    // while a false one does not tell a hidden object from an absent one.
    bool Shown(const std::string& path) const {
        cGameObject* object = lab->FindByPath(path);
        return object && object->IsVisible();
    }
    // Calls the handler directly with the item as its argument, the way a sender is passed. The
    // item's enabled state is not asked here, so a click on a disabled item still reaches the lab,
    // and the lab's own checks are what the tests then see.
    void Click(const std::string& name) {
        cGameObject* item = Item(name);
        item->GetEventHandler("on_click")->Invoke(reinterpret_cast<intptr_t>(item));
    }
    // The path must exist, as the result is used without a check. Pass "text_id" for labels that
    // hold the key of a text instead of the text itself.
    std::string Text(const std::string& path, const char* property = "text") const {
        return lab->FindByPath(path)->Properties().GetString(property);
    }
    // The popup bears the name of its item but is a direct child of the lab, while the item lies
    // under "back". The result is null when there is no such child or it is of another type.
    cResearchPopup* Popup(const std::string& name) const { return dynamic_cast<cResearchPopup*>(lab->FindChild(name)); }

    test::TempDir m_dir;
    // Must stay below m_dir: it is built from that path, and being destroyed first it leaves the
    // directory before the directory is removed. The relative path "data" in SetUp depends on it.
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    std::unique_ptr<test::LogCapture> m_log;
    cGameProfile profile;
    cResearchLabForm* lab = nullptr;
};

TEST_F(ResearchLabTest, ItemsOfferWhatThePointsAndTheRunningResearchAllow) {
    // The flags after visible count only for a visible item; for a hidden one they are not
    // compared and stand as false.
    struct sItem {
        const char* name;
        bool visible, enabled, avail, noStars, done;
    };
    // The prices to start are 3 for the hotel, 2 for the income building, 4 for the rating
    // building and 1 for the bonus, so 0 points cover none and 10 cover any one of them. While the
    // hotel runs, the bonus shows neither avail nor no_stars: the points would do, it merely has
    // to wait.
    const struct {
        const char* what;
        int32_t points;
        const char* running; // "" for none
        const char* bought;  // "" for none
        std::vector<sItem> items;
    } cases[] = {
        {"no points",
         0, "", "",
         {{"hotel_button_1", true, false, false, true, false},
          {"raiting_button_2", false, false, false, false, false},
          {"income_button_1", true, false, false, true, false}}},
        {"points for all, but the tower still needs the boathouse",
         10, "", "",
         {{"hotel_button_1", true, true, true, false, false},
          {"raiting_button_2", false, false, false, false, false},
          {"bonus_1", true, true, true, false, false},
          {"income_button_1", true, true, true, false, false}}},
        {"the hotel runs: other timed items wait, the one of no time does not",
         10, "hotel_button_1", "",
         {{"bonus_1", true, false, false, false, false},
          {"income_button_1", true, true, true, false, false}}},
        {"the hotel bought: done, and the rating building that needs it shows",
         10, "", "hotel_button_1",
         {{"hotel_button_1", true, false, false, false, true},
          {"raiting_button_2", true, true, true, false, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Points, running research and the hotel's blueprint are all set anew for each case, so no
        // case depends on the one before. The running research is written straight into the
        // profile, which is why no price is taken off the points.
        profile.m_researchPoints = c.points;
        profile.m_researchRunning = *c.running != 0;
        profile.m_researchName = c.running;
        profile.m_blueprints["hotel_button_1"] = *c.bought != 0;
        lab->RefreshItems();
        EXPECT_EQ(Text("back/rp"), std::to_string(c.points));
        for (const sItem& item : c.items) {
            SCOPED_TRACE(item.name);
            const std::string at = std::string("back/") + item.name;
            EXPECT_EQ(Item(item.name)->IsVisible(), item.visible);
            if (!item.visible)
                continue;
            EXPECT_EQ(Item(item.name)->IsEnabled(), item.enabled);
            EXPECT_EQ(Shown(at + "/avail"), item.avail);
            EXPECT_EQ(Shown(at + "/no_stars"), item.noStars);
            EXPECT_EQ(Shown(at + "/done"), item.done);
            // Cost and done exclude each other: a bought item shows its mark in place of the
            // price.
            EXPECT_EQ(Shown(at + "/cost"), !item.done);
        }
    }
    // The label holds the price of starting, 3, and not the 5 of finishing. It keeps its text in
    // the last case too, where the hotel is done and the label hidden.
    EXPECT_EQ(Text("back/hotel_button_1/cost"), "3");
}

// The points go 10 - 3 = 7 at the click and 7 - 5 = 2 at the early finish. In between the
// blueprint stays false, so a running research does not yet count as bought.
TEST_F(ResearchLabTest, ATimedResearchRunsUntilFinishedAtOnceForItsSecondPrice) {
    profile.m_researchPoints = 10;
    lab->Show();
    Click("hotel_button_1");
    EXPECT_EQ(profile.m_researchPoints, 7);
    EXPECT_TRUE(profile.m_researchRunning);
    EXPECT_EQ(profile.m_researchName, "hotel_button_1");
    EXPECT_EQ(profile.m_researchElapsed, 0.0f);
    EXPECT_FALSE(profile.m_blueprints["hotel_button_1"]);

    // A step of zero brings the display in line with the profile without letting research time
    // pass, so the clock below can be compared exactly.
    lab->Update(0.0f);
    EXPECT_TRUE(Shown("buy"));
    EXPECT_TRUE(lab->FindChild("buy")->IsEnabled()) << "7 points cover the 5 of finishing";
    EXPECT_TRUE(Shown("back/left"));
    EXPECT_TRUE(Shown("back/research_progress"));
    EXPECT_TRUE(Shown("pictures/hotel_button_1"));
    EXPECT_FALSE(Shown("pictures/bonus_1"));
    EXPECT_EQ(Text("back/name", "text_id"), "hotel_button_1");
    EXPECT_EQ(Text("back/time"), "00:30");
    EXPECT_EQ(lab->GetFinishPopup()->GetResearch(), "hotel_button_1");
    cGameObject* bar = lab->FindByPath("back/research_progress");
    EXPECT_FLOAT_EQ(bar->Motion().GetMotionProgress("income"), 0.0f);
    // 30 - 18.5 leaves 11.5 seconds, and the clock drops the fraction: "00:11". The bar stands at
    // 18.5 / 30, about 0.617.
    profile.m_researchElapsed = 18.5f;
    lab->Update(0.0f);
    EXPECT_EQ(Text("back/time"), "00:11");
    EXPECT_NEAR(bar->Motion().GetMotionProgress("income"), 18.5f / 30.0f, 1e-4f) << "the bar follows the research";

    // A second timed research cannot start meanwhile, not even by a stray click.
    Click("bonus_1");
    EXPECT_EQ(profile.m_researchName, "hotel_button_1");
    EXPECT_EQ(profile.m_researchPoints, 7);

    lab->OnFinishNow(nullptr);
    EXPECT_EQ(profile.m_researchPoints, 2);
    EXPECT_FALSE(profile.m_researchRunning);
    EXPECT_TRUE(profile.m_blueprints["hotel_button_1"]);
    // The profile changes at once, but the lab's display of the running research is taken down in
    // Update. Code that asks IsRunningShown between the two still gets true.
    EXPECT_TRUE(lab->IsRunningShown()) << "the display ends at the next update";
    lab->Update(0.0f);
    EXPECT_FALSE(lab->IsRunningShown());
    EXPECT_FLOAT_EQ(bar->Motion().GetMotionProgress("income"), 0.0f) << "an empty bar for the next research";
    EXPECT_FALSE(Shown("buy"));
    EXPECT_FALSE(Shown("back/left"));
    EXPECT_FALSE(Shown("pictures/hotel_button_1"));
    EXPECT_EQ(Text("back/time"), "");
    EXPECT_TRUE(Shown("back/hotel_button_1/done"));

    // Finishing again (nothing runs) pays nothing.
    lab->OnFinishNow(nullptr);
    EXPECT_EQ(profile.m_researchPoints, 2);
}

// The click takes all 3 points, and finishing costs 5. The handler is called directly, past the
// disabled button, so this also shows that it checks the points itself.
TEST_F(ResearchLabTest, FinishingAtOnceNeedsThePointsForIt) {
    profile.m_researchPoints = 3;
    Click("hotel_button_1");
    lab->Update(0.0f);
    EXPECT_FALSE(lab->FindChild("buy")->IsEnabled());
    lab->OnFinishNow(nullptr);
    EXPECT_TRUE(profile.m_researchRunning);
    EXPECT_EQ(profile.m_researchPoints, 0);
}

// With a time of 0 the click both pays and grants the blueprint: 5 - 2 = 3, and no research is
// left running. The 3 points left would cover the price of 2 again, so the second click is refused
// because the blueprint is there.
TEST_F(ResearchLabTest, AResearchOfNoTimeIsDoneAtTheClick) {
    profile.m_researchPoints = 5;
    Click("income_button_1");
    EXPECT_TRUE(profile.m_blueprints["income_button_1"]);
    EXPECT_FALSE(profile.m_researchRunning);
    EXPECT_EQ(profile.m_researchPoints, 3);
    EXPECT_FALSE(Item("income_button_1")->IsEnabled());
    Click("income_button_1"); // done: nothing more to pay
    EXPECT_EQ(profile.m_researchPoints, 3);
}

TEST_F(ResearchLabTest, ARouteIsBoughtOutrightAndLeavesTheRunningResearchAlone) {
    profile.m_researchRunning = true;
    profile.m_researchName = "hotel_button_1";
    profile.m_researchElapsed = 12.0f;
    // The handler learns which route is meant from the name of the object it is given, so a bare
    // object with that name stands in for a map button.
    cGameObject route("route_1", nullptr);
    // One point short of the price of 20. The refusal must leave points and blueprint as they were
    // and say so in the log; with 25 the purchase goes through and leaves 5.
    profile.m_researchPoints = 19;
    lab->OnBuyRoute(&route);
    EXPECT_EQ(profile.m_researchPoints, 19) << "points never go below zero";
    EXPECT_FALSE(profile.m_blueprints["route_1"]);
    EXPECT_TRUE(m_log->Contains("costs more research points than there are"));

    profile.m_researchPoints = 25;
    lab->OnBuyRoute(&route);
    EXPECT_EQ(profile.m_researchPoints, 5);
    EXPECT_TRUE(profile.m_blueprints["route_1"]);
    EXPECT_TRUE(profile.m_researchRunning);
    EXPECT_EQ(profile.m_researchName, "hotel_button_1");
    EXPECT_EQ(profile.m_researchElapsed, 12.0f);
    lab->OnBuyRoute(&route); // bought already
    EXPECT_EQ(profile.m_researchPoints, 5);
    cGameObject unknown("route_7", nullptr);
    lab->OnBuyRoute(&unknown);
    EXPECT_EQ(profile.m_researchPoints, 5);
}

TEST_F(ResearchLabTest, EachPopupShowsWhatItsBuildingBrings) {
    // Income of a hotel is its income at the level times its guests, 10 * 4 = 40, while the income
    // building gives its 80 directly. The bag shows the people value of the rating building, and
    // cost shows the price of starting. The time line is hidden only for the research whose time
    // is 0.
    const struct {
        const char* item;
        const char* child;
        const char* value;
        bool timeShown;
    } cases[] = {
        {"hotel_button_1", "income", "40", true}, // 10 a guest at level 0, 4 guests
        {"hotel_button_1", "tourists", "4", true},
        {"income_button_1", "income", "80", false},
        {"raiting_button_2", "bag", "8", true},
        {"ghost_1", "income", "0", true}, // no such kind
        {"bonus_1", "cost", "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + "/" + c.child);
        cResearchPopup* popup = Popup(c.item);
        ASSERT_NE(popup, nullptr);
        popup->ShowNextTo(Item(c.item));
        EXPECT_TRUE(popup->IsVisible());
        EXPECT_EQ(popup->FindDescendant(c.child)->Properties().GetString("text"), c.value);
        EXPECT_EQ(popup->FindDescendant("name")->Properties().GetString("text_id"), c.item);
        // The escaped backslash is a single one in the key, as in research\bonus_1.
        EXPECT_EQ(popup->FindDescendant("desc")->Properties().GetString("text_id"), std::string("research\\") + c.item);
        EXPECT_EQ(popup->FindDescendant("time")->IsVisible(), c.timeShown);
        // No update runs between this and the check, so the popup has to be gone at the call
        // itself.
        popup->FadeOut();
        EXPECT_FALSE(popup->IsVisible());
    }
}

TEST_F(ResearchLabTest, WhileAResearchRunsThePopupsTellWhetherItIsTheirs) {
    profile.m_researchRunning = true;
    profile.m_researchName = "hotel_button_1";
    // The hotel's popup says that its own research is going on, and the rating building's that
    // another one is. The other two say neither, each for its own reason.
    const struct {
        const char* item;
        bool process, another;
    } cases[] = {
        {"hotel_button_1", true, false},
        {"raiting_button_2", false, true},
        {"income_button_1", false, false}, // done at once: it does not wait
        {"bonus_1", false, false},         // a bonus never tells
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        cResearchPopup* popup = Popup(c.item);
        popup->ShowNextTo(Item(c.item));
        EXPECT_EQ(popup->FindDescendant("research_process")->IsVisible(), c.process);
        EXPECT_EQ(popup->FindDescendant("another_research")->IsVisible(), c.another);
        // Only the bonus keeps its time line. The hotel and the rating building show a message
        // about the running research, and the income building has no time to show.
        EXPECT_EQ(popup->FindDescendant("time")->IsVisible(), std::string(c.item) == "bonus_1");
    }
}

TEST_F(ResearchLabTest, TheFinishPopupIsJudgedByResearchPointsNotMapMoney) {
    profile.m_researchRunning = true;
    profile.m_researchName = "hotel_button_1";
    // Far more map money than the price, so if the popup looked at wealth, the case with 4 points
    // would not come out as short.
    profile.m_wealth = 1000000;
    cResearchTimePopup* popup = lab->GetFinishPopup();
    popup->SetResearch("hotel_button_1");
    // The price is the hotel's money_fast, 5: 4 points are short of it and exactly 5 are enough.
    // The first pair spells out its type so that the second can be a bare brace.
    for (const auto& [points, shortOf] : {std::pair{4, true}, {5, false}}) {
        SCOPED_TRACE(points);
        profile.m_researchPoints = points;
        popup->ShowNextTo(lab->FindChild("buy"));
        EXPECT_EQ(popup->FindByPath("research/money")->Properties().GetString("text"), "5");
        EXPECT_EQ(popup->FindByPath("research/no_money")->IsVisible(), shortOf);
        EXPECT_EQ(popup->FindByPath("research/money")->Properties().GetString("font_id"), shortOf ? "31" : "29");
    }
    // Nothing to finish for a research that is done already.
    profile.m_blueprints["hotel_button_1"] = true;
    // The label still holds "5" from the loop. Emptying it first makes visible that showing the
    // popup for a finished research writes no price.
    popup->FindByPath("research/money")->Properties().SetByName("text", "");
    popup->ShowNextTo(lab->FindChild("buy"));
    EXPECT_EQ(popup->FindByPath("research/money")->Properties().GetString("text"), "");
}

// Follows one visit: Show starts the transition form, the lab stays transparent until that form is
// working, then it appears and the panel goes. OnBack starts the transition again and brings back
// map and panel.
TEST_F(ResearchLabTest, TheLabComesAndGoesUnderTheTransitionForm) {
    cGameObject* camera = cSceneManager::Instance()->GetCamera();
    auto* effect = new cGameForm("effect", camera);
    auto* map = new cGameForm("map", camera);
    auto* panel = new cGameForm("global_panel", camera);
    panel->Show();
    lab->SetScreens(effect, map, panel);
    lab->Show();
    EXPECT_EQ(effect->GetState(), cGameForm::kAppear);
    EXPECT_FALSE(lab->AppearStep(0.0f)) << "the lab waits for the transition";
    EXPECT_EQ(lab->GetTransform().GetColour()[3], 0.0f);
    // Puts the transition straight into its working state in place of playing it. The next
    // AppearStep reacts by sending it away and making the lab opaque.
    effect->SelectState(cGameForm::kWorking);
    lab->AppearStep(0.0f);
    EXPECT_EQ(effect->GetState(), cGameForm::kDisappear);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(lab->GetTransform().GetColour()[3], 1.0f);

    // The lab takes no clicks while the quests hold the player back or a
    // story screen is up.
    bool held = true;
    // Each case sets one hook on fresh sHooks, so each reason to hold the player back is tested by
    // itself. The first is inverted, since controlAllowed answers true when the player is free.
    // OnInput returns true when it keeps the input from the lab.
    const struct {
        const char* what;
        std::function<void(cPlayerGate::sHooks&)> set;
    } cases[] = {
        {"control held", [&](cPlayerGate::sHooks& h) { h.controlAllowed = [&] { return !held; }; }},
        {"click awaited", [&](cPlayerGate::sHooks& h) { h.clickTargetPending = [&] { return held; }; }},
        {"story screen up", [&](cPlayerGate::sHooks& h) { h.dialogRunning = [&] { return held; }; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cPlayerGate::sHooks hooks;
        c.set(hooks);
        cPlayerGate::Install(hooks);
        held = true;
        EXPECT_TRUE(lab->OnInput());
        held = false;
        EXPECT_FALSE(lab->OnInput());
    }

    lab->OnBack(nullptr);
    EXPECT_EQ(lab->GetState(), cGameForm::kDisappear);
    EXPECT_EQ(map->GetState(), cGameForm::kAppear);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(effect->GetState(), cGameForm::kAppear);
}

} // namespace
