#pragma once
#include <mutex>

// Re-entrant on one thread: services call their own locked operations while
// already holding their lock.
class cCriticalSection {
public:
    cCriticalSection() = default;
    cCriticalSection(const cCriticalSection&) = delete;
    cCriticalSection& operator=(const cCriticalSection&) = delete;

    void Enter() { m_mutex.lock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

    // BasicLockable, so std::unique_lock and condition_variable_any work with it.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex m_mutex;
};

class cScopedLock {
public:
    explicit cScopedLock(cCriticalSection& cs) : m_cs(cs) { m_cs.Enter(); }
    ~cScopedLock() { m_cs.Leave(); }
    cScopedLock(const cScopedLock&) = delete;
    cScopedLock& operator=(const cScopedLock&) = delete;

private:
    cCriticalSection& m_cs;
};
