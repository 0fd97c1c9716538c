/*
 * Runs the main menu's transitions in step with the transition form, and handles the quit
 * question, the credits window, the menu logo and the system-cursor option. A state change to
 * kDisappear shows the transition form, and the step methods then poll that form's state on each
 * call to decide when the menu may go on. Quitting goes through a yes/no box whose answer ends the
 * message loop, or straight to the end when no question is wanted. The credits window, the menu it
 * belongs to and the cursor flag are held in file-level variables, which the free functions share
 * with the constructors and destructors.
 */
#include "game/shell/MainMenuForm.h"

#include <algorithm>
#include <cstdlib>

#include "engine/application/Win32Application.h"
#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/input/InputManager.h"
#include "engine/render/ResourceTexture.h"
#include "engine/scene/CursorManager.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptResource.h"
#include "engine/text/TextManager.h"
#include "framework/dialogs/MessageBox.h"
#include "framework/loading/FormResources.h"
#include "framework/options/GameOptions.h"
#include "game/shell/FirstScreen.h"
#include "game/shell/GameApplication.h"
#include "game/shell/MainMenuScreen.h"
#include "game/shell/StandInForms.h"

namespace {

bool s_systemCursor = false;
bool s_systemCursorBound = false;
cCreditsForm* s_credits = nullptr;
cGameForm* s_creditsMenu = nullptr;

void OnQuitAnswered(cGameObject*) { QuitGame(); }

// A nonzero argument means the quit is already under way, so no question is asked. Otherwise the
// box is only opened here and the answer comes later through OnQuitAnswered.
intptr_t OnWindowCloseRequest(intptr_t quitting) {
    if (quitting) {
        QuitGame();
        return 0;
    }
    // A test run's timed close ends the run as it always did; asking would
    // leave it open for good.
    const char* after = std::getenv(cWin32Application::kCloseAfterFramesVariable);
    const cGameApplication* app = cGameApplication::s_instance;
    // With the variable at 300, a close at frame 299 still asks and one at frame 300 ends the
    // game. Text that is not a number reads as 0, so the frame test then passes from the start.
    if (after && app && app->GetFrameCount() >= std::atol(after)) {
        LOG_MSG("The test run's close ends the game without asking\n");
        QuitGame();
        return 0;
    }
    AskQuitGame();
    return 0;
}

// The larger progress of the clip and the motion playing the animation,
// or 1 when neither plays it.
float PlayingShare(cGameForm* form, const char* name) {
    // Either one may play without the other, so each progress is read only when its own player is
    // running. A motion at 0.4 and a clip at 0.25 give 0.4.
    const bool motion = form->Motion().IsPlayingMotion(name);
    const bool clip = form->Animator().IsPlayingClip(name);
    if (!motion && !clip)
        return 1.0f;
    return std::max(motion ? form->Motion().GetMotionProgress(name) : 0.0f,
                    clip ? form->Animator().GetClipProgress(name) : 0.0f);
}

// Looks the name up in the registry only; no texture is loaded by asking.
bool IsTextureThere(const char* name) {
    const auto& textures = ResourceRegistry<cResourceTexture>::GetMap();
    return textures.find(name) != textures.end();
}

} // namespace

cMainMenuForm::cMainMenuForm() : cGameMainMenu(GameMenuHooks()) {
    FindAndBind(kCreditsPath, "on_click", MakeFunctionDelegate(&ShowCredits));
    AttachPartnerLogo(this);
    s_creditsMenu = this;
}

cMainMenuForm::~cMainMenuForm() {
    // A newer menu may have registered itself before this one is destroyed, and its pointer must
    // survive.
    if (s_creditsMenu == this)
        s_creditsMenu = nullptr;
}

