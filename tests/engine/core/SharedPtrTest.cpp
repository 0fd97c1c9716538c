/*
 * Checks the reference counting of cSharedPtr with objects that add one to a caller's int when
 * they are destroyed. Every test declares that int before its pointers, so it outlives them and
 * shows whether, and when, the object died. UseCount tells how many shares exist at each step.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/SharedPtr.h"

namespace {
struct Tracked {
    explicit Tracked(int* deaths) : m_deaths(deaths) {}
    // Virtual, so that deleting a DerivedTracked through a Tracked pointer is well defined.
    virtual ~Tracked() { ++*m_deaths; }
    int* m_deaths;
};
struct DerivedTracked : Tracked {
    using Tracked::Tracked;
};
} // namespace

TEST(SharedPtr, CopiesShareOneCountAndDeleteOnce) {
    int deaths = 0;
    {
        cSharedPtr<Tracked> a(new Tracked(&deaths));
        EXPECT_EQ(a.UseCount(), 1);
        cSharedPtr<Tracked> b = a;
        EXPECT_EQ(a.UseCount(), 2);
        a.Release();
        EXPECT_FALSE(a);
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(b.UseCount(), 1);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(SharedPtr, ResetWithNullOnLastShareDeletes) {
    int deaths = 0;
    cSharedPtr<Tracked> a(new Tracked(&deaths));
    a.Reset(nullptr);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(a);
    EXPECT_EQ(a.UseCount(), 0);
    a.Release(); // empty: nothing happens
    EXPECT_EQ(deaths, 1);
}

TEST(SharedPtr, AssignmentReleasesTheOldShareAndSelfAssignIsSafe) {
    int deathsA = 0, deathsB = 0;
    cSharedPtr<Tracked> a(new Tracked(&deathsA));
    cSharedPtr<Tracked> b(new Tracked(&deathsB));
    // a held the only share of the first object, which therefore dies inside this assignment.
    a = b;
    EXPECT_EQ(deathsA, 1);
    EXPECT_EQ(b.UseCount(), 2);
    cSharedPtr<Tracked>& alias = a;
    a = alias;
    EXPECT_EQ(b.UseCount(), 2);
    // The temporary raises the count from 2 to 3; once a has dropped its old share and the
    // temporary is gone, it is 2 again.
    a = cSharedPtr<Tracked>(b); // a share of the same object
    EXPECT_EQ(deathsB, 0);
    EXPECT_EQ(b.UseCount(), 2);
}

TEST(SharedPtr, DeletesThroughTheVirtualDestructorOfADerivedClass) {
    int deaths = 0;
    {
        cSharedPtr<Tracked> base = cSharedPtr<DerivedTracked>(new DerivedTracked(&deaths));
        EXPECT_EQ(base.UseCount(), 1);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(SharedPtr, EmptySharesAreEqual) {
    int deaths = 0;
    cSharedPtr<Tracked> e1, e2;
    cSharedPtr<Tracked> full(new Tracked(&deaths));
    EXPECT_TRUE(e1 == e2);
    EXPECT_FALSE(e1 == full);
}

TEST(SharedPtr, CountIsSafeAcrossThreads) {
    int deaths = 0;
    cSharedPtr<Tracked> root(new Tracked(&deaths));
    auto work = [&root] {
        for (int i = 0; i < 5000; ++i) {
            // Four threads make 5000 such pairs each, so one lost update would leave the final
            // count different from 1.
            cSharedPtr<Tracked> copy = root;
            copy.Release();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(root.UseCount(), 1);
    root.Release();
    EXPECT_EQ(deaths, 1);
}
