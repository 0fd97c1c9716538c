#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/math/BoundBox.h"
#include "engine/scene/GameForm.h"
#include "engine/sound/SoundResource.h"
#include "game/level/GameSide.h"
#include "game/ui/BuildMode.h"
#include "game/ui/BuildingInfoPage.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/ResourceHud.h"

class cGoalsPanel;
class cHintManager;
class cInGameMenu;
class cScriptArgs;

// The form over a running level: the strip of pages with build buttons, the
// page tabs, the resource display, the in-game menu and the hint layer. One
// panel lives for the whole run; each level shows it. It decides when the
// player's clicks reach the level at all (IsBusy, and the quest gate in
// its input pass).
//
// Built from the scene "interface". Every child it drives is looked up
// once; a missing one is logged once by name and left out.
//
// The script functions panel_hide, setupColor, setFreeze and hide_awards
// act on the current instance and do nothing when there is none.
//
// Main thread only.
class cGamePanel : public cGameForm, public iGamePanel {
public:
    static constexpr const char* kFormName = "game_panel";
    static constexpr int kMaterialPage = 4;
    static constexpr int kWorkerPage = 5;
    static constexpr int kInfoPage = 6;
    // GetBuildButtonState's answers.
    static constexpr int kButtonReady = 0;
    static constexpr int kButtonShort = 1;       // short of materials or workers, or excluded
    static constexpr int kButtonUnavailable = 2; // not offered in this level

    cGamePanel();
    ~cGamePanel() override;

    // The one live panel, or null.
    static cGamePanel* GetInstance();

    void Show() override;
    // Also iGamePanel::Close: the form closes and what panel_hide hid shows again.
    void Close() override;
    bool OnInput() override;
    void Update(float dt) override;

    void SelectPage(int index, bool show);
    int GetCurrentPage() const { return m_currentPage; }
    bool IsKindExcluded(const std::string& kind) const { return m_excludedKinds.count(kind) != 0; }
    int GetBuildButtonState(const std::string& button) const;
    bool IsHiddenByScript(const cGameObject* object) const;
    // Colour 0..2 as red, green, blue, alpha.
    const float* GetColour(int colour) const;
    cResourceHud& GetHud() { return m_hud; }
    cInGameMenu* GetMenu() const { return m_menu; }
    const cBoundBox& GetLineBound() const { return m_lineBound; }
    // What hide_awards and each show do to the goals window's blank cover;
    // the goals window installs it.
    void SetGoalsBlankHandler(std::function<void(bool)> handler) { m_setGoalsBlank = std::move(handler); }
    // The form the award window shows after it closes (held by object
    // handle); null when none.
    void SetAwardFollowUp(cGameForm* form);
    cGameForm* GetAwardFollowUp() const;

    // Makes this panel and its resource display the ones the level
    // simulation reads (cGameSide); the destructor takes them out again.
    void InstallIntoGameSide();

    void ShowGoalsBlank(bool shown) {
        if (m_setGoalsBlank)
            m_setGoalsBlank(shown);
    }

