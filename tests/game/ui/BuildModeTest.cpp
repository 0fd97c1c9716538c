// Build mode on the game panel: the pressed button, the ghost under the
// pointer, the cursor, and the events the level follows.
#include <functional>

#include "engine/math/Matrix.h"
#include "engine/scene/CursorManager.h"
#include "framework/dialogs/HintManager.h"
#include "game/level/GameLevel.h"
#include "tests/game/ui/PlayFixture.h"

namespace {

// Pointer positions for ClickAt: x 12 presses hotel_button_0 and x 36 hotel_button_1, both in the
// row at y 24. The page tabs lie above them at y 5.
constexpr float kFirstButtonX = 12.0f, kSecondButtonX = 36.0f, kButtonY = 24.0f;
constexpr float kTabY = 5.0f;
// Tabs are 20 apart starting at 10, so TabX(1) gives 30, the tab that one of the ways out clicks.
float TabX(int i) {
    return 10.0f + 20.0f * static_cast<float>(i);
}

// The panel's two build-mode events, in the order they fired.
struct sEventLog {
    // The recorded strings repeat the event names bound in SetUp, so a test compares the log with
    // the names the level would bind to.
    void OnBuild() { events.push_back("on_build"); }
    void OnCancel() { events.push_back("on_cancel_build"); }
    // The swap empties the log as it reads it, so a second Take returns only what fired since the
    // first. Tests use it both to check events and to throw away those of their own preparation.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> events;
};
using Events = std::vector<std::string>;

// Both hotels are offered and affordable. The second hotel's model is a
// 20 x 20 quad (and a wider "quantity" sign the ghost hides), the first
// one's an object without a model, the rating building has no model at all
// (so no preview to show).
class BuildModeTest : public PlayFixture {
protected:
    void WriteMoreScenes() override {
        // The "quantity" geometry is what the ghost test expects to find hidden, so it has to stay
        // a named child next to "body".
        test::WriteFile(m_dir / "data/hotel_button_1.rscene",
                        R"(<hotel_button_1><geometry name="body" model="m.bbtn"/><geometry name="quantity" model="m.strip"/></hotel_button_1>)");
    }
    void SetUp() override {
        PlayFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check
        // the lines below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        cBuildingManager* catalogue = cBuildingManager::Instance();
        // Kinds and stock are put in place before ShowPanel, so the panel comes up with both
        // hotels already offered and affordable, and a click on them is accepted.
        for (const char* kind : {"hotel_button_0", "hotel_button_1", "raiting_button_0"})
            catalogue->MakeAvailable(kind);
        profile->m_materials = 50;
        profile->m_workers = 20;
        cursors = cCursorManager::Instance();
        ShowPanel();
        panel->BindEvent("on_build", MakeDelegate(&log, &sEventLog::OnBuild));
        panel->BindEvent("on_cancel_build", MakeDelegate(&log, &sEventLog::OnCancel));
    }

    cBuildMode& Mode() { return panel->GetBuildMode(); }
    // Returns the preview scene's own object, or null where there is no preview scene or no child
    // of that name. Tests compare this pointer with GetGhost().
    cGameObject* Preview(const std::string& kind) {
        cGameObject* previews = cBuildingManager::Instance()->GetPreviewScene(panel);
        return previews ? previews->FindChild(kind) : nullptr;
    }
    // The hierarchy is updated from the panel down before the matrix is read, so a move made just
    // before shows up without a frame having to run.
    cVector3 WorldOf(cGameObject* object) {
        panel->UpdateHierarchy(true, false);
        return object->GetTransform().GetWorldMatrix().GetTranslation();
    }
    // A pressed button shows its "push" child and is itself disabled. Both are checked, since a
    // button released only by half would still look pressed or refuse its next click.
    void ExpectPressed(const std::string& path, bool pressed) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Obj(path + "/push")->IsVisible(), pressed);
        EXPECT_EQ(Obj(path)->IsEnabled(), !pressed);
    }
    // The ghost gone: hidden and parked off the map.
    void ExpectParked(cGameObject* ghost) {
        // ASSERT leaves only this helper, which is enough to keep the lines below from using a
        // null ghost; the calling test goes on, marked as failed.
        ASSERT_NE(ghost, nullptr);
        EXPECT_FALSE(ghost->IsVisible());
        const cVector3 at = ghost->GetTransform().GetLocalMatrix().GetTranslation();
        EXPECT_EQ(at, cVector3(-1000, -1000, 1000));
    }

    cCursorManager* cursors = nullptr;
    sEventLog log;
};

