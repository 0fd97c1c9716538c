#include "engine/core/Thread.h"

#include <algorithm>

#include "platform/system/CrashSignals.h"

namespace {
// Threads are created, destroyed and stopped on the main thread only.
std::vector<cThread*>& ThreadList() {
    static std::vector<cThread*> list;
    return list;
}
} // namespace

cThread::cThread() {
    auto& list = ThreadList();
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

cThread::~cThread() {
    auto& list = ThreadList();
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end())
        list.erase(it);
    if (!IsCurrentThread())
        Stop();
    else if (m_thread.joinable())
        m_thread.detach(); // destroyed by its own step: nobody else can join it
}

bool cThread::IsCurrentThread() const {
    return m_workerId.load() == std::this_thread::get_id();
}

void cThread::StartLocked() {
    if (!m_thread.joinable() && !m_stopDone.load()) {
        m_thread = std::thread([this] { ThreadProc(); });
        m_workerId.store(m_thread.get_id());
    }
}

void cThread::Resume() {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    StartLocked();
}

void cThread::ThreadProc() {
    // Wait until the starter has published our id, so a step that stops its
    // own thread is recognised as coming from the worker.
    { std::lock_guard<std::mutex> lock(m_stateMutex); }
    // Its own alternate signal stack, so a stack overflow here is reported too.
    PrepareThreadForCrashReport();
    m_running.store(true);
    while (!m_stop.load()) {
        if (!Run())
            break;
    }
    m_running.store(false);
    OnExit();
}

void cThread::Stop() {
    const bool first = !m_stop.exchange(true);
    if (IsCurrentThread())
        return; // the loop ends after the current step
    if (first)
        OnStop();
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_stopDone.load())
            return; // a second Stop does the work once
        // A thread that was never resumed still runs once, sees the flag and leaves.
        StartLocked();
        m_stopDone.store(true);
        worker = std::move(m_thread);
    }
    // Joining (not just polling the running flag) guarantees the worker has
    // left its loop and OnExit, even if it had not yet set the flag.
    if (worker.joinable())
        worker.join();
}

void StopAllThreads() {
    // Stop may not remove from the list, but a stopped thread's destructor
    // will; copy first so the walk stays valid.
    std::vector<cThread*> threads = ThreadList();
    for (cThread* t : threads)
        t->Stop();
    ThreadList().clear();
}

std::vector<cThread*> GetThreadList() { return ThreadList(); }
