/*
 * Shows a document scene as a window and turns a click off its page, or its button, into Close.
 * Close reports the screen as closed to the dialog manager first and only then runs the opener's
 * callback, which may open another screen.
 */
#include "game/shell/DocumentForm.h"

#include "engine/scene/CollisionShape.h"
#include "game/shell/DialogManager.h"
#include "game/shell/StoryScreen.h"

cDocumentForm::cDocumentForm(const std::string& sceneName, cScriptInterface* script, const std::string& callback,
                             cGameObject* parent)
    : cGameWindow(sceneName, parent), m_script(script), m_callback(callback) {
    BuildStoryScreen(this, sceneName);
    m_back = FindChild("back");
    FindAndBind("back/ok", "on_click", MakeCloseHandler());
}

cDocumentForm::~cDocumentForm() {
    if (cDialogManager* manager = cDialogManager::InstanceIfCreated())
        manager->OnFormDeleted(this);
}

void cDocumentForm::Show() {
    cGameWindow::Show();
    cDialogManager::Instance()->OnScreenShown(this);
}

void cDocumentForm::Close() {
    if (GetState() != kAppear && GetState() != kWorking)
        return;
    cGameWindow::Close();
    cDialogManager::Instance()->OnScreenClosed(this);
    cDialogManager::CallBack(m_script, m_callback);
}

// The pick ray is taken in the page's own space, as its collision shape is. Without a page or a
// shape the answer is false, so OnInput closes on any click.
bool cDocumentForm::OnPage() {
    cCollisionShape* page = m_back ? m_back->GetTransform().GetCollisionShape() : nullptr;
    return page && page->IntersectsRay(m_back->GetLocalPickRay());
}

bool cDocumentForm::OnInput() {
    if (StoryScreenClicked() && !OnPage())
        Close();
    return cGameWindow::OnInput();
}
