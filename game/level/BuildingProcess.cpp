// The timed processes of a building: construction, sale and demolition,
// their workers, their bars and their ends; and the purchase of a building
// that is offered for sale.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/text/TextManager.h"
#include "framework/dialogs/HintManager.h"
#include "framework/dialogs/MessageBox.h"
#include "game/level/Building.h"
#include "game/level/BuildingKind.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/level/WorkerPool.h"
#include "game/progress/GameProfile.h"

namespace {

// These names must match the clips and motions in the models. "demolish_process" is also the key
// of a level sound.
constexpr const char* kBuildProcess = "build_process";
constexpr const char* kDemolishProcess = "demolish_process";
// What a sale puts on the next offer's price, over the value.
constexpr double kBuyBackShare = 1.1;

cWorkerPool* Pool() {
    iResourceHud* hud = cGameSide::Get().hud;
    return hud ? hud->GetWorkerPool() : nullptr;
}

// Asks for the catalogue without creating it, since a building may outlive it; the process then
// gets a null bar.
const cSceneResource* Bar(cBuildingManager::eBar bar) {
    const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
    return catalogue ? catalogue->GetBar(bar) : nullptr;
}

} // namespace

// The delta is signed: construction passes its cost as a negative number, a finished demolition
// its refund as a positive one. The profile holds the stock, and the HUD and panel are told
// afterwards so that they show the new sum.
void cBuilding::ChangeMaterials(int delta) {
    const cGameSide& side = cGameSide::Get();
    if (!side.profile)
        return;
    side.profile->m_materials += delta;
    if (side.hud)
        side.hud->SetMaterials(side.profile->m_materials);
    if (side.panel)
        side.panel->MarkPagesForRefresh();
}

namespace {

void ClearPointerHint() {
    if (iGamePanel* panel = cGameSide::Get().panel)
        panel->ClearPointerHint();
}

void RefreshWarning() {
    if (iResourceHud* hud = cGameSide::Get().hud)
        hud->RefreshWarning();
}

// Takes a member pointer so that one null check serves each of the time fields; a building without
// a kind record gets a time of 0.
float KindTime(const BuildingKind* kind, float BuildingKind::*field) { return kind ? kind->*field : 0.0f; }

} // namespace

void cBuilding::PlayBoth(const char* animation) {
    Motion().Play(animation);
    Animator().PlayClip(animation);
}

// Starting.

void cBuilding::StartProcess(const cSceneResource* bar, int workers, float duration) {
    // Cleared here and again after the bar starts, so whatever the calls between leave in the
    // count does not carry over into this process.
    m_workersArrived = 0;
    if (cWorkerPool* pool = Pool())
        pool->RecallWorker(this);
    StartProgressBar(bar, duration);
    m_workersNeeded = workers;
    m_workersArrived = 0;
    m_hints->SetHintEnabled(this, false);
    // Being on the busy list is what gets WaitForWorkers called, through
    // cGameLevel::UpdateBusyBuildings, until it answers true.
    if (m_level)
        m_level->AddBusyBuilding(this);
    OnProcessStart();
}

void cBuilding::StartConstruction() {
    m_state = kUnderConstruction;
    // Materials are paid when construction starts, not when it ends.
    ChangeMaterials(-(m_kind ? m_kind->materials : 0));
    if (cGameObject* builds = FindChild("builds"))
        builds->SetVisible(true);
    if (cGameObject* parent = FindChild("parent"))
        parent->SetVisible(false);
    const float factor = m_level ? m_level->GetBuildTimeFactor() : 1.0f;
    // The level's factor scales the kind's time: 10 with a factor of 0.5 gives 5. The clip, the
    // motion and the bar share this t, so they end together; a sale uses the same field unscaled.
    const float t = KindTime(m_kind, &BuildingKind::building_time) * factor;
    Animator().SetClipDuration(kBuildProcess, t);
    Motion().SetMotionParam(kBuildProcess, t);
    PlayBoth("build_prepare");
    // The sound is just noted here. WaitForWorkers plays it once the workers are in, and
    // OnProcessComplete stops it.
    m_processSound = "building_process";
    UpdateIncomeDisplay(false);
    StartProcess(Bar(cBuildingManager::kBuildingBar), m_kind ? m_kind->worker : 0, t);
}

