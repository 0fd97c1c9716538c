/*
 * Opens movies and mini-games for scripts and for C++ callers. A script function reads the name,
 * the callback and the calling script from its arguments and then goes through the same public
 * Show functions as C++ code. One template builds, shows and logs both kinds of screen; a
 * mini-game is then also handed to the dialog manager, which a movie is not.
 */
#include "game/shell/ScriptedScreenFunctions.h"

#include "engine/core/Log.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptServer.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/CardGame.h"
#include "game/shell/DialogManager.h"
#include "game/shell/HiddenObjectGame.h"
#include "game/shell/MovieForm.h"

namespace {

// An explicit parent wins. Otherwise the scene camera is used, and the result is null when there
// is no scene manager.
cGameObject* ScriptedScreenParent(cGameObject* parent) {
    if (parent)
        return parent;
    cSceneManager* manager = cSceneManager::Existing();
    return manager ? manager->GetCamera() : nullptr;
}

template <class Form>
Form* OpenScriptedScreen(const std::string& name, cScriptInterface* script, const std::string& callback,
                         cGameObject* parent, const char* shownLine = kScriptedScreenShownLine) {
    auto* form = new Form(name, script, callback, ScriptedScreenParent(parent));
    form->Show();
    LOG_MSG("%s%s\n", shownLine, name.c_str());
    return form;
}

// A mini-game stays in the tree, hidden, once it closes; leaving for the main
// menu or the map clears it away with the story screens. A modal one that
// nobody cleared would take every click of the next screen.
template <class Form>
Form* OpenMiniGame(const std::string& name, cScriptInterface* script, const std::string& callback,
                   cGameObject* parent) {
    Form* form = OpenScriptedScreen<Form>(name, script, callback, parent);
    cDialogManager::Instance()->AddOpenForm(form);
    return form;
}

// The two text arguments every show function takes, and the caller.
struct sShowArgs {
    std::string name;
    std::string callback;
    cScriptInterface* script = nullptr;
};
// Argument 1 is the screen's name and argument 2 the callback. The script is found from the
// arguments themselves, so the callback later goes to the script that made this call.
sShowArgs ReadShowArgs(cScriptArgs* args) {
    sShowArgs out;
    args->GetString(1, out.name);
    args->GetString(2, out.callback);
    out.script = cScriptServer::Instance()->FindInterface(*args);
    return out;
}

void ShowVideoFunction(cScriptArgs* args) {
    const sShowArgs a = ReadShowArgs(args);
    // No parent is passed here or in the two functions below, so the default null selects the
    // scene camera.
    ShowVideo(a.name, a.script, a.callback);
}

void ShowIspyFunction(cScriptArgs* args) {
    const sShowArgs a = ReadShowArgs(args);
    ShowHiddenObjectGame(a.name, a.script, a.callback);
}

void ShowGameFunction(cScriptArgs* args) {
    const sShowArgs a = ReadShowArgs(args);
    ShowCardGame(a.name, a.script, a.callback);
}

// Must hold the same names as RegisterScriptedScreenFunctions(): a name left out here would keep
// its function after unregistering.
const char* const kShowFunctionNames[] = {"show_video", "show_ispy", "show_game"};

} // namespace

cMovieForm* ShowVideo(const std::string& movie, cScriptInterface* script, const std::string& callback,
                      cGameObject* parent) {
    return OpenScriptedScreen<cMovieForm>(movie, script, callback, parent, kMovieShownLine);
}

cHiddenObjectGame* ShowHiddenObjectGame(const std::string& scene, cScriptInterface* script,
                                        const std::string& callback, cGameObject* parent) {
    return OpenMiniGame<cHiddenObjectGame>(scene, script, callback, parent);
}

cCardGame* ShowCardGame(const std::string& scene, cScriptInterface* script, const std::string& callback,
                        cGameObject* parent) {
    return OpenMiniGame<cCardGame>(scene, script, callback, parent);
}

void RegisterScriptedScreenFunctions() {
    cScriptServer* server = cScriptServer::Instance();
    server->RegisterFunction("show_video", MakeFunctionDelegate(&ShowVideoFunction));
    server->RegisterFunction("show_ispy", MakeFunctionDelegate(&ShowIspyFunction));
    server->RegisterFunction("show_game", MakeFunctionDelegate(&ShowGameFunction));
}

// Registering an empty delegate under a name takes its function away. When the script server does
// not exist there is nothing to clear, and it is not created just for that.
void UnregisterScriptedScreenFunctions() {
    if (cScriptServer* server = cScriptServer::InstanceIfCreated())
        for (const char* name : kShowFunctionNames)
            server->RegisterFunction(name, cDelegatePtr());
}
