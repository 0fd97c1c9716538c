#include "framework/menus/ProfileMenu.h"

#include <vector>

#include "engine/input/InputManager.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneResource.h"
#include "framework/menus/MenuScene.h"
#include "framework/profile/ProfileManager.h"
#include "platform/window/InputKeys.h"

namespace {

std::vector<wstring16> ProfileNames() {
    std::vector<wstring16> names;
    cProfileManager::Instance()->GetProfileNames(names);
    return names;
}

} // namespace

cProfileMenu::cProfileMenu(const std::string&, cGameObject* parent) : cUserListWindow(kFormName, parent) {
    {
        // Held only while building: the subtree keeps what it needs.
        cResourcePtr<cSceneResource> scene(kSceneName);
        BuildMenuFromScene(this, scene.Get(), kSceneName);
    }
    if (cGameObject* list = FindDescendant("window_users")) {
        Init(list, ProfileNames(), cProfileManager::Instance()->GetCurrentName(), true);
        // Names may hold characters the font lacks: show them anyway.
        for (cGameObject* item : GetListItems())
            item->Properties().SetByName("replaceMissingCharacters", "true");
    }
    QueueMenuUnderCamera(this);
}

cProfileMenu::~cProfileMenu() = default;

void cProfileMenu::Show() {
    cUserListWindow::Show();
    SetNames(ProfileNames(), cProfileManager::Instance()->GetCurrentName());
}

bool cProfileMenu::OnInput() {
    const cInputManager* input = cInputManager::InstanceIfCreated();
    if (input && input->Keyboard().IsReleased(kKeyEscape)) {
        Close();
        return true;
    }
    return cUserListWindow::OnInput();
}

bool cProfileMenu::CanAdd(const wstring16& name) {
    return cProfileManager::IsAcceptableName(name) && !cProfileManager::Instance()->HasProfile(name);
}

bool cProfileMenu::CanRename(const wstring16& oldName, const wstring16& newName) {
    return cProfileManager::Instance()->HasProfile(oldName) && CanAdd(newName);
}

bool cProfileMenu::OnAdded(const wstring16& name) {
    // The list shows only what the manager holds: a name it refused would be
    // a player whose progress goes nowhere.
    if (!cProfileManager::Instance()->CreateProfile(name))
        return false;
    FireEvent(kOnCreateNew);
    return true;
}

bool cProfileMenu::OnRenamed(const wstring16& oldName, const wstring16& newName) {
    return cProfileManager::Instance()->RenameProfile(oldName, newName);
}

void cProfileMenu::OnChosen(const wstring16& name) {
    cProfileManager* profiles = cProfileManager::Instance();
    profiles->SelectProfile(name, true);
    profiles->ShowDamagedMessage();
    Close();
    FireEvent(kOnBack);
}

bool cProfileMenu::OnDeleted(const wstring16& name) { return cProfileManager::Instance()->DeleteProfile(name); }

void cProfileMenu::OnItemBound(const wstring16& name, cGameObject* item) {
    cProfileManager::Instance()->ShowProfileLogo(name, dynamic_cast<cGameForm*>(item));
}
