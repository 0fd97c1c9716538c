/*
 * Gives a building income with cell bonuses and a cycle of breaking and repair. Break sets
 * m_broken, shows the sign and bubble and warns the HUD; StartRepair pays and starts a timed
 * process; its end arrives in OnProcessComplete, which leads to EndRepair. m_broken stays true
 * throughout the repair, and that is how the end of a repair is told from the end of any other
 * process. Update moves the bubble's animation on and adds the income to the panel's total.
 */
#include "game/level/UnstableBuilding.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "engine/scene/SceneResource.h"
#include "engine/sound/SoundPlayer.h"
#include "framework/dialogs/HintManager.h"
#include "framework/dialogs/HintWindow.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/level/KindAttributes.h"
#include "game/progress/GameProfile.h"

namespace {

cBuildingRegistry<cUnstableBuilding>& UnstableRegistry() {
    // Never destroyed: buildings may outlive static teardown (the scene
    // goes with the singletons at exit).
    static auto* registry = new cBuildingRegistry<cUnstableBuilding>();
    return *registry;
}

constexpr const char* kRepairName = "repair";
constexpr const char* kRepairSign = "parent/repair";
// The bubble floats this far in front of its building.
constexpr float kBubbleLift = 100.0f;

// The values index kSteps in StepBubble, so the order here and the rows there must change
// together.
enum eBubble { kBubbleHidden = 0, kBubbleAppearing = 1, kBubbleWorking = 2, kBubbleDisappearing = 3 };

// Accepts null, so a model without the sign or a cell-type child needs no test at the call.
void SetShown(cGameObject* object, bool shown) {
    if (object)
        object->SetVisible(shown);
}

void RefreshWarning() {
    if (iResourceHud* hud = cGameSide::Get().hud)
        hud->RefreshWarning();
}

} // namespace

cUnstableBuilding::cUnstableBuilding(const std::string& name, cGameObject* owner) : cBuilding(name, owner) {
    m_repairWorkers = KindCount(m_kind, "repair_wor", kDefaultRepairWorkers);
    m_repairMaterials = KindCount(m_kind, "repair_mat", kDefaultRepairMaterials);
    m_repairTime = KindSeconds(m_kind, "repair_time", kDefaultRepairTime);
    // The kind gives a percentage and the field holds a fraction: 25 becomes 0.25.
    m_repairProbability = KindSeconds(m_kind, "repair_prob", kDefaultRepairPercent) / 100.0f;
    // Must come before BuildBubble, which ties the popup's window to the bubble as its hint.
    if (iPopupFactory* popups = cGameSide::Get().popups)
        m_repairPopup = popups->InitRepair(kRepairName, this);
    BuildBubble();
    UnstableRegistry().Add(this);
}

cUnstableBuilding::~cUnstableBuilding() { UnstableRegistry().Remove(this); }

std::vector<cUnstableBuilding*> cUnstableBuilding::ForLevel(const cGameLevel* level) {
    return UnstableRegistry().ForLevel(level);
}

// The callback returns false at the first owned broken building, which stops the walk; a walk that
// was stopped therefore means yes. Broken buildings the player does not own are passed over.
bool cUnstableBuilding::AnyBroken(const cGameLevel* level) {
    // Asked every frame.
    return !UnstableRegistry().ForEachInLevel(
        level, [](const cUnstableBuilding* building) { return !(building->IsOwned() && building->m_broken); });
}

bool cUnstableBuilding::IsPlayOver(const cGameLevel* level) {
    // A null level counts as play not over.
    return level && (cGameLevel::GetFinished() == level || level->IsCompleted());
}

void cUnstableBuilding::BuildBubble() {
    // The bubble is made even when its scene is missing, so the methods below use m_bubble without
    // a test.
    m_bubble = new cGameObject(kRepairName, this);
    cResourcePtr<cSceneResource> scene(kRepairName);
    if (scene && scene->GetRoot())
        m_bubble->BuildFromNode(scene->GetRoot());
    m_bubble->SetVisible(false);
    m_bubble->GetTransform().SetLocalMatrix(MatrixTranslation(0.0f, 0.0f, -kBubbleLift));
    cGameObject* target = m_bubble->FindChild(kRepairName);
    cGameObject* window = m_repairPopup ? m_repairPopup->GetWindow() : nullptr;
    if (target && window)
        GetSupportHints()->RegisterHint(target, cHintWindowRef{static_cast<cHintWindow*>(window), nullptr});
}