bool cMainMenuForm::AppearStep(float dt) {
    // The base step runs first on every call, even while the transition form holds the menu back,
    // so its result may already be true when the wait ends.
    const bool done = cGameMainMenu::AppearStep(dt);
    const cGameApplication* app = cGameApplication::s_instance;
    cGameForm* effect = app ? app->GetEffect() : nullptr;
    // On the way back the menu stays fully transparent until the transition form has finished
    // appearing; without this it would show before it is covered. The colour is restored below
    // once the wait is over.
    if (app && app->IsReturningToMenu())
        GetTransform().SetColour(1.0f, 1.0f, 1.0f, 0.0f);
    if (effect && effect->GetState() == kAppear)
        return false;
    if (effect && effect->GetState() == kWorking)
        effect->Close();
    GetTransform().SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    return done;
}

bool cMainMenuForm::DisappearStep(float dt) {
    const cGameApplication* app = cGameApplication::s_instance;
    cGameForm* effect = app ? app->GetEffect() : nullptr;
    // The base step is not advanced until the transition form has finished appearing, so the menu
    // starts to leave only under cover.
    if (effect && effect->GetState() == kAppear)
        return false;
    if (!cGameMainMenu::DisappearStep(dt))
        return false;
    // Reached once, on the step that completes the disappearing: the cover is lifted, the main
    // script's "main" is called and the quest gate is reset.
    if (effect)
        effect->Close();
    if (app && app->GetMainScript() && app->GetMainScript()->GetInterface())
        app->GetMainScript()->GetInterface()->Call("main");
    quest_gate::Reset();
    return true;
}

void cMainMenuForm::OnStateChanged(int state) {
    cGameMainMenu::OnStateChanged(state);
    if (state != kDisappear)
        return;
    // Shown at the change of state, so that DisappearStep finds the form already appearing and
    // waits for it.
    if (const cGameApplication* app = cGameApplication::s_instance; app && app->GetEffect())
        app->GetEffect()->Show();
}

void cMainMenuForm::OnQuit(cGameObject* sender) {
    // Only a call with a sender asks; a null sender goes straight to the base menu's quit.
    if (sender)
        AskQuitGame();
    else
        cGameMainMenu::OnQuit(nullptr);
}

cGameOptions* cMainMenuForm::GetOptionsWindow() {
    cGameObject* parent = cSceneManager::Instance()->GetFormParent();
    // The window is looked up by name under the form parent and no pointer is kept here, so a
    // destroyed one is simply built again.
    auto* options = dynamic_cast<cGameOptions*>(parent->FindChild(cGameOptions::kFormName));
    if (options)
        return options;
    options = new cGameOptions(kOptionsScene, nullptr);
    options->SetParent(parent, false);
    ReloadResourcesTree(options);
    cSceneManager::Instance()->UpdateObject(options);
    options->SetShowSound(kOptionsCloseSound);
    options->SetCloseSound(kOptionsCloseSound);
    options->FindAndBind(kSystemCursorBoxPath, "on_click", MakeFunctionDelegate(&OnSystemCursorCheck));
    ShowSystemCursorOption(options);
    return options;
}

void AskQuitGame() {
    LOG_MSG("The game asks whether to quit\n");
    TextManager* texts = TextManager::Instance();
    ShowYesNoBox(texts->GetText("exit_title"), texts->GetText("quit_game"), MakeFunctionDelegate(&OnQuitAnswered),
                 cDelegatePtr());
}

bool QuitGame() {
    LOG_MSG("The player quits the game\n");
    return cWin32Application::Instance()->Quit();
}

void InstallQuitQuestion() { cWin32Application::Instance()->SetCloseHandler(MakeFunctionDelegate(&OnWindowCloseRequest)); }

cCreditsForm::cCreditsForm(const std::string& scene, cGameObject* parent, cGameForm* mainMenu)
    : cGameWindow(scene, parent), m_mainMenu(mainMenu) {
    BuildFormFromScene(this, scene);
}

cCreditsForm::~cCreditsForm() {
    if (s_credits == this)
        s_credits = nullptr;
}

