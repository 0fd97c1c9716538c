// The player's mouse and keys on the sample level, sent through SDL's event
// queue: the placement cursor, placing, roads, demolition, the rescue
// helicopter and the testers' goals key.
#include <memory>

#include "engine/input/InputManager.h"
#include "engine/scene/SceneManager.h"
#include "framework/cheats/CheatManager.h"
#include "framework/dialogs/MessageBox.h"
#include "game/level/QuestControl.h"
#include "game/progress/Awards.h"
#include "platform/window/InputKeys.h"
#include "tests/game/level/support/SceneReadBack.h"
#include "tests/game/level/LevelFrameFixture.h"

namespace leveltest {
namespace {

BuildingKind Kind(const std::string& name, int width, int height, int pad = BuildingKind::kPadLand) {
    BuildingKind kind;
    kind.name = name;
    kind.width = width;
    kind.height = height;
    kind.pad_type = pad;
    return kind;
}

class LevelInput : public LevelFrame {
protected:
    // Build tool 1 with the kind; the pointer rests on the cell for a frame.
    void Aim(cGameLevel* level, const BuildingKind* kind, int column, int row) {
        side.panel.buildTool = eBuildTool::kPlaceBuilding;
        side.panel.kindInPlacement = kind;
        const cVector3 at = CellCentre(level, column, row);
        Frame(at.x, at.y);
    }
    void ClickCell(cGameLevel* level, int column, int row) {
        const cVector3 at = CellCentre(level, column, row);
        Click(at.x, at.y);
    }
    // A tourist in the water, moved to the world point (x, y); the pointer
    // rests there for a frame.
    cGameObject* DrownTouristAt(cGameLevel* level, float x, float y) {
        level->DrownTourist();
        cGameObject* tourist = level->GetTouristTemplate(0);
        cMatrix world = tourist->GetTransform().GetWorldMatrix();
        world.m41 = x;
        world.m42 = y;
        tourist->GetTransform().SetWorldMatrix(world);
        Frame(x, y);
        return tourist;
    }
};

TEST_F(LevelInput, TheCursorCentresTheFootprintAndMovesTheGhost) {
    struct Case {
        BuildingKind kind;
        int column, row;
        CellRect footprint;
        bool allowed;
    };
    const Case cases[] = {
        // Row 8 is the camp road; the bench path climbs column 14.
        {Kind("three", 3, 3), 10, 7, {9, 6, 12, 9}, false},
        {Kind("four_two", 4, 2), 17, 7, {15, 6, 19, 8}, true},
        {Kind("three", 3, 3), 18, 5, {17, 4, 20, 7}, true},
        {Kind("hotel_button_0", 2, 2), 12, 10, {11, 9, 13, 11}, true},
        {Kind("on_the_road", 2, 2), 10, 8, {9, 7, 11, 9}, false},
        {Kind("in_the_lake", 1, 1, BuildingKind::kPadWater), 10, 11, {10, 11, 11, 12}, true},
        {Kind("over_the_edge", 3, 3), 0, 0, {-1, -1, 2, 2}, false},
    };
    cGameLevel* level = StartedLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        Aim(level, &c.kind, c.column, c.row);
        EXPECT_EQ(level->IsPlacementAllowed(), c.allowed);
        EXPECT_EQ(level->GetPlacementCell(), c.footprint.x0 + 24 * c.footprint.y0);
        const cVector3 first = CellCentre(level, c.footprint.x0, c.footprint.y0);
        const cVector3 last = CellCentre(level, c.footprint.x1 - 1, c.footprint.y1 - 1);
        EXPECT_EQ(side.buildMode.ghost.x, (first.x + last.x) * 0.5f);
        EXPECT_EQ(side.buildMode.ghost.y, (first.y + last.y) * 0.5f);
        EXPECT_TRUE(level->GetGrid().IsBuildMode());
    }
    // Off the grid the ghost leaves the view and nothing may be placed.
    const BuildingKind three = Kind("three", 3, 3);
    side.panel.kindInPlacement = &three;
    Frame(-50.0f, 300.0f);
    EXPECT_FALSE(level->IsPlacementAllowed());
    EXPECT_EQ(side.buildMode.ghost, cGameLevel::GhostAway());
    // Outside build mode 1 the cursor allows nothing.
    side.panel.buildTool = eBuildTool::kNone;
    Frame(400.0f, 300.0f);
    EXPECT_FALSE(level->IsPlacementAllowed());
    EXPECT_EQ(level->GetPlacementCell(), 0);
}

TEST_F(LevelInput, OverThePanelsBandTheGhostLeavesAndNothingMayBePlaced) {
    cGameLevel* level = StartedLevel();
    const BuildingKind three = Kind("three", 3, 3);
    const float y = CellCentre(level, 18, 5).y;
    // The band's top just above the pointer, just below it, and no band.
    const struct {
        float areaTop;
        bool covered;
    } cases[] = {{y + 1.0f, true}, {y - 1.0f, false}, {-1.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.areaTop);
        side.panel.areaTop = c.areaTop;
        Aim(level, &three, 18, 5);
        EXPECT_EQ(level->IsPlacementAllowed(), !c.covered);
        if (c.covered)
            EXPECT_EQ(side.buildMode.ghost, cGameLevel::GhostAway());
        else
            EXPECT_NE(side.buildMode.ghost, cGameLevel::GhostAway());
    }
    side.panel.areaTop = -1.0f;
    side.panel.buildTool = eBuildTool::kNone;
    side.panel.kindInPlacement = nullptr;
}

TEST_F(LevelInput, AClickPlacesTheKindWhereTheCursorAllowsAndStartsTheClock) {
    cGameLevel* level = StartedLevel();
    side.panel.frozen = true;
    const BuildingKind* hotel = cBuildingManager::Instance()->FindKind("hotel_button_0");
    ASSERT_NE(hotel, nullptr);
    const size_t before = level->GetGrid().GetBuildingCount();
    const int stops = side.buildMode.stops;
    Aim(level, hotel, 12, 4);
    ASSERT_TRUE(level->IsPlacementAllowed());
    ClickCell(level, 12, 4);
    ASSERT_EQ(level->GetGrid().GetBuildingCount(), before + 1);
    EXPECT_EQ(level->GetGrid().GetBuilding(before)->GetKindName(), "hotel_button_0");
    EXPECT_EQ(level->GetGrid().GetFootprint(before), (CellRect{11, 3, 13, 5}));
    EXPECT_FALSE(side.panel.frozen) << "placing starts the level's time";
    EXPECT_EQ(side.buildMode.stops, stops + 1);

    // The same click on an occupied footprint places nothing.
    Aim(level, hotel, 12, 4);
    EXPECT_FALSE(level->IsPlacementAllowed());
    ClickCell(level, 12, 4);
    EXPECT_EQ(level->GetGrid().GetBuildingCount(), before + 1);
}

// Without a kind in placement the cursor has only the ghost's box to go
// by, and there is no name to build: nothing is placed.
TEST_F(LevelInput, WithoutAKindInPlacementNothingIsPlaced) {
    cGameLevel* level = StartedLevel();
    side.panel.ghostBox = cBoundBox(cVector3(-40, -40, 0), cVector3(40, 40, 10));
    Aim(level, nullptr, 12, 4);
    EXPECT_FALSE(level->IsPlacementAllowed());
    const size_t before = level->GetGrid().GetBuildingCount();
    ClickCell(level, 12, 4);
    EXPECT_EQ(level->GetGrid().GetBuildingCount(), before);
    EXPECT_EQ(side.buildMode.ghost.x, CellCentre(level, 11, 3).x + 20.0f) << "a 2 x 2 ghost from its box";
}

TEST_F(LevelInput, DraggingWithTheRoadToolLaysRoadsOnFreeLandOnly) {
    cGameLevel* level = StartedLevel();
    side.panel.buildTool = eBuildTool::kLayRoad;
    const size_t roads = level->GetGrid().GetRoadTiles().size();
    // Down on (10, 9), dragged over (10, 10) to the lake at (10, 11) and
    // along the shore to (11, 10), then released over (12, 10).
    const std::pair<int, int> path[] = {{10, 9}, {10, 10}, {10, 11}, {11, 10}};
    cVector3 at = CellCentre(level, 10, 9);
    Frame(at.x, at.y, eButton::kPress);
    for (const auto& [column, row] : path) {
        at = CellCentre(level, column, row);
        Frame(at.x, at.y);
    }
    at = CellCentre(level, 12, 10);
    Frame(at.x, at.y, eButton::kRelease);
    Frame(at.x, at.y);
    const cMapGrid& grid = level->GetGrid();
    EXPECT_EQ(grid.GetRoadTiles().size(), roads + 3);
    for (const auto& [column, row] : path)
        EXPECT_EQ(grid.GetCell(Index(column, row))->state == kCellRoad, row != 11) << column << ", " << row;
    EXPECT_NE(grid.GetCell(Index(12, 10))->state, kCellRoad) << "no road once the button is up";

    // Out of build mode the new road shows where it was laid.
    level->GetGrid().SetBuildMode(false);
    Frame(at.x, at.y);
    const std::vector<uint32_t> pixels = test::DrawAndReadBack(kWidth, kHeight);
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    for (const auto& [column, row] : {std::pair{10, 9}, {10, 10}, {11, 10}, {12, 10}}) {
        // Two world units a pixel, row 0 at the top of the field.
        const uint32_t got = pixels[static_cast<size_t>((40 * row + 20) / 2 * kWidth + (40 * column + 20) / 2)];
        EXPECT_EQ((got & 0xFFFFFF) == (kRoad & 0xFFFFFF), column != 12) << column << ", " << row << ": " << std::hex << got;
    }
}

TEST_F(LevelInput, TheDemolishToolAsksForOwnBuildingsButNeverForTheOffice) {
    CreateMessageBoxes();
    manager->Update(0.0f);
    ASSERT_TRUE(AreMessageBoxesReady());
    cGameLevel* level = StartedLevel();
    side.panel.buildTool = eBuildTool::kDemolish;
    ClickCell(level, 3, 3); // the office, 2..4 x 2..4
    EXPECT_FALSE(IsAnyMessageBoxVisible());
    EXPECT_EQ(level->GetGrid().GetBuildingCount(), 3u);
    ClickCell(level, 8, 3); // the lodge
    EXPECT_TRUE(IsAnyMessageBoxVisible());
}

TEST_F(LevelInput, F8MarksTheGoalsDoneOnlyInCheatMode) {
    cGameLevel* level = StartedLevel();
    ASSERT_NE(level, nullptr);
    for (const bool cheats : {false, true}) {
        SCOPED_TRACE(cheats);
        cCheatManager::Instance()->SetEnabled(cheats, false, false);
        Key(kKeyF8, true);
        Frame(400.0f, 300.0f);
        Key(kKeyF8, false);
        Frame(400.0f, 300.0f);
        EXPECT_EQ(side.goals.forcedDone, cheats);
    }
}

TEST_F(LevelInput, EscapeLeavesBuildModeWhateverTheTool) {
    cGameLevel* level = StartedLevel();
    ASSERT_NE(level, nullptr);
    const BuildingKind three = Kind("three", 3, 3);
    const struct {
        eBuildTool tool;
        int stops;
    } cases[] = {{eBuildTool::kNone, 0},
                 {eBuildTool::kPlaceBuilding, 1},
                 {eBuildTool::kLayRoad, 1},
                 {eBuildTool::kDemolish, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool));
        side.buildMode.stops = 0;
        side.panel.buildTool = c.tool;
        side.panel.kindInPlacement = c.tool == eBuildTool::kPlaceBuilding ? &three : nullptr;
        Frame(400.0f, 300.0f);
        Key(kKeyEscape, true);
        Frame(400.0f, 300.0f);
        Key(kKeyEscape, false);
        Frame(400.0f, 300.0f);
        EXPECT_EQ(side.buildMode.stops, c.stops);
    }
    side.panel.buildTool = eBuildTool::kNone;
    side.panel.kindInPlacement = nullptr;
}

