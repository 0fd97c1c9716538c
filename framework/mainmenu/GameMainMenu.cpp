/*
 * Builds the main menu from its scene and turns clicks, keys and state changes into events for the
 * game, hook calls, dialogs and analytics tokens. Init finds the object holding the texts, adds
 * the console, then binds the buttons. The first Show leaves the menu disabled until Update finds
 * it working, with the logos ended and no dialog in front. A click on start only begins an
 * animation; Update fires the event once that has ended. Update also compares the current player's
 * name with the shown one, so a profile change needs no call to the menu.
 */
#include "framework/mainmenu/GameMainMenu.h"

#include "engine/application/Win32Application.h"
#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/ShellOpen.h"
#include "engine/input/InputManager.h"
#include "engine/resources/Resource.h"
#include "engine/scene/GameEditBox.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/text/RightToLeftText.h"
#include "engine/text/TextManager.h"
#include "framework/cheats/CheatManager.h"
#include "framework/dialogs/EditBoxDialog.h"
#include "framework/dialogs/MessageBox.h"
#include "framework/dialogs/MessageBoxOk.h"
#include "framework/dialogs/MessageBoxYesNo.h"
#include "framework/options/Links.h"
#include "framework/options/RatePrompt.h"
#include "framework/profile/ProfileManager.h"
#include "framework/reporting/ReportingAPI.h"

namespace {

// Cheat mode that was on before the menu first worked gets its gestures
// and its message once per run, however many menus are made.
bool g_mainMenuFirstWorking = true;

// Looks under the form parent, so a dialog still waiting in the re-parent queue counts as not
// shown, and so does every dialog while there is no parent.
bool IsShownDialog(const char* formName) {
    cSceneManager* scene = cSceneManager::Instance();
    cGameObject* parent = scene->GetFormParent();
    cGameObject* dialog = parent ? parent->FindChild(formName) : nullptr;
    return dialog && dialog->IsVisible();
}

bool IsAnyMainMenuDialogShown() {
    return IsShownDialog(cMessageBoxOk::kFormName) || IsShownDialog(cMessageBoxYesNo::kFormName) ||
           IsShownDialog(cEditBoxDialog::kFormName);
}

void LogMissingWindow(const char* which) { LOG_MSG("The %s window is not there yet\n", which); }

// A link the desktop could not open (no opener there): the title says so
// and the text is the address alone, on one line, for the player to type
// into a browser themselves.
void ShowUnopenedLink(const std::string& target) {
    ShowOkBox(TextManager::Instance()->GetText("link_failed_title"), ToWide(target));
}

} // namespace

cGameMainMenu::cGameMainMenu(sHooks hooks) : cGameWindow(kFormName, nullptr), m_hooks(std::move(hooks)) {
    for (const char* event : {kOnGame, kOnOptions, kOnHighScore, kOnHelp, kOnProfile, kOnChangeProfile})
        BindEvent(event, cDelegatePtr());
    Init();
    // The menu's buttons and the rating prompt it opens lead to links.
    SetShellOpenFailedHandler(&ShowUnopenedLink);
    cSceneManager* scene = cSceneManager::Instance();
    // Queued after Init, so the tree receives a menu that is already built and bound.
    scene->QueueReparent(this, scene->GetFormParent(), cDelegatePtr());
}

cGameMainMenu::~cGameMainMenu() {
    // Removes the handler only if it is still this one; a handler that someone else has installed
    // since stays in place.
    if (GetShellOpenFailedHandler() == &ShowUnopenedLink)
        SetShellOpenFailedHandler(nullptr);
    // The newsletter service outlives every menu: it must not call a gone one.
    if (cMoreGames* moreGames = cMoreGames::InstanceIfCreated())
        moreGames->SetResultHandler(cDelegatePtr());
}

