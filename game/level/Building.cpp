/*
 * Runs a building on the map that the player owns or can be offered: hover and clicks, the info
 * page, and the timed sale. OnCreated finds and hides the child objects, wires the sale sign and
 * leaves the building owned. Hover is worked out in PreInput and read by OnInput, which selects on
 * a click; Update then refreshes the page of the selected building and counts a running offer
 * down. One pointer shared by the buildings holds the selection, so selecting one deselects the
 * last. Panel, page, hud and popups may each be absent and are checked before use.
 */
#include "game/level/Building.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/math/Matrix.h"
#include "engine/scene/PointerInput.h"
#include "engine/sound/SoundPlayer.h"
#include "framework/dialogs/HintManager.h"
#include "framework/dialogs/HintWindow.h"
#include "framework/dialogs/MessageBox.h"
#include "game/level/BuildingKind.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/level/WorkerPool.h"

namespace {

// At most one building is selected at a time. The pointer does not own it, so the destructor has
// to clear it.
cBuilding* g_selected = nullptr;

// A bubble hovers this far in front of its building.
constexpr float kBubbleLift = 1200.0f;

iGamePanel* Panel() { return cGameSide::Get().panel; }

// The building's own hints. A building's root carries no model of its own
// (its model is its children), so the pointer is on the building exactly
// when the building's hover says so; other targets (the sale sign's "buy")
// keep their own collision models.
class cBuildingHints : public cHintManager {
public:
    cBuildingHints(const std::string& name, cBuilding* building) : cHintManager(name, building), m_building(building) {}

protected:
    bool IsHit(cGameObject* target) override {
        return target == m_building ? m_building->IsHovered() : cHintManager::IsHit(target);
    }

private:
    cBuilding* m_building;
};

// Answers the child, now hidden, or null when the path leads nowhere; members filled from it need
// a null check at each use.
cGameObject* FindHidden(cGameObject* from, const char* path) {
    cGameObject* child = from->FindByPath(path);
    if (child)
        child->SetVisible(false);
    return child;
}

void HideRowParts(iBuildingInfoPage* page) {
    for (eInfoRow row : {eInfoRow::kBuy, eInfoRow::kBuilding, eInfoRow::kSpecial})
        if (cGameObject* part = page->GetRow(row))
            part->SetVisible(false);
}

} // namespace

// m_level stays null when the owner is not a cGameLevel, so its uses check it first.
cBuilding::cBuilding(const std::string& name, cGameObject* owner)
    : cMapObject(name, owner), m_level(dynamic_cast<cGameLevel*>(owner)) {
    m_sellAction = MakeDelegate(this, &cBuilding::StartSell);
    m_cancelAction = MakeDelegate(this, &cBuilding::CancelProcess);
    m_demolishAction = MakeDelegate(this, &cBuilding::StartDemolish);
    m_supportHints = new cHintManager("support_hints", this);
    m_supportHints->SetDelay(kSupportHintDelay);
    m_hints = new cBuildingHints("hints", this);
    m_hints->SetDelay(kHintDelay);
    RegisterProperties();
}

cBuilding::~cBuilding() {
    // Cars still bound for the building turn back and free their workers.
    if (iResourceHud* hud = cGameSide::Get().hud)
        if (cWorkerPool* pool = hud->GetWorkerPool())
            pool->RecallWorker(this);
    if (g_selected == this)
        g_selected = nullptr;
    // The page keeps its own pointer to the building it shows, apart from the selection, so it
    // must be cleared as well.
    if (iGamePanel* panel = Panel())
        if (panel->GetInfoPage() && panel->GetInfoPage()->GetBuilding() == this)
            panel->GetInfoPage()->SetBuilding(nullptr);
}

void cBuilding::RegisterProperties() {
    cPropertyStore& store = Properties();
    store.BindIntMember("min_cost", &m_minCost);
    store.BindIntMember("max_cost", &m_maxCost);
    // Setting this property goes through SetOwned, so the not_owned and income children follow the
    // flag.
    store.BindBoolMethods("player_own", this, &cBuilding::IsOwned, &cBuilding::SetOwned);
    store.BindStringCallbacks(
        "click_snd", this, nullptr, +[](cBuilding* b, const std::string& name) { b->m_clickSound.SetByName(name); });
}

