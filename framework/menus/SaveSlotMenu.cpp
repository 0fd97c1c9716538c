/*
 * Runs the paged list on the profile manager's save slots. The constructor builds the layout and
 * lists the slots; each Show reads the names again, with the first one selected, and renaming,
 * choosing and deleting are passed on to the manager.
 */
#include "framework/menus/SaveSlotMenu.h"

#include <vector>

#include "engine/scene/SceneResource.h"
#include "framework/menus/MenuScene.h"
#include "framework/profile/ProfileManager.h"

namespace {

std::vector<wstring16> SlotNames() {
    std::vector<wstring16> names;
    cProfileManager::Instance()->GetSlotNames(names);
    return names;
}

wstring16 FirstOrNone(const std::vector<wstring16>& names) { return names.empty() ? wstring16() : names.front(); }

} // namespace

// The scene is kept as a member because the paged list holds a plain pointer to its list area node
// and clones pages from it, possibly after construction.
cSaveSlotMenu::cSaveSlotMenu(const std::string& name, cGameObject* parent)
    : cPagesList(name, parent), m_scene(kSceneName) {
    BuildMenuFromScene(this, m_scene.Get(), kSceneName);
    if (cGameObject* list = FindDescendant("window_users")) {
        const std::vector<wstring16> names = SlotNames();
        const cSceneNode* area = m_scene ? m_scene->FindNode("profile_menu/window_users", nullptr) : nullptr;
        InitPaged(list, names, FirstOrNone(names), area);
    }
    QueueMenuUnderCamera(this);
}

cSaveSlotMenu::~cSaveSlotMenu() = default;

void cSaveSlotMenu::Show() {
    const std::vector<wstring16> names = SlotNames();
    SetNames(names, FirstOrNone(names));
    cPagesList::Show();
}

bool cSaveSlotMenu::OnRenamed(const wstring16& oldName, const wstring16& newName) {
    return cProfileManager::Instance()->RenameSlot(oldName, newName);
}

void cSaveSlotMenu::OnChosen(const wstring16& name) {
    // An empty name loads nothing, yet the menu still closes.
    if (!name.empty())
        cProfileManager::Instance()->LoadSlot(name);
    Close();
}

bool cSaveSlotMenu::OnDeleted(const wstring16& name) { return cProfileManager::Instance()->DeleteSlot(name); }
