/*
 * Runs the panel page that offers the actions for the selected building. Init makes the popups,
 * ties them to their buttons and caches the rows and information objects. A building then binds
 * and shows its buttons through the page, which also switches the rows, and Open reads the rows'
 * visibility to decide whether there is anything to show; ShowButton therefore has to come before
 * Open. Open notes the page it leaves, and Close returns to it.
 */
#include "game/ui/BuildingInfoPage.h"

#include "engine/core/Log.h"
#include "engine/scene/PointerInput.h"
#include "framework/dialogs/HintManager.h"
#include "game/level/Building.h"
#include "game/ui/ActionPopup.h"
#include "game/ui/GamePanel.h"

namespace {

// The enum values of eInfoObject and eInfoRow index the arrays filled from these names, so the
// order here must follow the enums.
const char* const kInfoObjectNames[5] = {"hotel_info", "rating_info", "income_info", "support_info", "spec_info"};
const char* const kRowNames[3] = {"buy", "building", "special"};

// The buttons of page 6 each popup opens beside.
struct sPopupButton {
    eInfoPopup popup;
    const char* path;
};
// The paths start at the panel, not at the page. An entry whose button is not found gets no hint,
// but its popup still exists for GetPopup.
const sPopupButton kPopupButtons[] = {{eInfoPopup::kUpgrade, "page_6/building/upgrade"},
                                      {eInfoPopup::kSell, "page_6/building/sell"},
                                      {eInfoPopup::kDemolish, "page_6/building/remove"},
                                      {eInfoPopup::kBuy, "page_6/buy/buy"}};

void SetupPopup(cBuildingActionPopup* popup) {
    // Above its button, inside the screen and never over the button: left
    // where it stood, it covered the upgrade button and ran off the screen.
    popup->SetPlacement(1);
    popup->SetFlip(false);
    popup->SetSkipOverlapTest(false);
}

} // namespace

void cBuildingInfoPage::Init(cGamePanel* panel, cGameObject* page, cHintManager* hints) {
    m_panel = panel;
    m_page = page;
    m_hints = hints;
    // May be null: the popups are made even so, and only their registration below is left out.
    cGameObject* parent = hints;
    m_popups[static_cast<int>(eInfoPopup::kUpgrade)] = cBuildingActionPopup::InitUpgrade("upgrade", parent);
    m_popups[static_cast<int>(eInfoPopup::kBuy)] = cBuildingActionPopup::InitBuy("repair", parent);
    m_popups[static_cast<int>(eInfoPopup::kDemolish)] = cBuildingActionPopup::InitDemolish("demolish", parent);
    m_popups[static_cast<int>(eInfoPopup::kSell)] = cBuildingActionPopup::InitSell("repair", parent);
    // Dereferences every slot, so a new eInfoPopup value needs its popup made above this loop.
    for (cBuildingActionPopup* popup : m_popups)
        SetupPopup(popup);
    if (hints && panel)
        for (const sPopupButton& entry : kPopupButtons)
            if (cGameObject* button = panel->FindByPath(entry.path))
                hints->AddObjectHint(button, cHintWindowRef{m_popups[static_cast<int>(entry.popup)], nullptr});
    for (int i = 0; i < 3; ++i)
        m_rows[i] = page ? page->FindChild(kRowNames[i]) : nullptr;
    for (int i = 0; i < 5; ++i)
        m_info[i] = page ? page->FindDescendant(kInfoObjectNames[i]) : nullptr;
    if (!page)
        LOG_WARN("The game panel has no building page; selected buildings show no actions");
}

// Null when the page lacks the object, so callers must test it.
cGameObject* cBuildingInfoPage::GetInfoObject(eInfoObject which) {
    return m_info[static_cast<int>(which)];
}

cGameObject* cBuildingInfoPage::GetRow(eInfoRow which) {
    return Row(which);
}

iActionPopup* cBuildingInfoPage::GetPopup(eInfoPopup which) {
    return m_popups[static_cast<int>(which)];
}

