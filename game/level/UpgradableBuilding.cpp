/*
 * Adds paid upgrades to a building that can also break down. A click on the page's button reaches
 * StartUpgrade, which checks the limit and the stock, takes the materials and starts a timed
 * process. OnProcessComplete then raises the level by one through SetLevel, which also sets the
 * badges. Two flags link these steps: m_upgrading marks the running process as an upgrade, and
 * m_levelChanged asks SetLevel to animate the new badge. m_upgradeLevel stays within 0..3 and is
 * the index into the cost tables.
 */
#include "game/level/UpgradableBuilding.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/level/KindAttributes.h"
#include "game/progress/GameProfile.h"

namespace {

const char* const kBadges[] = {"level_1", "level_2", "level_3"};

iBuildingInfoPage* Page() {
    iGamePanel* panel = cGameSide::Get().panel;
    return panel ? panel->GetInfoPage() : nullptr;
}

} // namespace

cUpgradableBuilding::cUpgradableBuilding(const std::string& name, cGameObject* owner) : cUnstableBuilding(name, owner) {
    const char* const materials[] = {"materials_1", "materials_2", "materials_3"};
    const char* const workers[] = {"worker_1", "worker_2", "worker_3"};
    // Entry i is the price of going from level i to i + 1, so the current level is the index of
    // the next upgrade.
    for (int i = 0; i < 3; ++i)
        m_upgradeMaterials[i] = KindCount(m_kind, materials[i], i + 1);
    for (int i = 0; i < 3; ++i)
        m_upgradeWorkers[i] = KindCount(m_kind, workers[i], i + 1);
    // Text without a leading number becomes 0, and SetLevel clamps the rest, so "7" gives level 3.
    Properties().BindFunctionProperty("upgrade",
                                      [this](const std::string& text) { SetLevel(std::atoi(text.c_str())); });
}

void cUpgradableBuilding::OnCreated() {
    cUnstableBuilding::OnCreated();
    cGameObject* info = FindChild("info");
    if (info)
        info->SetVisible(true);
    if (!info || !info->FindChild(kBadges[0]))
        LOG_MSG("Missing level_1 : %s", GetName().c_str());
    for (const char* badge : kBadges)
        if (cGameObject* shown = info ? info->FindChild(badge) : nullptr)
            shown->SetVisible(false);
    PlayBoth("show");
}

void cUpgradableBuilding::SetLevel(int level) {
    HideRange();
    if (level < 0 || level > kMaxLevel)
        LOG_WARN("Building \"%s\": upgrade level %i is outside 0..%i, clamped", GetName().c_str(), level, kMaxLevel);
    m_upgradeLevel = std::clamp(level, 0, kMaxLevel);
    cGameObject* info = FindChild("info");
    for (int k = 1; k <= kMaxLevel; ++k) {
        cGameObject* badge = info ? info->FindChild(kBadges[k - 1]) : nullptr;
        if (!badge)
            continue;
        const bool shown = m_upgradeLevel >= k;
        // Only StartUpgrade sets m_levelChanged, so a level set while no upgrade runs shows its
        // badges without animation. The visibility test has to precede SetVisible below: going
        // from 1 to 2 animates level_2 but not level_1.
        if (m_levelChanged && shown && !badge->IsVisible()) {
            badge->Animator().PlayClip("appear");
            badge->Motion().Play("appear");
        }
        badge->SetVisible(shown);
    }
    m_levelChanged = false;
}

// Upgrading.

bool cUpgradableBuilding::CanAffordUpgrade() const {
    const cGameProfile* profile = cGameSide::Get().profile;
    // The level test comes first because level 3 would index past the three costs.
    return m_upgradeLevel < kMaxLevel && profile && profile->m_materials >= m_upgradeMaterials[m_upgradeLevel] &&
           profile->m_workers >= m_upgradeWorkers[m_upgradeLevel];
}