void cGameMainMenu::Init() {
    m_firstStartPending = false;
    cResourcePtr<cSceneResource> resource(kScene);
    if (const cSceneNode* root = resource ? resource->GetRoot() : nullptr)
        BuildFromNode(root);
    else
        LOG_ERR("The main menu scene \"%s\" is missing\n", kScene);
    // Before the console joins the children: a scene with one child is
    // looked into.
    cGameObject* textParent = FindTextParent();
    CreateConsole();
    // The parent needs no null check: FindTextParent falls back to the menu itself.
    m_welcomeText = textParent->FindByPath("text_profile_welcome");
    if (m_welcomeText)
        m_welcomeText->Properties().SetByName("replaceMissingCharacters", "true");
    BindButtons(textParent);
    TextManager* texts = TextManager::Instance();
    m_welcomeBefore = texts->GetText("profile_welcome_0");
    m_welcomeAfter = texts->GetText("profile_welcome_1");
    // Starts as true so that a menu with no logo before it is not held back. A logo whose next
    // form is this menu writes "false" and later "true" through the bound property, and
    // UpdateFirstStart waits for it.
    m_logoEnd = true;
    Properties().BindBool("logo_end", &m_logoEnd);
    m_shownName.clear();
    m_firstShow = true;
}

// The welcome line and the profile button may sit below a chain of
// "text_parent" objects, so that a scene can move them as one.
cGameObject* cGameMainMenu::FindTextParent() {
    cGameObject* at = this;
    if (GetChildren().size() == 1)
        at = GetChildren().front();
    // Stops at the innermost one: with a "text_parent" inside another the inner one is returned,
    // with none the object the search began at.
    while (cGameObject* next = at->FindChild("text_parent"))
        at = next;
    return at;
}

void cGameMainMenu::BindButtons(cGameObject* textParent) {
    const auto bind = [this](const char* name, void (cGameMainMenu::*handler)(cGameObject*)) {
        return FindDescendantAndBind(name, "on_click", MakeDelegate(this, handler));
    };
    if (cGameObject* select = textParent->FindChild("text_profile_select"))
        select->BindEvent("on_click", MakeDelegate(this, &cGameMainMenu::OnProfile));
    if (cGameObject* appstore = FindChild("appstore")) {
        cConfig* config = cConfig::Instance();
        appstore->SetVisible(config->GetBool("app_visible"));
        appstore->SetEnabled(config->GetBool("app_enabled"));
        appstore->BindEvent("on_click", MakeDelegate(this, &cGameMainMenu::OnAppStore));
    }
    bind("start", &cGameMainMenu::OnStart);
    bind("text_profile_select", &cGameMainMenu::OnProfile);
    bind("options", &cGameMainMenu::OnOptions);
    bind("quit", &cGameMainMenu::OnQuit);
    bind("high_score", &cGameMainMenu::OnHighScore);
    bind("help", &cGameMainMenu::OnHelp);
    bind("subscribe", &cGameMainMenu::OnSubscribe);
    bind("more_games", &cGameMainMenu::OnMoreGames);
    m_ratingButton = bind("rating", &cGameMainMenu::OnRating);
    m_ratingLabel = FindDescendant("rating_label");
    cMoreGames* moreGames = cMoreGames::Instance();
    moreGames->BindNewsletter(this);
    moreGames->SetResultHandler(MakeDelegate(this, &cGameMainMenu::OnNewsletterResult));
    // Cheats and save slots are testers' tools: shown only with cheat mode
    // on as the menu is built.
    const bool cheats = cCheatManager::Instance()->IsEnabled();
    if (cGameObject* button = bind("cheats", &cGameMainMenu::OnCheats))
        button->SetVisible(cheats);
    if (cGameObject* jump = FindDescendant("jump")) {
        if (cheats)
            jump->BindEvent("on_click", MakeDelegate(this, &cGameMainMenu::OnSaveSlots));
        else
            jump->SetVisible(false);
    }
}

void cGameMainMenu::CreateConsole() {
    cGameObject* object = cSceneManager::Instance()->CreateObject("editbox", kConsoleName, this);
    // Stays null when no object was made or it is not an edit box, so users of GetConsole must
    // expect null.
    m_console = dynamic_cast<cGameEditBox*>(object);
    if (!m_console)
        return;
    m_console->SetVisible(false);
    m_console->Properties().SetByName("max_length", std::to_string(kConsoleMaxLength));
    m_console->Properties().SetByName("font_id", "0");
    m_console->BindEvent(cGameEditBox::kOnEnter, MakeDelegate(this, &cGameMainMenu::OnConsoleEnter));
}

