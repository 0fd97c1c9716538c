/*
 * Builds a story screen from its scene, ready to be drawn, and reports the left click.
 */
#include "game/shell/StoryScreen.h"

#include "engine/core/Log.h"
#include "engine/input/InputManager.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "framework/loading/FormResources.h"

bool BuildStoryScreen(cGameObject* form, const std::string& sceneName) {
    cResourcePtr<cSceneResource> scene(sceneName);
    const cSceneNode* root = scene ? scene->GetRoot() : nullptr;
    if (!root) {
        LOG_ERR("Story screen scene not found: %s\n", sceneName.c_str());
        return false;
    }
    form->BuildFromNode(root);
    // Must follow BuildFromNode(), as the tree whose resources are reloaded exists only from then
    // on.
    ReloadResourcesTree(form);
    if (cSceneManager* manager = cSceneManager::Existing())
        manager->UpdateObject(form);
    return true;
}

bool StoryScreenClicked() {
    const cInputManager* input = cInputManager::InstanceIfCreated();
    // Without an input manager the answer is false, not an error.
    return input && input->MouseButtons().IsPressed(cInputManager::kMouseLeft);
}
