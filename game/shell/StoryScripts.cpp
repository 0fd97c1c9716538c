/*
 * Lets scripts open dialogs and documents. Each script function reads its arguments into one
 * struct, obtains a form under the scene camera and passes it to OpenStoryScreen(), which shows
 * it, hands it to the dialog manager and logs it. A dialog is created by the dialog manager, a
 * document directly here.
 */
#include "game/shell/StoryScripts.h"

#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptServer.h"
#include "game/shell/DialogManager.h"
#include "game/shell/DialogScene.h"
#include "game/shell/DocumentForm.h"
#include "game/shell/ScriptedScreenFunctions.h"

namespace {

// What every show_* reads: the screen's name, the callback and the caller.
struct sStoryCall {
    std::string name;
    std::string callback;
    cScriptInterface* script = nullptr;
    cGameObject* parent = nullptr;
};

sStoryCall ReadStoryCall(cScriptArgs* args) {
    sStoryCall call;
    args->GetString(1, call.name);
    args->GetString(2, call.callback);
    call.script = cScriptServer::Instance()->FindInterface(*args);
    // Without a scene manager the parent stays null.
    if (cSceneManager* scene = cSceneManager::Existing())
        call.parent = scene->GetCamera();
    return call;
}

// The form must not be null, as it is used without a check.
void OpenStoryScreen(cGameForm* form) {
    form->Show();
    cDialogManager::Instance()->AddOpenForm(form);
    LOG_MSG("%s%s\n", kScriptedScreenShownLine, form->GetName().c_str());
}

void ShowDialogFromScript(cScriptArgs* args) {
    const sStoryCall call = ReadStoryCall(args);
    cDialogManager* manager = cDialogManager::Instance();
    // When no scene is created, nothing is shown, kept or logged.
    if (cDialogScene* scene = manager->CreateScene(call.name, call.script, call.callback, call.parent))
        OpenStoryScreen(scene);
}

void ShowDocumentFromScript(cScriptArgs* args) {
    const sStoryCall call = ReadStoryCall(args);
    OpenStoryScreen(new cDocumentForm(call.name, call.script, call.callback, call.parent));
}

} // namespace

void RegisterStoryScreenFunctions() {
    cScriptServer* server = cScriptServer::Instance();
    server->RegisterFunction("show_dialog", MakeFunctionDelegate(&ShowDialogFromScript));
    server->RegisterFunction("show_document", MakeFunctionDelegate(&ShowDocumentFromScript));
}

void UnregisterStoryScreenFunctions() {
    cScriptServer* server = cScriptServer::InstanceIfCreated();
    if (!server)
        return;
    // Keep these names equal to the registered ones; the empty delegate replaces the function
    // under each.
    for (const char* name : {"show_dialog", "show_document"})
        server->RegisterFunction(name, cDelegatePtr());
}
