#pragma once
#include <functional>
#include <string>

// Whether the player's clicks reach the levels map and the panels over it.
// The quests may take control away (they hold it back, or wait for a click
// on one object) and a scripted screen may be running; while either holds,
// the map and the global panel swallow the input. The quest manager and the
// dialog manager install their answers here at start-up; until they do (and
// in tests that install nothing) the player has control, no quest claims a
// location and there are no markers or dialogs to hide.
//
// Main thread only.
class cPlayerGate {
public:
    struct sHooks {
        // The quests let the player act (allow_control).
        std::function<bool()> controlAllowed;
        // A quest waits for a click on one object.
        std::function<bool()> clickTargetPending;
        // A scripted screen (dialog, movie, mini-game) runs.
        std::function<bool()> dialogRunning;
        // A quest takes the click on a location itself (true: the map does nothing).
        std::function<bool(const std::string& location)> offerLevelStart;
        std::function<void()> hideMarkers;
        std::function<void()> closeDialogs;
        // A character on the global panel was clicked (its name).
        std::function<void(const std::string& character)> characterClick;
    };

    static void Install(sHooks hooks);
    static void Clear();

    // Control allowed, no click target pending and no scripted screen.
    static bool AllowsInput();
    static bool IsDialogRunning();
    static bool OfferLevelStart(const std::string& location);
    static void HideMarkers();
    static void CloseDialogs();
    static void ClickCharacter(const std::string& character);

private:
    static sHooks& Hooks();
};
