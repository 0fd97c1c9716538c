/*
 * Sets up the scene camera and brings up the first screen and the options window beneath it. A
 * form is built from its scene resource outside the tree, then put under the camera, then prepared
 * with its texts, hint and options button, and shown last. ShowFirstScreen does all of this in one
 * call; a caller that builds elsewhere uses BuildScreenForm and PrepareScreenForm in that order.
 */
#include "game/shell/FirstScreen.h"

#include "engine/scene/GameCamera.h"
#include "engine/scene/GameForm.h"
#include "engine/core/Log.h"
#include "engine/math/MathTypes.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "framework/dialogs/HintManager.h"
#include "framework/dialogs/TextHintWindow.h"
#include "framework/loading/FormResources.h"
#include "framework/options/GameOptions.h"

bool SetUpSceneCamera() {
    cSceneManager* scene = cSceneManager::Instance();
    auto* camera = dynamic_cast<cGameCamera*>(scene->GetCamera());
    if (!camera) {
        LOG_ERR("The scene camera is missing\n");
        return false;
    }
    // With the eye at z = -1800, near 1 and far 2000 leave z from -1799 to 200 visible; moving the
    // offset or either plane moves that range.
    camera->GetGraphicsCamera().SetOrtho(0.0f, 0.0f, 1024.0f, 768.0f, 1.0f, 2000.0f);
    camera->SetOffset(MatrixTranslation(0.0f, 0.0f, -1800.0f));
    camera->UpdateCameraMatrix();
    return true;
}

namespace {

void OnStartClicked(cGameObject*) { LOG_MSG("%s\n", kStartClickedLine); }

// The start button's hint: a bubble beside it, to its upper right, once the
// pointer has rested on it.
void AddStartHint(cGameForm* form, cGameObject* start) {
    auto* hints = new cHintManager("hints", form);
    auto* bubble = new cTextHintWindow("start_hint", form, kHintScene, kStartHintKey);
    hints->AddObjectHint(start, {bubble, cDelegatePtr()});
    hints->SetHintRect(start, start->GetTransform().GetLocalBox());
}

void OnOptionsClicked(cGameObject*) { ShowOptionsWindow(); }

} // namespace

// Made once, on this (the main) thread, straight under the camera.
void ShowOptionsWindow() {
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

cGameForm* BuildScreenForm(const std::string& sceneName, cSceneResource* resource) {
    const cSceneNode* root = resource ? resource->GetRoot() : nullptr;
    if (!root) {
        LOG_ERR("First screen scene not found: %s\n", sceneName.c_str());
        return nullptr;
    }
    auto* form = new cGameForm(sceneName, nullptr);
    form->BuildFromNode(root);
    if (cGameObject* start = form->FindByPath(kStartButtonPath))
        start->BindEvent("on_click", MakeFunctionDelegate(&OnStartClicked));
    return form;
}

// Call it once a form: each call with a start button adds another hint manager and bubble. A
// screen lacking either button is accepted and simply goes without it.
void PrepareScreenForm(cGameForm* form) {
    // Text objects take their localised texts and fonts now that both are there.
    ReloadResourcesTree(form);
    // The hint manager hooks the input: made here, on the main thread.
    if (cGameObject* start = form->FindByPath(kStartButtonPath))
        AddStartHint(form, start);
    if (cGameObject* options = form->FindByPath(kOptionsButtonPath))
        options->BindEvent("on_click", MakeFunctionDelegate(&OnOptionsClicked));
    cSceneManager::Instance()->UpdateObject(form);
}

cGameForm* ShowFirstScreen(const std::string& sceneName) {
    cResourcePtr<cSceneResource> resource(sceneName);
    cSceneManager* scene = cSceneManager::Instance();
    // Held until the form is shown, so that another thread taking this lock does not meet it in
    // the tree half prepared.
    cScopedLock lock(scene->GetLock());
    cGameForm* form = BuildScreenForm(sceneName, resource.Get());
    if (!form)
        return nullptr;
    form->SetParent(scene->GetCamera(), false);
    PrepareScreenForm(form);
    form->Show();
    LOG_MSG("First screen shown: %s\n", sceneName.c_str());
    return form;
}