void cBuilding::OnCreated() {
    // The children hidden first, so the footprint's box is what stays shown.
    FindChildren();
    cMapObject::OnCreated();
    if (iPopupFactory* popups = cGameSide::Get().popups)
        m_sellHint = popups->CreateSellHint(this);
    if (m_saleSign)
        if (cGameObject* buy = m_saleSign->FindChild("buy")) {
            // The cast is unchecked: the popup factory must give the sell hint a window that is a
            // cHintWindow.
            if (cGameObject* window = m_sellHint ? m_sellHint->GetWindow() : nullptr)
                m_hints->RegisterHint(buy, cHintWindowRef{static_cast<cHintWindow*>(window), nullptr});
            buy->BindEvent("on_click", MakeDelegate(this, &cBuilding::Buy));
        }
    m_hints->SetHintRect(this, GetFootprintBox());
    // Comes last, so the building ends creation as owned even if player_own was set to false
    // earlier.
    SetOwned(true);
}

void cBuilding::FindChildren() {
    FindHidden(this, "builds");
    FindHidden(this, "lux");
    m_light = FindHidden(this, "light");
    m_info = FindHidden(this, "info");
    m_workersDisplay = FindHidden(this, "workers");
    m_costDisplay = FindHidden(this, "cost");
    m_saleSign = FindHidden(this, "parent/sales");
    m_glow = FindHidden(this, "parent/glow");
}

void cBuilding::SetOwned(bool owned) {
    m_playerOwn = owned;
    if (cGameObject* notOwned = FindChild("not_owned"))
        notOwned->SetVisible(!owned);
    UpdateIncomeDisplay(owned);
}

void cBuilding::UpdateIncomeDisplay(bool show) {
    cGameObject* income = FindChild("income");
    // Leaving early when nothing changes keeps repeated SetOwned calls from setting the clip up
    // again.
    if (!income || income->IsVisible() == show)
        return;
    income->SetVisible(show);
    // Shows the first frame of "income", standing still.
    income->Animator().PlayClip("income");
    income->Motion().Play("income");
    income->Animator().Pause();
    income->Motion().Stop();
}

// Without a kind the materials and the value both count as 0, so the refund and sell price shown
// are 0 too.
int cBuilding::GetMaterialsValue() const { return m_kind ? m_kind->materials : 0; }
int cBuilding::GetValue() const { return m_kind ? m_kind->upgrade_cost[0] : 0; }

// A building with no sale sign passes whenever the player does not own it, even during an offer.
bool cBuilding::CanOfferForSale() const { return !m_playerOwn && (!m_saleSign || !m_saleSign->IsVisible()); }

// Hover and click.

void cBuilding::UpdateHoverByWalk() {
    // The message boxes are asked only once the walk hit.
    m_hovered = HitTestPickRay() && !IsAnyMessageBoxVisible();
    HideGlow();
}

void cBuilding::PreInput() { UpdateHover(); }

bool cBuilding::OnInput() {
    if (m_glow)
        m_glow->SetVisible(m_hovered);
    if (!IsAnyMessageBoxVisible() && m_hovered && pointer::LeftPressed()) {
        const iGamePanel* panel = Panel();
        const bool demolishing = panel && panel->GetBuildTool() == eBuildTool::kDemolish;
        // The full page needs a working building with no progress bar and no demolish tool in
        // hand. Whatever fails that test falls to the second branch, which selects only an
        // unlocked building whose running process has a cancel button name.
        if (m_state == kWorking && !GetProgressBar() && !(m_offerClosed && m_playerOwn) && !demolishing)
            m_playerOwn ? SelectOwned() : SelectNotOwned();
        else if (!m_cancelName.empty() && !m_locked)
            Select();
    }
    return cMapObject::OnInput();
}

void cBuilding::SelectOwned() {
    if (!IsBroken() && m_clickSound)
        cSoundPlayer::Instance()->PlayEffect(m_clickSound, false, 0.0f, 1.0f);
    iBuildingInfoPage* page = InfoPage();
    if (page) {
        page->BindButton("sell", m_sellAction);
        page->BindButton("remove", m_demolishAction);
        // The fraction is dropped, not rounded: a refund of 37.5 is shown as 37.
        if (iActionPopup* refund = page->GetPopup(eInfoPopup::kDemolish))
            refund->SetValueText(static_cast<int>(std::trunc(GetMaterialsValue() * kRefundShare)));
    }
    Select();
    BindPanelActions();
    if (page)
        if (iActionPopup* value = page->GetPopup(eInfoPopup::kSell))
            value->SetValueText(GetValue());
}