TEST_F(BuildModeTest, ABuildButtonShowsItsGhostHalfTransparentUnderThePointer) {
    ClickAt(kSecondButtonX, kButtonY);
    ExpectPressed("page_0/hotel_button_1", true);
    EXPECT_EQ(panel->GetBuildTool(), eBuildTool::kPlaceBuilding);
    EXPECT_EQ(panel->GetKindInPlacement(), cBuildingManager::Instance()->FindKind("hotel_button_1"));
    EXPECT_EQ(cursors->GetRequestedName(), "cursor");
    EXPECT_EQ(log.Take(), (Events{"on_build"}));

    cGameObject* ghost = Preview("hotel_button_1");
    // Compared by pointer: the ghost is the object in the preview scene, not a copy, so what build
    // mode does to it can be read through Preview().
    ASSERT_EQ(Mode().GetGhost(), ghost);
    EXPECT_TRUE(ghost->IsVisible());
    EXPECT_FLOAT_EQ(ghost->GetTransform().GetColour()[3], 0.5f);
    EXPECT_FALSE(ghost->FindChild("quantity")->IsVisible());
    const cBoundBox box = panel->GetGhostBox();
    EXPECT_EQ(box.min, cVector3(0, 0, 0));
    EXPECT_EQ(box.max.x, 20.0f);

    // The level passes the centre of the cells under the ghost, or
    // (-1000, -1000) off the grid; the ghost's own centre lands there.
    const struct {
        float x, y;
    } points[] = {{300, 200}, {-40, 12.5f}, {-1000, -1000}};
    // From here the calls go through cGameSide::Get().buildMode, the route game code takes, so the
    // panel must be installed first.
    panel->InstallIntoGameSide();
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        cGameSide::Get().buildMode->UpdateGhost(cVector3(p.x, p.y, 0));
        // The offset of 10 is half the 20-wide box: (300, 200) puts the ghost at (310, 210) and
        // (-1000, -1000) at (-990, -990). The depth comes out as -1200 although the point passed
        // in has z 0.
        EXPECT_EQ(WorldOf(ghost), cVector3(p.x + 10, p.y + 10, -1200));
    }
}

TEST_F(BuildModeTest, TheGhostIsTintedByWhetherItsBuildingMayStandThere) {
    ClickAt(kSecondButtonX, kButtonY);
    panel->InstallIntoGameSide();
    cGameObject* ghost = Preview("hotel_button_1");
    ASSERT_EQ(Mode().GetGhost(), ghost);
    // The ghost's 20 x 20 quad (the button tile, green) from (30, 4).
    cGameSide::Get().buildMode->UpdateGhost(cVector3(20, -6, 0));
    // 20 + 10 = 30 and -6 + 10 = 4. The pixel read below, (40, 14), is 10 in from that corner both
    // ways, the middle of the quad; a ghost standing elsewhere would make the colour checks
    // meaningless, hence ASSERT.
    ASSERT_EQ(WorldOf(ghost), cVector3(30, 4, -1200));
    // Sets the verdict, draws a frame and reads the pixel back. The frame has to come between the
    // two, because the tint is judged by what is drawn and not by a stored value.
    const auto drawn = [&](bool allowed) {
        cGameSide::Get().buildMode->ShowPlacement(allowed);
        Frame();
        return Channels(At(40, 14));
    };
    const Rgb mayStand = drawn(true), mayNot = drawn(false);
    SCOPED_TRACE(testing::Message() << "allowed " << mayStand.r << "," << mayStand.g << "," << mayStand.b
                                    << "; refused " << mayNot.r << "," << mayNot.g << "," << mayNot.b);
    // The ghost is half transparent, so what lies behind it mixes into the pixel. The checks
    // therefore compare channels by a margin instead of expecting exact colours.
    EXPECT_GT(mayStand.g, mayStand.r + 60) << "green where it may stand";
    EXPECT_GT(mayNot.r, mayStand.r + 8) << "redder where it may not";
    EXPECT_LT(mayNot.g, mayStand.g - 50) << "less green where it may not";
}

