#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/level/BreakableBuilding.h"
#include "game/level/Building.h"
#include "game/level/BuildingRegistry.h"

// A building that earns money while owned and working, raised by a bonus
// for the cell types under it; it breaks down (a sign on the model, a repair
// bubble with its popup) and is repaired for materials and workers through a
// process with a bar like any other. Every live one is listed in a
// process-wide registry (the breakdown event and the display's warning walk
// it, one level at a time).
//
// Kinds made this way are the hotels and the income buildings, which replace
// GetIncome.
//
// Threads: main thread only.
class cUnstableBuilding : public cBuilding, public iBreakableBuilding {
public:
    // Repair defaults for a kind that names none.
    static constexpr int kDefaultRepairMaterials = 2;
    static constexpr int kDefaultRepairWorkers = 1;
    static constexpr float kDefaultRepairTime = 5.0f;
    static constexpr float kDefaultRepairPercent = 20.0f;
    // Followed by the kind's name.
    static constexpr const char* kBrokenLine = "Breakdown: ";
    static constexpr const char* kRepairedLine = "Repair complete: ";

    cUnstableBuilding(const std::string& name, cGameObject* owner);
    ~cUnstableBuilding() override;

    void OnCreated() override;
    void Update(float dt) override;
    void OnProcessComplete() override;
    void BindPanelActions() override;
    void OnProcessStart() override;
    bool IsBroken() const override { return m_broken; }
    void AddCellType(const std::string& name) override;

    // This frame's income: the kind's income and the cell bonus on it.
    int GetIncome() const override;
    // The income the information texts show (no broken or ownership test).
    virtual int GetShownIncome() const;
    bool NeedsRepair() const override { return m_broken; }
    // The breakdown event leaves a building alone in the frame its repair ended.
    bool IsBreakTimerElapsed() const override { return m_breakTimer < 0.0f; }
    bool IsTouristBuilding() const override { return false; }

    void Break() override;
    // Starts the repair without testing the stock (callers test it).
    void StartRepair();
    // The player has the materials and workers (the total) for a repair.
    bool CanAffordRepair() const;

    float GetCellBonus() const { return m_cellBonus; }
    const std::vector<std::string>& GetCellTypes() const { return m_cellTypes; }
    int GetRepairMaterials() const { return m_repairMaterials; }
    int GetRepairWorkers() const { return m_repairWorkers; }
    float GetRepairTime() const { return m_repairTime; }
    float GetRepairProbability() const { return m_repairProbability; }
    float GetBreakTimer() const { return m_breakTimer; }
    // 0 hidden, 1 appearing, 2 working, 3 disappearing.
    int GetBubbleState() const { return m_bubbleState; }
    cGameObject* GetBubble() const { return m_bubble; }
    iActionPopup* GetRepairPopup() const { return m_repairPopup.get(); }

    // The live unstable buildings of a level, in construction order.
    static std::vector<cUnstableBuilding*> ForLevel(const cGameLevel* level);
    // Some owned building of the level is broken (the display's warning).
    static bool AnyBroken(const cGameLevel* level);
    // The level's play has ended (completed, or left for the map): nothing earns.
    static bool IsPlayOver(const cGameLevel* level);

protected:
    // The base formula: income + trunc(bonus x income).
    int BaseIncome() const;
    void RepairIfAffordable();

private:
    void BuildBubble();
    void ShowBubble();
    void HideBubble();
    void StepBubble();
    void EndRepair();
    void ShowCellTypeChildren(bool show);
    bool BubblePlays(const char* animation) const;

    std::vector<std::string> m_cellTypes;
    float m_cellBonus = 0.0f;
    cGameObject* m_bubble = nullptr; // "repair", a child of the building
    int m_bubbleState = 0;
    std::unique_ptr<iActionPopup> m_repairPopup;
    int m_repairMaterials = kDefaultRepairMaterials;
    int m_repairWorkers = kDefaultRepairWorkers;
    float m_repairTime = kDefaultRepairTime;
    float m_repairProbability = kDefaultRepairPercent / 100.0f;
    float m_breakTimer = -1.0f;
    bool m_broken = false;
};