void cBuilding::OnPlacedByPlayer() {
    StartConstruction();
    if (m_level)
        m_level->CallScript("OnBuild", this);
}

// The result is kept in m_award until CompleteConstruction shows it, so the award appears with the
// finished building rather than at placement.
void cBuilding::CountForAwards() {
    if (cGameProfile* profile = cGameSide::Get().profile)
        m_award = profile->CountBuilding(GetName());
}

void cBuilding::StartSell() {
    if (m_level)
        m_level->PlaySound("money");
    m_state = kBeingSold;
    // A sale needs 0 workers, so the first WaitForWorkers passes at once.
    StartProcess(Bar(cBuildingManager::kSellBar), 0, KindTime(m_kind, &BuildingKind::building_time));
    ClearPointerHint();
    m_cancelName = "cancel_sell";
}

// The ownership and CanDemolish checks stand here, before the question; StartDemolish runs on the
// yes answer and does not repeat them.
void cBuilding::AskDemolish() {
    if (!m_playerOwn || !CanDemolish())
        return;
    if (iBuildMode* buildMode = cGameSide::Get().buildMode)
        buildMode->Stop();
    const TextManager* texts = TextManager::Instance();
    ShowYesNoBox(texts->GetText("demolish_title"), texts->GetText("demolish_ask"),
                 MakeDelegate(this, &cBuilding::StartDemolish), cDelegatePtr());
    DeselectBuilding();
}

void cBuilding::StartDemolish() {
    m_state = kBeingDemolished;
    UpdateIncomeDisplay(false);
    StartProcess(Bar(cBuildingManager::kDemolishingBar), m_kind ? m_kind->demolish_worker : 0,
                 KindTime(m_kind, &BuildingKind::demolish_time));
    ClearPointerHint();
    m_cancelName = "cancel_demolish";
}

// Waiting for the workers.

bool cBuilding::WaitForWorkers() {
    if (m_workersDisplay) {
        if (!m_workersDisplay->IsVisible())
            m_workersDisplay->SetVisible(true);
        m_workersDisplay->Properties().SetByName("tourists", std::to_string(m_workersArrived));
    }
    // Answering false keeps the building on the busy list, so the request is repeated at the next
    // poll. It names the whole number, not the missing part: with 2 of 3 arrived it still passes
    // 3.
    if (m_workersArrived < m_workersNeeded) {
        if (cWorkerPool* pool = Pool())
            pool->DispatchWorkers(m_workersNeeded, this);
        return false;
    }
    if (m_level)
        m_level->PlaySound(m_processSound);
    if (m_state == kUnderConstruction)
        PlayBoth(kBuildProcess);
    RestartProgressBar();
    return true;
}

// Ending.

void cBuilding::CancelProcess() {
    // A demolition whose bar has ended is past taking back.
    if (m_locked)
        return;
    if (m_level)
        m_level->RemoveBusyBuilding(this);
    ReleaseProgressBar();
    // Set before OnProcessComplete so that its switch falls to the default: the shared clean-up
    // runs, but no construction, sale or demolition is completed.
    m_state = kWorking;
    OnProcessComplete();
    m_cancelName.clear();
}

// The common end of finished and cancelled processes. The clean-up comes first, then m_state picks
// the completion, so the state must still name the process when one has truly ended.
void cBuilding::OnProcessComplete() {
    m_cancelName.clear();
    if (m_workersDisplay)
        m_workersDisplay->SetVisible(false);
    m_workersArrived = 0;
    if (cWorkerPool* pool = Pool())
        pool->RecallWorker(this);
    if (!m_processSound.empty()) {
        if (m_level)
            m_level->StopSound(m_processSound);
        // Cleared so that a later sale or demolition, whose start sets no sound, does not play the
        // construction's.
        m_processSound.clear();
    }
    m_hints->SetHintEnabled(this, true);
    switch (m_state) {
    case kUnderConstruction:
        CompleteConstruction();
        break;
    case kBeingSold:
        CompleteSale();
        break;
    case kBeingDemolished:
        CompleteDemolitionBar();
        break;
    default:
        break;
    }
}

