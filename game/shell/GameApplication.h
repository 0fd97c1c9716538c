#pragma once
#include <memory>

#include "engine/application/Application.h"

class cInputScript;
class cRenderStats;
class cScreenShot;

// The game's frame handler: input, the scene, the cursor and sound each
// update; the scene, the cursor and, when shown, the statistics overlay
// drawn through the graphics device each render. Frames are paced to at
// most 60 a second when the display does not pace them.
class cGameApplication : public cApplicationHandler {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // A test run that sets this to anything but "" or "0" starts with the
    // statistics overlay shown.
    static constexpr const char* kShowStatsVariable = "PELLORIN_TEST_SHOW_STATS";
    static bool StatsRequested();
    // A test run that sets this to anything but "" or "0" starts on the
    // first screen, without the logos and the loading screen.
    static constexpr const char* kSkipLoadingVariable = "PELLORIN_TEST_SKIP_LOADING";
    static bool LoadingSkipped();
    // A test run may make each step of the loader take this many
    // milliseconds longer, as on a slow machine, to see the loading bar move.
    static constexpr const char* kLoaderStepVariable = "PELLORIN_TEST_LOADER_STEP_MS";
    static int LoaderStepDelay();

    cGameApplication();
    ~cGameApplication() override;

    bool IsReady() override;
    bool Update(float step) override;
    void UpdateInactive() override;
    void Render() override;

    long GetFrameCount() const { return m_frames; }
    // Each drawn frame is copied into the shot before it is presented, so
    // the shot holds the last frame when the loop ends (test runs only).
    void SetScreenShot(cScreenShot* shot) { m_screenShot = shot; }
    double GetGameTime() const { return m_gameTime; }
    // Mouse input played in at its frames before each update reads the
    // input (test runs only).
    void SetInputScript(cInputScript* script) { m_inputScript = script; }
    // The frame statistics line over everything else.
    void ShowRenderStats(bool show) { m_showStats = show; }
    bool IsRenderStatsShown() const { return m_showStats; }
    cRenderStats& GetRenderStats() { return *m_stats; }

private:
    long m_frames = 0;
    double m_gameTime = 0.0;
    double m_lastPresent = 0.0;
    cScreenShot* m_screenShot = nullptr;
    cInputScript* m_inputScript = nullptr;
    std::unique_ptr<cRenderStats> m_stats;
    bool m_showStats = false;
};
