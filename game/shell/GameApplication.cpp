#include "GameApplication.h"

#include <chrono>
#include <thread>

#include "Clock.h"
#include "InputManager.h"
#include "SoundPlayer.h"

bool cGameApplication::Update(float step) {
    ++m_frames;
    m_gameTime += step;
    cInputManager::Instance()->Update(step);
    cSoundPlayer::Instance()->ReleaseFinished();
    // The game never ends the loop itself; quitting goes through the window.
    return true;
}

void cGameApplication::Render() {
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
