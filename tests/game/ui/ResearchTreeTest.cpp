// The research tree on the global panel, over a research list the test
// writes (two names in the first group for three buttons, a second group
// opening after location 2): what each button shows for its state and the
// points, a purchase, the opening of the next group, the hover bubble and
// the arrow a closed location points with.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Config.h"
#include "engine/core/Singleton.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneManager.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileManager.h"
#include "game/progress/GameProfile.h"
#include "game/ui/GlobalPanel.h"
#include "game/ui/PlayerGate.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

// The matrix is unrotated with the position at its end: x is 100 * (n + 1) and y is 20, so buttons
// 0, 1 and 2 stand at 100, 200 and 300. The tests of the effect, the bubble and the arrow compute
// their expected places from this.
std::string TreeButton(int n) {
    return "<object name=\"upg_button_" + std::to_string(n) + "\" local=\"1 0 0 0 1 0 0 0 1 " +
           std::to_string(100 * (n + 1)) + " 20 0\"><object name=\"title\"/><object name=\"cost\"/>"
           "<object name=\"done\"/><object name=\"no_stars\"/><object name=\"star\"/><object name=\"progress_bar\"/>"
           "</object>";
}

// Goes through the real profile manager: the profile is created and selected there, and the tests
// change it through the pointer ann and read the panel's objects.
class ResearchTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_log = std::make_unique<test::LogCapture>();
        test::MakeDirs(m_dir / "data");
        // The line lies at y 700 and the buttons at 20 within it, which gives the world height of
        // 720 that the tests expect. The bubble has a depth of -30 of its own.
        test::WriteFile(m_dir / "data/global_panel.rscene",
                        "<global_panel><object name=\"line\" local=\"1 0 0 0 1 0 0 0 1 0 700 0\">"
                        "<object name=\"arrow\"/><object name=\"bubble\" local=\"1 0 0 0 1 0 0 0 1 0 0 -30\">"
                        "<object name=\"title\"/></object>" +
                            TreeButton(0) + TreeButton(1) + TreeButton(2) + "</object></global_panel>");
        // The buttons are reused from group to group: a group's first name goes to button 0, the
        // next to button 1. In the second group each name has its own opening location, so the
        // group can be open while sauna is still closed.
        test::WriteFile(m_dir / "data/upgrade_buttons.xml", R"(<upgrade_buttons>
          <group><button name="lift"/><button name="cannon"/></group>
          <group><button name="spa" opens_after="2"/><button name="sauna" opens_after="4"/></group>
        </upgrade_buttons>)");
        // Each level is a research of its own, named by the tree's name, a # and the level. The
        // price of the next level is found under the present state plus one: at state 2, lift
        // costs the 30 of lift#3.
        test::WriteFile(m_dir / "data/building_config.xml", R"(<building_config><researches>
          <research building="lift#1" money_time="10"/><research building="lift#2" money_time="20"/>
          <research building="lift#3" money_time="30"/>
          <research building="cannon#1" money_time="5"/><research building="cannon#2" money_time="5"/>
          <research building="cannon#3" money_time="5"/><research building="spa#1" money_time="7"/>
        </researches></building_config>)");
        test::WriteFile(m_dir / "data/spec_buildings.xml", "<spec_buildings/>");
        cSceneManager::Instance();
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
        // Set before the profile manager starts, so that the engine directory is a temporary one,
        // apart from the test's data, and goes away with the fixture.
        cConfig::Instance()->SetString(cConfig::kEngineDirectory, m_home.Path());
        // An applier that does nothing, so profile work in the test leaves the display mode alone.
        cProfileDataRegistry::Instance()->SetDisplayModeApplier([] {});
        cProfileManager* profiles = cProfileManager::Instance();
        ASSERT_TRUE(profiles->Init(&CreateGameProfile, nullptr, 10, 0));
        ASSERT_TRUE(profiles->CreateProfile(u"Ann"));
        ASSERT_TRUE(profiles->SelectProfile(u"Ann", false));
        // Selecting the profile is what sets s_current, so the pointer can be taken only after it.
        // It is borrowed: the fixture never deletes the profile.
        ann = cGameProfile::s_current;
        ASSERT_NE(ann, nullptr);
        panel = new cGlobalPanel(cGlobalPanel::kFormName, nullptr);
        panel->SetParent(cSceneManager::Instance()->GetCamera(), false);
        panel->BindEvent(cGlobalPanel::kIncreaseIncomeEvent, MakeDelegate(this, &ResearchTreeTest::OnIncrease));
        cSceneManager::Instance()->UpdateObject(panel);
    }
    // The gate is emptied and the log capture ended while the singletons still exist; panel and
    // profile pointers are not used after this.
    void TearDown() override {
        cPlayerGate::Clear();
        m_log.reset();
        SingletoneBase::DestroyAll();
    }
    // Bound to the panel's event in SetUp; the count lets a test tell a purchase that went through
    // from a refused one.
    void OnIncrease(cGameObject*) { ++increases; }
    cGameObject* Button(int n) const { return panel->FindByPath("line/upg_button_" + std::to_string(n)); }
    cGameObject* Part(int n, const char* child) const { return Button(n)->FindChild(child); }
    // The handler is invoked directly, whatever the button's enabled state, so refusals have to
    // come from the tree's own checks.
    void Click(int n) {
        cGameObject* button = Button(n);
        button->GetEventHandler("on_click")->Invoke(reinterpret_cast<intptr_t>(button));
    }

    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    test::TempDir m_home;
    std::unique_ptr<test::LogCapture> m_log;
    cGameProfile* ann = nullptr;
    cGlobalPanel* panel = nullptr;
    int increases = 0;
};

