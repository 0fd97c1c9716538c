#pragma once
#include <functional>
#include <string>

#include "engine/core/StringUtils.h"
#include "engine/scene/GameWindow.h"

class cGameEditBox;

// The main menu: a modal window built from the scene "mainmenu" with the
// start, options, high-score, help, quit, profile, subscribe, more-games,
// rating, app-store, cheats and save-slot buttons (each bound only when the
// scene has it), a welcome line naming the current player, the first
// player's name entry and a hidden console (F1) whose word switches cheat
// mode on.
//
// The game binds the named events, each fired with the menu as sender:
// "on_game" once the start animation ("game_start") has ended,
// "on_options", "on_high_score", "on_help" and "on_profile" on their
// buttons, "on_change_profile" when the welcome line takes a new name (an
// empty one once the last player is removed: the line then names nobody,
// rather than welcoming "!"). The options, profile and save-slot windows belong to other parts
// of the framework: the menu opens them through its hooks, which only log
// until the game installs real ones.
//
// Threads: it may be constructed on the loading thread under the scene
// lock (it reaches the tree only through the re-parent queue); everything
// else runs on the main thread.
class cGameMainMenu : public cGameWindow {
public:
    static constexpr const char* kFormName = "Main Menu";
    static constexpr const char* kScene = "mainmenu";
    static constexpr const char* kOnGame = "on_game";
    static constexpr const char* kOnOptions = "on_options";
    static constexpr const char* kOnHighScore = "on_high_score";
    static constexpr const char* kOnHelp = "on_help";
    static constexpr const char* kOnProfile = "on_profile";
    static constexpr const char* kOnChangeProfile = "on_change_profile";
    static constexpr const char* kConsoleName = "console";
    static constexpr int kConsoleMaxLength = 16;

    // Analytics tokens of the buttons.
    static constexpr int kSubscribeToken = 1000011;
    static constexpr int kRatingToken = 1000013;
    static constexpr int kStartToken = 1000022;
    static constexpr int kOptionsToken = 1000023;
    static constexpr int kProfileToken = 1000024;
    static constexpr int kHighScoreToken = 1000025;
    static constexpr int kHelpToken = 1000030;
    static constexpr int kMoreGamesToken = 1000010;
    static constexpr int kNewsletterToken = 1000033;

    // What the menu reaches outside itself. Every hook left empty does its
    // default: the windows log that they are not there, quit ends the
    // application's loop, setTitle sets the window's title, report hands
    // the token to analytics.
    struct sHooks {
        std::function<void(cGameMainMenu&)> openOptions;
        std::function<void(cGameMainMenu&)> openProfile;
        std::function<void(cGameMainMenu&)> openSaveSlots;
        std::function<void()> quit;
        std::function<void(const std::string&)> setTitle;
        std::function<void(int token)> report;
    };

    // Builds the menu from the scene (a missing scene leaves it empty,
    // logged) and queues it under the scene camera.
    explicit cGameMainMenu(sHooks hooks = {});
    ~cGameMainMenu() override;

    void Show() override;
    void Close() override;
    void Update(float dt) override;
    void OnStateChanged(int state) override;

    virtual void OnProfile(cGameObject* sender);
    virtual void OnSubscribe(cGameObject* sender);
    virtual void OnOptions(cGameObject* sender);
    // From a click (a sender): asks whether to quit. Without a sender: quits.
    virtual void OnQuit(cGameObject* sender);
    virtual void OnConsoleEnter(cGameObject* editBox);
    // Reports the click and opens the more-games link.
    virtual void OnMoreGames(cGameObject* sender);
    // The rating button is shown while the rating prompt may still ask.
    virtual void UpdateRatingButton(cGameObject* sender);
    // The rating button with its label.
    void ShowRatingButton(bool shown);

    // Asks a first player for a name when there is no current profile.
    void ShowNameEntry();
    // The edit-box dialog's answers to the name entry.
    void OnNameAccepted(cGameObject* dialog);
    void OnNameCancelled(cGameObject* dialog);
    // Keeps the name entry's OK button enabled only for a name that would
    // make a new profile.
    void OnNameEdited(cGameObject* dialog);

    // The welcome line's text for a player name.
    wstring16 WelcomeText(const wstring16& name) const;

    cGameEditBox* GetConsole() const { return m_console; }
    cGameObject* GetWelcomeText() const { return m_welcomeText; }
    const wstring16& GetShownName() const { return m_shownName; }
    bool IsFirstStartPending() const { return m_firstStartPending; }
    bool IsStartRequested() const { return m_startRequested; }

private:
    void Init();
    cGameObject* FindTextParent();
    void BindButtons(cGameObject* textParent);
    void CreateConsole();
    void ToggleConsole();
    void UpdateFirstStart();
    bool UpdateStart();
    void UpdateWelcome();
    void ShowNameEntryWithText(const std::string& typed);

    void OnStart(cGameObject*);
    void OnHighScore(cGameObject*);
    void OnHelp(cGameObject*);
    void OnCheats(cGameObject*);
    void OnSaveSlots(cGameObject*);
    void OnAppStore(cGameObject*);
    // Opens the rating prompt; its answer comes back to OnRatingClosed.
    void OnRating(cGameObject*);
    void OnRatingClosed(int result);
    void OnNewsletterResult(int subscribed);
    void OnQuitConfirmed(cGameObject*);
    void OnNameEntryAgain(cGameObject*);

    void Report(int token) const;
    void Fire(const char* event);

    sHooks m_hooks;
    cGameObject* m_welcomeText = nullptr;
    cGameObject* m_ratingButton = nullptr;
    cGameObject* m_ratingLabel = nullptr; // "rating_label", shown with the button
    cGameEditBox* m_console = nullptr;
    wstring16 m_shownName;
    wstring16 m_welcomeBefore;
    wstring16 m_welcomeAfter;
    bool m_startRequested = false;
    bool m_logoEnd = true;
    bool m_firstStartPending = false;
    bool m_firstShow = true;
};
