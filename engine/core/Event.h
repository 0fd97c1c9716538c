#pragma once
#include <condition_variable>
#include <mutex>

// A signalling object with the semantics of a Windows event: manual-reset
// events stay signalled until Reset, auto-reset events release one waiter.
class cEvent {
public:
    cEvent(bool initialState, bool autoReset, const char* name = nullptr);
    cEvent(const cEvent&) = delete;
    cEvent& operator=(const cEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits up to timeoutMs milliseconds (negative: forever); true when signalled.
    bool Wait(int timeoutMs = -1);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_signalled;
    bool m_autoReset;
};
