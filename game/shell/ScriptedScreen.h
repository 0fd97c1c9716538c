#pragma once
#include <string>

#include "engine/core/Delegate.h"

class cGameObject;
class cScriptInterface;

// What the game's scripted screens (mini-games, the movie screen) share.
//
// A screen keeps the script that opened it and the name of the function to
// call back when it closes. The call happens only while that script is
// still one of the script server's live interfaces: a script unloaded in
// the meantime is not called. An empty name calls nothing.
class cScriptCallback {
public:
    cScriptCallback() = default;
    cScriptCallback(cScriptInterface* script, std::string function)
        : m_script(script), m_function(std::move(function)) {}

    // Calls the function with no arguments; false when nothing was called.
    bool Call() const;

    cScriptInterface* GetScript() const { return m_script; }
    const std::string& GetFunction() const { return m_function; }

private:
    cScriptInterface* m_script = nullptr;
    std::string m_function;
};

// Who is told that a scripted screen came up or went away, so the rest of
// the game (the map, the panels, the level, the quests) can hold still while
// one is on screen. The dialog manager fills this in at start-up; each form
// is reported shown once and closed once (also when it is deleted open).
class iScreenTracker {
public:
    virtual ~iScreenTracker() = default;
    virtual void OnScreenShown(cGameObject* form) = 0;
    virtual void OnScreenClosed(cGameObject* form) = 0;
};

// The game's side of the scripted screens, set at start-up (tests set and
// clear it themselves): the tracker above, and the handler the mini-games'
// "menu" button calls (the application's way to the main menu, which also
// removes the open scripted screens without calling them back).
// Main thread only.
struct sScriptedScreenHooks {
    iScreenTracker* tracker = nullptr;
    cDelegatePtr mainMenu;
};
sScriptedScreenHooks& ScriptedScreenHooks();
