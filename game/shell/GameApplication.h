#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/application/Application.h"
#include "engine/core/Delegate.h"
#include "engine/core/StringUtils.h"
#include "engine/resources/Resource.h"

class cAwardRoom;
class cTechnologiesForm;
class cGameForm;
class cGameLevel;
class cGameLoader;
class cGameObject;
class cGamePanel;
class cGlobalPanel;
class cInputScript;
class cShellSide;
class cTheoraHeadStart;
class cLevelMapForm;
class cMainMenuForm;
class cRenderStats;
class cResearchLabForm;
class cResultsWindow;
class cScreenRegistry;
class cScreenShot;
class cScriptArgs;
class cScriptResource;

// The game's frame handler and its screen flow: each frame the input, the
// quests and the running blueprint research, the debug keys, the scene's
// input and update, the cursor and sound; each render the scene, the cursor
// and, when shown, the statistics overlay. The handlers below switch the
// screens: main menu, levels map, a level, research lab, award room.
//
// The main menu is built by the loader (GameLoader.h), off the main thread
// behind the logos, and reaches the tree through the scene manager's
// re-parent queue; every other screen is built on the main thread when a
// handler first asks for it (GetScreen). The pointers here are written only
// on the main thread, and every reader tests them for null. The forms belong to the
// scene; the application never deletes one, except the level it replaces.
//
// Frames are paced to at most 60 a second when the display does not pace them.
// Threads: main thread only.
// A profile logo number from text: 0..99, else 0.
int ParseLogoNumber(const std::string& text);

class cGameApplication : public cApplicationHandler {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // When the frame that has just been drawn may be shown, given when it was
    // due (0 before the first) and the time now: the next tick of a steady
    // 60-a-second clock, so a frame a little late is made up by the next ones
    // instead of pushing every later frame back; a frame more than a whole
    // tick late starts the clock again from now.
    static double NextPresentDue(double due, double now);
    // A test run that sets this to anything but "" or "0" starts with the
    // statistics overlay shown.
    static constexpr const char* kShowStatsVariable = "PELLORIN_TEST_SHOW_STATS";
    static bool StatsRequested();
    // A test run that sets this to anything but "" or "0" starts without
    // the logos and the loading screen: the forms are built at once and the
    // main menu shows from the first frame (so frames count from there).
    static constexpr const char* kSkipLoadingVariable = "PELLORIN_TEST_SKIP_LOADING";
    static bool LoadingSkipped();
    // A test run may make each step of the loader take this many
    // milliseconds longer, as on a slow machine, to see the loading bar move.
    static constexpr const char* kLoaderStepVariable = "PELLORIN_TEST_LOADER_STEP_MS";
    static int LoaderStepDelay();
    // A long test run at a fixed frame step may draw only every Nth frame
    // (1 to 100): the game's clock, input and logic still run every frame,
    // so the play is the same, only cheaper. The last drawn frame is the
    // one a screenshot holds.
    static constexpr const char* kDrawEveryVariable = "PELLORIN_TEST_DRAW_EVERY";
    static int DrawEvery();
    // A test run that replays an input script names the random sequence it
    // starts from (a number), so that the same script meets the same game.
    static constexpr const char* kSeedVariable = "PELLORIN_TEST_SEED";

    // The scene of the transition form and the form's name.
    static constexpr const char* kEffectScene = "shadow";
    static constexpr const char* kEffectName = "effect";
    // The log lines of the screens shown (the level's line ends with its name).
    static constexpr const char* kMapShownLine = "Levels map shown";
    static constexpr const char* kLevelShownLine = "Level shown: ";
    static constexpr const char* kAwardRoomShownLine = "Award room shown";
    static constexpr const char* kTechnologiesShownLine = "Technologies screen shown";
    static constexpr const char* kTechnologiesClosedLine = "Technologies screen closed";
    // The cheat-mode keys' gifts.
    static constexpr int32_t kWealthGift = 1000000;
    static constexpr int32_t kPointsGift = 100;

    // The one application handler, or null.
    static cGameApplication* s_instance;

    cGameApplication();
    ~cGameApplication() override;

    // How the screens start: the loading screen (with or without the
    // logos) whose thread builds the forms, or every form built at once
    // on this thread (tests; the loader's steps are the same).
    enum class eStart { kWithLogos, kWithoutLogos, kAtOnce };
    // The transition form, the window title, the profile manager's and the
    // script's callbacks, then the loader. Once, before the loop.
    void Start(eStart how);

