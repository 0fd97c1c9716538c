// The hidden-object game on the device: a found item shows its icon where
// it was until the find effect ends, the icon then flies to its slot in
// half a second while item and outline fade; overlapping items give only
// the first in slot order; the last find wins and calls back once; a slot
// that lacks its parts is left out; skip, menu, and a new show.
#include <string>

#include "game/shell/DialogManager.h"
#include "game/shell/HiddenObjectGame.h"
#include "game/shell/ScriptedScreenFunctions.h"
#include "tests/game/shell/ScreenFixture.h"

namespace {

std::string At(float x, float y) {
    return "local=\"1 0 0 0 1 0 0 0 1 " + std::to_string(x) + " " + std::to_string(y) + " 0\"";
}
// Items and outlines are tinted in the scene; the round makes them white.
std::string Item(const std::string& name, float x, float y) {
    return "<geometry name=\"" + name + "\" model=\"m.card\" collision=\"m.card\" color=\"1 0.3 0.5 0.2\" " +
           At(x, y) + "/>";
}
std::string Slot(const std::string& name, float x) {
    return "<object name=\"" + name + "\" " + At(x, 2) + "><geometry name=\"item\" model=\"m.card\"/>" +
           "<geometry name=\"contour\" model=\"m.card\" color=\"1 0.9 0.8 0.7\"/></object>";
}
void ExpectColour(cGameObject* object, float alpha) {
    const float* c = object->GetTransform().GetColour();
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 1.0f);
    EXPECT_EQ(c[2], 1.0f);
    EXPECT_NEAR(c[3], alpha, 1e-5);
}

// Items: "key" at (4, 30); "cup" and "hat" on one spot at (30, 30). Slots
// along the bottom; "bare" has no item, icon or outline.
const std::string kScene = "<ispy><object name=\"back\">" + Item("key", 4, 30) + Item("cup", 30, 30) +
                           Item("hat", 30, 30) + "<object name=\"interface\"><object name=\"inventory\">" +
                           Slot("key", 2) + Slot("cup", 20) + "<object name=\"bare\"/>" + Slot("hat", 38) +
                           "</object><object name=\"skip\"/><object name=\"menu\"/></object></object>" +
                           "<geometry name=\"banner\" model=\"m.card\" " + At(54, 40) + "/></ispy>";

class HiddenObjectGameTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        test::WriteFile(m_dir / "data/ispy.rscene", kScene);
        test::WriteFile(m_dir / "data/ispy_sfx.rscene",
                        R"(<ispy_sfx><geometry name="spark" model="m.card"/></ispy_sfx>)");
        Open(kModels);
        game = ShowHiddenObjectGame("ispy", script, "done");
        Step();
    }

    const cHiddenObjectGame::sSlot& SlotOf(const std::string& name) {
        for (const auto& slot : game->GetSlots())
            if (slot.slot->GetName() == name)
                return slot;
        ADD_FAILURE() << name;
        return game->GetSlots().front();
    }
    cVector3 WorldOf(cGameObject* object) {
        camera->UpdateHierarchy(false, false);
        return object->GetTransform().GetWorldMatrix().GetTranslation();
    }
    void ExpectAt(cGameObject* object, float x, float y) {
        const cVector3 p = WorldOf(object);
        EXPECT_NEAR(p.x, x, 1e-3);
        EXPECT_NEAR(p.y, y, 1e-3);
    }
    bool NothingMoves() { return game->GetFlights().empty() && game->GetFades().empty(); }

    cHiddenObjectGame* game = nullptr;
};

TEST_F(HiddenObjectGameTest, SlotsWithoutTheirPartsAreLeftOut) {
    ASSERT_EQ(game->GetSlots().size(), 3u);
    EXPECT_TRUE(m_log->Contains("slot \"bare\" lacks"));
    for (const auto& slot : game->GetSlots()) {
        EXPECT_FALSE(slot.icon->IsVisible()) << slot.slot->GetName();
        EXPECT_EQ(slot.effect->GetParent(), game);
    }
}

TEST_F(HiddenObjectGameTest, TheIconWaitsForTheEffectThenFliesHalfASecondWhileItemAndOutlineFade) {
    const auto& key = SlotOf("key");
    Click(8, 34);
    EXPECT_FALSE(key.item->IsEnabled());
    EXPECT_TRUE(key.icon->IsVisible());
    ExpectAt(key.icon, 4, 30);
    EXPECT_NEAR(WorldOf(key.effect).z, cHiddenObjectGame::kEffectZ, 1e-3);
    EXPECT_TRUE(cHiddenObjectGame::IsPlayingAnimation(key.effect, "ispy_sfx"));
    ASSERT_EQ(game->GetFlights().size(), 1u);
    ASSERT_EQ(game->GetFades().size(), 2u);

    // The effect (0.3 s) ends before the fades (0.4 s); the icon has waited
    // on the item, though the flight may have taken the step in which the
    // effect ended.
    ASSERT_TRUE(StepUntil([&] { return !cHiddenObjectGame::IsPlayingAnimation(key.effect, "ispy_sfx"); }));
    ASSERT_EQ(game->GetFlights().size(), 1u);
    const float begun = game->GetFlights()[0].elapsed;
    EXPECT_LE(begun, kStep);
    const auto along = [](float f) { return cVector3(4 + (2 - 4) * f, 30 + (2 - 30) * f, 0); };
    ExpectAt(key.icon, along(begun / 0.5f).x, along(begun / 0.5f).y);
    EXPECT_EQ(game->GetFades().size(), 2u) << "the fades run alongside, for longer";
    EXPECT_TRUE(key.item->IsVisible());

    Step(false, 0.25f);
    ExpectAt(key.icon, along((begun + 0.25f) / 0.5f).x, along((begun + 0.25f) / 0.5f).y);
    EXPECT_TRUE(game->GetFades().empty());
    EXPECT_FALSE(key.item->IsVisible());
    EXPECT_FALSE(key.outline->IsVisible());
    EXPECT_EQ(game->GetFlights().size(), 1u);
    Step(false, 0.25f - begun);
    ExpectAt(key.icon, 2, 2);
    EXPECT_TRUE(game->GetFlights().empty());
}

