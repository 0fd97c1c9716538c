/*
 * Checks the order in which registered singletons are destroyed and the calls that change it. The
 * destructors append a name to one global list, so after DestroyAll the list spells out the order,
 * by default newest first. The registry and the list are shared by all tests, so the fixture
 * empties both before each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Singleton.h"

namespace {

std::vector<std::string> g_destroyed;

// Each N makes a distinct type and so a distinct singleton; Probe<3> records "P3".
template <int N>
struct Probe : Singletone<Probe<N>> {
    ~Probe() override { g_destroyed.push_back(std::string("P").append(std::to_string(N))); }
};

// Creates another singleton from its destructor.
struct Spawner : Singletone<Spawner> {
    ~Spawner() override {
        // Recorded before Probe<9> is created, so "Spawner" comes ahead of "P9" in the list.
        g_destroyed.push_back("Spawner");
        Probe<9>::Instance();
    }
};

class SingletonTest : public testing::Test {
protected:
    void SetUp() override {
        // Destroying comes first: leftovers would write their names into a list that was already
        // cleared.
        SingletoneBase::DestroyAll();
        g_destroyed.clear();
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }
};

} // namespace

TEST_F(SingletonTest, NewestIsDestroyedFirst) {
    Probe<1>::Instance();
    Probe<2>::Instance();
    Probe<3>::Instance();
    SingletoneBase::DestroyAll();
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"P3", "P2", "P1"}));
}

TEST_F(SingletonTest, AccessorCreatesOnceAndDestructionClearsPointerAndFlag) {
    EXPECT_FALSE(Probe<1>::IsCreated());
    EXPECT_EQ(Probe<1>::InstanceIfCreated(), nullptr);
    Probe<1>* p = Probe<1>::Instance();
    EXPECT_EQ(Probe<1>::Instance(), p);
    EXPECT_TRUE(Probe<1>::IsCreated());
    EXPECT_EQ(Probe<1>::InstanceIfCreated(), p);
    SingletoneBase::DestroyAll();
    EXPECT_FALSE(Probe<1>::IsCreated());
    EXPECT_EQ(Probe<1>::InstanceIfCreated(), nullptr);
}

TEST_F(SingletonTest, MoveBeforeOrder) {
    auto* p1 = Probe<1>::Instance();
    Probe<2>::Instance();
    auto* p3 = Probe<3>::Instance();
    // The second argument is the one that moves: P3, P2, P1 becomes P2, P3, P1.
    SingletoneBase::MoveBefore(p1, p3);
    SingletoneBase::MoveBefore(p1, p1); // in front of itself: no change
    int notASingleton = 0;               // only compared, never touched
    SingletoneBase::MoveBefore(p1, reinterpret_cast<SingletoneBase*>(&notASingleton));
    SingletoneBase::MoveBefore(reinterpret_cast<SingletoneBase*>(&notASingleton), p1);
    SingletoneBase::DestroyAll();
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"P2", "P3", "P1"}));
}

TEST_F(SingletonTest, DestroyBeforeMovesOnlyWhenTheOrderIsWrong) {
    auto* p1 = Probe<1>::Instance();
    auto* p2 = Probe<2>::Instance();
    auto* p3 = Probe<3>::Instance();
    // Already in order (P3 dies before P1): nothing moves.
    SingletoneBase::DestroyBefore(p3, p1);
    // P1 would die last: it moves right in front of P2.
    SingletoneBase::DestroyBefore(p1, p2);
    SingletoneBase::DestroyBefore(p1, p1);
    SingletoneBase::DestroyAll();
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"P3", "P1", "P2"}));
    (void)p3;
}

TEST_F(SingletonTest, MoveToEndMakesItLast) {
    auto* p1 = Probe<1>::Instance();
    auto* p2 = Probe<2>::Instance();
    Probe<3>::Instance();
    // The default order P3, P2, P1 becomes P3, P1, P2.
    SingletoneBase::MoveToEnd(p2);
    (void)p1;
    SingletoneBase::DestroyAll();
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"P3", "P1", "P2"}));
}

TEST_F(SingletonTest, DestructorThatCreatesASingletonIsHandledInTheSamePass) {
    Probe<1>::Instance();
    // Spawner is the newest and dies first. The Probe<9> it creates on the way is then the newest,
    // so it goes before P1.
    Spawner::Instance();
    SingletoneBase::DestroyAll();
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"Spawner", "P9", "P1"}));
    EXPECT_TRUE(SingletoneBase::Registered().empty());
    SingletoneBase::DestroyAll(); // a second pass on an empty registry does nothing
    EXPECT_EQ(g_destroyed.size(), 3u);
}
