#include "GameApplication.h"

#include <chrono>
#include <thread>

#include "Clock.h"

bool cGameApplication::Update(float step) {
    ++m_frames;
    m_gameTime += step;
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