// The row is an output that changes during the search: "sell" is tried in "building" and then in
// "special". When neither holds it, the result is null and row is left at kSpecial, so row means
// something only with a button found.
cGameObject* cBuildingInfoPage::FindButton(const std::string& button, eInfoRow& row) const {
    row = button == "buy" ? eInfoRow::kBuy : eInfoRow::kBuilding;
    if (cGameObject* holder = Row(row))
        if (cGameObject* found = holder->FindChild(button))
            return found;
    row = eInfoRow::kSpecial;
    cGameObject* special = Row(row);
    return special ? special->FindChild(button) : nullptr;
}

// A button the page lacks is passed over silently, and the handler is then never bound.
void cBuildingInfoPage::BindButton(const std::string& button, const cDelegatePtr& handler) {
    eInfoRow row;
    if (cGameObject* found = FindButton(button, row))
        found->BindEvent("on_click", handler);
}

void cBuildingInfoPage::ShowButton(const std::string& button, bool visible, bool enabled) {
    eInfoRow shown;
    cGameObject* found = FindButton(button, shown);
    if (!found)
        return;
    found->SetEnabled(enabled);
    found->SetVisible(visible);
    // The button's row replaces the other two, even when the button itself is being hidden. The
    // last call wins: "buy" followed by "sell" leaves only "building" shown. An unknown button has
    // returned above and changes no row.
    for (int i = 0; i < 3; ++i)
        if (m_rows[i])
            m_rows[i]->SetVisible(i == static_cast<int>(shown));
}

bool cBuildingInfoPage::Open() {
    if (!m_panel)
        return true;
    bool anyRow = false;
    for (cGameObject* row : m_rows)
        anyRow = anyRow || (row && row->IsVisible());
    const bool onPage = m_panel->GetCurrentPage() == cGamePanel::kInfoPage;
    // No row shown means no actions. If the page is still up from the building selected before, it
    // gives way to the page remembered then.
    if (!anyRow) {
        if (onPage)
            m_panel->SelectPage(m_previousPage, true);
        return true;
    }
    // Noted only when coming from another page. Opened from page 2 and opened again for a second
    // building, it still holds 2; without the test it would name the info page itself and Close
    // would lead nowhere.
    if (!onPage)
        m_previousPage = m_panel->GetCurrentPage();
    m_panel->SelectPage(cGamePanel::kInfoPage, true);
    return true;
}

void cBuildingInfoPage::Close() {
    // If the player has already turned to another page, his choice stands.
    if (m_panel && m_panel->GetCurrentPage() == cGamePanel::kInfoPage)
        m_panel->SelectPage(m_previousPage, true);
}

void cBuildingInfoPage::RegisterForChild(cGameObject* popup, const std::string& job) {
    // The cast gives null for a null popup as well as for an object that is no hint window, and
    // both are ignored.
    auto* window = dynamic_cast<cHintWindow*>(popup);
    if (!window || !m_hints)
        return;
    // The first row with a child of that name wins, in the order buy, building, special, whether
    // the row is shown or not.
    for (cGameObject* row : m_rows) {
        cGameObject* child = row ? row->FindChild(job) : nullptr;
        if (!child)
            continue;
        // Materials and hierarchy are brought up to date before the world box is read, because the
        // box becomes the window's anchor.
        child->LoadMaterials();
        child->UpdateHierarchy(true, false);
        window->SetAnchorRect(child->GetTransform().GetWorldBox());
        m_hints->RegisterHint(child, cHintWindowRef{window, nullptr});
        return;
    }
}

bool cBuildingInfoPage::IsUnderPointer() const {
    // The rows keep their own visible flags while the page is hidden, so the page is tested first.
    if (!m_page || !m_page->IsEffectivelyVisible())
        return false;
    // Only the buttons count, not the row's own area between them. A disabled button still counts
    // as long as it is visible.
    for (cGameObject* row : m_rows)
        if (row && row->IsVisible())
            for (cGameObject* button : row->GetChildren())
                if (button->IsVisible() && pointer::HitsOwnModel(*button))
                    return true;
    return false;
}
