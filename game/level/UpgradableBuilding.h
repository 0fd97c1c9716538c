#pragma once
#include <string>

#include "game/level/UnstableBuilding.h"

// An unstable building the player raises through three levels above its
// built state, as far as the researches allow (the catalogue's upgrade
// limit). Each upgrade costs materials and workers and runs a bar; badges
// "info/level_1".."level_3" show the level reached. The level settings and
// the script set a level directly through the property "upgrade" (0..3;
// anything outside is clamped).
//
// Threads: main thread only.
class cUpgradableBuilding : public cUnstableBuilding {
public:
    static constexpr int kMaxLevel = 3;
    // Logged when an upgrade is done, followed by the kind and the level.
    static constexpr const char* kUpgradeCompleteLine = "Upgrade complete: ";

    cUpgradableBuilding(const std::string& name, cGameObject* owner);

    void OnCreated() override;
    void OnProcessComplete() override;
    void BindPanelActions() override;
    void RefreshPanel() override;
    int GetMaterialsValue() const override;
    int GetValue() const override;
    void HideDecorations() override;
    // "upgrade": the level is at least value.
    bool IsActionAllowed(const std::string& name, int value) const override;

    // Starts the upgrade to the next level; refused (false, logged) at the
    // top level, beyond the research limit or short of stock.
    bool StartUpgrade();
    void SetLevel(int level);

    int GetLevelReached() const { return m_upgradeLevel; }
    bool IsUpgrading() const { return m_upgrading; }
    // Materials and workers of the upgrade from level (0..2) to the next.
    int GetUpgradeMaterials(int level) const { return m_upgradeMaterials[level]; }
    int GetUpgradeWorkers(int level) const { return m_upgradeWorkers[level]; }
    // The next upgrade is below the limit and the stock covers it.
    bool CanAffordUpgrade() const;

protected:
    int m_upgradeLevel = 0;

private:
    void OnUpgradeClicked() { StartUpgrade(); }

    bool m_levelChanged = false;
    int m_upgradeMaterials[3] = {1, 2, 3};
    int m_upgradeWorkers[3] = {1, 2, 3};
    bool m_upgrading = false;
};
