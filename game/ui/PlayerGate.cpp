/*
 * Keeps one shared set of callbacks and answers the questions of the map and the panels through
 * it. Each callback is tested before it is called, so an empty one gives the default answer.
 */
#include "game/ui/PlayerGate.h"

// Made on first use, so Install needs nothing set up before it.
cPlayerGate::sHooks& cPlayerGate::Hooks() {
    static sHooks s_hooks;
    return s_hooks;
}

// The whole set is replaced: a callback left empty in the new one is not kept from before.
void cPlayerGate::Install(sHooks hooks) { Hooks() = std::move(hooks); }

void cPlayerGate::Clear() { Hooks() = sHooks(); }

bool cPlayerGate::AllowsInput() {
    const sHooks& hooks = Hooks();
    if (hooks.controlAllowed && !hooks.controlAllowed())
        return false;
    if (hooks.clickTargetPending && hooks.clickTargetPending())
        return false;
    return !IsDialogRunning();
}

bool cPlayerGate::IsDialogRunning() {
    const sHooks& hooks = Hooks();
    return hooks.dialogRunning && hooks.dialogRunning();
}

bool cPlayerGate::OfferLevelStart(const std::string& location) {
    const sHooks& hooks = Hooks();
    return hooks.offerLevelStart && hooks.offerLevelStart(location);
}

void cPlayerGate::HideMarkers() {
    if (Hooks().hideMarkers)
        Hooks().hideMarkers();
}

void cPlayerGate::CloseDialogs() {
    if (Hooks().closeDialogs)
        Hooks().closeDialogs();
}

void cPlayerGate::ClickCharacter(const std::string& character) {
    if (Hooks().characterClick)
        Hooks().characterClick(character);
}