bool cCreditsForm::OnInput() {
    cInputManager* input = cInputManager::Instance();
    const bool down = input->MouseButtons().IsDown(0);
    // Escape closes them too, as it closes the other windows over the menu.
    const bool escape = input->Keyboard().IsReleased(kKeyEscape);
    // Only the change from up to down counts. m_wasDown starts true, so a button still held from
    // opening the window must be released before a new press can close it.
    if (((down && !m_wasDown) || escape) && GetState() == kWorking)
        Close();
    m_wasDown = down;
    return cGameWindow::OnInput();
}

void cCreditsForm::OnStateChanged(int state) {
    cGameWindow::OnStateChanged(state);
    if (!m_mainMenu)
        return;
    // Both logo changes begin with the window's own transition, not after it, so the logo moves
    // while the window does.
    if (state == kAppear)
        ShowMenuLogo(false, m_mainMenu);
    else if (state == kDisappear)
        ShowMenuLogo(true, m_mainMenu);
}

void ShowCredits(cGameObject*) {
    if (!s_credits) {
        s_credits = new cCreditsForm(cCreditsForm::kScene, cSceneManager::Instance()->GetFormParent(), s_creditsMenu);
        AttachPartnerLogo(s_credits);
        ReloadResourcesTree(s_credits);
        cSceneManager::Instance()->UpdateObject(s_credits);
    }
    // The press that opened it is not the one that closes it.
    s_credits->Show();
    LOG_MSG("Credits shown\n");
}

cCreditsForm* GetCreditsWindow() { return s_credits; }

void ShowMenuLogo(bool show, cGameForm* form) {
    if (!form)
        return;
    const char* name = show ? "show_logo" : "hide_logo";
    const char* opposite = show ? "hide_logo" : "show_logo";
    // Must be read before the new animation starts. If "hide_logo" has reached 0.3, "show_logo"
    // begins at 0.7, where the logo stands; if the opposite is not playing, the share is 1 and the
    // new one begins at 0.
    const float share = PlayingShare(form, opposite);
    form->Motion().Play(name);
    form->Animator().PlayClip(name);
    form->Motion().SeekMotionNormalized(name, 1.0f - share);
    form->Animator().SetClipTimeNormalizedFor(name, 1.0f - share);
}

void AttachPartnerLogo(cGameForm* form) {
    if (cGameObject* logo = form->FindDescendant("partner_logo")) {
        // There is no partner link: the logo, when its pictures are there, shows disabled.
        logo->SetVisible(IsTextureThere("logo_a") && IsTextureThere("logo_na"));
        logo->SetEnabled(false);
    }
    if (cGameObject* copyright = form->FindDescendant("partner_copyright"))
        copyright->SetVisible(false);
}

void BindSystemCursorOption() {
    cConfig::Instance()->BindBool(kSystemCursorKey, &s_systemCursor, true);
    s_systemCursorBound = true;
    // The cursor manager may not exist yet; the flag then keeps the value without creating one.
    if (cCursorManager* cursors = cCursorManager::InstanceIfCreated())
        cursors->SetSystemCursor(s_systemCursor);
}

void UnbindSystemCursorOption() {
    if (s_systemCursorBound)
        cConfig::Instance()->Unbind(kSystemCursorKey);
    // Clearing the mark stops later clicks on the box from writing to the settings.
    s_systemCursorBound = false;
    s_systemCursor = false;
}

bool IsSystemCursorOn() { return s_systemCursor; }

void OnSystemCursorCheck(cGameObject* checkbox) {
    const std::string checked = checkbox ? checkbox->Properties().GetString("checked") : std::string();
    const bool on = checked == "1" || checked == "true";
    // Without a binding nothing is saved, but the flag and the cursor below still change.
    if (s_systemCursorBound)
        cConfig::Instance()->SetBool(kSystemCursorKey, on);
    s_systemCursor = on;
    if (cCursorManager* cursors = cCursorManager::InstanceIfCreated())
        cursors->SetSystemCursor(on);
}

void ShowSystemCursorOption(cGameOptions* options) {
    if (!options)
        return;
    if (cGameObject* box = options->FindByPath(kSystemCursorBoxPath))
        box->Properties().SetByName("checked", s_systemCursor ? "true" : "false");
}
