#include "framework/menus/ProfileMenu.h"

#include <vector>

#include "engine/core/Folders.h"
#include "engine/input/InputManager.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneResource.h"
#include "engine/text/TextManager.h"
#include "framework/menus/MenuScene.h"
#include "framework/profile/ProfileManager.h"
#include "platform/window/InputKeys.h"

namespace {

constexpr const char* kNotSavedTitleKey = "players_not_saved_title";
constexpr const char* kNotSavedTextKey = "players_not_saved_text";

wstring16 MenuText(const char* key, const char16_t* fallback) {
    const wstring16& text = TextManager::Instance()->GetText(key);
    return text.empty() ? wstring16(fallback) : text;
}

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

// The game goes on with a player: the current one removed, the one the
// list selects next takes their place (with none left the list asks for
// a new name).
bool cProfileMenu::OnDeleted(const wstring16& name) {
    cProfileManager* profiles = cProfileManager::Instance();
    const bool wasCurrent = profiles->GetCurrentName() == name;
    if (!profiles->DeleteProfile(name))
        return false;
    const wstring16 next = SelectionAfterDeleting(name);
    if (wasCurrent && !next.empty())
        profiles->SelectProfile(next, true);
    return true;
}

// A name refused because the files could not be written is not a name in
// use: the player is told what the system said.
void cProfileMenu::DescribeRefusal(wstring16& title, wstring16& text) {
    if (cProfileManager::Instance()->LastRefusal() != cProfileManager::eRefusal::kNotSaved) {
        cUserListWindow::DescribeRefusal(title, text);
        return;
    }
    title = MenuText(kNotSavedTitleKey, u"Players not saved");
    text = MenuText(kNotSavedTextKey, u"The list of players could not be saved, so nothing was changed.");
    // The system's reason only ("No space left on device"): a path would
    // run past the message box.
    const std::string& failure = LastSaveFailure();
    const size_t colon = failure.rfind(": ");
    if (colon != std::string::npos)
        text += u" (" + ToWide(failure.substr(colon + 2)) + u")";
}

void cProfileMenu::OnItemBound(const wstring16& name, cGameObject* item) {
    cProfileManager::Instance()->ShowProfileLogo(name, dynamic_cast<cGameForm*>(item));
}