bool cUpgradableBuilding::StartUpgrade() {
    const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
    // With no catalogue the limit is 0, which refuses every level, so the pointer is not null once
    // the check below has passed.
    const int limit = catalogue ? catalogue->GetUpgradeLimit(GetName()) : 0;
    if (m_upgradeLevel >= std::min(limit, kMaxLevel) || !CanAffordUpgrade() || m_upgrading) {
        LOG_WARN("Building \"%s\" at level %i (limit %i) is not upgraded: no further level or not enough stock",
                 GetName().c_str(), m_upgradeLevel, limit);
        return false;
    }
    DeselectBuilding();
    m_processSound = "upgrade_process";
    PlayBoth("upgrade_prepare");
    // Materials are taken at the start, at the old level's price; the level rises only when the
    // process completes.
    ChangeMaterials(-m_upgradeMaterials[m_upgradeLevel]);
    const float factor = GetLevel() ? GetLevel()->GetUpgradeTimeFactor() : 1.0f;
    const float seconds = (m_kind ? m_kind->building_time : 0.0f) * factor;
    StartProcess(catalogue->GetBar(cBuildingManager::kUpgradingBar), m_upgradeWorkers[m_upgradeLevel], seconds);
    m_upgrading = true;
    m_levelChanged = true;
    if (iGamePanel* panel = cGameSide::Get().panel) {
        panel->SetFrozen(false);
        panel->HideBuildingPage();
    }
    return true;
}

void cUpgradableBuilding::OnProcessComplete() {
    cUnstableBuilding::OnProcessComplete();
    // Other processes, such as a repair, end here too; m_upgrading tells an upgrade apart.
    if (!m_upgrading || IsBroken())
        return;
    PlayBoth("done");
    m_upgrading = false;
    SetLevel(m_upgradeLevel + 1);
    LOG_MSG("%s%s at level %i\n", kUpgradeCompleteLine, GetName().c_str(), m_upgradeLevel);
    if (cGameLevel* level = GetLevel()) {
        level->CallScript("OnUpgradeComplete", this);
        level->PlaySound("process_done");
    }
}

// The building page.

void cUpgradableBuilding::BindPanelActions() {
    if (iBuildingInfoPage* page = Page())
        page->BindButton("upgrade", MakeDelegate(this, &cUpgradableBuilding::OnUpgradeClicked));
    RepairIfAffordable();
}

void cUpgradableBuilding::RefreshPanel() {
    if (IsBroken())
        return;
    iBuildingInfoPage* page = Page();
    if (page && GetSelected() == this && m_upgradeLevel < kMaxLevel)
        if (iActionPopup* popup = page->GetPopup(eInfoPopup::kUpgrade)) {
            popup->SetUpgradeMaterials(m_upgradeMaterials[m_upgradeLevel]);
            popup->SetUpgradeWorkers(m_upgradeWorkers[m_upgradeLevel]);
        }
    const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
    const int allowed = catalogue ? catalogue->GetUpgradeLimit(GetName()) : 0;
    ShowBuildingRow(m_upgradeLevel < allowed, CanAffordUpgrade());
}

// Values.

int cUpgradableBuilding::GetMaterialsValue() const {
    // Built with 4 materials and upgraded twice at costs 1 and 2, the building is worth 4 + 1 + 2
    // = 7.
    int value = m_kind ? m_kind->materials : 0;
    for (int level = 1; level <= m_upgradeLevel; ++level)
        value += m_upgradeMaterials[level - 1];
    return value;
}

// The index is the level itself, 0..3, so the kind's table needs four entries.
int cUpgradableBuilding::GetValue() const { return m_kind ? m_kind->upgrade_cost[m_upgradeLevel] : 0; }

void cUpgradableBuilding::HideDecorations() {
    if (cGameObject* info = FindChild("info"))
        info->SetVisible(false);
}

bool cUpgradableBuilding::IsActionAllowed(const std::string& name, int value) const {
    // Only the name "upgrade" is restricted: at level 2, values up to 2 pass and 3 does not.
    return name != "upgrade" || m_upgradeLevel >= value;
}
