/*
 * Blocks threads on a mutex-guarded flag until another thread sets it, then leaves the flag up or
 * lowers it again.
 */
#include "engine/core/Event.h"

#include <chrono>

cEvent::cEvent(bool initialState, bool autoReset, const char* /*name*/)
    : m_signalled(initialState), m_autoReset(autoReset) {}

void cEvent::Set() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
    }
    // One waiter is enough here, since the first to wake lowers the flag again.
    if (m_autoReset)
        m_cond.notify_one();
    else
        m_cond.notify_all();
}

void cEvent::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

bool cEvent::IsSet() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_signalled;
}

bool cEvent::Wait(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Rechecked after a wake-up, so a spurious one does not end the wait.
    auto ready = [this] { return m_signalled; };
    if (timeoutMs < 0)
        m_cond.wait(lock, ready);
    else if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    if (m_autoReset)
        m_signalled = false;
    return true;
}
