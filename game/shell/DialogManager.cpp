#include "game/shell/DialogManager.h"

#include <algorithm>
#include <mutex>

#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "engine/resources/Resource.h"
#include "engine/resources/XmlResource.h"
#include "engine/scene/GameObject.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "game/shell/DialogScene.h"
#include "game/shell/StoryScripts.h"

cDialogManager* cDialogManager::Instance() {
    static std::mutex creation;
    std::lock_guard<std::mutex> hold(creation);
    return Singletone<cDialogManager>::Instance();
}

cDialogManager::cDialogManager() {
    ReadStrings();
    RegisterStoryScreenFunctions();
}

void cDialogManager::ReadStrings() {
    cResourcePtr<cXmlResource> strings(kStringsResource);
    if (!strings) {
        LOG_WARN("The dialogs' texts \"%s\" are missing; no dialog can be shown\n", kStringsResource);
        return;
    }
    ReadDialogs(&strings->GetDocument().GetRoot(), m_dialogs);
    if (m_dialogs.empty())
        LOG_WARN("\"%s\" holds no dialogs\n", kStringsResource);
    ReadLanguageStrings(GetLanguage());
}

void cDialogManager::ReadLanguageStrings(const std::string& language) {
    // A language's own dialogs ship in its localisation pack under a name of
    // their own: a second "strings" there would replace the shared one with a
    // duplicate warning at every start. Each of its dialogs takes the place
    // of the shared dialog of that name; one it lacks stays as shared.
    const std::string name = std::string(kStringsResource) + "_" + language;
    cResourcePtr<cXmlResource> own(name);
    if (!own)
        return;
    cDialogMap dialogs;
    ReadDialogs(&own->GetDocument().GetRoot(), dialogs);
    if (dialogs.empty())
        LOG_WARN("\"%s\" holds no dialogs\n", name.c_str());
    for (auto& [dialog, lines] : dialogs)
        m_dialogs[dialog] = std::move(lines);
}

// The forms belong to the scene tree: only the references go.
cDialogManager::~cDialogManager() = default;

const std::vector<cDialogLine>* cDialogManager::FindDialog(const std::string& dialog) const {
    auto it = m_dialogs.find(dialog);
    return it == m_dialogs.end() ? nullptr : &it->second;
}

cDialogScene* cDialogManager::CreateScene(const std::string& dialog, cScriptInterface* script,
                                          const std::string& callback, cGameObject* parent) {
    const std::vector<cDialogLine>* lines = FindDialog(dialog);
    if (!lines) {
        LOG_ERR("No dialog is named \"%s\"; nothing is shown\n", dialog.c_str());
        return nullptr;
    }
    return new cDialogScene(dialog, script, callback, *lines, parent);
}

void cDialogManager::AddOpenForm(cGameObject* form) {
    if (form && std::find(m_openForms.begin(), m_openForms.end(), form) == m_openForms.end())
        m_openForms.push_back(form);
}

void cDialogManager::CloseAll() {
    // Off the modal stack first: a form marked for deletion lives until its
    // parent's next update and would hold every click until then.
    const std::vector<cGameObject*> forms = std::move(m_openForms);
    m_openForms.clear();
    for (cGameObject* form : forms) {
        form->SetModal(false);
        form->MarkForDeletion();
    }
    m_running.clear();
}

void cDialogManager::OnScreenShown(const cGameObject* form) { m_running.insert(form); }

void cDialogManager::OnScreenClosed(const cGameObject* form) { m_running.erase(form); }

void cDialogManager::OnFormDeleted(const cGameObject* form) {
    m_running.erase(form);
    std::erase(m_openForms, form);
}

void cDialogManager::CallBack(cScriptInterface* script, const std::string& callback) {
    cScriptServer* server = cScriptServer::InstanceIfCreated();
    if (!script || !server || !server->IsInterfaceLive(script))
        return;
    script->Call(callback);
}
