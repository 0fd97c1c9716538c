/*
 * Builds a dialog from a scene resource and lets each showing be answered at most once. Show
 * clears m_answered and Close sets it; Answer does nothing while it is set, and otherwise closes
 * the dialog before it calls the bound handler.
 */
#include "framework/dialogs/DialogForm.h"

#include "engine/core/Log.h"
#include "engine/input/InputManager.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "platform/window/InputKeys.h"

cDialogForm::cDialogForm(const std::string& formName, const std::string& sceneName)
    : cGameWindow(formName, nullptr) {
    cResourcePtr<cSceneResource> scene(sceneName);
    const cSceneNode* root = scene ? scene->GetRoot() : nullptr;
    if (!root) {
        LOG_ERR("Dialog scene not found: %s\n", sceneName.c_str());
        return;
    }
    BuildFromNode(root);
    Animator().SetClipLooped("working", true);
    m_built = true;
}

cDialogForm::~cDialogForm() = default;

void cDialogForm::Show() {
    cGameWindow::Show();
    m_answered = false;
}

void cDialogForm::Close() {
    // Set before the base class closes the window, so an answer attempted during the closing is
    // already refused.
    m_answered = true;
    cGameWindow::Close();
}

void cDialogForm::SetChildText(const std::string& path, const std::string& utf8) {
    if (cGameObject* child = FindByPath(path))
        child->Properties().SetByName("text", utf8);
}

void cDialogForm::OnArrived() {
    ReloadDialogResources(this);
    if (cSceneManager* scene = cSceneManager::Existing())
        scene->UpdateObject(this);
}

bool cDialogForm::Answer(const std::string& event) {
    if (m_answered)
        return false;
    // Our own share: the handler may rebind this event, which drops the
    // slot's share of the delegate while the delegate still runs.
    const cDelegatePtr handler = GetEventHandler(event);
    // Closing comes first so that a handler showing the dialog again is not undone by a later
    // Close. No member is touched after the handler runs, because it may have deleted this object.
    Close();
    InvokeDelegate(handler, static_cast<cGameObject*>(nullptr));
    return true;
}

bool cDialogForm::EscapeReleased() {
    const cInputManager* input = cInputManager::InstanceIfCreated();
    // Without an input manager the key counts as not released.
    return input && input->Keyboard().IsReleased(kKeyEscape);
}

bool cDialogForm::EnterPressed() {
    const cInputManager* input = cInputManager::InstanceIfCreated();
    return input && input->KeyGroups().IsPressed(cInputManager::kGroupEnter);
}

// Goes depth first, each object before its children. The object must not be null.
void ReloadDialogResources(cGameObject* object) {
    object->ReloadResources();
    for (cGameObject* child : object->GetChildren())
        ReloadDialogResources(child);
}
