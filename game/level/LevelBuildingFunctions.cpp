/*
 * Registers the level's script functions and carries them out on the buildings of its grid and on
 * its dialogs. A building handle from a script is resolved by searching the grid, and one that
 * matches nothing makes the call do nothing. ShowDialog builds a window through BuildDialogWindow
 * and counts it in m_openDialogs; CloseDialog takes it off again. RefreshFreeze turns that count
 * and m_scriptFrozen into the panel's lock, so it must follow each change of the count.
 */
#include "engine/core/Log.h"
#include "engine/scene/GameWindow.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/script/ScriptArgs.h"
#include "framework/dialogs/DialogForm.h"
#include "game/level/BreakableBuilding.h"
#include "game/level/Building.h"
#include "game/level/GameLevel.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/GameSide.h"

// The level's script functions that count and change its buildings, end
// the level and open its dialogs.

namespace {

// The building state a scripted count still takes for working (a building
// between two processes).
constexpr int kStateIdle = 2;

// The button of a dialog scene that closes it.
constexpr const char* kDialogClose = "back/close";

// The three readers start from a default, so an argument that the getter leaves unwritten reads as
// empty text, 0 or false.
std::string TextArgument(const cScriptArgs* args, int index) {
    std::string out;
    args->GetString(index, out);
    return out;
}

int IntArgument(const cScriptArgs* args, int index) {
    int out = 0;
    args->GetInt(index, out);
    return out;
}

bool BoolArgument(const cScriptArgs* args, int index) {
    bool out = false;
    args->GetBool(index, out);
    return out;
}

} // namespace

void cGameLevel::RegisterEventScriptFunctions() {
    using Handler = void (cGameLevel::*)(cScriptArgs*);
    static const std::pair<const char*, Handler> kFunctions[] = {
        {"building_count", &cGameLevel::ScriptBuildingCount},
        {"upgrade", &cGameLevel::ScriptUpgrade},
        {"set_building_param", &cGameLevel::ScriptSetBuildingParam},
        {"level_complete", &cGameLevel::ScriptLevelComplete},
        {"break_building", &cGameLevel::ScriptBreakBuilding},
        {"display_dlg", &cGameLevel::ScriptDisplayDlg},
    };
    cGameScriptAPI* api = cGameScriptAPI::Instance();
    for (const auto& [name, handler] : kFunctions)
        api->RegisterLevelFunction(name, MakeDelegate(this, handler));
}

// Only a building on this level's grid can be returned, whatever else the handle may refer to.
// Zero is turned away first, so it cannot match a building for which Peek gives 0.
cBuilding* cGameLevel::GridBuildingOf(int32_t handle) const {
    if (handle == 0)
        return nullptr;
    for (size_t i = 0; i < m_grid.GetBuildingCount(); ++i) {
        auto* building = dynamic_cast<cBuilding*>(m_grid.GetBuilding(i));
        if (building && ObjectHandles::Peek(building) == handle)
            return building;
    }
    return nullptr;
}

void cGameLevel::ScriptBuildingCount(cScriptArgs* args) {
    const std::string kind = TextArgument(args, 1);
    bool ownedWanted = true;
    bool conditional = false;
    std::string attribute;
    int value = 0;
    // A condition needs its value: with two arguments the second is ignored.
    if (args->GetCount() >= 3) {
        attribute = TextArgument(args, 2);
        // "player_own" with false counts the buildings not owned. Another attribute leaves
        // ownedWanted true, so its condition is tested on owned buildings only.
        if (attribute == "player_own") {
            ownedWanted = BoolArgument(args, 3);
        } else {
            conditional = true;
            value = IntArgument(args, 3);
        }
    }
    int count = 0;
    for (size_t i = 0; i < m_grid.GetBuildingCount(); ++i) {
        const auto* building = dynamic_cast<const cBuilding*>(m_grid.GetBuilding(i));
        if (!building || building->GetName() != kind || building->IsOwned() != ownedWanted)
            continue;
        // The state is tested with or without a condition, so a building under construction does
        // not count towards a script's goal.
        if (building->GetState() != cBuilding::kWorking && building->GetState() != kStateIdle)
            continue;
        if (!conditional || building->IsActionAllowed(attribute, value))
            ++count;
    }
    args->PushInt(count);
}

