/*
 * Exercises worker threads, events and the critical section with real threads. The thread
 * subclasses count their callbacks in atomics, because the worker writes them while the test
 * thread polls. Tests resume a thread, spin with yield until a counter or flag shows progress,
 * then stop it and check the final counts; a worker that never gets there makes such a test hang
 * instead of fail. The event and lock tests use plain std::thread helpers that are joined before
 * the result is read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "engine/core/Event.h"
#include "engine/core/Lock.h"
#include "engine/core/Thread.h"

namespace {

class CountingThread : public cThread {
public:
    explicit CountingThread(int stopAfter = -1) : m_stopAfter(stopAfter) {}
    // Stopping here, while the derived part still exists, matters because the worker calls the
    // virtual Run and OnExit and touches the counters. In the base destructor these would already
    // be gone.
    ~CountingThread() override { Stop(); }

    std::atomic<int> runs{0};
    std::atomic<int> exits{0};
    std::atomic<int> stops{0};

protected:
    bool Run() override {
        int n = ++runs;
        // The default of -1 switches the limit off. With 3, the third call returns false, so runs
        // ends at exactly 3.
        if (m_stopAfter >= 0 && n >= m_stopAfter)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return true;
    }
    void OnExit() override { ++exits; }
    void OnStop() override { ++stops; }

private:
    int m_stopAfter;
};

class SelfStoppingThread : public cThread {
public:
    ~SelfStoppingThread() override { Stop(); }
    std::atomic<bool> stopReturned{false};

protected:
    bool Run() override {
        Stop(); // from the worker itself: only sets the flag
        stopReturned = true;
        return true;
    }
};

// Compares addresses and never dereferences t, so it can be asked about a thread that has already
// been destroyed.
bool InList(cThread* t) {
    for (cThread* x : GetThreadList())
        if (x == t)
            return true;
    return false;
}

} // namespace

TEST(Thread, NeverResumedStopsWithoutRunning) {
    CountingThread t;
    EXPECT_TRUE(InList(&t));
    t.Stop();
    EXPECT_EQ(t.runs.load(), 0);
    // OnExit is expected once even though Run never had a turn.
    EXPECT_EQ(t.exits.load(), 1);
    EXPECT_FALSE(t.IsRunning());
}

TEST(Thread, RunsUntilStoppedAndStopTwiceWorksOnce) {
    CountingThread t;
    t.Resume();
    while (t.runs.load() < 3)
        std::this_thread::yield();
    t.Stop();
    t.Stop();
    EXPECT_EQ(t.stops.load(), 1);
    EXPECT_EQ(t.exits.load(), 1);
    EXPECT_FALSE(t.IsRunning());
    // Five milliseconds are about 25 of the worker's 200 microsecond pauses, so a loop still
    // running would raise the count.
    int runs = t.runs.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(t.runs.load(), runs);
}

TEST(Thread, RunAnsweringFalseEndsTheLoop) {
    CountingThread t(3);
    t.Resume();
    // Waiting for OnExit instead of for the third run makes sure the loop has ended before the
    // count is read.
    while (t.exits.load() == 0)
        std::this_thread::yield();
    EXPECT_EQ(t.runs.load(), 3);
    t.Stop();
    EXPECT_EQ(t.exits.load(), 1);
}

TEST(Thread, StopFromTheWorkerOnlySetsTheFlag) {
    SelfStoppingThread t;
    t.Resume();
    while (!t.stopReturned.load())
        std::this_thread::yield();
    EXPECT_TRUE(t.IsStopping());
    t.Stop(); // joins the worker that stopped itself
    EXPECT_FALSE(t.IsRunning());
}

TEST(Thread, StopAllThreadsStopsInOrderAndEmptiesTheList) {
    StopAllThreads(); // empty list: nothing happens
    CountingThread a, b;
    a.Resume();
    b.Resume();
    StopAllThreads();
    EXPECT_TRUE(GetThreadList().empty());
    EXPECT_EQ(a.exits.load(), 1);
    EXPECT_EQ(b.exits.load(), 1);
    EXPECT_FALSE(a.IsRunning());
}

TEST(Thread, DestructorRemovesFromList) {
    cThread* raw;
    {
        CountingThread t;
        raw = &t;
        t.Resume();
        EXPECT_TRUE(InList(raw));
    }
    EXPECT_FALSE(InList(raw));
}

TEST(Event, ManualResetStaysSignalled) {
    cEvent e(false, false);
    EXPECT_FALSE(e.Wait(1));
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    EXPECT_TRUE(e.Wait(0));
    e.Reset();
    EXPECT_FALSE(e.Wait(1));
}

TEST(Event, AutoResetReleasesOneWait) {
    cEvent e(true, true);
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.Wait(1));
}

TEST(Event, WakesAWaiterOnAnotherThread) {
    cEvent e(false, true);
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = e.Wait(5000); });
    // The pause gives the waiter time to block first, so that Set has to wake it. The timeout in
    // Wait keeps a lost wake-up from blocking the join for good.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    e.Set();
    waiter.join();
    EXPECT_TRUE(woke.load());
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
    cCriticalSection cs;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            cScopedLock outer(cs);
            cScopedLock inner(cs); // re-entry on the same thread
            // The counter is a plain int on purpose: without exclusion, lost increments would
            // leave it below 2 x 2000.
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 4000);
}
