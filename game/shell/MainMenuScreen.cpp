#include "game/shell/MainMenuScreen.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "framework/mainmenu/GameMainMenu.h"
#include "framework/profile/Profile.h"
#include "framework/profile/ProfileManager.h"
#include "game/shell/FirstScreen.h"

namespace {

// The player's profile until the game's progress has data of its own:
// the framework's blocks (options, achievements) are all it carries.
class cShellProfile : public cProfile {
public:
    bool Write(cStream&) override { return true; }
    bool Read(cStream&, int32_t) override { return true; }
};

void OnMenuGame(cGameObject*) { LOG_MSG("%s\n", kGameStartLine); }

} // namespace

bool InitGameProfiles() {
    cProfileManager* profiles = cProfileManager::Instance();
    // A player's profile starts in a window; full screen is their choice.
    profiles->SetDefaultWindowed(true);
    if (profiles->Init([] { return std::make_unique<cShellProfile>(); }, nullptr, kGameProfileId, 0))
        return true;
    LOG_ERR("The players' profiles could not be opened\n");
    return false;
}

cGameMainMenu* ShowMainMenu() {
    {
        cResourcePtr<cSceneResource> scene(kMainMenuScene);
        if (!scene || !scene->GetRoot())
            return nullptr;
    }
    cSceneManager* scene = cSceneManager::Instance();
    cScopedLock lock(scene->GetLock());
    auto* menu = new cGameMainMenu();
    // Text objects take their localised texts and fonts now that both are there.
    ReloadResourcesTree(menu);
    menu->BindEvent(cGameMainMenu::kOnGame, MakeFunctionDelegate(&OnMenuGame));
    menu->Show();
    LOG_MSG("Main menu shown\n");
    return menu;
}