    bool IsReady() override;
    bool Update(float step) override;
    void UpdateInactive() override;
    // Draws and presents the frame, then waits out the rest of its 60th of a second.
    void Render() override;
    // The frame's drawing and present alone, without the wait.
    void RenderFrame();

    // --- Screen flow (bound to the forms' events by the loader) ---
    // "on_game" of the main menu: the profile saved, the menu closed, the map shown.
    void OnPlay(cGameObject* sender);
    // "main_menu_back/awards" of the main menu.
    void OnShowAwards(cGameObject* sender);
    // The award room opened from the map has closed: the research tree is back.
    void OnAwardRoomClosed(cGameObject* sender);
    // The global panel's "line/build" and the technologies screen's "close":
    // while the screen shows, the map's location buttons and level line are
    // hidden and the global panel is closed; closing brings them all back.
    void OnOpenTechnologies(cGameObject* sender);
    void OnCloseTechnologies(cGameObject* sender);
    // The in-game menu's and the global panel's way back to the main menu.
    void OnMainMenu(cGameObject* sender);
    // "on_level_run" of the levels map: the level named as the sender.
    void OnLevelRun(cGameObject* sender);
    // A script asks for a location's level (load_level, run_level). The
    // change waits for the next frame's update, one a frame (a second ask
    // meanwhile is dropped): over a level that is played it replaces the
    // level, over the working map it zooms in as the player's click would
    // (an open location only); anywhere else it is dropped. Asked while a
    // level is being made or started, it fails that start instead.
    void RequestLevel(const std::string& location);
    // "on_level_stop" of the current level: back to the map.
    void OnLevelStop(cGameObject* sender);
    void OnOpenResearchLab(cGameObject* sender);
    void OnIncreaseIncome(cGameObject* sender);
    // "on_change_profile" of the main menu (the sender): figure, logo, name.
    void OnChangeProfile(cGameObject* sender);
    // Plays the menu's "show_male" or "show_female" when the figure changes.
    void ShowFigure(cGameObject* menu, bool male);
    void OnBuyHouseClick(cGameObject* sender);
    void OnTryHouseClick(cGameObject* sender);
    // The profile manager's callbacks: a new profile's name; a profile row
    // that is not the current profile.
    void OnProfileCreated(const wstring16& name);
    void HideLogo(cGameForm* form);
    // The script function "set_tech" (a research name; a second argument
    // that is not used).
    void SetTech(cScriptArgs* args);

    // The debug keys' gifts, on the current profile (nothing without one),
    // never past the largest number.
    void AddWealthGift();
    void AddPointsGift();

    // The screen of the name (a form's name: "map", "global_panel",
    // "game_panel", "award_room"...), built with its companions on the first
    // ask and the same object later; null, with a log line, for a name no
    // screen has. The getters below never build.
    cGameForm* GetScreen(const std::string& name);

    // --- Forms (null until built) ---
    cGameForm* GetEffect() const { return m_effect; }
    cMainMenuForm* GetMainMenu() const { return m_mainMenu; }
    cGamePanel* GetGamePanel() const { return m_gamePanel; }
    cResultsWindow* GetResultsWindow() const { return m_resultsWindow; }
    cLevelMapForm* GetLevelMap() const { return m_levelMap; }
    cResearchLabForm* GetResearchLab() const { return m_researchLab; }
    cGlobalPanel* GetGlobalPanel() const { return m_globalPanel; }
    cAwardRoom* GetAwardRoom() const { return m_awardRoom; }
    cGameLevel* GetLevel() const { return m_level; }
    cScriptResource* GetMainScript() const;
    bool IsReturningToMenu() const { return m_returningToMenu; }
    bool IsLastMale() const { return m_lastMale; }

    // A form the loader built has arrived in the tree: the application
    // takes its pointer by its kind, and its texts are looked up (main thread).
    void OnFormArrived(cGameObject* form);
    // The per-frame part of the map screens: a map that could not start its
    // level comes back, the global panel pays the map's income.
    void UpdateMapScreens(float step);
    // Builds the screens the player is likely to ask for next in a quiet
    // frame of the screen before them (ScreenRegistry.h).
    void BuildScreensAhead();
    // Whether the quests run this frame: a player plays (the main menu has
    // given way), no story screen is up, the global panel is there and
    // neither coming nor going, no transition covers the screen and the
    // level, when there is one, is working.
    bool QuestsMayRun() const;
    // The loader's setters (main thread).
    void SetMainMenu(cMainMenuForm* form) { m_mainMenu = form; }
    void SetGamePanel(cGamePanel* form) { m_gamePanel = form; }
    void SetResultsWindow(cResultsWindow* form) { m_resultsWindow = form; }
    void SetLevelMap(cLevelMapForm* form) { m_levelMap = form; }
    void SetResearchLab(cResearchLabForm* form) { m_researchLab = form; }
    void SetGlobalPanel(cGlobalPanel* form) { m_globalPanel = form; }
    void SetAwardRoom(cAwardRoom* form) { m_awardRoom = form; }
    void SetMainScript(const std::string& name);

