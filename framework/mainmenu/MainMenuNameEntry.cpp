// The main menu's two small flows through the shared dialogs: the first
// player's name entry and the console.
#include "engine/application/Win32Application.h"
#include "engine/core/Log.h"
#include "engine/scene/GameEditBox.h"
#include "engine/scene/SceneManager.h"
#include "engine/text/TextManager.h"
#include "framework/cheats/CheatManager.h"
#include "framework/dialogs/EditBoxDialog.h"
#include "framework/dialogs/MessageBox.h"
#include "framework/loading/FormResources.h"
#include "framework/mainmenu/GameMainMenu.h"
#include "framework/profile/ProfileManager.h"

namespace {

cEditBoxDialog* FindNameEntryDialog() {
    cSceneManager* scene = cSceneManager::Instance();
    cGameObject* parent = scene->GetFormParent();
    return parent ? dynamic_cast<cEditBoxDialog*>(parent->FindChild(cEditBoxDialog::kFormName)) : nullptr;
}

// A name the profile manager would take for a new profile.
bool IsNewProfileName(const wstring16& name) {
    cProfileManager* profiles = cProfileManager::Instance();
    return cProfileManager::IsAcceptableName(name) && !profiles->HasProfile(name);
}

// The name entry's OK button follows the field: enabled only for a name
// that makes a new profile (the dialog itself only asks for more than blanks).
void UpdateNameEntryOk() {
    cEditBoxDialog* dialog = FindNameEntryDialog();
    cGameObject* ok = dialog ? dialog->FindByPath(cEditBoxDialog::kOkPath) : nullptr;
    if (ok)
        ok->SetEnabled(IsNewProfileName(TrimWhitespace(ToWide(dialog->GetFieldText()))));
}

} // namespace

void cGameMainMenu::ShowNameEntry() {
    if (cProfileManager::Instance()->GetCurrentName().empty())
        ShowNameEntryWithText(std::string());
    cProfileManager::Instance()->ShowDamagedMessage();
}

void cGameMainMenu::ShowNameEntryWithText(const std::string& typed) {
    LOG_MSG("The name entry asks for a player's name\n");
    TextManager* texts = TextManager::Instance();
    if (!ShowEditBox(texts->GetText("enter_title"), texts->GetText("enter_your_name"), typed,
                     MakeDelegate(this, &cGameMainMenu::OnNameAccepted),
                     MakeDelegate(this, &cGameMainMenu::OnNameCancelled),
                     MakeDelegate(this, &cGameMainMenu::OnNameEdited)))
        LOG_WARN("The name entry could not be shown\n");
    // The first player is asked as the main menu first shows: the dialog's
    // pictures the menu does not share (its check box) decode on the decode
    // threads while that frame draws the menu, not inside the frame.
    DecodeShownTexturesAhead(FindNameEntryDialog());
    UpdateNameEntryOk();
}

void cGameMainMenu::OnNameEdited(cGameObject*) { UpdateNameEntryOk(); }

void cGameMainMenu::OnNameAccepted(cGameObject*) {
    const std::string typed = GetEditBoxText();
    const wstring16 name = ToWide(typed);
    cProfileManager* profiles = cProfileManager::Instance();
    if (profiles->CreateProfile(name)) {
        profiles->SelectProfile(name, true);
        return;
    }
    // Enter answers for any text that is more than blanks: a name that is
    // taken or unusable asks again rather than leaving the player with none.
    LOG_MSG("The name entry asks again: the name is taken or not usable\n");
    ShowNameEntryWithText(typed);
}

void cGameMainMenu::OnNameCancelled(cGameObject*) {
    TextManager* texts = TextManager::Instance();
    ShowYesNoBox(texts->GetText("exit_title"), texts->GetText("quit_game"),
                 MakeDelegate(this, &cGameMainMenu::OnQuitConfirmed),
                 MakeDelegate(this, &cGameMainMenu::OnNameEntryAgain));
}

void cGameMainMenu::OnNameEntryAgain(cGameObject*) { ShowNameEntry(); }

void cGameMainMenu::ToggleConsole() {
    if (!m_console)
        return;
    m_console->SetVisible(!m_console->IsVisible());
    m_console->Properties().SetByName("text", "");
    if (m_console->IsVisible())
        m_console->TakeFocus();
}

void cGameMainMenu::OnConsoleEnter(cGameObject* editBox) {
    // What the player typed stays out of the log: it may be the word.
    const wstring16 typed = ToWide(editBox->Properties().GetString("text"));
    cCheatManager* cheats = cCheatManager::Instance();
    if (cheats->IsCheatWord(typed)) {
        cheats->SetEnabled(true, true, false);
        if (m_hooks.setTitle)
            m_hooks.setTitle("Cheat mode");
        else
            cWin32Application::Instance()->SetTitleUtf8("Cheat mode");
    }
    LOG_MSG("The console took an entry\n");
    editBox->SetVisible(false);
}