TEST_F(ResearchTreeTest, EachButtonShowsItsResearchByItsStateAndThePoints) {
    // A state of -1 is locked, and 0 to 3 is the number of levels bought. The button is enabled
    // when the points reach the next level's price: 10 is enough for level 1 and 9 is not, 30 is
    // enough for level 3 and 29 is not. At 3 nothing is left to sell, so the price is empty and
    // no_stars stays off even with 0 points.
    const struct {
        const char* what;
        int32_t state, points;
        bool visible, enabled, done, noStars;
        const char* cost;
    } cases[] = {
        {"locked", -1, 100, false, false, false, false, "10"},
        {"one point short of level 1", 0, 9, true, false, false, true, "10"},
        {"level 1 affordable", 0, 10, true, true, false, false, "10"},
        {"level 3 at state 2", 2, 30, true, true, false, false, "30"},
        {"level 3 short", 2, 29, true, false, false, true, "30"},
        {"complete", 3, 0, true, false, true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ann->m_researchLevels["lift"] = c.state;
        ann->m_researchPoints = c.points;
        panel->RefreshResearchTree();
        EXPECT_EQ(Button(0)->IsVisible(), c.visible);
        // For a locked research only the hidden button is checked; the other columns of that row
        // are not compared.
        if (!c.visible)
            continue;
        EXPECT_EQ(Button(0)->IsEnabled(), c.enabled);
        EXPECT_EQ(Part(0, "done")->IsVisible(), c.done);
        EXPECT_EQ(Part(0, "no_stars")->IsVisible(), c.noStars);
        EXPECT_EQ(Part(0, "cost")->Properties().GetString("text"), c.cost);
        EXPECT_EQ(Part(0, "title")->Properties().GetString("text_id"), "lift");
    }
    // The group has two names for three buttons: the third stands for nothing.
    EXPECT_TRUE(Button(1)->IsVisible());
    EXPECT_EQ(Part(1, "title")->Properties().GetString("text_id"), "cannon");
    EXPECT_FALSE(Button(2)->IsVisible());
    EXPECT_EQ(panel->GetResearchTree().NameAt(Button(2)), "");
}

// Level 3 of lift costs 30, so 35 points become 5 and the state goes from 2 to 3. The panel's
// event is raised once, and the effect is placed at the button that was clicked, x 100.
TEST_F(ResearchTreeTest, BuyingALevelPaysItsPriceAndRaisesTheLevel) {
    ann->m_researchLevels["lift"] = 2;
    ann->m_researchPoints = 35;
    panel->Show();
    Click(0);
    EXPECT_EQ(ann->m_researchPoints, 5);
    EXPECT_EQ(ann->m_researchLevels["lift"], 3);
    EXPECT_FALSE(Button(0)->IsEnabled());
    EXPECT_TRUE(Part(0, "done")->IsVisible());
    EXPECT_EQ(increases, 1);
    cGameObject* effect = panel->GetResearchTree().GetEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsVisible());
    EXPECT_FLOAT_EQ(effect->GetTransform().GetLocalMatrix().GetTranslation().x, 100.0f);

    // A complete research, or one the points do not cover, is not sold.
    Click(0);
    // Cannon's first level costs 5, one more than the 4 points set here. Neither click may change
    // points or levels or raise the event again.
    ann->m_researchLevels["cannon"] = 0;
    ann->m_researchPoints = 4;
    Click(1);
    EXPECT_EQ(ann->m_researchPoints, 4);
    EXPECT_EQ(ann->m_researchLevels["cannon"], 0);
    EXPECT_EQ(ann->m_researchLevels["lift"], 3);
    EXPECT_EQ(increases, 1);
}