void cGameMainMenu::Show() {
    Motion().Play("start");
    Animator().PlayClip("start");
    CloseMessageBoxes();
    cGameWindow::Show();
    UpdateRatingButton(nullptr);
    // Drops a start request left from an earlier showing, which UpdateStart would otherwise turn
    // into "on_game".
    m_startRequested = false;
    // The first show waits for the first usable frame (Update), which may
    // then ask for a name; later shows are usable at once.
    m_firstStartPending = m_firstShow;
    m_firstShow = false;
    // The first Show makes the start pending and so disables the menu; the second finds
    // m_firstShow false and enables it. UpdateFirstStart relies on the menu still being disabled.
    SetEnabled(!m_firstStartPending);
}

void cGameMainMenu::Close() {
    Motion().Stop();
    Animator().Pause();
    cGameWindow::Close();
}

void cGameMainMenu::Update(float dt) {
    cGameWindow::Update(dt);
    if (cInputManager::Instance()->IsCodePressed(kKeyF1))
        ToggleConsole();
    UpdateFirstStart();
    // "on_game" has just run the game's handler, which may have closed the menu or changed the
    // profile, so the rest of this frame is skipped.
    if (UpdateStart())
        return;
    UpdateWelcome();
}

void cGameMainMenu::UpdateFirstStart() {
    // All the conditions must hold in the same frame. Until they do the start stays pending and is
    // tried again on the next update, for instance after the last logo closes or the player
    // dismisses a dialog.
    if (!m_firstStartPending || !m_logoEnd || GetState() != kWorking || IsEnabled() || IsAnyMainMenuDialogShown())
        return;
    // Cleared before the name entry opens, so that it is asked for once and not on each frame.
    m_firstStartPending = false;
    SetEnabled(true);
    ShowNameEntry();
}

bool cGameMainMenu::UpdateStart() {
    // Waits for the longer of the motion and the clip; when neither is playing, the event goes out
    // on the next update.
    if (!m_startRequested || Motion().IsPlayingMotion("game_start") || Animator().IsPlayingClip("game_start"))
        return false;
    SetEnabled(true);
    // Cleared before Fire, so a handler that shows the menu again or leads to another update
    // cannot set off a second "on_game".
    m_startRequested = false;
    Fire(kOnGame);
    return true;
}

wstring16 cGameMainMenu::WelcomeText(const wstring16& name) const {
    // With "Welcome" before and "!" after, the name Ann gives "Welcome Ann!". The space is added
    // on the left side only; any space wanted after the name must be part of the second text.
    return m_welcomeBefore + u" " + ReorderRightToLeftText(name) + m_welcomeAfter;
}

void cGameMainMenu::UpdateWelcome() {
    const wstring16 name = cProfileManager::Instance()->GetCurrentName();
    // Names are compared, not profiles. The shown name starts empty, so the first player's name
    // counts as a change and fires the event, while having no player at first does not. Without a
    // welcome text the event is not fired at all.
    if (name == m_shownName || !m_welcomeText)
        return;
    m_shownName = name;
    m_welcomeText->Properties().SetByName("text", name.empty() ? std::string() : ToUtf8(WelcomeText(name)));
    Fire(kOnChangeProfile);
}

void cGameMainMenu::OnStateChanged(int state) {
    cGameWindow::OnStateChanged(state);
    if (state != kWorking || !g_mainMenuFirstWorking)
        return;
    // Used up by the first menu that starts working, even when cheat mode is off at that moment.
    g_mainMenuFirstWorking = false;
    cCheatManager* cheats = cCheatManager::Instance();
    if (cheats->IsEnabled())
        cheats->SetEnabled(true, true, true);
}

void cGameMainMenu::OnStart(cGameObject*) {
    // Disabled at once, so the button cannot be clicked again during the animation; UpdateStart
    // enables the menu again.
    SetEnabled(false);
    m_startRequested = true;
    Motion().Play("game_start");
    Animator().PlayClip("game_start");
    Report(kStartToken);
}

void cGameMainMenu::OnHighScore(cGameObject*) {
    Fire(kOnHighScore);
    Report(kHighScoreToken);
}

void cGameMainMenu::OnHelp(cGameObject*) {
    Fire(kOnHelp);
    Report(kHelpToken);
}

void cGameMainMenu::OnProfile(cGameObject*) {
    if (m_hooks.openProfile)
        m_hooks.openProfile(*this);
    else
        LogMissingWindow("profile");
    // The event and the token go out whether or not a hook opened a window.
    Fire(kOnProfile);
    Report(kProfileToken);
}

