// The way from the levels map into a level and back: the level the map
// reports is built from the location's scene under the camera, a second
// level replaces the first without deleting it twice, a location without
// a scene brings the map and its panel back, leaving the level shows the
// map again, the panel's payments refresh the map, and "menu" leads to the
// main menu.
#include "engine/scene/ObjectHandles.h"
#include "game/shell/LevelFlow.h"
#include "tests/game/shell/MapFixture.h"

namespace {

class LevelFlowTest : public MapFixture {
protected:
    void Connect() {
        MakeMap();
        effect = new cGameForm("effect", manager->GetCamera());
        menu = new cGameForm("mainmenu", manager->GetCamera());
        flow = cLevelFlow::Instance();
        flow->Connect(map, panel, effect, menu);
    }
    // Frames of the game: the flow's part, then the scene's.
    void Frames(int n, bool leftDown = false) {
        for (int i = 0; i < n; ++i) {
            cInputManager::Instance()->SetMouseButton(cInputManager::kMouseLeft, leftDown);
            manager->ProcessInput();
            flow->Update(kStep);
            manager->Update(kStep);
        }
    }

    cLevelFlow* flow = nullptr;
    cGameForm* effect = nullptr;
    cGameForm* menu = nullptr;
};

TEST_F(LevelFlowTest, PlayLeadsToTheMapAndItsPanel) {
    Connect();
    menu->Show();
    Frames(3);
    flow->OnPlay(menu);
    Frames(10);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(map->GetState(), cGameForm::kWorking);
    EXPECT_EQ(panel->GetState(), cGameForm::kWorking);
}

TEST_F(LevelFlowTest, AChosenLocationBecomesTheLevelAndLeavingItShowsTheMap) {
    Connect();
    flow->OnPlay(menu);
    Frames(10);
    PointAt(LocationX(1), kLocationY);
    Frames(1);
    Frames(1, true);
    Frames(1, false);
    Frames(20);
    cGameForm* level = flow->GetLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetName(), "location1");
    EXPECT_EQ(level->GetParent(), manager->GetCamera());
    EXPECT_NE(level->FindChild("ground"), nullptr);
    EXPECT_TRUE(level->IsVisible());
    EXPECT_FALSE(map->IsVisible());
    EXPECT_FALSE(panel->IsVisible());

    // The stand-in level is left with a click.
    const int32_t handle = ObjectHandles::Get(level);
    Frames(1, true);
    Frames(20, false);
    EXPECT_EQ(ObjectHandles::Find(handle), nullptr);
    EXPECT_EQ(flow->GetLevel(), nullptr);
    EXPECT_EQ(profile->m_completedLevel, "location1");
    EXPECT_EQ(map->GetState(), cGameForm::kWorking);
    EXPECT_EQ(panel->GetState(), cGameForm::kWorking);
}

TEST_F(LevelFlowTest, ASecondLevelReplacesTheFirstAtTheNextUpdate) {
    Connect();
    flow->OnLevelRun(Location(1));
    Frames(2);
    const int32_t first = ObjectHandles::Get(flow->GetLevel());
    // Both within one update, as the map's own update reports a level.
    flow->OnLevelRun(Location(2));
    EXPECT_NE(ObjectHandles::Find(first), nullptr);
    Frames(2);
    EXPECT_EQ(ObjectHandles::Find(first), nullptr);
    ASSERT_NE(flow->GetLevel(), nullptr);
    EXPECT_EQ(flow->GetLevel()->GetName(), "location2");
}

TEST_F(LevelFlowTest, ALocationWithoutAScenePutsTheMapAndPanelBack) {
    Connect();
    flow->OnPlay(menu);
    Frames(10);
    map->StartLocation("location3");
    Frames(40);
    EXPECT_EQ(flow->GetLevel(), nullptr);
    EXPECT_EQ(m_log->Count("The level location3 has no scene"), 1);
    EXPECT_EQ(map->GetState(), cGameForm::kWorking);
    EXPECT_TRUE(map->IsEnabled());
    EXPECT_EQ(panel->GetState(), cGameForm::kWorking);
}

TEST_F(LevelFlowTest, APaymentRefreshesTheMapsTotals) {
    Connect();
    flow->OnPlay(menu);
    Frames(10);
    SetCup(1, 1);
    EXPECT_EQ(profile->m_totalIncome, 0);
    profile->m_incomeTimer = 29.99f;
    Frames(2);
    EXPECT_EQ(profile->m_totalIncome, 100);
}

TEST_F(LevelFlowTest, ThePanelsMenuLeadsBackToTheMainMenu) {
    Connect();
    flow->OnPlay(menu);
    Frames(10);
    panel->FindChild("menu")->FireEvent("on_click");
    Frames(10);
    EXPECT_EQ(menu->GetState(), cGameForm::kWorking);
    EXPECT_FALSE(map->IsVisible());
    EXPECT_FALSE(panel->IsVisible());
}

} // namespace
