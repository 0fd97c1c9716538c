// Page 6 of the game panel: its rows, buttons, popups and the way back to
// the page shown before; the action popups' cost texts.
#include "engine/scene/ObjectHandles.h"
#include "framework/dialogs/HintManager.h"
#include "game/level/Building.h"
#include "framework/dialogs/HintWindow.h"
#include "tests/game/ui/PlayFixture.h"

namespace {

// The fonts of a cost the player can and cannot pay.
constexpr int kPayableFont = 29;
constexpr int kUnpayableFont = 31;

// Fixture for tests that drive the info page through its interface and then read the result from
// the scene objects under "page_6".
class BuildingInfoPageTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        ShowPanel();
        // Needed for the parts reached through cGameSide, such as the popups factory, and for
        // DeselectBuilding, which takes no panel and still has to find the page.
        panel->InstallIntoGameSide();
    }
    iBuildingInfoPage& Page() { return panel->GetBuildingInfoPage(); }
    // Leaves the page as a building without actions would: Open() goes by whether a row is
    // visible, so hiding the three rows is enough.
    void HideRows() {
        for (const char* row : {"buy", "building", "special"})
            Obj(std::string("page_6/") + row)->SetVisible(false);
    }
    // The order is buy, building, special, the same as in the expected lists of the tests.
    std::vector<bool> RowsShown() {
        return {Obj("page_6/buy")->IsVisible(), Obj("page_6/building")->IsVisible(),
                Obj("page_6/special")->IsVisible()};
    }
    cHintManager* Hints() { return dynamic_cast<cHintManager*>(panel->GetHintLayer()); }
    // The result points into the hint manager's own list, so fetch it again after hints are added
    // instead of keeping it. Null means the object has no hint.
    const cHintEntry* EntryFor(cGameObject* target) {
        for (const cHintEntry& entry : Hints()->GetEntries())
            if (entry.target == target)
                return &entry;
        return nullptr;
    }
    // What a selected hotel does with the page: its upgrade and sell
    // buttons, their costs, the page opened.
    void SelectLikeAHotel(int upgradeMaterials, int upgradeWorkers, int value) {
        // The two flags are visible and enabled. ShowButton also brings up the row that holds the
        // button, and Open keeps the old page when no row is visible, so Open has to come last.
        Page().ShowButton("upgrade", true, true);
        Page().ShowButton("sell", true, true);
        Page().GetPopup(eInfoPopup::kUpgrade)->SetUpgradeMaterials(upgradeMaterials);
        Page().GetPopup(eInfoPopup::kUpgrade)->SetUpgradeWorkers(upgradeWorkers);
        Page().GetPopup(eInfoPopup::kSell)->SetValueText(value);
        Page().Open();
    }
    // The popup comes as an interface and is cast across to its scene object to reach the texts. A
    // missing child gives "(none)", which keeps it apart from a text that exists and is empty.
    std::string PopupText(eInfoPopup which, const char* child) {
        auto* popup = dynamic_cast<cGameObject*>(Page().GetPopup(which));
        auto* text = dynamic_cast<cGameText*>(popup->FindByPath(std::string("hotel_button_popup/") + child));
        return text ? ToUtf8(text->GetTextVisual().GetText()) : "(none)";
    }
    // A missing text gives -1, which matches neither of the two font ids, so the comparison fails
    // instead of the test crashing.
    int PopupFont(eInfoPopup which, const char* child) {
        auto* popup = dynamic_cast<cGameObject*>(Page().GetPopup(which));
        auto* text = dynamic_cast<cGameText*>(popup->FindByPath(std::string("hotel_button_popup/") + child));
        return text ? text->GetTextVisual().GetFontId() : -1;
    }
};

TEST_F(BuildingInfoPageTest, ShowButtonShowsExactlyTheRowThatHoldsTheButton) {
    const struct {
        const char* button;
        const char* path;
        std::vector<bool> rows; // buy, building, special
    } cases[] = {
        {"buy", "buy/buy", {true, false, false}},
        {"upgrade", "building/upgrade", {false, true, false}},
        {"remove", "building/remove", {false, true, false}},
        {"cb_snowboard", "special/cb_snowboard", {false, false, true}},
    };
    // The rows are not hidden between cases, so each case also shows that the row of the one
    // before went away. "upgrade" and "remove" share a row and differ only in the button.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Visible but disabled, so the two flags are told apart by the checks below.
        Page().ShowButton(c.button, true, false);
        EXPECT_EQ(RowsShown(), c.rows);
        cGameObject* button = Obj(std::string("page_6/") + c.path);
        EXPECT_TRUE(button->IsVisible());
        EXPECT_FALSE(button->IsEnabled());
    }
    Page().ShowButton("no_such_button", true, true);
    // The special row is still up from the last case, which gives the unknown name something it
    // could wrongly hide.
    EXPECT_EQ(RowsShown(), (std::vector<bool>{false, false, true})) << "a name no row holds changes nothing";
}

