#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Singleton.h"
#include "engine/resources/Resource.h"

class cGameForm;
class cGameObject;
class cGlobalPanel;
class cLevelMapForm;
class cSceneResource;
class cScriptResource;
struct cLocationDesc;

// The screen flow of the game between the main menu, the levels map and the
// level it starts: what the game does when "Play" is chosen, the map
// reports a level to run, the level is left, the global panel pays income
// or goes back to the menu, and a bonus house on the map is clicked.
//
// The forms are held by script handle, never by pointer: a form that is
// gone is simply not there. At most one level exists; a new one marks the
// previous one for deletion (it goes at its parent's next update), and a
// level that closed itself is forgotten by the next Update.
//
// Until the level simulation's own level form takes over, a level is a
// stand-in: a form built from the location's scene that a click leaves.
//
// Main thread only.
class cLevelFlow : public Singletone<cLevelFlow> {
public:
    static constexpr const char* kLevelStopEvent = "on_level_stop";
    static constexpr const char* kEffectScene = "shadow";
    // The log lines of the screens shown (the level's line ends with its name).
    static constexpr const char* kMapShownLine = "Levels map shown";
    static constexpr const char* kLevelShownLine = "Level shown: ";
    static constexpr const char* kBuyHousePath = "zoom_parent/zoom_parent_scale/bonus/buy_house";
    static constexpr const char* kTryHousePath = "zoom_parent/zoom_parent_scale/bonus/try_house";

    ~cLevelFlow() override;

    // Binds the forms' events to the flow: the map's "on_level_run" and bonus
    // houses, the panel's "on_increase_income", "menu" and "line/start", and
    // gives the map the panel's bonus objects. Any may be null.
    void Connect(cLevelMapForm* map, cGlobalPanel* panel, cGameForm* effect, cGameForm* mainMenu);

    // Builds the levels map, the global panel and the transition form under
    // the scene camera (main thread) and connects them with the main menu;
    // false, with nothing built, when there is no scene "map".
    bool BuildScreens(cGameForm* mainMenu);

    // The per-frame part: a level that is no longer shown is forgotten, the
    // map comes back when the level it reported could not be made, and the
    // global panel runs the map's income.
    void Update(float seconds);

    // "on_game" of the main menu: the profile is saved, the menu closes and
    // the map shows.
    void OnPlay(cGameObject* sender);
    // The panel's "menu": the level and the map close, the main menu shows.
    void OnMainMenu(cGameObject* sender);
    // "on_level_run" of the map, with the location button.
    void OnLevelRun(cGameObject* button);
    // "on_level_stop" of the current level.
    void OnLevelStop(cGameObject* sender);
    void OnIncreaseIncome(cGameObject* sender);
    void OnBuyHouseClick(cGameObject* sender);
    void OnTryHouseClick(cGameObject* sender);

    cLevelMapForm* GetMap() const;
    cGlobalPanel* GetPanel() const;
    cGameForm* GetLevel() const;
    cGameForm* GetEffect() const;
    cGameForm* GetMainMenu() const;

private:
    friend class Singletone<cLevelFlow>;
    cLevelFlow();

    cGameForm* MakeLevel(const std::string& name, const cLocationDesc& location, cSceneResource* scene);
    void OnLevelArrived(cGameObject* level);
    void CallMainScript(const char* function);
    void SaveProfile();

    int32_t m_map = 0;
    int32_t m_panel = 0;
    int32_t m_effect = 0;
    int32_t m_menu = 0;
    int32_t m_level = 0;
    bool m_showMapAgain = false;
    cDelegatePtr m_onLevelStop;
    cResourcePtr<cScriptResource> m_mainScript;
};
