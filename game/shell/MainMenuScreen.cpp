#include "game/shell/MainMenuScreen.h"

#include "engine/core/Log.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "framework/mainmenu/GameMainMenu.h"
#include "engine/scene/ObjectHandles.h"
#include "framework/loading/FormResources.h"
#include "framework/menus/ProfileMenu.h"
#include "framework/menus/SaveSlotMenu.h"
#include "game/shell/FirstScreen.h"
#include "game/shell/LevelFlow.h"

namespace {

void OnMenuGame(cGameObject*) { LOG_MSG("%s\n", kGameStartLine); }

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

cGameMainMenu::sHooks MenuWindows() {
    static int32_t s_profileMenu = 0;
    static int32_t s_saveSlots = 0;
    cGameMainMenu::sHooks hooks;
    hooks.openOptions = [](cGameMainMenu&) { ShowOptionsWindow(); };
    hooks.openProfile = [](cGameMainMenu&) { ShowKeptWindow<cProfileMenu>(s_profileMenu); };
    hooks.openSaveSlots = [](cGameMainMenu&) { ShowKeptWindow<cSaveSlotMenu>(s_saveSlots); };
    return hooks;
}

} // namespace

cGameMainMenu* ShowMainMenu() {
    // Held while the menu builds from it, so the scene is read once.
    cResourcePtr<cSceneResource> menuScene(kMainMenuScene);
    if (!menuScene || !menuScene->GetRoot())
        return nullptr;
    cSceneManager* scene = cSceneManager::Instance();
    cScopedLock lock(scene->GetLock());
    auto* menu = new cGameMainMenu(MenuWindows());
    // Text objects take their localised texts and fonts now that both are there.
    ReloadResourcesTree(menu);
    // With a levels map "Play" leads there; the sample without one only logs it.
    cLevelFlow* flow = cLevelFlow::Instance();
    if (flow->BuildScreens(menu))
        menu->BindEvent(cGameMainMenu::kOnGame, MakeDelegate(flow, &cLevelFlow::OnPlay));
    else
        menu->BindEvent(cGameMainMenu::kOnGame, MakeFunctionDelegate(&OnMenuGame));
    menu->Show();
    LOG_MSG("Main menu shown\n");
    return menu;
}