    // iGamePanel
    void SetLevel(cGameLevel* level) override;
    cGameLevel* GetLevel() const override;
    bool IsFrozen() const override { return m_frozen; }
    void SetFrozen(bool frozen) override;
    // A completed level stays frozen with no "start" to leave it by.
    void HideStartButton() override;
    void SetLocked(bool locked) override;
    void SetEnabled(bool enabled) override { cGameForm::SetEnabled(enabled); }
    bool IsBusy() const override;
    void SelectFirstPage() override;
    void ResetForLevel() override;
    void RefreshPages() override;
    void MarkPagesForRefresh() override { m_hud.SetPagesRefreshNeeded(true); }
    void HideBuildingPage() override;
    int GetIncomeTotal() const override { return m_hud.GetIncomePerCycle(); }
    void SetIncomeTotal(int total) override { m_hud.SetIncomePerCycle(total); }
    int GetTourists() const override { return m_hud.GetTourists(); }
    void SetTourists(int tourists) override { m_hud.SetTourists(tourists); }
    int GetCapacity() const override { return m_hud.GetCapacity(); }
    void SetCapacity(int capacity) override { m_hud.SetCapacity(capacity); }
    void SetMedalTimes(float gold, float silver, float bronze) override;
    float GetMedalTime(int medal) const override { return m_hud.GetMedalTime(medal); }
    eBuildTool GetBuildTool() const override { return m_buildMode.GetTool(); }
    const BuildingKind* GetKindInPlacement() const override;
    cBoundBox GetGhostBox() const override { return m_buildMode.GetGhostBox(); }
    bool IsPointerHintShown() const override { return m_pointerHint; }
    void ClearPointerHint() override { m_pointerHint = false; }
    void SetPointerHint(bool shown) { m_pointerHint = shown; }
    cGameObject* GetHintLayer() override;
    // The top of "strip", the band that holds the pages.
    float GetAreaTop() const override;
    float GetAreaCeiling() const override;
    void BindEvent(const std::string& event, const cDelegatePtr& handler) override;
    iInGameMenu* GetInGameMenu() override;
    iBuildingInfoPage* GetInfoPage() override { return &m_infoPage; }

    // The build tool: "remove" toggles demolition; a right click, a page tab
    // or StopBuildMode leaves it.
    void StopBuildMode();

    // Click handlers.
    void OnPageButtonClick(cGameObject* button);
    void OnRemoveClick(cGameObject* sender);
    void OnMenuClick(cGameObject* sender);
    void OnStartClick(cGameObject* sender);

    // The script functions' work, for the script bindings and for callers in C++.
    void HideByScript(const std::vector<std::string>& paths);
    // "A R G B" (floats) into colour 0..2; numbers missing or unreadable keep
    // the colour's old values.
    void SetColourFromText(int colour, const std::string& text);

    // Goals window and goal rows.
    cGoalsPanel& GetGoals() { return *m_goalsPanel; }

private:
    cGameObject* Find(const std::string& path);
    void CollectBuildButtons();
    void RegisterScriptFunctions();
    void RefreshPage(int index);
    void ShowOnlyPage(int index);
    void OnGreyedButtonClick(cGameObject* button);
    void ShowArrow(const char* arrow, cGameObject* at) const;
    void PlayBoth(const std::string& name);
    // The display's warning weighs the hotels and the unstable buildings of
    // the level served; nothing without one.
    void InstallWarningSources();

    cResourceHud m_hud;
    cInGameMenu* m_menu = nullptr;
    cHintManager* m_hintManager = nullptr;
    std::vector<cGameObject*> m_pages;
    std::vector<cGameObject*> m_pageButtons;
    std::vector<cGameObject*> m_pageBacks;
    std::vector<cSoundHandle> m_clickSounds;
    std::vector<cGameObject*> m_buildButtons;
    std::vector<cGameObject*> m_hiddenByScript;
    std::set<std::string> m_excludedKinds;
    cGameObject* m_preload = nullptr;
    cGameObject* m_line = nullptr;
    cGameObject* m_start = nullptr;
    cGameObject* m_moneyIcon = nullptr;
    cGameObject* m_goals[3] = {};
    float m_colours[3][4];
    cBoundBox m_lineBound;
    int m_currentPage = 0;
    bool m_locked = false;
    bool m_frozen = false;
    bool m_pointerHint = false;
    int32_t m_level = 0;
    int32_t m_awardFollowUp = 0;
    std::function<void(bool)> m_setGoalsBlank;
    // Goals window and goal rows.
    std::unique_ptr<cGoalsPanel> m_goalsPanel;

    // Build mode, the building page and the buildings' popups.
public:
    cBuildMode& GetBuildMode() { return m_buildMode; }
    cBuildingInfoPage& GetBuildingInfoPage() { return m_infoPage; }

private:
    void OnDisabledButtonClick(cGameObject* button);
    cBuildMode m_buildMode;
    cBuildingInfoPage m_infoPage;
    cActionPopupFactory m_popupFactory;
};
