/*
 * Fills a form with the children described by a named scene, or logs the failure and builds
 * nothing.
 */
#include "game/shell/StandInForms.h"

#include "engine/core/Log.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneResource.h"

bool BuildFormFromScene(cGameForm* form, const std::string& scene) {
    cResourcePtr<cSceneResource> resource(scene);
    // A resource without a root is treated like a missing one.
    const cSceneNode* root = resource ? resource->GetRoot() : nullptr;
    if (!root) {
        LOG_MSG("The form \"%s\" has no scene \"%s\": it stays empty\n", form->GetName().c_str(), scene.c_str());
        return false;
    }
    form->BuildFromNode(root);
    return true;
}

