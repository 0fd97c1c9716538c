#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// A worker that repeats Run() until it is stopped or Run() answers false.
// It starts suspended: the creator calls Resume() once the subclass is fully
// built. Subclasses whose Run() touches their own members must call Stop()
// in their own destructor, before those members go.
class cThread {
public:
    cThread();
    virtual ~cThread();
    cThread(const cThread&) = delete;
    cThread& operator=(const cThread&) = delete;

    void Resume();
    void Stop();

    bool IsStopping() const { return m_stop.load(); }
    bool IsRunning() const { return m_running.load(); }
    bool IsCurrentThread() const;

protected:
    virtual void OnStop() {}
    virtual void OnExit() {}
    virtual bool Run() = 0;

private:
    void ThreadProc();
    void StartLocked();

    std::thread m_thread;
    std::mutex m_stateMutex;           // guards m_thread creation and m_workerId
    std::atomic<std::thread::id> m_workerId{};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopDone{false};
};

// Stops every live thread in creation order and empties the list. Main thread only.
void StopAllThreads();
// Live threads, in creation order (for tests and diagnostics).
std::vector<cThread*> GetThreadList();
