#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cGameForm;
class cGameObject;
class cGameProfile;

// The research tree on the global panel: one button per research of the
// player's current group, bought level by level with research points. It
// reads and changes the current progress profile only; the groups, names and
// prices come from the research list.
//
// Children of the panel it uses (from the scene "global_panel"):
//   line/upg_button_0, line/upg_button_1, ... : the buttons; each has "title"
//     (its "text_id" becomes the research), "cost", "done", "no_stars",
//     "star" (motion "progress" posed at the levels bought, in seconds) and
//     "progress_bar" (clip "upgrade_progress" posed at levels / 3); the first
//     texture of its model shows the picture "upg_" + research;
//   line/bubble with "title": the hover bubble;
//   line/arrow: the pointer at the research a closed location lacks (motion
//     "arrow").
// It adds "line/research_sfx" from the scene "research_sfx" (clip and motion
// "research_buy" at the bought button).
//
// A group with fewer names than buttons hides the buttons it has no name for.
//
// Main thread only.
class cResearchTree {
public:
    static constexpr const char* kButtonPrefix = "upg_button_";
    static constexpr const char* kEffectScene = "research_sfx";
    static constexpr const char* kBuyEffect = "research_buy";
    static constexpr const char* kPicturePrefix = "upg_";

    // panel: the form whose "line" holds the tree; onPurchase runs after each
    // purchase (the panel fires its "on_increase_income").
    cResearchTree(cGameForm& panel, std::function<void()> onPurchase);

    // The display from the profile; first opens the next group (one per
    // refresh) when every research of the current one is complete and the
    // highest location with a cup reaches an opens_after of that group.
    void Refresh();

    // A research button's on_click: pays the price of the next level and
    // raises the level. The button is enabled only when that is affordable.
    void OnResearchClick(cGameObject* button);
    void OnResearchOver(cGameObject* button);
    void OnResearchOut(cGameObject* button);
    // A click on a closed location (its "check1" and "check2" texts hold
    // requirements after their first word): the arrow points at the button
    // of the first research it lacks that the current group shows. False
    // when no shown button answers.
    bool PointAtMissingResearch(cGameObject* location);
    void HideArrow();
    // Hidden, the tree shows no button, bubble or arrow, whatever a refresh
    // finds, until it is shown again: a window over the map (the award room)
    // would otherwise have the buttons drawn over its corner.
    void SetHidden(bool hidden);
    bool IsHidden() const { return m_hidden; }

    const std::vector<cGameObject*>& GetButtons() const { return m_buttons; }
    cGameObject* GetEffect() const { return m_effect; }
    // The name the button stands for now; "" for a button beyond the group.
    std::string NameAt(const cGameObject* button) const;

private:
    void Build();
    void RefreshButton(cGameObject* button, const std::string& name, const cGameProfile& profile);
    void OpenNextGroup(cGameProfile& profile) const;
    int IndexOf(const cGameObject* button) const;

    cGameForm& m_panel;
    std::function<void()> m_onPurchase;
    cGameObject* m_arrow = nullptr;
    // The button the arrow stands over while it shows.
    cGameObject* m_arrowTarget = nullptr;
    cGameObject* m_bubble = nullptr;
    cGameObject* m_effect = nullptr;
    std::vector<cGameObject*> m_buttons;
    // The names of the current group as last refreshed.
    std::vector<std::string> m_names;
    bool m_hidden = false;
};