    // --- Test runs ---
    long GetFrameCount() const { return m_frames; }
    // Each drawn frame is copied into the shot before it is presented, so
    // the shot holds the last frame when the loop ends (test runs only).
    void SetScreenShot(cScreenShot* shot) { m_screenShot = shot; }
    double GetGameTime() const { return m_gameTime; }
    // Input played in at its frames before each update reads the input
    // (test runs only).
    void SetInputScript(cInputScript* script) { m_inputScript = script; }
    // The frame statistics line over everything else.
    void ShowRenderStats(bool show) { m_showStats = show; }
    void SetDrawEvery(int frames) { m_drawEvery = std::max(1, frames); }
    bool IsRenderStatsShown() const { return m_showStats; }
    cRenderStats& GetRenderStats() { return *m_stats; }

private:
    void OnLevelArrived(cGameObject* level);
    // Makes and starts the location's level in place of the current one;
    // false, with the reason, when its script failed or asked for another
    // level while it started (then no level is left, nor its panel).
    bool StartLevel(const std::string& name, std::string& reason);
    // A level on screen whose script failed a later start of it (its show
    // as it arrives, a restart): it goes as a failed first start does, with
    // the same word to the player, and nothing is recorded.
    void LeaveFailedLevel();
    void ApplyLevelRequest();
    void UpdateProgress(float step);
    void UpdateResearch(float step);
    void UpdateDebugKeys();
    void CallMainScript(const char* function);
    void SetSystemCursorBox();
    // The levels map and the global panel know each other once both arrived.
    void ConnectMapScreens();
    void ShowLevelMap();

    long m_frames = 0;
    double m_gameTime = 0.0;
    double m_presentDue = 0.0;
    int m_drawEvery = 1;
    cScreenShot* m_screenShot = nullptr;
    cInputScript* m_inputScript = nullptr;
    std::unique_ptr<cRenderStats> m_stats;
    // What the level asks of the shell, installed by Start.
    std::unique_ptr<cShellSide> m_shellSide;
    std::unique_ptr<cScreenRegistry> m_screens;
    // The movie decoder's library, loading once the first frame is out.
    std::unique_ptr<cTheoraHeadStart> m_theoraAhead;
    bool m_showStats = false;
    bool m_refreshMapAfterLab = false;
    bool m_lastMale = false;
    bool m_returningToMenu = false;
    bool m_showMapAgain = false;
    bool m_mapConnected = false;
    cDelegatePtr m_onLevelStop;
    cGamePanel* m_gamePanel = nullptr;
    cResultsWindow* m_resultsWindow = nullptr;
    cMainMenuForm* m_mainMenu = nullptr;
    cLevelMapForm* m_levelMap = nullptr;
    cResearchLabForm* m_researchLab = nullptr;
    cGameLevel* m_level = nullptr;
    // Frames still to draw after a level went before its memory is all free:
    // the GL driver keeps the binned draws of the two frames it drew last
    // until it begins two more.
    static constexpr int kLevelDrainFrames = 2;
    int m_levelDrainFrames = 0;
    // Frames the main menu or the map has stood working in a row; the next
    // screens are built once it has stood a few, not in its first frames.
    static constexpr int kQuietFramesBeforeBuilding = 3;
    int m_quietFrames = 0;
    // A script's level change waiting for the next update, and one asked
    // for while a level started.
    std::string m_levelRequest;
    bool m_levelStarting = false;
    std::string m_askedWhileStarting;
    cGlobalPanel* m_globalPanel = nullptr;
    cGameForm* m_effect = nullptr;
    cAwardRoom* m_awardRoom = nullptr;
    cResourcePtr<cScriptResource> m_mainScript;
    // Research lab and tree: their links to the map, once all three arrived.
    void ConnectResearchScreens();
    bool m_researchConnected = false;
    // Awards and technologies on screen (AwardScreens.cpp).
    void ConnectAwardsAndTechnologies(cGameObject* form);
    cTechnologiesForm* m_technologies = nullptr;
    bool m_technologiesConnected = false;
};
