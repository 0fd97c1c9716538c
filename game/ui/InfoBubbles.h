#pragma once
#include <memory>
#include <string>

#include "framework/dialogs/HintWindow.h"
#include "game/level/GameSide.h"

// The bubbles that come up beside a hotel, an income building or a cloud of
// the levels map while the pointer rests on it. Each is a hint window its
// owner makes once; the hint machinery shows it beside the object pointed
// at, and the bubble fills its texts after placing itself.
//
// Main thread only.

// The hotel's bubble (scene "hotel_popup_1"): under "back" the building's
// name, the upgrade stars "upgrade_3" (level > 0), "upgrade_2" (> 1),
// "upgrade_1" (> 2), "cur_income" (what it earns now, or "0/" and what it
// would earn full) and "tourist" ("guests / capacity").
class cHotelInfoBubble : public cHintWindow {
public:
    static constexpr const char* kSceneName = "hotel_popup_1";

    // building: the subject (its name is the name's text key); facts: what
    // the texts show. Neither is owned; both outlive the bubble (the
    // building is normally its parent).
    cHotelInfoBubble(const std::string& formName, cGameObject* parent, cGameObject* building,
                     const iBubbleFacts* facts);
    void ShowNextTo(cGameObject* target) override;
    void UpdateTexts();

    // The income of a full hotel: the income per guest at the level (taken
    // within 0..3) times the capacity times (bonus + 1), whole part.
    static int FullIncome(const iBubbleFacts& facts);
    // "cur_income": the current income, or "0" / "0/full" while it earns nothing.
    static std::string IncomeText(const iBubbleFacts& facts);

private:
    cGameObject* m_building;
    const iBubbleFacts* m_facts;
    cGameObject* m_name = nullptr;
    cGameObject* m_stars[3] = {};
    cGameObject* m_income = nullptr;
    cGameObject* m_tourists = nullptr;
};

// The income building's bubble (scene "income_popup_1"): under "back" the
// name, "m" (the income, with its "plus" mark) and the upgrade stars.
class cIncomeInfoBubble : public cHintWindow {
public:
    static constexpr const char* kSceneName = "income_popup_1";

    cIncomeInfoBubble(const std::string& formName, cGameObject* parent, cGameObject* building,
                      const iBubbleFacts* facts);
    void ShowNextTo(cGameObject* target) override;
    void UpdateTexts();

private:
    cGameObject* m_building;
    const iBubbleFacts* m_facts;
    cGameObject* m_name = nullptr;
    cGameObject* m_stars[3] = {};
    cGameObject* m_money = nullptr;
    cGameObject* m_plus = nullptr;
};

// The bubble over a cloud of the levels map (scene "clouds_bubble"): its
// "bubble/text" names the zone pointed at (text key: the zone's name + "_name").
class cCloudsBubble : public cHintWindow {
public:
    static constexpr const char* kSceneName = "clouds_bubble";

    explicit cCloudsBubble(cGameObject* parent);
    void ShowNextTo(cGameObject* target) override;
};

// The level's handle on a building's bubble: the bubble lives in the scene
// under the building; dropping the handle takes it away (unless the scene
// took it first).
std::unique_ptr<iInfoBubble> MakeHotelInfoBubble(cGameObject* building, const iBubbleFacts* facts);
std::unique_ptr<iInfoBubble> MakeIncomeInfoBubble(cGameObject* building, const iBubbleFacts* facts);
