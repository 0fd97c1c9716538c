#pragma once
#include <string>

class cGameObject;

// What the game panel and the in-game menu need of the quests: whether the
// player may act, the working arrows that point at a tab or a number, and
// hiding every marker when the level is left. The game main installs the
// quest manager's; with none installed control is always allowed and the
// arrows and markers do nothing.
class iPanelQuests {
public:
    virtual ~iPanelQuests() = default;
    // False while a quest has taken control away.
    virtual bool IsControlAllowed() const = 0;
    // True while a quest waits for a click on one particular object.
    virtual bool IsWaitingForClick() const = 0;
    virtual void ShowWorkingArrow(const std::string& arrow, cGameObject* at) = 0;
    virtual void HideWorkingArrow(const std::string& arrow) = 0;
    // Every quest marker and arrow hidden, the click target cleared.
    virtual void HideMarkers() = 0;
};

// The installed one, or null. Main thread only.
iPanelQuests* GetPanelQuests();
void SetPanelQuests(iPanelQuests* quests);
