/*
 * Builds the menu from its scene, ties the buttons to handlers and turns the player's choices into
 * events. Restart, map and main menu go through Ask, which hands a delegate to the confirm
 * function; the action runs when that delegate is called back. The map and main-menu delegates
 * serve both as click handler and as answer, so those handlers tell the two cases apart by the
 * sender.
 */
#include "game/ui/InGameMenu.h"

#include "engine/core/Log.h"
#include "engine/input/InputManager.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/SceneResource.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/text/TextManager.h"
#include "framework/dialogs/MessageBox.h"
#include "game/ui/PanelQuests.h"

namespace {

void HideQuestMarkers() {
    if (iPanelQuests* quests = GetPanelQuests())
        quests->HideMarkers();
}

void AskWithSharedBox(const cDelegatePtr& onYes) {
    const TextManager* texts = TextManager::Instance();
    ShowYesNoBox(texts->GetText("warning_title"), texts->GetText("warning_message"), onYes, cDelegatePtr());
}

} // namespace

cInGameMenu::cInGameMenu(const std::string& name, cGameObject* parent)
    : cGameWindow(name, parent), m_confirm(&AskWithSharedBox) {
    m_sound.SetByName("ingame_menu");
    // These three are made before the scene loads, so they exist even when the constructor returns
    // early.
    m_restartYes = MakeDelegate(this, &cInGameMenu::OnRestartYes);
    m_mapConfirm = MakeDelegate(this, &cInGameMenu::OnMapClick);
    m_mainMenuConfirm = MakeDelegate(this, &cInGameMenu::OnMainMenuClick);
    cResourcePtr<cSceneResource> scene("in_game_options");
    if (!scene) {
        LOG_WARN("The in-game menu has no scene \"in_game_options\"");
        return;
    }
    BuildFromNode(scene->GetRoot());
    cGameObject* window = FindChild("window_options");
    if (!window) {
        LOG_WARN("The in-game menu has no \"window_options\"");
        return;
    }
    // Looks the button up, binds it when present and returns it, or null after a warning. A
    // missing button therefore doesn't stop the others from being bound.
    const auto bind = [window](const char* child, const cDelegatePtr& handler) {
        cGameObject* button = window->FindChild(child);
        if (button)
            button->BindEvent("on_click", handler);
        else
            LOG_WARN("The in-game menu has no \"window_options/%s\"", child);
        return button;
    };
    bind("restart", MakeDelegate(this, &cInGameMenu::OnRestartClick));
    // The button is remembered because OnMapClick compares its sender with it. The same delegate
    // is bound here and later passed to Ask.
    m_mapButton = bind("map", m_mapConfirm);
    m_mainMenuButton = bind("to_main_menu", m_mainMenuConfirm);
    bind("options", MakeDelegate(this, &cInGameMenu::OnOptionsClick));
    bind("close", MakeDelegate(this, &cInGameMenu::OnCloseClick));
}

cInGameMenu::~cInGameMenu() = default;

void cInGameMenu::Show() {
    cSoundPlayer::Instance()->PlayEffect(m_sound, false, 0.0f, 1.0f);
    cGameWindow::Show();
}

void cInGameMenu::Close() {
    cSoundPlayer::Instance()->PlayEffect(m_sound, false, 0.0f, 1.0f);
    cGameWindow::Close();
}

void cInGameMenu::BindEvent(const std::string& event, const cDelegatePtr& handler) {
    // Handlers given through iInGameMenu land in the scene object's own event binding, the one the
    // buttons' "on_click" uses too.
    cGameObject::BindEvent(event, handler);
}

void cInGameMenu::SetOptionsWindow(cGameForm* options) {
    // A handle is looked up again at each use, so the options window may go away before the menu
    // does. 0 stands for no window.
    m_optionsWindow = options ? ObjectHandles::Get(options) : 0;
}

void cInGameMenu::Ask(const cDelegatePtr& onYes) {
    // With an empty confirm function the request is dropped: nothing is asked and nothing is done.
    if (m_confirm)
        m_confirm(onYes);
}

void cInGameMenu::OnRestartClick(cGameObject*) {
    Ask(m_restartYes);
}

void cInGameMenu::OnRestartYes(cGameObject*) {
    FireEvent("on_restart");
    Close();
}

// The map and main-menu handlers are both the button's click handler and
// the Yes answer: the button itself asks, any other sender (the box) acts.
void cInGameMenu::OnMapClick(cGameObject* sender) {
    // A null sender counts as an answer too. The null test matters when the scene had no map
    // button: m_mapButton is then null, and a null sender would otherwise match it and ask again.
    if (sender && sender == m_mapButton) {
        Ask(m_mapConfirm);
        return;
    }
    HideQuestMarkers();
    FireEvent("on_map");
    Close();
}

void cInGameMenu::OnMainMenuClick(cGameObject* sender) {
    if (sender && sender == m_mainMenuButton) {
        Ask(m_mainMenuConfirm);
        return;
    }
    HideQuestMarkers();
    // Here Close() comes before the event, while restart and map fire theirs first. Handlers of
    // "on_main_menu" run after the closing has begun.
    Close();
    FireEvent("on_main_menu");
}

void cInGameMenu::OnOptionsClick(cGameObject*) {
    // The cast gives null both for a window that is gone and for an object of another type, and
    // the click then does nothing.
    if (auto* options = dynamic_cast<cGameForm*>(ObjectHandles::Find(m_optionsWindow)))
        options->Show();
}

void cInGameMenu::OnCloseClick(cGameObject*) {
    Close();
}

// Escape goes back to play, as the close button does. It acts on the key's
// press: the windows that open over this one (the options, the Yes/No box)
// close on its release, and that release must not close this one as well.
bool cInGameMenu::OnInput() {
    const cInputManager* input = cInputManager::InstanceIfCreated();
    // The state test limits the key to a menu in its working state, so a press at any other time
    // doesn't call Close() and replay the sound.
    if (input && input->Keyboard().IsPressed(kKeyEscape) && GetState() == kWorking)
        OnCloseClick(this);
    return cGameWindow::OnInput();
}
