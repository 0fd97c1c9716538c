#pragma once
#include <chrono>

#include "engine/resources/Resource.h"
#include "engine/script/ScriptResource.h"
#include "framework/loading/GameLoading.h"
#include "game/shell/GameApplication.h"

class cGameForm;
class cMainMenuForm;

// The steps that build the forms the game starts on: the last step builds
// the main menu, or, for a game without a main-menu scene, the first screen,
// bound to the application's handlers and handed to the tree through the
// scene manager's re-parent queue. Every other screen is built when first
// asked for (ScreenRegistry.h).
//
// Threads: RunStep on the loading thread (or, for a start at once, on the
// main thread); Finish on the main thread.
class cGameFormSteps {
public:
    // The share of the work done after each step; the bar never goes back.
    static constexpr int kStepCount = 8;
    static constexpr float kProgress[kStepCount] = {0.1f, 0.1f, 0.2f, 0.4f, 0.5f, 0.6f, 0.7f, 1.0f};
    static constexpr const char* kMenuMusic = "track01menu";

    explicit cGameFormSteps(cGameApplication* app) : m_app(app) {}

    // Runs the next step; false, building nothing, once every step has run.
    bool RunStep();
    int GetStep() const { return m_step; }
    // The share after the steps run so far (0 before the first).
    float GetProgress() const { return m_step > 0 ? kProgress[std::min(m_step, kStepCount) - 1] : 0.0f; }
    // Shows what the last step built: the main menu with its "working" and
    // "appear" animations, else the first screen.
    void Finish();
    cMainMenuForm* GetMainMenu() const { return m_mainMenu; }

private:
    void BuildMainMenu();
    void Queue(cGameForm* form);

    cGameApplication* m_app;
    int m_step = 0;
    // The game's own script, loaded while the bar runs so that its opening
    // lines run there, not when the levels map first opens.
    cResourcePtr<cScriptResource> m_mainScript;
    cMainMenuForm* m_mainMenu = nullptr;
    cGameForm* m_firstScreen = nullptr;
};

// The game's loading screen: its thread runs the form steps behind the
// logos and the bar, and when the bar is at its end the main menu shows;
// from then on closing the window asks whether to quit.
class cGameLoader : public cGameLoading {
public:
    // stepDelay: extra time each step takes (test runs of a slow machine).
    cGameLoader(cGameApplication* app, bool withLogos, std::chrono::milliseconds stepDelay = {});
    ~cGameLoader() override;

    // Starts the screens as asked: a loader whose thread runs (returned), or
    // every step at once on this thread and the menu shown (null returned).
    static cGameLoader* Start(cGameApplication* app, cGameApplication::eStart how, std::chrono::milliseconds stepDelay);

    const cGameFormSteps& GetSteps() const { return m_steps; }

protected:
    void LoadStep() override;
    // The window's close request asks whether to quit from now on.
    void OnLoadFinished() override;

private:
    // False when the loader is asked to stop meanwhile.
    bool WaitStepDelay();
    void OnLoaded(cGameObject* loading);

    const std::chrono::milliseconds m_stepDelay;
    cGameFormSteps m_steps; // loader thread until finished, then main thread
};