// A quest note over the level: a click puts it away, and the note takes
// that click for itself before the level's turn in the input pass.
class cNoteOverLevel : public cGameObject {
public:
    using cGameObject::cGameObject;
    void PreInput() override {
        cGameObject::PreInput();
        const cInputManager* input = cInputManager::InstanceIfCreated();
        if (input && input->MouseButtons().IsPressed(cInputManager::kMouseLeft))
            cSceneManager::SetClickTaken();
    }
};

TEST_F(LevelInput, ClicksAreRefusedWhileSomethingElseHasTheControls) {
    enum class eHolder { kQuestControls, kQuestClick, kDialog, kInfoPage, kNote };
    struct Case {
        const char* name;
        eHolder holder;
    };
    const Case cases[] = {{"a quest takes the controls", eHolder::kQuestControls},
                          {"a quest waits for a click", eHolder::kQuestClick},
                          {"a dialog scene runs", eHolder::kDialog},
                          {"the click is on the building page", eHolder::kInfoPage},
                          {"a note put away by the click took it", eHolder::kNote}};
    cGameLevel* level = StartedLevel();
    const BuildingKind* hotel = cBuildingManager::Instance()->FindKind("hotel_button_0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questcontrol::SetControlAllowed(c.holder != eHolder::kQuestControls);
        questcontrol::SetClickTarget(c.holder == eHolder::kQuestClick ? ObjectHandles::Get(level->GetHelicopter()) : 0);
        side.shell.dialogRunning = c.holder == eHolder::kDialog;
        side.panel.page.open = side.panel.page.underPointer = c.holder == eHolder::kInfoPage;
        std::unique_ptr<cNoteOverLevel> note;
        if (c.holder == eHolder::kNote) {
            // Ahead of the level in the pass, as the story screens are.
            note = std::make_unique<cNoteOverLevel>("note", camera);
            level->SetParent(nullptr, false);
            level->SetParent(camera, false);
        }
        const size_t before = level->GetGrid().GetBuildingCount();
        Aim(level, hotel, 12, 4);
        ClickCell(level, 12, 4);
        EXPECT_EQ(level->GetGrid().GetBuildingCount(), before);
    }
    questcontrol::Reset();
    side.shell.dialogRunning = false;
    side.panel.page.open = side.panel.page.underPointer = false;
    // A click target whose object has gone holds nothing back.
    auto* marker = new cGameObject("marker", level);
    questcontrol::SetClickTarget(ObjectHandles::Get(marker));
    delete marker;
    Aim(level, hotel, 12, 4);
    ClickCell(level, 12, 4);
    EXPECT_EQ(level->GetGrid().GetBuildingCount(), 4u);
}

