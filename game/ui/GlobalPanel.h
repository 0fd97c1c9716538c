#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/GameForm.h"
#include "game/level/GameSide.h"
#include "game/progress/GameProfile.h"
#include "game/ui/ResearchTree.h"

// The head-up panel over the levels map: the map money, the total income of
// the locations, the research points and the time left until the map money
// reaches ten million, and the income the map pays every 30 seconds. It
// lives for the whole run; the application calls UpdateIncome every frame
// while a player is current.
//
// Children it reads (built from the scene "global_panel"):
//   line/income, line/money_icon/money, line/time, line/research_points (texts),
//   line/arrow and line/bubble (hidden at first), line/dollar/money (the gain
//   popup's text, optional), line/build (shown from the third location with a
//   cup on), line/start, line/bonus/..., menu.
// The form's own clip "income" shows the pay cycle; its motion and clip
// "map_income_sfx" play when the income rose.
//
// Events: "on_increase_income" after every payment and every research bought.
//
// Input: a press on a shown character is reported to the quests
// (cPlayerGate::ClickCharacter); the panel's buttons react only while
// cPlayerGate lets the player act; otherwise the panel swallows the clicks.
//
// The research tree of the player's current group lies on "line" (see
// ResearchTree.h).
//
// Main thread only (built on the loading thread and handed over through the
// scene manager's queue when a parent is given).
class cGlobalPanel : public cGameForm, public iGlobalPanel {
public:
    static constexpr const char* kFormName = "global_panel";
    static constexpr const char* kSceneName = "global_panel";
    static constexpr const char* kIncreaseIncomeEvent = "on_increase_income";
    static constexpr float kIncomePeriod = 30.0f;
    static constexpr double kTargetWealth = 10000000.0;
    static constexpr const char* kCharactersScene = "characters";
    // Depths of the characters and of their dialog bubbles.
    static constexpr float kCharacterDepth = -500.0f;
    static constexpr float kBubbleDepth = -50.0f;

    // While the technologies screen is open the levels map keeps its
    // location buttons hidden.
    static inline bool s_technologiesOpen = false;

    cGlobalPanel(const std::string& name, cGameObject* parent);
    ~cGlobalPanel() override;

    // The per-frame work of the map's economy (nothing without a current
    // player): the texts follow the profile, the income timer runs and pays
    // the total income into the map money every 30 seconds, the time text
    // counts down and the "income" clip shows the cycle.
    void UpdateIncome(float seconds);

    void Show() override;
    // The gain popup when the income rose since it last ran.
    void Update(float dt) override;
    bool OnInput() override;
    // Entering the working state shows the bubbles asked for meanwhile.
    void OnStateChanged(int state) override;

    bool IsVisible() const override { return cGameObject::IsVisible(); }
    // The enabled characters into their slots, in order; a character the
    // scene lacks, or one beyond the slots, is not shown.
    void RefreshCharacters() override;
    // "_r" in the first three slots, "_l" after, "" when not shown.
    std::string GetCharacterSide(const std::string& character) const override;
    // Shows the bubble at the character's slot; while the panel is not
    // working it waits, in order, until the panel is.
    void ShowCharacterBubble(cGameForm* form, const std::string& character) override;

    // The countdown as the time text shows it: hours, then minutes and
    // seconds of two digits ("1:05:09"). Negative and non-finite seconds
    // read as 0.
    static std::string FormatCountdown(double seconds);
    // Seconds until the money reaches ten million at this income per 30 s,
    // not below 0; negative when there is no countdown (income of 0 or less).
    static double SecondsToTarget(int32_t wealth, int32_t income, float timer);

    float GetShownTime() const { return m_shownTime; }

    // Research tree: rebuilt from the profile on show and after a purchase.
    void RefreshResearchTree();
    cResearchTree& GetResearchTree() { return *m_tree; }
    // The levels map's "on_click_disabled_level": for a location the map
    // knows, the arrow points at the research of the current group it lacks.
    void OnDisabledLevelClick(cGameObject* location);
    // Whether a name is a location of the levels map (set by the shell).
    void SetLocationTest(std::function<bool(const std::string&)> isLocation) { m_isLocation = std::move(isLocation); }

private:
    void WriteNumber(cGameObject* text, int32_t value);
    void WriteTime(const cGameProfile& profile);
    void ShowIncomeGain();
    void BuildCharacters();
    // The slot the character stands in; -1 when it is not shown.
    int FindOccupiedSlot(const std::string& character) const;

    cGameObject* m_incomeText = nullptr;
    cGameObject* m_moneyText = nullptr;
    cGameObject* m_timeText = nullptr;
    cGameObject* m_pointsText = nullptr;
    cGameObject* m_arrow = nullptr;
    cGameObject* m_bubble = nullptr;
    std::vector<cGameObject*> m_characters;
    std::vector<cGameObject*> m_slots;
    std::vector<cGameObject*> m_occupants; // by slot; null for none
    // Bubbles asked for while the panel was not working, by handle.
    std::vector<std::pair<std::string, int32_t>> m_bubbleQueue;
    const cGameProfile* m_lastProfile = nullptr;
    int32_t m_incomeAtLastGain = 0;
    float m_shownTime = -1.0f;
    // The time text's own key in the scene, shown until a countdown is written.
    std::string m_timeSceneKey;
    int32_t m_shownIncome = -1;
    int32_t m_shownMoney = -1;
    int32_t m_shownPoints = -1;
    // Research tree and character clicks
    std::unique_ptr<cResearchTree> m_tree;
    std::function<bool(const std::string&)> m_isLocation;
    void ReportCharacterClick();
};