void cGameLevel::ScriptUpgrade(cScriptArgs* args) {
    if (cBuilding* building = GridBuildingOf(IntArgument(args, 1)))
        building->Properties().SetByName("upgrade", TextArgument(args, 2));
}

void cGameLevel::ScriptSetBuildingParam(cScriptArgs* args) {
    if (cBuilding* building = GridBuildingOf(IntArgument(args, 1)))
        building->Properties().SetByName(TextArgument(args, 2), TextArgument(args, 3));
}

void cGameLevel::ScriptLevelComplete(cScriptArgs*) { LevelComplete(); }

void cGameLevel::ScriptBreakBuilding(cScriptArgs* args) {
    // The cast gives null both for an unknown handle and for a building that cannot break, so
    // either is ignored.
    if (auto* breakable = dynamic_cast<iBreakableBuilding*>(GridBuildingOf(IntArgument(args, 1))))
        breakable->Break();
}

void cGameLevel::ScriptDisplayDlg(cScriptArgs* args) { ShowDialog(TextArgument(args, 1), TextArgument(args, 2)); }

cGameLevel::sLevelDialog* cGameLevel::ShowDialog(const std::string& scene, const std::string& callback) {
    auto record = std::make_unique<sLevelDialog>();
    record->level = this;
    record->callback = callback;
    // The list owns the record on the heap, so this pointer, which is also bound to the close
    // button, stays valid when the list grows.
    sLevelDialog* dialog = record.get();
    m_dialogs.push_back(std::move(record));
    cGameWindow* window = BuildDialogWindow(scene);
    if (!window) {
        // Nothing to show and nothing to wait for: the script goes on at once.
        if (!callback.empty())
            CallScript(callback);
        return dialog;
    }
    // Its texts take their words and fonts, and it stands where its scene
    // puts it, before its first frame.
    ReloadDialogResources(window);
    if (cSceneManager* manager = cSceneManager::Existing())
        manager->UpdateObject(window);
    window->FindAndBind(kDialogClose, "on_click", MakeDelegate(dialog, &sLevelDialog::OnClose));
    // Kept as a handle, not a pointer, so CloseDialog can look the window up again and cope with
    // one that is gone.
    dialog->window = ObjectHandles::Get(window);
    dialog->open = true;
    ++m_openDialogs;
    window->Show();
    RefreshFreeze();
    return dialog;
}

cGameWindow* cGameLevel::BuildDialogWindow(const std::string& scene) {
    cResourcePtr<cSceneResource> resource(scene);
    const cSceneNode* root = resource ? resource->GetRoot() : nullptr;
    // Covers both a scene that did not load and one without a root node.
    if (!root) {
        LOG_ERR("Level \"%s\": dialog scene \"%s\" does not exist", GetName().c_str(), scene.c_str());
        return nullptr;
    }
    auto* window = new cGameWindow(scene, this);
    window->BuildFromNode(root);
    if (window->FindByPath(kDialogClose))
        return window;
    // A modal window nobody can close would take the player's input for good.
    LOG_ERR("Level \"%s\": dialog scene \"%s\" has no \"%s\" button, not shown", GetName().c_str(), scene.c_str(),
            kDialogClose);
    window->SetVisible(false);
    window->MarkForDeletion();
    return nullptr;
}

void cGameLevel::CloseDialog(sLevelDialog* dialog) {
    if (!dialog || !dialog->open)
        return;
    // Cleared before the window closes and the callback runs, so a second close of the same
    // dialog, even from inside them, returns above and the callback and the decrement happen once.
    dialog->open = false;
    if (auto* window = dynamic_cast<cGameForm*>(ObjectHandles::Find(dialog->window)))
        window->Close();
    // Runs while this dialog still counts. If the callback opens another, the count goes from 1 to
    // 2 and then back to 1 below, so the panel stays locked between the two.
    if (!dialog->callback.empty())
        CallScript(dialog->callback);
    --m_openDialogs;
    RefreshFreeze();
}

void cGameLevel::RefreshFreeze() {
    // The lock lifts only when no dialog is open and the script holds no freeze; closing one of
    // two dialogs leaves it on.
    m_dialogOpen = m_scriptFrozen || m_openDialogs > 0;
    if (iGamePanel* panel = cGameSide::Get().panel)
        panel->SetLocked(m_dialogOpen);
}
