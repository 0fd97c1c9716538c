#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/resources/DataResource.h"
#include "tests/engine/resources/ProbeResource.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"
#include "engine/core/Singleton.h"
#include "tests/support/TestSupport.h"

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

// Entries of one pack share the pack file's position; reads from two threads
// (as streamed sounds make, outside any first load) must still each get
// their own entry's bytes.
TEST(ResourceThreads, TwoThreadsReadDifferentEntriesOfOnePack) {
    test::TempDir dir;
    test::ScopedCurrentDir cwd(dir.Path());
    test::MakeDirs(dir / "data");
    std::string first, second;
    for (int i = 0; i < 20000; ++i) {
        first += static_cast<char>('a' + i % 26);
        second += static_cast<char>('0' + i % 10);
    }
    test::WriteFile(dir / "data/first.bin", first);
    test::WriteFile(dir / "data/second.bin", second);
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    for (int mode : {2, 0}) {
        ASSERT_TRUE(cResourceManager::Instance()->SavePack("data", "data.pack", mode));
        SingletoneBase::DestroyAll();
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data.pack"));

        std::atomic<int> wrong{0};
        auto reader = [&](const char* name, const std::string& expected) {
            cResourcePtr<cDataResource> data(name);
            for (int i = 0; i < 150; ++i) {
                cMemoryStream m;
                data->GetSource().ReadTo(m);
                if (std::string(reinterpret_cast<const char*>(m.GetData()), m.GetSize()) != expected)
                    ++wrong;
            }
        };
        std::thread t1(reader, "first", first), t2(reader, "second", second);
        t1.join();
        t2.join();
        EXPECT_EQ(wrong.load(), 0) << "mode " << mode;
        SingletoneBase::DestroyAll();
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    }
    SingletoneBase::DestroyAll();
}