TEST_F(LevelInput, NothingIsTakenBeforeTheOpeningDropHasEnded) {
    cGameLevel* level = Build("location1");
    level->Show();
    side.panel.frozen = false;
    const BuildingKind* hotel = cBuildingManager::Instance()->FindKind("hotel_button_0");
    Aim(level, hotel, 12, 4);
    EXPECT_TRUE(level->IsPlacementAllowed()) << "the cursor follows all the same";
    ClickCell(level, 12, 4);
    EXPECT_FALSE(level->IsGameStarted());
    EXPECT_EQ(level->GetGrid().GetBuildingCount(), 3u);
}

// A click on the drowning tourist calls the helicopter from the right of
// the screen; it flies 400 units a second, lands, lifts the tourist, pays
// the reward and leaves to the left.
TEST_F(LevelInput, AClickOnTheDrowningTouristSendsTheHelicopter) {
    cGameLevel* level = StartedLevel();
    // One rescue short of the sample's saved-tourist award.
    int32_t threshold = 0;
    std::string award;
    ASSERT_TRUE(cAwardsBalance::Instance()->Find(cAwardsBalance::kSavedTourists, threshold, award));
    profile.m_savedTourists = threshold - 1;
    // Exactly 1000 units left of the entry point.
    cGameObject* tourist = DrownTouristAt(level, 200.0f, 384.0f);
    Frame(560.0f, 384.0f, eButton::kPress); // beside it: nothing
    Frame(560.0f, 384.0f, eButton::kRelease);
    ASSERT_EQ(level->GetRescueState(), cGameLevel::kRescueIdle);
    Frame(200.0f, 384.0f, eButton::kPress);
    ASSERT_EQ(level->GetRescueState(), cGameLevel::kRescueFlyIn);
    cGameObject* helicopter = level->GetHelicopter();
    EXPECT_TRUE(helicopter->IsVisible());
    // From the entry point, one frame's way toward the tourist already.
    EXPECT_NEAR(helicopter->GetTransform().GetWorldMatrix().m41, 1200.0f - 400.0f * kStep, 0.01f);
    EXPECT_NEAR(helicopter->GetTransform().GetWorldMatrix().m42, 384.0f, 0.01f);
    EXPECT_FALSE(tourist->FindChild("tourist")->IsVisible());
    EXPECT_TRUE(tourist->FindChild("rescue")->IsVisible());

    int frames = 1;
    while (level->GetRescueState() == cGameLevel::kRescueFlyIn && frames < 400) {
        Frame(600.0f, 600.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 150) << "1000 units at 400 units a second";
    const cMatrix& h = helicopter->GetTransform().GetWorldMatrix();
    EXPECT_NEAR(h.m41, 200.0f, 0.01f);
    EXPECT_NEAR(h.m42, 384.0f, 0.01f);
    cGameObject* reward = level->GetRewardText();
    EXPECT_TRUE(reward->IsVisible());
    EXPECT_EQ(reward->FindByPath("income/money")->Properties().GetString("text"), "+1500");

    const int money = side.hud.money;
    while (level->GetRescueState() != cGameLevel::kRescueFlyAway && frames < 600) {
        Frame(600.0f, 600.0f);
        ++frames;
    }
    EXPECT_EQ(side.hud.money, money + 1500);
    EXPECT_FALSE(tourist->IsVisible());
    Frame(600.0f, 600.0f);
    EXPECT_EQ(side.awards.awards, std::vector<int>{4}) << "the saved-tourist award, once";
    // A tourist shown while the helicopter leaves cannot be clicked.
    tourist->SetVisible(true);
    tourist->FindChild("tourist")->SetVisible(true);
    Frame(200.0f, 384.0f);
    Frame(200.0f, 384.0f, eButton::kPress);
    EXPECT_EQ(level->GetRescueState(), cGameLevel::kRescueFlyAway);
    tourist->SetVisible(false);
    Frame(200.0f, 384.0f, eButton::kRelease);
    // Out of the camera's view at x < -30 (the body is 60 wide): about 35
    // frames from x = 200.
    int away = 0;
    while (level->GetRescueState() == cGameLevel::kRescueFlyAway && away < 200) {
        Frame(600.0f, 600.0f);
        ++away;
    }
    EXPECT_FALSE(helicopter->IsVisible());
    EXPECT_NEAR(away, 230.0f / (400.0f * kStep), 3.0f);
    EXPECT_EQ(side.awards.awards, std::vector<int>{4});
}

// A drowning that comes while the helicopter is out, at any stage of its
// flight, waits for the next one: the tourist it flies to stays where it
// is, the rescue pays, and the helicopter leaves the screen instead of
// hanging where the drowning caught it.
TEST_F(LevelInput, ADrowningWhileTheHelicopterIsOutLeavesTheRescueToEnd) {
    cGameLevel* level = StartedLevel();
    for (const int stage : {cGameLevel::kRescueFlyIn, cGameLevel::kRescueLanding, cGameLevel::kRescueLiftOff,
                            cGameLevel::kRescueFlyAway}) {
        SCOPED_TRACE(stage);
        cGameObject* tourist = DrownTouristAt(level, 200.0f, 384.0f);
        Frame(200.0f, 384.0f, eButton::kPress);
        Frame(200.0f, 384.0f, eButton::kRelease);
        ASSERT_EQ(level->GetRescueState(), cGameLevel::kRescueFlyIn);
        const int money = side.hud.money;
        int frames = 0;
        while (level->GetRescueState() != stage && frames < 600) {
            Frame(600.0f, 600.0f);
            ++frames;
        }
        ASSERT_EQ(level->GetRescueState(), stage);

        level->DrownTourist();
        EXPECT_EQ(level->GetRescueState(), stage);
        if (stage < cGameLevel::kRescueLiftOff) {
            EXPECT_EQ(tourist->GetTransform().GetWorldMatrix().m41, 200.0f) << "the tourist stays put";
            EXPECT_FALSE(tourist->FindChild("tourist")->IsVisible()) << "still the rescue pose";
        }
        cGameObject* helicopter = level->GetHelicopter();
        while (helicopter->IsVisible() && frames < 1500) {
            // The saved-tourist award holds the level until it is closed.
            if (side.awards.shown)
                side.awards.CloseByPlayer();
            Frame(600.0f, 600.0f);
            ++frames;
        }
        EXPECT_FALSE(helicopter->IsVisible()) << "the helicopter has left after " << frames << " frames";
        EXPECT_EQ(level->GetRescueState(), cGameLevel::kRescueIdle);
        EXPECT_EQ(side.hud.money, money + 1500) << "the rescue paid";
        level->DrownTourist();
        EXPECT_TRUE(level->GetTouristTemplate(level->GetTouristVariant())->IsVisible())
            << "the next drowning comes as before";
    }
}

// A restart (from the in-game menu, or the level shown again) while the
// helicopter is out ends that rescue: later drownings come as before, and
// nothing of the rescue is left on screen.
TEST_F(LevelInput, ARestartDuringARescueLetsTouristsDrownAgain) {
    cGameLevel* level = StartedLevel();
    for (const int stage : {cGameLevel::kRescueFlyIn, cGameLevel::kRescueLanding, cGameLevel::kRescueLiftOff,
                            cGameLevel::kRescueFlyAway}) {
        SCOPED_TRACE(stage);
        DrownTouristAt(level, 200.0f, 384.0f);
        Frame(200.0f, 384.0f, eButton::kPress);
        Frame(200.0f, 384.0f, eButton::kRelease);
        int frames = 0;
        while (level->GetRescueState() != stage && frames < 600) {
            if (side.awards.shown)
                side.awards.CloseByPlayer();
            Frame(600.0f, 600.0f);
            ++frames;
        }
        ASSERT_EQ(level->GetRescueState(), stage);

        level->OnRestart();
        EXPECT_EQ(level->GetRescueState(), cGameLevel::kRescueIdle);
        EXPECT_FALSE(level->IsSinking());
        EXPECT_FALSE(level->GetHelicopter()->IsVisible());
        EXPECT_FALSE(level->GetRewardText()->IsVisible());
        level->DrownTourist();
        cGameObject* next = level->GetTouristTemplate(level->GetTouristVariant());
        EXPECT_TRUE(next->IsVisible()) << "a tourist falls again after the restart";
        next->SetVisible(false);
        // Back to play for the next stage, as the player would come back.
        ASSERT_TRUE(side.goals.open);
        side.goals.CloseByPlayer();
        for (int i = 0; i < 300 && !level->IsGameStarted(); ++i)
            Steps(1);
        ASSERT_TRUE(level->IsGameStarted());
        side.panel.frozen = false;
    }
}

} // namespace
} // namespace leveltest
