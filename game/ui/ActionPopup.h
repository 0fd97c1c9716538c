#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework/dialogs/HintWindow.h"
#include "game/level/GameSide.h"

// The small window beside a building action's button (buy, demolish, sell,
// repair, upgrade) that shows what the action costs or brings. The building
// the player selected fills it through the setters; a cost the player cannot
// pay is drawn in the warning font.
//
// Several popups share a form name (the building page's buy and sell popups
// are both "repair"), so nothing looks a popup up by its name: the owners
// keep the pointers.
//
// Main thread only.
class cBuildingActionPopup : public cHintWindow, public iActionPopup {
public:
    // The fonts of a cost the player can and cannot pay.
    static constexpr int kPayableFont = 29;
    static constexpr int kUnpayableFont = 31;

    static cBuildingActionPopup* InitBuy(const std::string& formName, cGameObject* parent);
    static cBuildingActionPopup* InitDemolish(const std::string& formName, cGameObject* parent);
    static cBuildingActionPopup* InitSell(const std::string& formName, cGameObject* parent);
    static cBuildingActionPopup* InitRepair(const std::string& formName, cGameObject* parent);
    static cBuildingActionPopup* InitUpgrade(const std::string& formName, cGameObject* parent);

    // "cost" against the level money.
    void SetMoneyCost(int amount) override;
    // "m" against the materials (the repair popup).
    void SetMaterialCost(int materials) override;
    // "m" and "no_material" against the materials (the upgrade popup).
    void SetUpgradeMaterials(int materials) override;
    // "w" and "no_worker" against the workers, not the idle ones.
    void SetUpgradeWorkers(int workers) override;
    // The first value text: "cost", or "w" on the repair popup.
    void SetValueText(int value) override;
    cGameObject* GetWindow() override { return this; }

private:
    cBuildingActionPopup(const std::string& formName, cGameObject* parent);
    static cBuildingActionPopup* Make(const std::string& formName, cGameObject* parent, const char* scene,
                                      float depth);

    cGameObject* m_cost = nullptr;
    cGameObject* m_materials = nullptr;
    cGameObject* m_workers = nullptr;
    cGameObject* m_noMaterial = nullptr;
    cGameObject* m_noWorker = nullptr;
    cGameObject* m_valueText = nullptr;
};

// A popup a building owns: the handle's end takes the window away (through
// the scene's deferred deletion). Calls on a window already gone do nothing.
class cOwnedActionPopup : public iActionPopup {
public:
    explicit cOwnedActionPopup(cBuildingActionPopup* popup);
    ~cOwnedActionPopup() override;
    void SetMoneyCost(int amount) override;
    void SetMaterialCost(int materials) override;
    void SetUpgradeMaterials(int materials) override;
    void SetUpgradeWorkers(int workers) override;
    void SetValueText(int value) override;
    cGameObject* GetWindow() override { return Get(); }

private:
    cBuildingActionPopup* Get() const;
    int32_t m_handle = 0;
};