void cBuilding::CompleteConstruction() {
    LOG_MSG("Construction complete: %s\n", GetName().c_str());
    if (cGameObject* builds = FindChild("builds"))
        builds->SetVisible(false);
    if (cGameObject* parent = FindChild("parent"))
        parent->SetVisible(true);
    PlayBoth("done");
    // The script sees the building still under construction.
    if (m_level)
        m_level->CallScript("OnBuildComplete", this);
    m_state = kWorking;
    UpdateIncomeDisplay(m_playerOwn);
    if (m_level)
        m_level->PlaySound("process_done");
    RefreshWarning();
    // Zero means no award is waiting. It is reset even without an award window, so the same award
    // cannot come up again.
    if (m_award != 0) {
        if (iAwardWindow* awards = cGameSide::Get().awards)
            awards->ShowAward(m_award);
        m_award = 0;
    }
}

void cBuilding::CompleteSale() {
    // Here the script sees the building already working, unlike in CompleteConstruction.
    m_state = kWorking;
    if (m_level)
        m_level->CallScript("OnSellComplete", this);
    const int value = GetValue();
    // Equal bounds leave one fixed price. The fraction is cut off: a value of 33 gives 36.3 and so
    // 36, while the player is paid the plain 33.
    m_minCost = m_maxCost = static_cast<int32_t>(std::trunc(value * kBuyBackShare));
    SetOwned(false);
    if (iResourceHud* hud = cGameSide::Get().hud)
        hud->ChangeMoney(value, false);
    PlayBoth("sale_sfx");
    if (cGameObject* money = FindByPath("pb/sfx/income/money"))
        money->Properties().SetByName("text", "+" + std::to_string(value));
}

// The end of the bar does not remove the building. It starts the closing animation and locks the
// building against CancelProcess; FinishDemolition does the removal.
void cBuilding::CompleteDemolitionBar() {
    HideDecorations();
    m_locked = true;
    PlayBoth("build_prepare");
    PlayBoth(kDemolishProcess);
    if (m_level)
        m_level->PlaySound(kDemolishProcess);
    if (GetSelected() == this)
        DeselectBuilding();
}

// Can be called repeatedly: it does nothing until both the clip and the motion have ended, and the
// deletion mark keeps the script call and the refund from happening twice.
void cBuilding::FinishDemolition() {
    if (IsMarkedForDeletion() || Animator().IsPlayingClip(kDemolishProcess) ||
        Motion().IsPlayingMotion(kDemolishProcess))
        return;
    if (m_level)
        m_level->CallScript("OnDemolishComplete", this);
    // Worked out before the building leaves the level; the fraction is dropped, so 7.9 gives 7.
    const int refund = static_cast<int>(std::trunc(GetMaterialsValue() * kRefundShare));
    // The building is only marked for deletion here, which is why the lines below may still use
    // it.
    if (m_level)
        m_level->RemoveBuilding(this);
    else
        MarkForDeletion();
    SetVisible(false);
    ChangeMaterials(refund);
}

// Buying.

void cBuilding::Buy() {
    const cGameSide& side = cGameSide::Get();
    // Money equal to the price is enough. This test also ensures that the HUD exists for the
    // payment further down.
    if (!side.hud || side.hud->GetMoney() < m_salePrice) {
        LOG_WARN("The building \"%s\" was not bought: its price %i is more than the money", GetName().c_str(),
                 m_salePrice);
        return;
    }
    // The page's sell and remove buttons are bound to this building's own actions, which make
    // sense once the player owns it.
    if (iBuildingInfoPage* page = InfoPage()) {
        page->BindButton("sell", m_sellAction);
        page->BindButton("remove", m_demolishAction);
    }
    if (m_level)
        m_level->PlaySound("money");
    SetOwned(true);
    PlayBoth("buy");
    if (m_costDisplay)
        m_costDisplay->SetVisible(false);
    if (m_saleSign)
        m_saleSign->SetVisible(false);
    side.hud->ChangeMoney(-m_salePrice, false);
    LOG_MSG("Building bought: %s for %i\n", GetName().c_str(), m_salePrice);
    if (side.panel)
        side.panel->RefreshPages();
    if (GetSelected() == this)
        DeselectBuilding();
    ClearPointerHint();
    RefreshWarning();
}
