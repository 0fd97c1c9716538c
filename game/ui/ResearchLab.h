#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/GameWindow.h"

class cHintManager;
class cResearchTimePopup;
struct ResearchRecord;

// The research lab: the screen on which the player spends research points on
// the blueprints of the building catalogue's research table. A research with
// a time runs (one at a time) while the player plays on; the application
// advances and completes it (the running research lives in the profile). It
// can be finished at once for its second price; a research of time 0 is done
// at the click. The levels map's routes are bought through the same table,
// outright.
//
// Scene "research_lab": "back" holds one item per research, named after it,
// with a "hint" text ("raiting", "income", "hotel" or "bonus": its popup)
// and the optional children "cost" and "done"; each item gains "effect"
// (scene "research_sfx"), "no_stars" (scene "no_stars", "no_stars_big" for
// the big items) and "avail" ("research_available_sfx" or
// "research_available_big_sfx"). Also "back/left", "back/time", "back/rp"
// (the points), "back/name", "back/research_progress", "back/back" (the way
// back), "buy" (finish now), "pictures" (one child per timed research) and
// the popup templates "raiting_info", "hotel_info", "bonus_info",
// "income_info" (hidden). The lab's own clip "income" shows the progress of
// the running research; "main" plays on show.
//
// Every price is research points; nothing is bought that the points do not
// cover, and nothing ends or replaces a running research but its own end.
//
// Main thread only (built on the loading thread outside the tree).
class cResearchLabForm : public cGameWindow {
public:
    static constexpr const char* kFormName = "research_lab";
    static constexpr const char* kSceneName = "research_lab";
    static constexpr float kDepth = -700.0f;
    // The log lines of a research started and of a blueprint or route bought
    // (each ends with its name).
    static constexpr const char* kResearchStartedLine = "Research started: ";
    static constexpr const char* kResearchDoneLine = "Blueprint bought: ";

    cResearchLabForm(const std::string& name, cGameObject* parent);
    ~cResearchLabForm() override;

    // The screens the lab goes between (any may be null): the transition
    // form shown while the lab comes and goes, the levels map that "back"
    // shows again and the global panel hidden meanwhile.
    void SetScreens(cGameForm* effect, cGameForm* levelMap, cGameForm* globalPanel);

    // The points text and every item from the profile.
    void RefreshItems();
    // An item's on_click: starts its research (or completes one of time 0).
    void OnBuy(cGameObject* item);
    // "buy": the running research is done at once for money_fast.
    void OnFinishNow(cGameObject* sender);
    // "back/back": the lab closes and the map comes back.
    void OnBack(cGameObject* sender);
    // The levels map's "on_buy_route" (the route, named as its research): the
    // route is bought outright for money_fast.
    void OnBuyRoute(cGameObject* route);

    void Show() override;
    void Close() override;
    void Update(float dt) override;
    bool OnInput() override;
    bool AppearStep(float dt) override;
    bool DisappearStep(float dt) override;

    cHintManager* GetHints() const { return m_hints; }
    cResearchTimePopup* GetFinishPopup() const { return m_finishPopup; }
    bool IsRunningShown() const { return m_runningShown; }

private:
    void BuildItem(cGameObject* item);
    void RefreshItem(cGameObject* item, const std::string& name, const ResearchRecord& record);
    void ShowRunning();
    void HideRunning();
    void ShowRunningParts(bool shown);
    // The progress bar at that share of the running research (0 ... 1).
    void PoseProgress(float fraction);
    bool IsEffect(int state) const;

    cGameObject* m_back = nullptr;
    cGameObject* m_left = nullptr;
    cGameObject* m_timeText = nullptr;
    cGameObject* m_pointsText = nullptr;
    cGameObject* m_nameText = nullptr;
    cGameObject* m_finish = nullptr;
    cGameObject* m_progress = nullptr;
    cHintManager* m_hints = nullptr;
    cResearchTimePopup* m_finishPopup = nullptr;
    int32_t m_shownPoints = -1;
    bool m_runningShown = false;
    std::string m_shownName;
    std::vector<cGameObject*> m_pictures;
    cGameForm* m_effect = nullptr;
    cGameForm* m_levelMap = nullptr;
    cGameForm* m_globalPanel = nullptr;
};