TEST_F(BuildingInfoPageTest, BindButtonReachesTheButtonOfItsRow) {
    struct sClicks {
        void On() { ++count; }
        int count = 0;
    } clicks;
    // The first element names std::pair and thereby gives the list its type; the others can then
    // be plain braces.
    for (const auto& [button, path] : {std::pair{"buy", "buy/buy"}, {"sell", "building/sell"},
                                       {"cb_snowboard", "special/cb_snowboard"}}) {
        SCOPED_TRACE(button);
        // Reset for each button, so a count of 1 means this binding fired, and fired once.
        clicks.count = 0;
        Page().BindButton(button, MakeDelegate(&clicks, &sClicks::On));
        Obj(std::string("page_6/") + path)->FireEvent("on_click");
        EXPECT_EQ(clicks.count, 1);
    }
    // Nothing is checked afterwards: binding a name that no row holds just has to return without
    // failing.
    Page().BindButton("no_such_button", MakeDelegate(&clicks, &sClicks::On));
}

TEST_F(BuildingInfoPageTest, OpeningRemembersThePageBeforeAndClosingReturnsThere) {
    panel->SelectPage(2, true);
    HideRows();
    // Open() returns true even though the page does not change, so its result does not tell
    // whether page 6 came up.
    EXPECT_TRUE(Page().Open());
    EXPECT_EQ(panel->GetCurrentPage(), 2) << "a building without actions keeps the page";

    // With 3 materials an upgrade for 4 is out of reach, while 9 workers just cover the 9 it asks
    // for. One popup thus shows both fonts at once.
    profile->m_materials = 3;
    profile->m_workers = 9;
    SelectLikeAHotel(4, 9, 1200);
    EXPECT_EQ(panel->GetCurrentPage(), cGamePanel::kInfoPage);
    // Walks the pages 0 to 6, so a page left visible underneath the info page is noticed too.
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(Obj("page_" + std::to_string(i))->IsVisible(), i == 6) << i;
    EXPECT_TRUE(Obj("page_6/building/upgrade")->IsVisible());
    EXPECT_TRUE(Obj("page_6/building/sell")->IsVisible());
    // Short of materials (in red, with the warning), enough workers.
    EXPECT_EQ(PopupText(eInfoPopup::kUpgrade, "m"), "4");
    EXPECT_EQ(PopupFont(eInfoPopup::kUpgrade, "m"), kUnpayableFont);
    EXPECT_TRUE(dynamic_cast<cGameObject*>(Page().GetPopup(eInfoPopup::kUpgrade))
                    ->FindByPath("hotel_button_popup/no_material")
                    ->IsVisible());
    EXPECT_EQ(PopupFont(eInfoPopup::kUpgrade, "w"), kPayableFont);
    EXPECT_EQ(PopupText(eInfoPopup::kSell, "cost"), "1200");

    // Selecting another building while the page is up keeps the page to go back to.
    Page().Open();
    // Open has run twice by now, the second time with page 6 current. Had that call remembered the
    // current page, closing would lead to page 6 instead of 2.
    cBuilding::DeselectBuilding();
    EXPECT_EQ(panel->GetCurrentPage(), 2);
    EXPECT_TRUE(Obj("page_2")->IsVisible());
    EXPECT_FALSE(Obj("page_6")->IsVisible());

    // A building whose actions all went while the page is up gives the page back.
    SelectLikeAHotel(1, 1, 1);
    // The page is up when its rows vanish, so this Open has to act as a close. The same call kept
    // page 2 at the start of the test, when page 6 was not showing.
    HideRows();
    Page().Open();
    EXPECT_EQ(panel->GetCurrentPage(), 2);
}

// The windows for selling and buying are both named "repair", so a name cannot pick one of them.
// The eInfoPopup value does, and the hint entry of each button must hold that very window.
TEST_F(BuildingInfoPageTest, ThePopupsHangOnTheirButtonsAndAreToldApartWithoutNames) {
    const struct {
        eInfoPopup popup;
        const char* button;
        const char* name;
    } popups[] = {{eInfoPopup::kUpgrade, "page_6/building/upgrade", "upgrade"},
                  {eInfoPopup::kSell, "page_6/building/sell", "repair"},
                  {eInfoPopup::kDemolish, "page_6/building/remove", "demolish"},
                  {eInfoPopup::kBuy, "page_6/buy/buy", "repair"}};
    for (const auto& p : popups) {
        SCOPED_TRACE(p.button);
        auto* window = dynamic_cast<cHintWindow*>(Page().GetPopup(p.popup));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetName(), p.name);
        EXPECT_EQ(window->GetPlacement(), 1);
        const cHintEntry* entry = EntryFor(Obj(p.button));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->window, window);
    }
    EXPECT_NE(Page().GetPopup(eInfoPopup::kBuy), Page().GetPopup(eInfoPopup::kSell)) << "one name, two popups";

    // A scripted building's own popup, beside its special button.
    std::unique_ptr<iActionPopup> repair = cGameSide::Get().popups->InitRepair("repair", panel->GetHintLayer());
    // The pairing is by the button's name: RegisterForChild gives the special button a hint entry
    // with this window and anchors the window to the button's world box.
    cGameObject* special = Obj("page_6/special/cb_snowboard");
    Page().RegisterForChild(repair->GetWindow(), "cb_snowboard");
    const cHintEntry* entry = EntryFor(special);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->window, repair->GetWindow());
    const cBoundBox anchor = static_cast<cHintWindow*>(repair->GetWindow())->GetAnchor();
    EXPECT_EQ(anchor.min, special->GetTransform().GetWorldBox().min);
    EXPECT_EQ(anchor.max, special->GetTransform().GetWorldBox().max);
    // The handle's end takes the window away with the next update.
    const int32_t window = ObjectHandles::Get(repair->GetWindow());
    repair.reset();
    Step();
    EXPECT_EQ(ObjectHandles::Find(window), nullptr);
}

