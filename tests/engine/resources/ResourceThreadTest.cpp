#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ProbeResource.h"
#include "Resource.h"
#include "ResourceManager.h"
#include "Singleton.h"

// Two threads take and drop handles on the same resources. Every handle must
// see its resource loaded, each load must be matched by one unload, and no
// load may happen on a loaded resource (or unload on an unloaded one).
TEST(ResourceThreads, HandlesFromTwoThreadsLoadOnFirstAndUnloadOnLast) {
    cResourceManager::Instance();
    cProbeResource a("a", cResourceSource()), b("b", cResourceSource());
    a.Register();
    b.Register();

    std::atomic<int> unloadedWhileHeld{0};
    auto worker = [&](int seed) {
        for (int i = 0; i < 4000; ++i) {
            cResourcePtr<cProbeResource> first((i + seed) % 2 ? "a" : "b");
            if (!first->IsLoaded())
                ++unloadedWhileHeld;
            cResourcePtr<cProbeResource> copy = first;
            first = (i + seed) % 3 ? "a" : "b";
            if (!first->IsLoaded() || !copy->IsLoaded())
                ++unloadedWhileHeld;
        }
    };
    std::thread t1(worker, 0), t2(worker, 1);
    t1.join();
    t2.join();

    for (cProbeResource* p : {&a, &b}) {
        SCOPED_TRACE(p->GetName());
        EXPECT_EQ(p->GetRefCount(), 0);
        EXPECT_FALSE(p->IsLoaded());
        EXPECT_GE(p->Loads(), 1);
        EXPECT_EQ(p->Loads(), p->Unloads());
        EXPECT_EQ(p->BadTransitions(), 0);
    }
    EXPECT_EQ(unloadedWhileHeld.load(), 0);
    a.Unregister();
    b.Unregister();
    SingletoneBase::DestroyAll();
}