// Each way must end in the same state: no tool, no kind, no ghost, the button released and one
// cancel event. The pressed button counts as a way out even though it is disabled while pressed.
TEST_F(BuildModeTest, EachWayOutOfBuildModeDropsTheGhostAndReleasesTheButton) {
    const struct {
        const char* how;
        std::function<void()> leave;
    } ways[] = {
        {"right click", [&] { Step(kStep, false, true), Step(); }},
        {"page tab", [&] { ClickAt(TabX(1), kTabY); }},
        {"the pressed button again", [&] { ClickAt(kSecondButtonX, kButtonY); }},
        {"the level", [&] { Mode().Stop(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // The page tab case leaves page 1 showing, so each round goes back to page 0; otherwise
        // the click below would not reach the hotel button.
        panel->SelectPage(0, true);
        ClickAt(kSecondButtonX, kButtonY);
        ASSERT_EQ(panel->GetBuildTool(), eBuildTool::kPlaceBuilding);
        // Drops the on_build of the click above, so the check at the end of the round sees just
        // what leaving fired.
        log.Take();
        way.leave();
        EXPECT_EQ(panel->GetBuildTool(), eBuildTool::kNone);
        EXPECT_EQ(panel->GetKindInPlacement(), nullptr);
        EXPECT_EQ(Mode().GetGhost(), nullptr);
        ExpectParked(Preview("hotel_button_1"));
        ExpectPressed("page_0/hotel_button_1", false);
        EXPECT_EQ(cursors->GetRequestedName(), "cursor");
        EXPECT_EQ(log.Take(), (Events{"on_cancel_build"}));
    }
    // The last round already left build mode, so a further Stop and a right click must both pass
    // without a second on_cancel_build.
    Mode().Stop();
    Step(kStep, false, true);
    EXPECT_TRUE(log.Take().empty()) << "without a tool nothing is left, nothing fires";
}

TEST_F(BuildModeTest, ASecondButtonTakesOverFromTheFirst) {
    // A kind with a preview, then one whose preview is an empty object.
    ClickAt(kSecondButtonX, kButtonY);
    ClickAt(kFirstButtonX, kButtonY);
    ExpectPressed("page_0/hotel_button_1", false);
    ExpectPressed("page_0/hotel_button_0", true);
    ExpectParked(Preview("hotel_button_1")); // the first ghost does not stay on the map
    // hotel_button_0 has no model, yet its preview object exists, and that is enough to make it a
    // ghost. Contrast the kind without a preview object in the next test.
    EXPECT_EQ(Mode().GetGhost(), Preview("hotel_button_0"));
    EXPECT_TRUE(Preview("hotel_button_0")->IsVisible());
    EXPECT_EQ(panel->GetKindInPlacement()->name, "hotel_button_0");
    // Changing from one kind to another fires on_build twice with no on_cancel_build between, so a
    // listener must not count on the two events coming in pairs.
    EXPECT_EQ(log.Take(), (Events{"on_build", "on_build"}));
}

TEST_F(BuildModeTest, AKindWithoutAPreviewLeavesNothingToPlace) {
    ClickAt(kSecondButtonX, kButtonY);
    log.Take();
    cGameObject* rating = Obj("page_1/raiting_button_0");
    panel->SelectPage(1, true);
    // Fired directly, so no pointer position is needed for a button on page 1.
    rating->FireEvent("on_click");
    EXPECT_EQ(panel->GetBuildTool(), eBuildTool::kPlaceBuilding);
    // The tool says kPlaceBuilding while the kind is null, so the tool alone does not tell that
    // there is something to place.
    EXPECT_EQ(panel->GetKindInPlacement(), nullptr) << "not the hotel of the button before";
    EXPECT_TRUE(panel->GetGhostBox().IsEmpty());
    EXPECT_EQ(Mode().GetGhost(), nullptr);
    ExpectParked(Preview("hotel_button_1"));
    ExpectPressed("page_1/raiting_button_0", false);
    ExpectPressed("page_0/hotel_button_1", false);
    // The hotel's ghost was dropped by this click too, and that passes without on_cancel_build as
    // well.
    EXPECT_TRUE(log.Take().empty()) << "no build event without a ghost";
}

TEST_F(BuildModeTest, RemoveTogglesTheDemolishCursor) {
    ClickAt(kSecondButtonX, kButtonY);
    log.Take();
    panel->OnRemoveClick(nullptr);
    EXPECT_EQ(panel->GetBuildTool(), eBuildTool::kDemolish);
    EXPECT_EQ(cursors->GetRequestedName(), "demolish");
    EXPECT_EQ(panel->GetKindInPlacement(), nullptr);
    ExpectPressed("page_0/hotel_button_1", false);
    ExpectParked(Preview("hotel_button_1"));
    panel->OnRemoveClick(nullptr);
    EXPECT_EQ(panel->GetBuildTool(), eBuildTool::kNone);
    EXPECT_EQ(cursors->GetRequestedName(), "cursor");
    // The hotel's on_build was taken before the first remove click, so this one belongs to the
    // demolish tool; the cancel comes from the second click, which switches the tool off.
    EXPECT_EQ(log.Take(), (Events{"on_build", "on_cancel_build"}));
}

TEST_F(BuildModeTest, ShowingThePanelAgainClearsBuildModeSilently) {
    ClickAt(kSecondButtonX, kButtonY);
    log.Take();
    // Unlike the ways out tested above, Show resets the tool, the button and the ghost without
    // on_cancel_build.
    panel->Show();
    EXPECT_EQ(panel->GetBuildTool(), eBuildTool::kNone);
    ExpectPressed("page_0/hotel_button_1", false);
    ExpectParked(Preview("hotel_button_1"));
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(BuildModeTest, ABuildButtonsHintIsOnOnlyWhileItsKindIsOffered) {
    auto* hints = dynamic_cast<cHintManager*>(panel->GetHintLayer());
    ASSERT_NE(hints, nullptr);
    cGameObject* button = Obj("page_0/hotel_button_1");
    hints->AddObjectHint(button, cHintWindowRef{});
    // Looks the entry up afresh on each call, so it reports the state after the latest
    // RefreshPages. A button without an entry counts as not enabled.
    const auto enabled = [&] {
        for (const cHintEntry& entry : hints->GetEntries())
            if (entry.target == button)
                return entry.enabled;
        return false;
    };
    profile->m_materials = 0; // short, still offered
    panel->RefreshPages();
    EXPECT_TRUE(enabled());
    cBuildingManager::Instance()->ClearAvailability(); // a level that offers nothing
    panel->RefreshPages();
    EXPECT_FALSE(enabled());
}

TEST_F(BuildModeTest, ALevelThatIsGoneHearsNoMoreOfBuildMode) {
    panel->InstallIntoGameSide();
    // Created with new so that its destructor runs at a chosen moment, while the panel is still
    // alive and in build mode.
    auto* level = new cGameLevel("location1", cLocationDesc(), manager->GetCamera());
    ClickAt(kSecondButtonX, kButtonY);
    delete level; // leaves build mode on its way out
    EXPECT_EQ(panel->GetBuildTool(), eBuildTool::kNone);
    // Two clicks switch demolishing on and off again, which fires both build events. A binding
    // left over from the deleted level would be called here.
    panel->OnRemoveClick(nullptr);
    panel->OnRemoveClick(nullptr);
    EXPECT_EQ(panel->GetBuildTool(), eBuildTool::kNone);
}

} // namespace
