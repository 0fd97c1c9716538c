#pragma once
#include <atomic>
#include <chrono>
#include <vector>

#include "engine/core/Thread.h"
#include "engine/scene/GameForm.h"
#include "framework/loading/GameLogo.h"



// Where the progress bar is drawn next: one frame (dt seconds) further than
// shown, but never past target, the loaded share of the bar's length. A
// negative target keeps the position between it and 0.
float NextBarPosition(float shown, float dt, float target);

// The form shown while the game builds its screens, and the loader thread
// that builds them. The thread's first step builds the framework's message
// boxes; every later step calls LoadStep, which the game's subclass
// implements to build one piece per call, until it reports the last one
// done. The form's progress bar is the clip and motion "loading" of its
// scene "game_loading", held paused and moved to the share loaded: never
// ahead of the loading and never faster than real time. The logo chain
// plays in front of it first, and closing the window while loading quits.
// Once the bar is at its end the form closes, fires "on_complete" as it
// starts to disappear, and removes itself and the logos once closed.
//
// Threads: construction, Show, Update, SelectState and the close handler run
// on the main thread; LoadStep on the loader thread, which hands what it
// builds to the tree only through the scene manager's re-parent queue. The
// loaded share and the finished flag (written by the loader) and the form's
// state and the logos' shown flags (written by the main thread) are atomic.
// Stop() waits for the step in progress. A subclass whose LoadStep uses its
// own members calls Stop() first thing in its destructor.
class cGameLoading : public cGameForm, public cThread {
public:
    static constexpr const char* kFormName = "loading";
    static constexpr const char* kSceneName = "game_loading";
    static constexpr const char* kCompleteEvent = "on_complete";
    static constexpr const char* kProgressName = "loading";
    // The bar is at its end when this close to it.
    static constexpr float kEndTolerance = 0.001f;

    // Under the scene camera; the thread is made suspended (Resume starts it).
    cGameLoading(bool withLogos, bool withScene);
    ~cGameLoading() override;

    void Update(float dt) override;
    void Show() override;
    void SelectState(int state) override;

    float GetProgress() const { return m_progress.load(); }
    bool IsLoadFinished() const { return m_loadFinished.load(); }
    bool IsBoxesBuilt() const { return m_boxesBuilt.load(); }
    bool IsFinishHandled() const { return m_finishHandled; }
    float GetShownProgress() const { return m_shownProgress; }
    float GetBarLength() const { return m_barLength; }
    const std::vector<cGameLogo*>& GetLogos() const { return m_logos; }
    // How long each frame of the form gives the loader thread (10 ms).
    void SetFrameSleep(std::chrono::milliseconds sleep) { m_frameSleep = sleep; }

    // The live loading form, or null (main thread). At exit the game main
    // stops its thread before the services it builds with go.
    static cGameLoading* Current();

protected:
    // Builds one piece on the loader thread; SetProgress and, after the
    // last piece, SetLoadFinished report how far it is.
    virtual void LoadStep() = 0;
    // Once, on the main thread, from the first update that sees the load
    // finished, after the loading screen's window-close handler is removed.
    virtual void OnLoadFinished() = 0;

    void SetProgress(float share) { m_progress.store(share); }
    void SetLoadFinished() { m_loadFinished.store(true); }

    // One loader step; false ends the thread.
    bool ThreadStep();
    bool Run() override { return ThreadStep(); }

private:
    void SetupScene(bool withScene, const std::vector<sLogoRecord>& logos);
    void StartLogoChain(const std::vector<sLogoRecord>& logos);
    bool AnyLogoShown() const;
    void ShowBar();
    intptr_t OnWindowClose(bool quitting);
    void OnQueuedShow(cGameObject* object);
    void OnLogoDeleted(cGameObject* object);
    // The last logo has closed (or there were none). The form closes only
    // then: the logos' end closes every open dialog, and the game opens its
    // first one (the name entry) when this form completes.
    bool LogosEnded();
    void InstallCloseHandler();
    void DropLogos(bool sequenceEnds);

    std::vector<cGameLogo*> m_logos;
    float m_barLength = 0.0f;
    float m_shownProgress = 0.0f;
    bool m_finishHandled = false;
    std::chrono::milliseconds m_frameSleep{10};
    std::atomic<bool> m_boxesBuilt{false};
    std::atomic<bool> m_loadFinished{false};
    std::atomic<float> m_progress{0.0f};
    std::atomic<int> m_sharedState{kHidden};
};