void cGameMainMenu::OnSubscribe(cGameObject*) { Report(kSubscribeToken); }

void cGameMainMenu::OnOptions(cGameObject*) {
    if (m_hooks.openOptions)
        m_hooks.openOptions(*this);
    else
        LogMissingWindow("options");
    Fire(kOnOptions);
    Report(kOptionsToken);
}

void cGameMainMenu::OnSaveSlots(cGameObject*) {
    if (m_hooks.openSaveSlots)
        m_hooks.openSaveSlots(*this);
    else
        LogMissingWindow("save-slot");
}

void cGameMainMenu::OnCheats(cGameObject*) {
    cCheatManager* cheats = cCheatManager::Instance();
    cheats->SetEnabled(!cheats->IsEnabled(), true, true);
    // The state is read back from the manager after the switch, so the button follows what is
    // actually in force.
    if (cGameObject* jump = FindDescendant("jump"))
        jump->SetVisible(cheats->IsEnabled());
}

void cGameMainMenu::OnAppStore(cGameObject*) {
    const std::string link = cConfig::Instance()->GetString("app_link");
    // An empty link makes the click do nothing. A link that cannot be opened ends in
    // ShowUnopenedLink, installed by the constructor.
    if (!link.empty())
        OpenWithShell(link);
}

void cGameMainMenu::OnRating(cGameObject*) {
    cRatePromptState* prompt = cRatePromptState::Instance();
    // A prompt already open keeps its own handler: the button waits for that answer.
    if (!prompt->IsActive())
        prompt->SetResultHandler(MakeDelegate(this, &cGameMainMenu::OnRatingClosed));
    prompt->ShowFromMenu();
    Report(kRatingToken);
    // Goes straight to the reporting service, past the report hook that receives the token above.
    ReportingAPI::Instance()->ReportByName("Rating from main menu shown", "", "");
}

void cGameMainMenu::OnRatingClosed(int result) {
    // Only "no" and "later" keep the button: the player who rated is not asked again.
    ShowRatingButton(result == static_cast<int>(eRateAnswer::kNo) || result == static_cast<int>(eRateAnswer::kLater));
}

void cGameMainMenu::UpdateRatingButton(cGameObject*) { ShowRatingButton(!cRatePromptState::Instance()->IsDisabled()); }

void cGameMainMenu::ShowRatingButton(bool shown) {
    // The label is the scene's own object beside the button: it goes with it.
    for (cGameObject* part : {m_ratingButton, m_ratingLabel})
        if (part)
            part->SetVisible(shown);
}

void cGameMainMenu::OnNewsletterResult(int subscribed) {
    // Zero means no subscription was made and nothing is reported. The click itself was already
    // counted by OnSubscribe under a token of its own.
    if (!subscribed)
        return;
    Report(kNewsletterToken);
    UpdateRatingButton(nullptr);
}

void cGameMainMenu::OnMoreGames(cGameObject*) {
    Report(kMoreGamesToken);
    cLinks::Instance()->Open(cLinks::kMoreGames);
}

void cGameMainMenu::OnQuit(cGameObject* sender) {
    // Quitting passes through here twice: the click brings a sender and opens the question, then
    // "yes" returns through OnQuitConfirmed with null and falls to the code below. "No" has an
    // empty handler, so the menu just stays.
    if (sender) {
        TextManager* texts = TextManager::Instance();
        ShowYesNoBox(texts->GetText("exit_title"), texts->GetText("quit_game"),
                     MakeDelegate(this, &cGameMainMenu::OnQuitConfirmed), cDelegatePtr());
        return;
    }
    LOG_MSG("The player quits from the main menu\n");
    if (m_hooks.quit)
        m_hooks.quit();
    else
        cWin32Application::Instance()->Quit();
}

void cGameMainMenu::OnQuitConfirmed(cGameObject*) { OnQuit(nullptr); }

void cGameMainMenu::Report(int token) const {
    // The hook replaces the reporting service; a token never goes to both.
    if (m_hooks.report)
        m_hooks.report(token);
    else
        ReportingAPI::Instance()->Report(token, nullptr);
}

// The cast passes the menu as the cGameObject pointer that event handlers take as their sender.
void cGameMainMenu::Fire(const char* event) { InvokeDelegate(GetEventHandler(event), static_cast<cGameObject*>(this)); }