void cUnstableBuilding::OnCreated() {
    cBuilding::OnCreated();
    if (cGameObject* sign = FindByPath(kRepairSign))
        sign->SetVisible(false);
    else
        LOG_MSG("Building missing repair: %s", GetName().c_str());
}

// Income.

int cUnstableBuilding::BaseIncome() const {
    const double income = m_kind ? static_cast<double>(static_cast<uint32_t>(m_kind->income)) : 0.0;
    // Only the bonus is truncated, toward zero: an income of 50 with a bonus of 0.25 gives 50 + 12
    // = 62, and with -0.25 it gives 50 - 12 = 38.
    return static_cast<int>(income + std::trunc(static_cast<double>(m_cellBonus) * income));
}

int cUnstableBuilding::GetIncome() const { return BaseIncome(); }
int cUnstableBuilding::GetShownIncome() const { return BaseIncome(); }

void cUnstableBuilding::AddCellType(const std::string& name) {
    // A type counts once: a repeated name returns before the bonus is added. A type the catalogue
    // has no value for is still remembered and shown, but adds nothing.
    for (const std::string& known : m_cellTypes)
        if (known == name)
            return;
    m_cellTypes.push_back(name);
    SetShown(FindChild(name), true);
    const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
    if (const float* value = catalogue ? catalogue->FindCellTypeValue(name) : nullptr)
        m_cellBonus += *value;
}

void cUnstableBuilding::ShowCellTypeChildren(bool show) {
    for (const std::string& type : m_cellTypes)
        SetShown(FindChild(type), show);
}

// The frame.

void cUnstableBuilding::Update(float dt) {
    m_breakTimer -= dt;
    StepBubble();
    // Settled once before the base update and used on both sides of it, while the state is read
    // afresh for the income.
    const bool playing = !IsPlayOver(GetLevel());
    if (playing && IsOwned() && m_broken && GetState() == kWorking && m_repairPopup)
        m_repairPopup->SetMaterialCost(m_repairMaterials);
    cBuilding::Update(dt);
    // A broken building adds too: the subclasses earn nothing while broken.
    iGamePanel* panel = cGameSide::Get().panel;
    if (playing && panel && IsOwned() && GetState() == kWorking)
        panel->SetIncomeTotal(panel->GetIncomeTotal() + GetIncome());
}

// Breakdown and repair.

void cUnstableBuilding::Break() {
    if (GetSelected() == this)
        DeselectBuilding();
    UpdateIncomeDisplay(false);
    if (cGameLevel* level = GetLevel())
        level->PlaySound("break");
    SetShown(FindByPath(kRepairSign), true);
    if (m_repairPopup) {
        m_repairPopup->SetMaterialCost(m_repairMaterials);
        m_repairPopup->SetValueText(m_repairWorkers);
    }
    // Set before RefreshWarning, so that AnyBroken already includes this building if the warning
    // asks for it.
    m_broken = true;
    LOG_MSG("%s%s\n", kBrokenLine, GetName().c_str());
    ShowBubble();
    RefreshWarning();
}

bool cUnstableBuilding::CanAffordRepair() const {
    const cGameProfile* profile = cGameSide::Get().profile;
    // Having exactly the amount needed is enough; without a profile nothing can be afforded.
    return profile && profile->m_materials >= m_repairMaterials && profile->m_workers >= m_repairWorkers;
}

void cUnstableBuilding::RepairIfAffordable() {
    if (!m_broken || !CanAffordRepair())
        return;
    StartRepair();
    DeselectBuilding();
}

// Binding the panel is itself the order to repair: a broken building whose cost is covered starts
// at once, without a button.
void cUnstableBuilding::BindPanelActions() { RepairIfAffordable(); }