void cBuilding::SelectNotOwned() {
    // Must come before ShowSaleOffer, which opens the page only when the page already points at
    // this building.
    Select();
    ShowRange();
    if (iBuildingInfoPage* page = InfoPage())
        page->BindButton("buy", MakeDelegate(this, &cBuilding::Buy));
    ShowSaleOffer();
    UpdateBuyButton();
}

// Selection.

iBuildingInfoPage* cBuilding::InfoPage() {
    iGamePanel* panel = Panel();
    return panel ? panel->GetInfoPage() : nullptr;
}

cBuilding* cBuilding::GetSelected() { return g_selected; }

void cBuilding::Select() {
    iBuildingInfoPage* page = InfoPage();
    if (page)
        for (eInfoObject info : {eInfoObject::kHotel, eInfoObject::kRating, eInfoObject::kIncome,
                                 eInfoObject::kSupport, eInfoObject::kSpecial})
            if (cGameObject* object = page->GetInfoObject(info))
                object->SetVisible(false);
    // The old selection goes first, even when it is this same building. DeselectBuilding closes
    // the page and clears g_selected, so the page's building and the pointer can only be set after
    // it.
    DeselectBuilding();
    if (page)
        page->SetBuilding(this);
    FillInfo();
    g_selected = this;
    if (m_light)
        m_light->SetVisible(true);
}

void cBuilding::DeselectBuilding() {
    if (cBuilding* selected = g_selected) {
        selected->m_hints->ShowHintFor(nullptr, false);
        if (selected->m_light)
            selected->m_light->SetVisible(false);
        // OnDeselect still finds this building in g_selected; the pointer is cleared only
        // afterwards.
        selected->OnDeselect();
        g_selected = nullptr;
    }
    // The page is closed even when no building was selected.
    if (iBuildingInfoPage* page = InfoPage())
        page->Close();
    // Cleared again, so nothing that happens while the page closes can leave a building selected.
    g_selected = nullptr;
}

// The frame.

void cBuilding::Update(float dt) {
    cMapObject::Update(dt);
    // A locked building is being demolished: only that is carried on, and the page, hints and sale
    // countdown stand still.
    if (m_locked) {
        FinishDemolition();
        return;
    }
    if (m_level && m_level->IsCompleted())
        return;
    const iGamePanel* panel = Panel();
    // A missing panel counts as no tool in hand. The building's hints work only in that state, and
    // SetEnabled is called only when it changes.
    const bool modeZero = !panel || panel->GetBuildTool() == eBuildTool::kNone;
    if (m_hints->IsEnabled() != modeZero)
        m_hints->SetEnabled(modeZero);
    if (g_selected == this) {
        // A process with a cancel button name keeps the building selected and offers the cancel;
        // one without a name ends the selection.
        if (GetProgressBar()) {
            if (!m_cancelName.empty())
                ShowCancelAction();
            else
                DeselectBuilding();
        } else if (m_playerOwn) {
            RefreshPanel();
        } else {
            if (iBuildingInfoPage* page = InfoPage())
                page->BindButton("buy", MakeDelegate(this, &cBuilding::Buy));
            ShowSaleOffer();
        }
    }
    // The countdown runs whether or not the building is selected, as long as its sign shows.
    if (m_saleSign && m_saleSign->IsVisible())
        RunSaleCountdown(dt);
}

void cBuilding::RunSaleCountdown(float dt) {
    UpdateBuyButton();
    const iGamePanel* panel = Panel();
    // While the panel shows its pointer hint the offer does not run out, though price and buy
    // button are still kept up to date.
    if (!(panel && panel->IsPointerHintShown()))
        m_saleTimeLeft -= dt;
    if (m_sellHint)
        m_sellHint->SetMoneyCost(m_salePrice);
    if (m_saleTimeLeft < 0.0f)
        CloseSaleOffer();
}

void cBuilding::CloseSaleOffer() {
    m_supportHints->SetEnabled(false);
    m_supportHints->SetEnabled(true);
    // Stays set until the next OnForSale. On an owned building it also keeps OnInput from opening
    // the full page.
    m_offerClosed = true;
    if (m_saleSign)
        m_saleSign->SetVisible(false);
    if (m_costDisplay)
        m_costDisplay->SetVisible(false);
    // Only this building's own selection ends; another selected building keeps its page.
    if (g_selected == this)
        DeselectBuilding();
}

// The sale offer.

