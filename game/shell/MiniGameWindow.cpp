/*
 * Carries a mini-game window from its scene to the script's callback. Update steps the derived
 * game through Advance until a win, a skip or an empty round sets m_finished, then calls Close.
 * The callback comes later, from OnStateChanged, once the window reaches kClosed. m_reported pairs
 * each OnScreenShown with one OnScreenClosed, whether Close or the destructor gets there first.
 */
#include "game/shell/MiniGameWindow.h"

#include "engine/core/Log.h"
#include "engine/resources/Resource.h"
#include "engine/scene/PointerInput.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "framework/loading/FormResources.h"
#include "game/shell/DialogManager.h"

cMiniGameWindow::cMiniGameWindow(const std::string& sceneName, cScriptInterface* script,
                                 const std::string& callback, cGameObject* parent)
    : cGameWindow(sceneName, parent), m_callback(script, callback) {
    cResourcePtr<cSceneResource> scene(sceneName);
    if (const cSceneNode* root = scene ? scene->GetRoot() : nullptr) {
        BuildFromNode(root);
    } else
        LOG_ERR("Mini-game scene not found: %s\n", sceneName.c_str());
    // Built while the game runs, after the loader gave the forms their
    // fonts: the buttons' labels would stay blank.
    ReloadResourcesTree(this);
    FindAndBind("back/interface/skip", "on_click", MakeDelegate(this, &cMiniGameWindow::OnSkipClick));
    FindAndBind("back/interface/menu", "on_click", MakeDelegate(this, &cMiniGameWindow::OnMenuClick));
}

cMiniGameWindow::~cMiniGameWindow() {
    // Covers a window deleted while still shown; after a Close, m_reported is already false and
    // this does nothing.
    ReportClosed();
    if (cDialogManager* manager = cDialogManager::InstanceIfCreated())
        manager->OnFormDeleted(this);
}

void cMiniGameWindow::Show() {
    cGameWindow::Show();
    // Both flags are cleared here, so a derived Show that finds nothing to play has to call
    // EndWithNothingToPlay after this one, or its verdict is lost.
    m_finished = false;
    m_nothingToPlay = false;
    if (!m_reported && ScriptedScreenHooks().tracker) {
        m_reported = true;
        ScriptedScreenHooks().tracker->OnScreenShown(this);
    }
}

void cMiniGameWindow::Close() {
    cGameWindow::Close();
    ReportClosed();
}

void cMiniGameWindow::ReportClosed() {
    if (!m_reported)
        return;
    // Cleared before the tracker is called, so a close that comes back in from there is not
    // reported twice.
    m_reported = false;
    if (ScriptedScreenHooks().tracker)
        ScriptedScreenHooks().tracker->OnScreenClosed(this);
}

void cMiniGameWindow::Update(float dt) {
    cGameWindow::Update(dt);
    if (m_nothingToPlay) {
        // A scene made for something else may never finish its "appear"
        // (a level's scene does not): waiting for it would leave the modal
        // window over the game for good.
        if (GetState() == kAppear || GetState() == kWorking) {
            Close();
            SelectState(kClosed);
        }
        return;
    }
    // Advance may finish the game in this very call, and the test below then runs in the same
    // frame. After Win the running "win" animation holds the window open; after a skip nothing
    // does, so a working window closes at once. A game finished during kAppear waits for kWorking.
    if (!m_finished)
        Advance(dt);
    // Only the working state closes, so the close (and its callback) comes once.
    if (m_finished && GetState() == kWorking && !IsPlayingAnimation(this, "win"))
        Close();
}

void cMiniGameWindow::OnStateChanged(int state) {
    cGameWindow::OnStateChanged(state);
    if (state == kClosed)
        m_callback.Call();
}

void cMiniGameWindow::EndWithNothingToPlay() {
    m_finished = true;
    m_nothingToPlay = true;
}

void cMiniGameWindow::Win() {
    LOG_MSG("%s%s\n", kWonLine, GetName().c_str());
    m_finished = true;
    PlayAnimation(this, "win");
}

bool cMiniGameWindow::ClickedOnTop() const {
    cSceneManager* manager = cSceneManager::Existing();
    return manager && manager->GetModalTop() == this && pointer::LeftPressed();
}

void cMiniGameWindow::PlayAnimation(cGameObject* object, const std::string& name) {
    // The name may belong to a motion, a clip or both, so both are started, and IsPlayingAnimation
    // reports true until neither plays.
    object->Motion().Play(name);
    object->Animator().PlayClip(name);
}

bool cMiniGameWindow::IsPlayingAnimation(const cGameObject* object, const std::string& name) {
    return object->Motion().IsPlayingMotion(name) || object->Animator().IsPlayingClip(name);
}

void cMiniGameWindow::OnSkipClick(cGameObject*) { Skip(); }

void cMiniGameWindow::OnMenuClick(cGameObject*) {
    if (const cDelegatePtr& handler = ScriptedScreenHooks().mainMenu)
        InvokeDelegate(handler, this);
    else
        LOG_WARN("No main-menu handler for the mini-game \"%s\"\n", GetName().c_str());
}
