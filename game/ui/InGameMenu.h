#pragma once
#include <functional>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/scene/GameWindow.h"
#include "engine/sound/SoundResource.h"
#include "game/level/GameSide.h"

class cGameForm;

// The modal menu the game panel's "menu" button opens over a level:
// restart, back to the levels map, back to the main menu (each asked
// Yes/No first), the options window, and close (or Escape). It decides
// nothing: it fires "on_restart", "on_map" and "on_main_menu" (the level
// and the loader bind them).
//
// While it is visible the panel is busy and the level stands still; the
// panel updates the menu with the real step, so it still animates.
//
// Main thread only.
class cInGameMenu : public cGameWindow, public iInGameMenu {
public:
    // Asks the player; onYes runs when he answers Yes, nothing on No.
    using Confirm = std::function<void(const cDelegatePtr& onYes)>;

    // Built from the scene "in_game_options" when it loads; without it the
    // menu has no buttons and showing it only plays its sound.
    cInGameMenu(const std::string& name, cGameObject* parent);
    ~cInGameMenu() override;

    // Both play "ingame_menu" first.
    void Show() override;
    void Close() override;
    // Escape's press closes the menu as its close button does.
    bool OnInput() override;

    // iInGameMenu: "on_restart", "on_map", "on_main_menu".
    bool IsVisible() const override { return cGameObject::IsVisible(); }
    void BindEvent(const std::string& event, const cDelegatePtr& handler) override;

    // The framework's options window (not owned; held by object handle).
    void SetOptionsWindow(cGameForm* options);
    // Replaces the Yes/No box (the shared dialog with "warning_title" and
    // "warning_message"), for callers that ask differently.
    void SetConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // The click handlers, public for the script-free paths that press them.
    void OnRestartClick(cGameObject* sender);
    void OnMapClick(cGameObject* sender);
    void OnMainMenuClick(cGameObject* sender);
    void OnOptionsClick(cGameObject* sender);
    void OnCloseClick(cGameObject* sender);

private:
    void Ask(const cDelegatePtr& onYes);
    void OnRestartYes(cGameObject* sender);

    cSoundHandle m_sound;
    cGameObject* m_mapButton = nullptr;
    cGameObject* m_mainMenuButton = nullptr;
    int m_optionsWindow = 0;
    cDelegatePtr m_restartYes;
    cDelegatePtr m_mapConfirm;
    cDelegatePtr m_mainMenuConfirm;
    Confirm m_confirm;
};