void cBuilding::OnForSale(float duration) {
    const auto low = static_cast<uint32_t>(m_minCost);
    const auto high = static_cast<uint32_t>(m_maxCost);
    int price = m_minCost;
    // The price is drawn from min_cost up to but not including max_cost, then cut down to full
    // hundreds if above 100. With 1000 and 3000, a Rand of 12345 adds 345, and 1345 becomes 1300.
    // When the maximum is not above the minimum, the minimum is used unrounded.
    if (high > low) {
        price = static_cast<int>(low + static_cast<uint32_t>(Rand()) % (high - low));
        if (price > 100)
            price -= price % 100;
    }
    m_salePrice = price;
    m_offerClosed = false;
    if (m_saleSign)
        m_saleSign->SetVisible(true);
    if (m_costDisplay) {
        m_costDisplay->SetVisible(true);
        m_costDisplay->Properties().SetByName("text", std::to_string(price));
    }
    m_saleTimeLeft = duration;
    // The script is called last, so it finds the price, the sign and the remaining time already
    // set.
    if (m_level)
        m_level->CallScript("OnForSale", this);
}

void cBuilding::ShowSaleOffer() {
    iBuildingInfoPage* page = InfoPage();
    if (!page)
        return;
    if (iActionPopup* price = page->GetPopup(eInfoPopup::kBuy))
        price->SetValueText(m_salePrice);
    HideRowParts(page);
    if (page->GetBuilding() == this)
        page->Open();
}

void cBuilding::UpdateBuyButton() {
    const cGameSide& side = cGameSide::Get();
    cGameObject* buy = m_saleSign ? m_saleSign->FindChild("buy") : nullptr;
    // Exactly enough money will do: 500 buys at a price of 500. Without a hud the button stays
    // disabled.
    if (buy)
        buy->SetEnabled(side.hud && side.hud->GetMoney() >= m_salePrice);
}

void cBuilding::ShowCancelAction() {
    iBuildingInfoPage* page = InfoPage();
    if (!page)
        return;
    // The rows are hidden before the owner check, so this happens even if the page shows another
    // building; the button and the opening do not.
    HidePageRows(page);
    if (page->GetBuilding() != this)
        return;
    page->BindButton(m_cancelName, m_cancelAction);
    page->ShowButton(m_cancelName, true, true);
    page->Open();
}

void cBuilding::HidePageRows(iBuildingInfoPage* page) {
    HideRowParts(page);
    // Beyond what HideRowParts does, each child of the third row is hidden separately.
    if (cGameObject* third = page->GetRow(eInfoRow::kSpecial))
        for (cGameObject* child : third->GetChildren())
            child->SetVisible(false);
}

void cBuilding::ShowBuildingRow(bool upgradeShown, bool upgradeEnabled) {
    iBuildingInfoPage* page = InfoPage();
    if (!page)
        return;
    HidePageRows(page);
    if (page->GetBuilding() != this)
        return;
    const bool sellable = !(m_level && m_level->IsDemolishAllowed());
    page->ShowButton("upgrade", upgradeShown, upgradeEnabled);
    page->ShowButton("sell", sellable, sellable);
    page->ShowButton("remove", sellable, sellable);
    page->Open();
}

// Answers null when there is no page or the page lacks the group, so callers must check before
// filling it.
cGameObject* cBuilding::ShowInfoGroup(eInfoObject which) {
    iBuildingInfoPage* page = InfoPage();
    cGameObject* group = page ? page->GetInfoObject(which) : nullptr;
    if (group)
        group->SetVisible(true);
    return group;
}

void cBuilding::AttachInfoBubble(cGameObject* bubble) {
    // A null bubble, or one that is not a cHintWindow, is ignored and the building gets no bubble.
    auto* window = dynamic_cast<cHintWindow*>(bubble);
    if (!window)
        return;
    cMatrix lift;
    lift.MakeTranslation(0.0f, 0.0f, -kBubbleLift);
    window->GetTransform().SetLocalMatrix(lift);
    // The screen is y up: the panel's band is the bubble's lower limit and
    // the top bar its upper one.
    if (const iGamePanel* panel = Panel())
        window->SetBounds(-1.0f, panel->GetAreaTop(), -1.0f, panel->GetAreaCeiling());
    window->SetPlacement(1);
    // The bubble only shows: the pointer on it is not on the building, so it
    // neither keeps the building hovered nor takes its clicks.
    window->SetEnabled(false);
    // Registered under the building itself, so cBuildingHints::IsHit decides by the building's
    // hover when the bubble shows.
    m_hints->RegisterHint(this, cHintWindowRef{window, nullptr});
}