// Two things must come together for the next group: all researches of the present one complete,
// and a cup at the location the new one opens after. Here the first comes true with the purchase,
// and the second only with the cup of location 2.
TEST_F(ResearchTreeTest, TheNextGroupOpensOnceALocationReachesItsOpeningPoint) {
    ann->m_researchLevels["lift"] = 3;
    ann->m_researchLevels["cannon"] = 2;
    ann->m_researchPoints = 50;
    // A cup at location 1 is no help, since spa opens after location 2.
    ann->m_locationResults["location1"].m_cup = 2;
    panel->Show();
    Click(1); // the group's last level: complete, but location 2 has no cup yet
    EXPECT_EQ(ann->m_researchLevels["cannon"], 3);
    EXPECT_EQ(ann->m_researchGroup, 0);
    EXPECT_EQ(Part(0, "title")->Properties().GetString("text_id"), "lift");

    ann->m_locationResults["location2"].m_cup = 1;
    // The result was written straight into the profile, so the unlocking is asked for here by
    // hand. The refresh then puts the new group's names on the same buttons.
    ann->UnlockResearches();
    panel->RefreshResearchTree();
    EXPECT_EQ(ann->m_researchGroup, 1);
    EXPECT_EQ(Part(0, "title")->Properties().GetString("text_id"), "spa");
    EXPECT_TRUE(Button(0)->IsVisible());
    EXPECT_EQ(Part(0, "cost")->Properties().GetString("text"), "7");
    EXPECT_FALSE(Button(1)->IsVisible()) << "sauna opens after location 4";
    // There is no third group to open.
    ann->m_researchLevels["spa"] = 3;
    // Both names of the last group are complete now, which would call for a next group; the group
    // number must stay at 1 and not run past the list.
    ann->m_researchLevels["sauna"] = 3;
    panel->RefreshResearchTree();
    EXPECT_EQ(ann->m_researchGroup, 1);
}

TEST_F(ResearchTreeTest, TheBubbleNamesTheResearchUnderThePointer) {
    panel->Show();
    cGameObject* bubble = panel->FindByPath("line/bubble");
    Button(1)->GetEventHandler("on_mouse_over")->Invoke(reinterpret_cast<intptr_t>(Button(1)));
    EXPECT_TRUE(bubble->IsVisible());
    EXPECT_EQ(bubble->FindChild("title")->Properties().GetString("text_id"), "cannon");
    // The bubble takes x and y from the button, 200 and 700 + 20 = 720, and keeps its own z of
    // -30.
    const cVector3 at = bubble->GetTransform().GetWorldMatrix().GetTranslation();
    EXPECT_FLOAT_EQ(at.x, 200.0f);
    EXPECT_FLOAT_EQ(at.y, 720.0f);
    EXPECT_FLOAT_EQ(at.z, -30.0f) << "the bubble keeps its depth";
    Button(1)->GetEventHandler("on_mouse_out")->Invoke(reinterpret_cast<intptr_t>(Button(1)));
    EXPECT_FALSE(bubble->IsVisible());
}