TEST_F(HiddenObjectGameTest, AFadeEndsOnTheFirstFrameBeyondItsTime) {
    const auto& key = SlotOf("key");
    ExpectColour(key.item, 1.0f);
    ExpectColour(key.outline, 1.0f);
    Click(8, 34); // the click's two frames advance the fade by 2 / 64 s
    Step(false, 0.25f);
    ExpectColour(key.item, 1.0f - 0.28125f / 0.4f);
    ExpectColour(key.outline, 1.0f - 0.28125f / 0.4f);
    Step(false, 7.0f / 64.0f);
    EXPECT_TRUE(key.item->IsVisible()) << "0.390625 s";
    Step(false, 1.0f / 64.0f);
    EXPECT_FALSE(key.item->IsVisible()) << "0.40625 s";
    ExpectColour(key.item, 0.0f);
}

TEST_F(HiddenObjectGameTest, OverlappingItemsGiveOnlyTheFirstInSlotOrder) {
    Click(34, 34);
    EXPECT_FALSE(SlotOf("cup").item->IsEnabled());
    EXPECT_TRUE(SlotOf("hat").item->IsEnabled());
    EXPECT_EQ(game->GetFlights().size(), 1u);
}

TEST_F(HiddenObjectGameTest, FindingEveryItemWinsAfterTheLastFlightAndCallsBackOnce) {
    Click(8, 34);
    Click(34, 34);
    Click(34, 34);
    EXPECT_EQ(game->GetFlights().size(), 3u) << "finds run side by side";
    EXPECT_FALSE(game->IsFinished()) << "not before the flights and fades have ended";
    ASSERT_TRUE(StepUntil([&] { return game->IsFinished(); }));
    EXPECT_TRUE(NothingMoves());
    EXPECT_TRUE(cHiddenObjectGame::IsPlayingAnimation(game, "win"));
    EXPECT_EQ(game->GetState(), cGameForm::kWorking);
    ASSERT_TRUE(StepUntil([&] { return game->GetState() == cGameForm::kClosed; }));
    EXPECT_EQ(Callbacks(), 1);
    EXPECT_EQ(shown, std::vector<std::string>{"ispy"});
    EXPECT_EQ(closed, std::vector<std::string>{"ispy"});
    Click(8, 34);
    EXPECT_EQ(Callbacks(), 1);

    // A new show starts again with every item, icon and outline back.
    game->Show();
    for (const auto& slot : game->GetSlots()) {
        EXPECT_TRUE(slot.item->IsEnabled() && slot.item->IsVisible()) << slot.slot->GetName();
        EXPECT_TRUE(slot.outline->IsVisible());
        ExpectColour(slot.outline, 1.0f);
        ExpectColour(slot.item, 1.0f);
        EXPECT_FALSE(slot.icon->IsVisible());
    }
    ExpectAt(SlotOf("key").icon, 2, 2);
    EXPECT_FALSE(game->IsFinished());
}

TEST_F(HiddenObjectGameTest, SkipStopsEverythingWhereItIsAndCallsBack) {
    Click(8, 34);
    game->FindByPath("back/interface/skip")->FireEvent("on_click");
    const float alpha = SlotOf("key").item->GetTransform().GetColour()[3];
    ASSERT_TRUE(StepUntil([&] { return Callbacks() == 1; }));
    EXPECT_FALSE(cHiddenObjectGame::IsPlayingAnimation(game, "win"));
    EXPECT_EQ(SlotOf("key").item->GetTransform().GetColour()[3], alpha);
    EXPECT_EQ(game->GetFlights().size(), 1u);
}

TEST_F(HiddenObjectGameTest, TheMenuButtonLeavesWithoutTheCallback) {
    ASSERT_EQ(manager->GetModalTop(), game);
    game->FindByPath("back/interface/menu")->FireEvent("on_click");
    EXPECT_TRUE(app->IsReturningToMenu());
    EXPECT_EQ(manager->GetModalTop(), nullptr) << "the menu's and the map's clicks are not held";
    EXPECT_FALSE(cDialogManager::Instance()->IsDialogRunning());
    Step();
    Step();
    EXPECT_EQ(Callbacks(), 0);
    EXPECT_EQ(camera->FindChild("ispy"), nullptr);
    EXPECT_EQ(closed, std::vector<std::string>{"ispy"});
}

} // namespace
