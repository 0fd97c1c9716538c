/*
 * Passes reports about scripted screens on to the dialog manager through a single tracker object.
 */
#include "game/shell/ScreenTracking.h"

#include "game/shell/DialogManager.h"
#include "game/shell/ScriptedScreen.h"

namespace {

class cDialogManagerTracker : public iScreenTracker {
public:
    void OnScreenShown(cGameObject* form) override { cDialogManager::Instance()->OnScreenShown(form); }
    void OnScreenClosed(cGameObject* form) override {
        // A form may close after the manager is gone, and a close report must not create it again.
        if (cDialogManager* manager = cDialogManager::InstanceIfCreated())
            manager->OnScreenClosed(form);
    }
};

cDialogManagerTracker g_dialogManagerTracker;

} // namespace

void InstallScreenTracking() {
    cDialogManager::Instance();
    ScriptedScreenHooks().tracker = &g_dialogManagerTracker;
}

void RemoveScreenTracking() {
    // A tracker that someone else has installed stays in place.
    if (ScriptedScreenHooks().tracker == &g_dialogManagerTracker)
        ScriptedScreenHooks().tracker = nullptr;
}