// While a window over the map hides the tree (the award room), no button or
// arrow of it shows, whatever a refresh meanwhile finds; shown again, the
// buttons are back as the profile has them.
TEST_F(ResearchTreeTest, AHiddenTreeStaysHiddenThroughRefreshesUntilShown) {
    ann->m_researchLevels["lift"] = 1;
    ann->m_researchLevels["cannon"] = 0;
    panel->Show();
    ASSERT_TRUE(Button(0)->IsVisible());
    // True only for names that begin with "location"; the panel uses it to tell a location from
    // other objects on the map.
    panel->SetLocationTest([](const std::string& name) { return name.rfind("location", 0) == 0; });
    cGameObject location("location3", nullptr);
    location.Properties().SetByName("check1", "build lift#2");
    // Makes sure that the arrow can point here at all: lift is at 1 and the location wants level
    // 2. The same call failing below is then due to the hiding alone.
    ASSERT_TRUE(panel->GetResearchTree().PointAtMissingResearch(&location));

    panel->GetResearchTree().SetHidden(true);
    panel->RefreshResearchTree();
    // Only the two buttons that have a name; the third is hidden in either case and would prove
    // nothing here.
    for (int n : {0, 1}) {
        EXPECT_FALSE(Button(n)->IsVisible()) << n;
    }
    EXPECT_FALSE(panel->FindByPath("line/arrow")->IsVisible());
    EXPECT_FALSE(panel->GetResearchTree().PointAtMissingResearch(&location)) << "no arrow at a hidden button";

    // Showing the tree restores its buttons by itself: no refresh is called between this and the
    // checks.
    panel->GetResearchTree().SetHidden(false);
    for (int n : {0, 1}) {
        EXPECT_TRUE(Button(n)->IsVisible()) << n;
    }
    EXPECT_FALSE(Button(2)->IsVisible()) << "the button without a name stays hidden";
}

TEST_F(ResearchTreeTest, AClosedLocationPointsAtTheFirstResearchItLacks) {
    ann->m_researchLevels["lift"] = 1;
    ann->m_researchLevels["cannon"] = 0;
    panel->Show();
    panel->SetLocationTest([](const std::string& name) { return name.rfind("location", 0) == 0; });
    cGameObject* arrow = panel->FindByPath("line/arrow");
    // Requirements are read in order, and the first unmet one decides. With lift at 1, "build
    // lift#2" is lacking and points at button 0, while "build lift#1" is met, so the search goes
    // on to cannon#1 and button 1. A requirement counts only with a word before the name, so a
    // bare "lift#3" points nowhere.
    const struct {
        const char* what;
        const char* name;
        const char* check1;
        const char* check2;
        int button; // -1: the arrow stays hidden
    } cases[] = {
        {"the first lacks", "location3", "build lift#2", "build cannon#1", 0},
        {"the first is met", "location3", "build lift#1", "build cannon#1", 1},
        {"a blueprint outside the tree", "location3", "buy route_9", "", -1},
        {"no requirement after the word", "location3", "lift#3", "", -1},
        {"not a location", "route_1", "build lift#2", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The arrow would otherwise still show from the case before, and the cases that expect no
        // arrow would fail.
        arrow->SetVisible(false);
        // Known but not bought, so the requirement is truly unmet; the arrow stays away because no
        // button of the tree stands for a route.
        ann->m_blueprints["route_9"] = false;
        cGameObject location(c.name, nullptr);
        location.Properties().SetByName("check1", c.check1);
        location.Properties().SetByName("check2", c.check2);
        panel->OnDisabledLevelClick(&location);
        EXPECT_EQ(arrow->IsVisible(), c.button >= 0);
        if (c.button < 0)
            continue;
        const cVector3 at = arrow->GetTransform().GetWorldMatrix().GetTranslation();
        EXPECT_FLOAT_EQ(at.x, 100.0f * (c.button + 1));
        EXPECT_FLOAT_EQ(at.y, 720.0f);
    }
}

// The arrow has done its work once a level is bought: it does not stay over
// the tree through the next level and back on the map.
// The arrow stays while the player buys something else, and goes once the
// level it points at is bought.
TEST_F(ResearchTreeTest, TheArrowGoesOnceTheLevelItPointsAtIsBought) {
    ann->m_researchLevels["lift"] = 1;
    ann->m_researchPoints = 50;
    panel->Show();
    panel->SetLocationTest([](const std::string& name) { return name.rfind("location", 0) == 0; });
    cGameObject location("location3", nullptr);
    location.Properties().SetByName("check1", "build lift#2");
    panel->OnDisabledLevelClick(&location);
    cGameObject* arrow = panel->FindByPath("line/arrow");
    ASSERT_TRUE(arrow->IsVisible());
    // The 50 points cover both purchases, 5 for cannon#1 and then 20 for lift#2. The first raises
    // a level the arrow does not point at, so the arrow has to stay until the second.
    Click(1);
    EXPECT_EQ(ann->m_researchLevels["cannon"], 1);
    EXPECT_TRUE(arrow->IsVisible()) << "another level bought";
    Click(0);
    EXPECT_EQ(ann->m_researchLevels["lift"], 2);
    EXPECT_FALSE(arrow->IsVisible());
}

} // namespace
