#pragma once
#include <string>

// Keeps one running copy of the program per folder: an exclusive,
// non-blocking flock on the folder itself. The kernel drops the lock when the
// holder ends in any way, so a crashed run never blocks the next.
// The lock makes and writes no file: no file at any name in the folder (a
// link, another user's file, a read-only file) can stand in its way, and
// taking it never changes a file. It needs only that this user may read the
// folder; whoever may not read it cannot lock it, and is told so (kFailed).
class cInstanceLock {
public:
    enum eResult {
        kAcquired,      // this process holds the lock now
        kHeldElsewhere, // another open of the folder (another process) holds it
        kFailed,        // the folder could not be opened or locked: nothing is guarded
    };

    cInstanceLock() = default;
    ~cInstanceLock();
    cInstanceLock(const cInstanceLock&) = delete;
    cInstanceLock& operator=(const cInstanceLock&) = delete;

    eResult Acquire(const std::string& folder);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    // The system's reason for the last kFailed.
    const std::string& GetError() const { return m_error; }

private:
    int m_fd = -1;
    std::string m_error;
};
