#include "game/shell/ScreenTracking.h"

#include "game/shell/DialogManager.h"
#include "game/shell/ScriptedScreen.h"
#include "game/ui/PlayerGate.h"

namespace {

class cDialogManagerTracker : public iScreenTracker {
public:
    void OnScreenShown(cGameObject* form) override { cDialogManager::Instance()->OnScreenShown(form); }
    void OnScreenClosed(cGameObject* form) override {
        if (cDialogManager* manager = cDialogManager::InstanceIfCreated())
            manager->OnScreenClosed(form);
    }
};

cDialogManagerTracker g_dialogManagerTracker;

} // namespace

void InstallScreenTracking() {
    cDialogManager::Instance();
    ScriptedScreenHooks().tracker = &g_dialogManagerTracker;
    // The map and the global panel hold still while a story screen is up,
    // and leave no screen behind when they go.
    cPlayerGate::Install({.dialogRunning = [] { return cDialogManager::Instance()->IsDialogRunning(); },
                          .closeDialogs = [] { cDialogManager::Instance()->CloseAll(); }});
}

void RemoveScreenTracking() {
    if (ScriptedScreenHooks().tracker == &g_dialogManagerTracker)
        ScriptedScreenHooks().tracker = nullptr;
    cPlayerGate::Clear();
}
