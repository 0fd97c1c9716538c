#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/math/BoundBox.h"
#include "game/level/GameSide.h"
#include "game/level/UpgradableBuilding.h"

// An upgradable building that earns its kind's income for every guest of
// the owned, working hotels its range covers. The range is a child of the
// model per level ("range_0".."range_3"), so an upgrade widens it; the
// selected one highlights the hotels it covers. No cell bonus applies. Its
// bubble ("income_popup_1") shows its name, level and income while the
// player points at it, and follows the guests in range.
//
// Threads: main thread only.
class cIncomeBuilding : public cUpgradableBuilding, public iBubbleFacts {
public:
    cIncomeBuilding(const std::string& name, cGameObject* owner);
    ~cIncomeBuilding() override;
    static cBuilding* Create(const std::string& kind, cGameObject* owner);

    void OnCreated() override;
    void Update(float dt) override;
    void BindPanelActions() override;
    void RefreshPanel() override;
    void OnDeselect() override { HideRange(); }
    int GetButtonIndex() const override;
    using cBuilding::ShowRange;
    void ShowRange() override;
    void HideRange() override;
    void FillInfo() override;
    int GetIncome() const override;
    int GetShownIncome() const override;

    // iBubbleFacts: the income, and what it earns while it works.
    int GetUpgradeLevel() const override { return m_upgradeLevel; }
    int GetCurrentIncome() const override { return GetIncome(); }
    int GetInfoIncome() const override { return GetShownIncome(); }

    // The guests of the level's owned hotels inside the current range. The
    // range's child areas are gathered once per count, not once per hotel.
    int CountGuestsInRange();
    int GetQuantity() const { return m_quantity; }
    // The range of the current level; null when the model has none.
    cGameObject* GetRange() const { return m_ranges[m_upgradeLevel]; }

private:
    int KindIncome() const;
    void RefreshBubble();

    std::unique_ptr<iInfoBubble> m_infoBubble;
    cGameObject* m_ranges[4] = {};
    cGameObject* m_quantitySign = nullptr; // "quantity", the guests in range
    int m_quantity = 0;
    bool m_incomeShown = true;
    std::vector<cBoundBox> m_rangeAreas; // reused by every count
};
