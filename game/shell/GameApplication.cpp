#include "game/shell/GameApplication.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/system/Clock.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/scene/SceneManager.h"
#include "engine/input/InputManager.h"
#include "game/shell/InputScript.h"
#include "game/shell/LevelFlow.h"
#include "engine/render/RenderStats.h"
#include "engine/scene/CursorManager.h"
#include "game/shell/ScreenShot.h"
#include "engine/sound/SoundPlayer.h"

cGameApplication::cGameApplication()
    : m_stats(std::make_unique<cRenderStats>(1024.0f, 768.0f, 1.0f, 2000.0f, cVector3(0.0f, 0.0f, 0.0f))) {}

cGameApplication::~cGameApplication() = default;

namespace {

bool SwitchedOn(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value && std::string_view(value) != "0";
}

} // namespace

bool cGameApplication::StatsRequested() { return SwitchedOn(kShowStatsVariable); }

bool cGameApplication::LoadingSkipped() { return SwitchedOn(kSkipLoadingVariable); }

int cGameApplication::LoaderStepDelay() {
    const char* value = std::getenv(kLoaderStepVariable);
    const int ms = value ? std::atoi(value) : 0;
    return std::clamp(ms, 0, 60000);
}

bool cGameApplication::Update(float step) {
    ++m_frames;
    m_gameTime += step;
    if (m_inputScript)
        m_inputScript->Play(m_frames);
    cInputManager::Instance()->Update(step);
    cSceneManager* scene = cSceneManager::Instance();
    scene->ProcessInput();
    if (cLevelFlow* flow = cLevelFlow::InstanceIfCreated())
        flow->Update(step);
    scene->Update(step);
    if (cCursorManager* cursors = cCursorManager::InstanceIfCreated())
        cursors->Update(step);
    m_stats->Update(step);
    cSoundPlayer::Instance()->ReleaseFinished();
    // The game never ends the loop itself; quitting goes through the window.
    return true;
}

bool cGameApplication::IsReady() {
    cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated();
    return graphics && graphics->IsDeviceReady();
}

void cGameApplication::Render() {
    if (cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated(); graphics && graphics->IsDeviceReady()) {
        graphics->BeginFrame();
        cSceneManager::Instance()->Render();
        if (cCursorManager* cursors = cCursorManager::InstanceIfCreated())
            cursors->DrawCursor();
        if (m_showStats)
            m_stats->Draw();
        if (m_screenShot)
            m_screenShot->Capture();
        graphics->EndFrame();
    }
    // Without vertical sync (the default, and always headless) the loop would
    // spin as fast as the processor allows.
    const double now = GetMonotonicSeconds();
    const double due = m_lastPresent + kFrameSeconds;
    if (m_lastPresent > 0.0 && now < due)
        std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
    m_lastPresent = GetMonotonicSeconds();
}

void cGameApplication::UpdateInactive() {
    // Sounds that ended while the window was away still give back their voices.
    cSoundPlayer::Instance()->ReleaseFinished();
}