// Tests neither the cost nor whether the building is broken; RepairIfAffordable does so before
// calling.
void cUnstableBuilding::StartRepair() {
    DeselectBuilding();
    m_processSound = "upgrade_process";
    // Materials are paid at the start, while the workers are passed to the process. m_broken is
    // left set, as OnProcessComplete relies on it.
    ChangeMaterials(-m_repairMaterials);
    HideBubble();
    const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
    const float factor = GetLevel() ? GetLevel()->GetRepairTimeFactor() : 1.0f;
    // The level's factor scales the kind's time: 20 seconds at a factor of 0.5 take 10. Without a
    // level the factor is 1.
    StartProcess(catalogue ? catalogue->GetBar(cBuildingManager::kRepairingBar) : nullptr, m_repairWorkers,
                 m_repairTime * factor);
    if (iGamePanel* panel = cGameSide::Get().panel) {
        panel->SetFrozen(false);
        panel->HideBuildingPage();
    }
}

void cUnstableBuilding::OnProcessStart() {
    if (GetState() == kUnderConstruction)
        ShowCellTypeChildren(false);
}

void cUnstableBuilding::OnProcessComplete() {
    // Asked before the base class handles the end, since that may move the building out of this
    // state.
    if (GetState() == kUnderConstruction)
        ShowCellTypeChildren(true);
    // Whatever process ends while the building is broken was its repair;
    // a break the script asks for as the process ends (OnBuildComplete,
    // say) is not.
    const bool repaired = m_broken;
    cBuilding::OnProcessComplete();
    // The flag is tested again so that EndRepair does not run if the base call has already cleared
    // it. If the building broke only during that call, repaired is false and it stays broken.
    if (repaired && m_broken)
        EndRepair();
}

void cUnstableBuilding::EndRepair() {
    if (IsOwned())
        UpdateIncomeDisplay(true);
    // Cleared before the warning is refreshed and before the script is called, so a break from
    // OnRepairComplete is not wiped out.
    m_broken = false;
    LOG_MSG("%s%s\n", kRepairedLine, GetName().c_str());
    m_breakTimer = 0.0f;
    SetShown(FindByPath(kRepairSign), false);
    PlayBoth("repair_end");
    cSoundHandle sound;
    sound.SetByName("remont_end");
    // Played only if the name led to a sound.
    if (sound)
        cSoundPlayer::Instance()->PlayEffect(sound, false, 0.0f, 1.0f);
    RefreshWarning();
    // Last: the script may break the building again at once.
    if (cGameLevel* level = GetLevel())
        level->CallScript("OnRepairComplete", this);
}

// The repair bubble: appears, works, disappears, each step once its
// animation has ended.

bool cUnstableBuilding::BubblePlays(const char* animation) const {
    // Either kind of animation still running counts as playing, so a step waits for the longer of
    // the two.
    return m_bubble->Animator().IsPlayingClip(animation) || m_bubble->Motion().IsPlayingMotion(animation);
}

void cUnstableBuilding::ShowBubble() {
    m_bubble->SetVisible(true);
    m_bubble->Motion().Play("appear");
    m_bubble->Animator().PlayClip("appear");
    m_bubbleState = kBubbleAppearing;
}

void cUnstableBuilding::HideBubble() {
    m_bubble->Animator().PlayClip("disappear");
    m_bubble->Motion().Play("disappear");
    // Cuts in from whatever state the bubble is in; StepBubble hides it once "disappear" has
    // ended.
    m_bubbleState = kBubbleDisappearing;
}

void cUnstableBuilding::StepBubble() {
    // What each state waits for, and what then plays.
    struct sStep {
        const char* waitsFor;
        const char* next; // null: hide
        int nextState;
    };
    // After Break the state is 1: when "appear" ends, "working" plays and the state is 2; when
    // that ends, "disappear" plays in state 3; after it the bubble is hidden in state 0, whose
    // null waitsFor makes StepBubble return at once. A "working" animation that loops holds state
    // 2 until HideBubble.
    static const sStep kSteps[] = {{nullptr, nullptr, kBubbleHidden},
                                   {"appear", "working", kBubbleWorking},
                                   {"working", "disappear", kBubbleDisappearing},
                                   {"disappear", nullptr, kBubbleHidden}};
    const sStep& step = kSteps[m_bubbleState];
    if (!step.waitsFor || BubblePlays(step.waitsFor))
        return;
    if (step.next) {
        m_bubble->Animator().PlayClip(step.next);
        m_bubble->Motion().Play(step.next);
    } else {
        m_bubble->SetVisible(false);
    }
    m_bubbleState = step.nextState;
}
