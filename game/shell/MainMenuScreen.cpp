#include "game/shell/MainMenuScreen.h"

#include "engine/scene/ObjectHandles.h"
#include "framework/menus/ProfileMenu.h"
#include "framework/menus/SaveSlotMenu.h"
#include "framework/options/GameOptions.h"
#include "game/shell/FirstScreen.h"
#include "game/shell/MainMenuForm.h"

namespace {

// The menu's windows are made once and kept: found again by their handles.
template <class Window>
void ShowKeptWindow(int32_t& handle) {
    auto* window = dynamic_cast<Window*>(ObjectHandles::Find(handle));
    if (!window) {
        window = new Window(Window::kFormName, nullptr);
        handle = ObjectHandles::Get(window);
    }
    window->Show();
}

void OpenMenuOptions(cGameMainMenu& menu) {
    if (auto* form = dynamic_cast<cMainMenuForm*>(&menu)) {
        if (cGameOptions* options = form->GetOptionsWindow())
            options->Show();
        return;
    }
    ShowOptionsWindow();
}

} // namespace

cGameMainMenu::sHooks GameMenuHooks() {
    static int32_t s_profileMenu = 0;
    static int32_t s_saveSlots = 0;
    cGameMainMenu::sHooks hooks;
    hooks.openOptions = &OpenMenuOptions;
    hooks.openProfile = [](cGameMainMenu&) { ShowKeptWindow<cProfileMenu>(s_profileMenu); };
    hooks.openSaveSlots = [](cGameMainMenu&) { ShowKeptWindow<cSaveSlotMenu>(s_saveSlots); };
    return hooks;
}
