#pragma once
#include <atomic>
#include <chrono>
#include <string>

#include "engine/resources/Resource.h"
#include "framework/loading/GameLoading.h"

class cGameForm;
class cSceneResource;

// The game's loading screen: behind the logos, its loader thread builds the
// screen the game starts on (for now the sample first screen) outside the
// tree, hands it over through the scene manager's queue, and the screen is
// shown once the progress bar has run to its end.
class cGameLoader : public cGameLoading {
public:
    // The shares of the work done after each step.
    static constexpr float kShares[] = {0.3f, 0.7f, 1.0f};

    // stepDelay: extra time each step takes (test runs of a slow machine).
    cGameLoader(const std::string& screenScene, bool withLogos, std::chrono::milliseconds stepDelay = {});
    ~cGameLoader() override;

    // The screen once it is in the tree (main thread), else null.
    cGameForm* GetScreen() const { return m_arrived ? m_screen : nullptr; }

protected:
    void LoadStep() override;
    void OnLoadFinished() override;

private:
    // False when the loader is asked to stop meanwhile.
    bool WaitStepDelay();
    void OnScreenArrived(cGameObject* form);
    void OnComplete(cGameObject* loading);
    void ShowScreen();

    const std::string m_sceneName;
    const std::chrono::milliseconds m_stepDelay;
    int m_step = 0;                  // loader thread
    cResourcePtr<cSceneResource> m_scene; // loader thread
    // Built by the loader thread; the queue's once queued, the tree's once arrived.
    cGameForm* m_screen = nullptr;
    bool m_queued = false;
    bool m_arrived = false;  // main thread
    bool m_complete = false; // main thread
};