TEST_F(BuildingInfoPageTest, CostsThePlayerCannotPayShowInTheWarningFont) {
    profile->m_money = 500;
    profile->m_materials = 10;
    const struct {
        int cost;
        int font;
    } cases[] = {{499, kPayableFont},
                 {500, kPayableFont},
                 {501, kUnpayableFont},
                 {-3, kPayableFont}};
    std::unique_ptr<iActionPopup> repair = cGameSide::Get().popups->InitRepair("repair", panel->GetHintLayer());
    // Borrowed from repair, which must outlive its use in this test.
    auto* repairWindow = repair->GetWindow();
    // A cost equal to the stock is payable, and a negative one is as well. The materials reuse the
    // table by subtracting 490: 499, 500 and 501 become 9, 10 and 11 against a stock of 10, and -3
    // becomes -493, so the same fonts are expected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cost);
        Page().GetPopup(eInfoPopup::kBuy)->SetMoneyCost(c.cost);
        // The number is shown as given, so -3 reads "-3" and is not raised to zero.
        EXPECT_EQ(PopupText(eInfoPopup::kBuy, "cost"), std::to_string(c.cost));
        EXPECT_EQ(PopupFont(eInfoPopup::kBuy, "cost"), c.font);
        // The repair popup weighs materials the same way (10 of them against 500 of money).
        repair->SetMaterialCost(c.cost - 490);
        auto* m = dynamic_cast<cGameText*>(repairWindow->FindByPath("hotel_button_popup/m"));
        EXPECT_EQ(m->GetTextVisual().GetFontId(), c.font);
    }
    repair->SetValueText(7);
    auto* w = dynamic_cast<cGameText*>(repairWindow->FindByPath("hotel_button_popup/w"));
    EXPECT_EQ(ToUtf8(w->GetTextVisual().GetText()), "7") << "the repair popup's value is its workers";
}

// Five of the six workers are busy. An upgrade for 6 still counts as payable, which it would not
// if only the idle one were counted; 7 exceeds the total and turns to the warning font.
TEST_F(BuildingInfoPageTest, UpgradeWorkersCountAllWorkersNotTheIdleOnes) {
    profile->m_workers = 6;
    profile->m_busyWorkers = 5;
    Page().GetPopup(eInfoPopup::kUpgrade)->SetUpgradeWorkers(6);
    EXPECT_EQ(PopupFont(eInfoPopup::kUpgrade, "w"), kPayableFont);
    Page().GetPopup(eInfoPopup::kUpgrade)->SetUpgradeWorkers(7);
    EXPECT_EQ(PopupFont(eInfoPopup::kUpgrade, "w"), kUnpayableFont);
    EXPECT_EQ(PopupText(eInfoPopup::kUpgrade, "w"), "7");
}

// An upgrade popup whose scene lacks "no_worker".
class UpgradePopupWithoutWarningTest : public BuildingInfoPageTest {
protected:
    // An empty string leaves out what the fixture would otherwise add to the upgrade popup's
    // scene.
    std::string UpgradeExtras() const override { return ""; }
};

TEST_F(UpgradePopupWithoutWarningTest, TheWorkersAreLeftAlone) {
    profile->m_workers = 0;
    Page().GetPopup(eInfoPopup::kUpgrade)->SetUpgradeWorkers(9);
    // Zero workers against 9 would call for the warning. Without that object the setter does not
    // even write the number; the empty text, as opposed to "(none)", shows that the "w" child
    // itself is there.
    EXPECT_EQ(PopupText(eInfoPopup::kUpgrade, "w"), "");
    Page().GetPopup(eInfoPopup::kUpgrade)->SetUpgradeMaterials(9);
    EXPECT_EQ(PopupText(eInfoPopup::kUpgrade, "m"), "9") << "the materials have their warning";
}

} // namespace
