#include "game/shell/FirstScreen.h"

#include "engine/scene/GameCamera.h"
#include "engine/scene/GameForm.h"
#include "engine/core/Log.h"
#include "engine/math/MathTypes.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "framework/options/GameOptions.h"

bool SetUpSceneCamera() {
    cSceneManager* scene = cSceneManager::Instance();
    auto* camera = dynamic_cast<cGameCamera*>(scene->GetCamera());
    if (!camera) {
        LOG_ERR("The scene camera is missing\n");
        return false;
    }
    camera->GetGraphicsCamera().SetOrtho(0.0f, 0.0f, 1024.0f, 768.0f, 1.0f, 2000.0f);
    camera->SetOffset(MatrixTranslation(0.0f, 0.0f, -1800.0f));
    camera->UpdateCameraMatrix();
    return true;
}

void ReloadResourcesTree(cGameObject* object) {
    object->ReloadResources();
    for (cGameObject* child : object->GetChildren())
        ReloadResourcesTree(child);
}

namespace {

void OnStartClicked(cGameObject*) { LOG_MSG("%s\n", kStartClickedLine); }

// Until there is a main menu, the first screen opens the options window:
// made once, on this (the main) thread, straight under the camera.
void OnOptionsClicked(cGameObject*) {
    cGameObject* camera = cSceneManager::Instance()->GetCamera();
    auto* options = dynamic_cast<cGameOptions*>(camera->FindChild(cGameOptions::kFormName));
    if (!options) {
        options = new cGameOptions(kOptionsScene, nullptr);
        options->SetParent(camera, false);
        ReloadResourcesTree(options);
        cSceneManager::Instance()->UpdateObject(options);
    }
    options->Show();
}

} // namespace

cGameForm* ShowFirstScreen(const std::string& sceneName) {
    cResourcePtr<cSceneResource> resource(sceneName);
    const cSceneNode* root = resource ? resource->GetRoot() : nullptr;
    if (!root) {
        LOG_ERR("First screen scene not found: %s\n", sceneName.c_str());
        return nullptr;
    }
    cSceneManager* scene = cSceneManager::Instance();
    cScopedLock lock(scene->GetLock());
    auto* form = new cGameForm(sceneName, scene->GetCamera());
    form->BuildFromNode(root);
    // Text objects take their localised texts and fonts now that both are there.
    ReloadResourcesTree(form);
    if (cGameObject* start = form->FindByPath(kStartButtonPath))
        start->BindEvent("on_click", MakeFunctionDelegate(&OnStartClicked));
    if (cGameObject* options = form->FindByPath(kOptionsButtonPath))
        options->BindEvent("on_click", MakeFunctionDelegate(&OnOptionsClicked));
    scene->UpdateObject(form);
    form->Show();
    LOG_MSG("First screen shown: %s\n", sceneName.c_str());
    return form;
}
