#pragma once
#include <string>

#include "engine/scene/GameWindow.h"
#include "framework/mainmenu/GameMainMenu.h"

class cGameForm;
class cGameOptions;

// The game's main menu: the framework's menu whose appearing and
// disappearing wait for the transition form, so that the form covers the
// way to the levels map and back. Its quit button and, once the game is
// loaded, the window's close button ask before the game ends; its credits
// button opens the credits.
//
// Threads: built on the loading thread under the scene lock (it reaches
// the tree through the re-parent queue); everything else on the main thread.
class cMainMenuForm : public cGameMainMenu {
public:
    static constexpr const char* kScene = "mainmenu";
    static constexpr const char* kCreditsPath = "menu_board/credits";
    static constexpr const char* kOptionsCloseSound = "ingame_menu";

    cMainMenuForm();
    ~cMainMenuForm() override;

    bool AppearStep(float dt) override;
    bool DisappearStep(float dt) override;
    void OnStateChanged(int state) override;
    void OnQuit(cGameObject* sender) override;

    // The options window the menus share, made the first time (main thread),
    // with its sounds and the system-cursor box bound.
    cGameOptions* GetOptionsWindow();
};

// The quit question ("exit_title", "quit_game"): Yes ends the loop.
void AskQuitGame();
// Ends the message loop; false when it was ending already.
bool QuitGame();
// From now on the window's close button asks the quit question.
void InstallQuitQuestion();

// The credits window: built from the scene "credits" the first time and
// kept; a click anywhere or Escape closes it. While it shows the menu's
// logo is away.
class cCreditsForm : public cGameWindow {
public:
    static constexpr const char* kScene = "credits";
    cCreditsForm(const std::string& scene, cGameObject* parent, cGameForm* mainMenu);
    ~cCreditsForm() override;
    bool OnInput() override;
    void OnStateChanged(int state) override;

private:
    cGameForm* m_mainMenu;
    bool m_wasDown = true;
};
// Opens the credits over the main menu (main thread).
void ShowCredits(cGameObject* sender = nullptr);
// The credits window once made, else null.
cCreditsForm* GetCreditsWindow();

// Plays "show_logo" (show) or "hide_logo" on the form as a motion and an
// animation clip; an interrupted opposite animation is reversed from where
// it stood rather than restarted.
void ShowMenuLogo(bool show, cGameForm* form);

// Shows the form's "partner_logo" only when its two pictures ("logo_a",
// "logo_na") are there, enabled only with a partner link (there is none);
// hides "partner_copyright".
void AttachPartnerLogo(cGameForm* form);

// The system-cursor option: a flag saved with the settings under
// "system_cursor" (false when the settings lack it).
constexpr const char* kSystemCursorKey = "system_cursor";
constexpr const char* kSystemCursorBoxPath = "window_options/systemcursor";
// Binds the flag to the settings and applies it to the cursor.
void BindSystemCursorOption();
void UnbindSystemCursorOption();
bool IsSystemCursorOn();
// The box was clicked: the flag follows its "checked" ("1" or "true" is
// on, anything else off) and the cursor follows the flag.
void OnSystemCursorCheck(cGameObject* checkbox);
// Sets the options window's box from the flag.
void ShowSystemCursorOption(cGameOptions* options);
