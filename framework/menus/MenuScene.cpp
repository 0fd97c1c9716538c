/*
 * Gives menus their two construction steps: filling a window from its scene's root node, then
 * queueing it for the form parent. The reparenting is queued, so work that depends on the final
 * parent is done in the arrival callback, not at the call.
 */
#include "framework/menus/MenuScene.h"

#include "engine/core/Delegate.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "framework/dialogs/DialogForm.h"

namespace {

void OnMenuArrived(cGameObject* window) {
    if (!window || !window->GetParent())
        return;
    ReloadDialogResources(window);
    cSceneManager::Instance()->UpdateObject(window);
}

} // namespace

bool BuildMenuFromScene(cGameObject* window, const cSceneResource* scene, const std::string& sceneName) {
    const cSceneNode* root = scene ? scene->GetRoot() : nullptr;
    // A null scene and a scene without a root end here alike, with the window untouched.
    if (!root) {
        LOG_ERR("Menu scene not found: %s\n", sceneName.c_str());
        return false;
    }
    window->BuildFromNode(root);
    window->Animator().SetClipLooped("working", true);
    return true;
}

void QueueMenuUnderCamera(cGameObject* window) {
    cSceneManager* scene = cSceneManager::Instance();
    cGameObject* parent = scene->GetFormParent();
    scene->QueueReparent(window, parent, MakeFunctionDelegate(&OnMenuArrived));
}
