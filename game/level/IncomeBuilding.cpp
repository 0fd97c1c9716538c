/*
 * Turns the guests inside the building's range into income. Update recounts them into m_quantity,
 * which GetIncome and GetShownIncome multiply by the kind's income, then brings the sign, income
 * display and bubble into line with the result. OnCreated has to run first: it finds the range and
 * sign children, and until then those pointers are null.
 */
#include "game/level/IncomeBuilding.h"

#include "engine/math/Matrix.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameSide.h"
#include "game/level/HotelBuilding.h"
#include "game/level/InfoTexts.h"
#include "game/level/KindAttributes.h"

namespace {

// The range is lifted this far in front of the ground while shown.
constexpr float kRangeLift = 100.0f;

} // namespace

cIncomeBuilding::cIncomeBuilding(const std::string& name, cGameObject* owner) : cUpgradableBuilding(name, owner) {
    // Without a popup factory, or when it makes no bubble, m_infoBubble stays null and the later
    // uses test for that.
    if (iPopupFactory* popups = cGameSide::Get().popups)
        m_infoBubble = popups->CreateIncomeBubble(this);
    if (m_infoBubble)
        AttachInfoBubble(m_infoBubble->GetWindow());
    Properties().SetByName("click_snd", "income_click");
}

cIncomeBuilding::~cIncomeBuilding() = default;

cBuilding* cIncomeBuilding::Create(const std::string& kind, cGameObject* owner) {
    return new cIncomeBuilding(kind, owner);
}

void cIncomeBuilding::OnCreated() {
    cUpgradableBuilding::OnCreated();
    const char* const names[] = {"range_0", "range_1", "range_2", "range_3"};
    // A model may lack some of the four ranges; the missing entry stays null, and showing or
    // hiding that level's range does nothing.
    for (int i = 0; i < 4; ++i)
        if ((m_ranges[i] = FindChild(names[i])))
            m_ranges[i]->SetVisible(false);
    // Found once: every frame's search of the children read each child's
    // name, cold memory on a level of many buildings.
    m_quantitySign = FindChild("quantity");
}

int cIncomeBuilding::KindIncome() const { return m_kind ? m_kind->income : 0; }

// With a kind income of 5 and 12 guests both methods give 60; in a breakdown this one drops to 0
// while GetShownIncome stays at 60.
int cIncomeBuilding::GetIncome() const { return IsBroken() || !IsOwned() ? 0 : KindIncome() * m_quantity; }
int cIncomeBuilding::GetShownIncome() const { return KindIncome() * m_quantity; }

int cIncomeBuilding::CountGuestsInRange() {
    CollectChildAreas(GetRange(), m_rangeAreas);
    return cHotelBuilding::CountGuestsMeeting(GetLevel(), m_rangeAreas, GetSelected() == this);
}

// The income of this frame was added before the recount, so a change of
// the guests in range reaches the total a frame later.
void cIncomeBuilding::Update(float dt) {
    cUpgradableBuilding::Update(dt);
    bool changed = false;
    if (!IsPlayOver(GetLevel())) {
        const int counted = CountGuestsInRange();
        cGameObject* quantity = m_quantitySign;
        // Compared before m_quantity is overwritten, so the motion plays on a fall from 5 to 3 as
        // well as on a rise.
        if (quantity && counted != m_quantity && IsOwned())
            quantity->Motion().Play("add");
        changed = counted != m_quantity;
        m_quantity = counted;
        if (quantity) {
            const bool shown = IsOwned() && GetState() != kUnderConstruction && GetState() != kBeingDemolished;
            if (shown)
                quantity->Properties().SetByName("text", std::to_string(m_quantity));
            quantity->SetVisible(shown);
        }
    }
    // Runs even once play is over, when the count stands still. m_incomeShown starts true, so a
    // building without guests switches its display off on the first update.
    const bool shown = m_quantity > 0 && IsOwned() && !IsBroken();
    if (shown != m_incomeShown) {
        m_incomeShown = shown;
        UpdateIncomeDisplay(shown);
        changed = true;
    }
    // The guests in range, a breakdown or a repair changed what it earns.
    if (changed)
        RefreshBubble();
}

void cIncomeBuilding::RefreshBubble() {
    if (m_infoBubble)
        m_infoBubble->UpdateTexts();
}

// The range.

void cIncomeBuilding::ShowRange() {
    cGameObject* range = GetRange();
    if (!range)
        return;
    cMatrix local = range->GetTransform().GetLocalMatrix();
    // Set rather than added, so showing the range repeatedly leaves it at -100.
    local.m43 = -kRangeLift;
    range->GetTransform().SetLocalMatrix(local);
    range->SetVisible(true);
}

void cIncomeBuilding::HideRange() {
    if (cGameObject* range = GetRange())
        range->SetVisible(false);
}

// The name "income_button_3" leaves "3" and gives 10 + 3 = 13.
int cIncomeBuilding::GetButtonIndex() const { return KindButtonIndex(GetName(), "income_button_", 10); }

// The building page.

void cIncomeBuilding::BindPanelActions() {
    if (!IsBroken())
        ShowRange();
    cUpgradableBuilding::BindPanelActions();
}

void cIncomeBuilding::RefreshPanel() {
    if (IsBroken())
        return;
    cUpgradableBuilding::RefreshPanel();
    RefreshBubble();
}

void cIncomeBuilding::FillInfo() {
    cGameObject* group = ShowInfoGroup(eInfoObject::kIncome);
    if (!group)
        return;
    SetChildText(group, "name", "text_id", GetName());
    // For 60 possible, the text is "60" while working and "0/60" while broken. Both use the stored
    // count, whereas the guest text below counts afresh.
    const int a = GetIncome(), b = GetShownIncome();
    SetChildText(group, "income", "text", PartOfWhole(a, b));
    SetChildText(group, "cur_tourists", "text", std::to_string(CountGuestsInRange()));
    if (cGameObject* next = group->FindChild("upg_txt")) {
        const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
        next->SetVisible(catalogue && m_upgradeLevel < catalogue->GetUpgradeLimit(GetName()));
    }
}
