#pragma once
#include <string>

// Keeps one running copy of the program per lock file: an exclusive,
// non-blocking flock on a file in the per-user folder. The kernel drops the
// lock when the holder ends in any way, so a crashed run never blocks the next.
// A file this user may not write (left by a run under another user, made
// read-only, or a folder at the name) is locked through a read-only open, so
// two copies still exclude each other; only a name that cannot be opened at
// all fails.
class cInstanceLock {
public:
    enum eResult {
        kAcquired,      // this process holds the lock now
        kHeldElsewhere, // another open of the file (another process) holds it
        kFailed,        // the file could not be opened or locked: nothing is guarded
    };

    cInstanceLock() = default;
    ~cInstanceLock();
    cInstanceLock(const cInstanceLock&) = delete;
    cInstanceLock& operator=(const cInstanceLock&) = delete;

    eResult Acquire(const std::string& path);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    // The system's reason for the last kFailed.
    const std::string& GetError() const { return m_error; }

private:
    int m_fd = -1;
    std::string m_error;
};
