#pragma once
#include <string>

#include "game/level/GameSide.h"

class cBuildingActionPopup;
class cGamePanel;
class cHintManager;

// Page 6 of the game panel: what the player can do with the building he
// selected on the map. Its three rows ("buy", "building" with upgrade, sell
// and remove, "special" for the scripted buildings) show one at a time; the
// buildings bind the buttons and fill the five information objects and the
// cost popups when they are selected. Opening the page remembers the page
// shown before, and closing it goes back there.
//
// Main thread only; lives as long as the panel.
class cBuildingInfoPage : public iBuildingInfoPage {
public:
    // Makes the four popups under the hint layer and looks up the rows and
    // information objects of the page (each may be missing).
    void Init(cGamePanel* panel, cGameObject* page, cHintManager* hints);

    cBuilding* GetBuilding() const override { return m_building; }
    void SetBuilding(cBuilding* building) override { m_building = building; }
    cGameObject* GetInfoObject(eInfoObject which) override;
    cGameObject* GetRow(eInfoRow which) override;
    iActionPopup* GetPopup(eInfoPopup which) override;
    void BindButton(const std::string& button, const cDelegatePtr& handler) override;
    void ShowButton(const std::string& button, bool visible, bool enabled) override;
    // False never: a building without actions keeps the page shown before.
    bool Open() override;
    void Close() override;
    void RegisterForChild(cGameObject* popup, const std::string& job) override;
    // A shown button of the shown page is under the pointer.
    bool IsUnderPointer() const override;

    int GetPreviousPage() const { return m_previousPage; }

private:
    cGameObject* Row(eInfoRow which) const { return m_rows[static_cast<int>(which)]; }
    // The button's row: "buy" for "buy", else "building", else "special"; null when none holds it.
    cGameObject* FindButton(const std::string& button, eInfoRow& row) const;

    cGamePanel* m_panel = nullptr;
    cGameObject* m_page = nullptr;
    cHintManager* m_hints = nullptr;
    cBuilding* m_building = nullptr;
    cBuildingActionPopup* m_popups[4] = {};
    int m_previousPage = 0;
    cGameObject* m_info[5] = {};
    cGameObject* m_rows[3] = {};
};
