/*
 * Follows named resources through their reference counts: a handle looks a probe up by name, the
 * first reference loads it and the last release unloads it, and the probe's own counters tell what
 * happened. The fixture creates the resource manager before each test and destroys all singletons
 * after it. Probes live on the test's stack and are registered by address, so a handle finds that
 * very object. Handles are declared after their probes and so let go before the probe is
 * unregistered and destroyed.
 */
#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"
#include "tests/engine/resources/ProbeResource.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"
#include "engine/core/Singleton.h"

namespace {

class ResourceRef : public testing::Test {
protected:
    // The manager must exist before a handle lets go: without it a release returns -1 and leaves
    // the count as it was.
    void SetUp() override { cResourceManager::Instance(); }
    void TearDown() override { SingletoneBase::DestroyAll(); }
};

// A probe registered under a name for the life of the test.
struct RegisteredProbe {
    explicit RegisteredProbe(const std::string& name) : probe(name, cResourceSource()) { probe.Register(); }
    ~RegisteredProbe() { probe.Unregister(); }
    cProbeResource probe;
};

} // namespace

TEST_F(ResourceRef, FirstReferenceLoadsAndLastReleaseUnloads) {
    RegisteredProbe a("rock");
    {
        cResourcePtr<cProbeResource> first;
        first = "rock";
        ASSERT_EQ(first.Get(), &a.probe);
        EXPECT_EQ(a.probe.Loads(), 1);
        EXPECT_EQ(a.probe.GetRefCount(), 1);
        {
            // The resource is already loaded, so a second handle raises the count from 1 to 2 and
            // leaves Loads at 1.
            cResourcePtr<cProbeResource> second("rock");
            EXPECT_EQ(a.probe.GetRefCount(), 2);
            EXPECT_EQ(a.probe.Loads(), 1);
        }
        EXPECT_EQ(a.probe.Unloads(), 0);
        EXPECT_TRUE(a.probe.IsLoaded());
    }
    EXPECT_EQ(a.probe.Unloads(), 1);
    EXPECT_EQ(a.probe.GetRefCount(), 0);

    // A later handle loads it again.
    cResourcePtr<cProbeResource> third("rock");
    EXPECT_EQ(a.probe.Loads(), 2);
    EXPECT_EQ(a.probe.BadTransitions(), 0);
}

TEST_F(ResourceRef, AssigningNamesToAHandle) {
    RegisteredProbe a("a"), b("b");
    test::LogCapture log;
    cResourcePtr<cProbeResource> handle("a");

    // The same name again keeps the resource loaded.
    handle.SetByName("a");
    EXPECT_EQ(a.probe.GetRefCount(), 1);
    EXPECT_EQ(a.probe.Unloads(), 0);

    // Another name moves the reference.
    handle = "b";
    EXPECT_EQ(handle.Get(), &b.probe);
    EXPECT_EQ(a.probe.Unloads(), 1);
    EXPECT_EQ(b.probe.GetRefCount(), 1);

    // A name nobody registered empties the handle silently.
    handle = "nobody";
    EXPECT_FALSE(handle);
    EXPECT_EQ(b.probe.Unloads(), 1);
    EXPECT_TRUE(log.lines.empty());

    handle = "b";
    handle = "";
    EXPECT_FALSE(handle);
    EXPECT_EQ(b.probe.GetRefCount(), 0);
    handle = static_cast<const char*>(nullptr);
    EXPECT_FALSE(handle);
}

TEST_F(ResourceRef, CopiesOfAHandleEachHoldAReference) {
    RegisteredProbe a("a");
    std::vector<cResourcePtr<cProbeResource>> handles;
    {
        cResourcePtr<cProbeResource> one("a");
        handles.push_back(one);
        handles.push_back(one);
        // The second push_back may move the vector to new memory, so a count of 3 also shows that
        // relocating a stored handle neither loses nor adds a reference.
        EXPECT_EQ(a.probe.GetRefCount(), 3);
    }
    EXPECT_EQ(a.probe.GetRefCount(), 2);
    ClearResourcePtrVector(handles);
    EXPECT_TRUE(handles.empty());
    EXPECT_EQ(a.probe.GetRefCount(), 0);
    EXPECT_EQ(a.probe.Unloads(), 1);
}

TEST_F(ResourceRef, ReleasingAnUnreferencedResourceChangesNothing) {
    RegisteredProbe a("a");
    // The count stops at 0 instead of going negative, and a release that took nothing away must
    // not unload.
    EXPECT_EQ(a.probe.DecRef(), 0);
    EXPECT_EQ(a.probe.Unloads(), 0);
    EXPECT_EQ(cResourceManager::ReleaseResource(nullptr), -1);

    // Find takes a reference for its caller, so two lookups make the count 2 without a handle.
    // ClearResourceVector has to give both back and step over the null between them.
    std::vector<cResource*> raw = {ResourceRegistry<cProbeResource>::Find("a"), nullptr,
                                   ResourceRegistry<cProbeResource>::Find("a")};
    EXPECT_EQ(a.probe.GetRefCount(), 2);
    ClearResourceVector(raw);
    EXPECT_TRUE(raw.empty());
    EXPECT_EQ(a.probe.GetRefCount(), 0);
    EXPECT_EQ(a.probe.Unloads(), 1);
}

TEST_F(ResourceRef, DuplicatedNameWarnsOnceAndTheLaterWins) {
    test::LogCapture log;
    cProbeResource first("twin", cResourceSource()), second("twin", cResourceSource());
    first.Register();
    second.Register();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Warning: Duplicated:           probe  \"twin\""), std::string::npos)
        << log.lines[0];

    cResourcePtr<cProbeResource> handle("twin");
    EXPECT_EQ(handle.Get(), &second);
    handle.Reset();

    // Taking out the one that lost its name keeps the winner registered.
    first.Unregister();
    handle = "twin";
    EXPECT_EQ(handle.Get(), &second);
    handle.Reset();
    second.Unregister();
    handle = "twin";
    EXPECT_FALSE(handle);
}

TEST_F(ResourceRef, RegistriesOfDifferentTypesAreSeparate) {
    RegisteredProbe probe("shared");
    // The template type picks the registry, so a name registered for probes is not found through
    // cResource.
    EXPECT_EQ(ResourceRegistry<cResource>::Find("shared"), nullptr);
    cResourcePtr<cProbeResource> handle("shared");
    EXPECT_TRUE(handle);
}

TEST_F(ResourceRef, ReleasesAfterTheManagerIsGoneDoNothing) {
    RegisteredProbe a("a");
    // Created with new so that the test decides when it dies, here after the manager.
    cResourcePtr<cProbeResource>* late = new cResourcePtr<cProbeResource>("a");
    SingletoneBase::DestroyAll();
    EXPECT_FALSE(cResourceManager::IsAlive());
    EXPECT_EQ(a.probe.Release(), -1);
    delete late;
    // The count stays at 1 because neither Release nor the handle's destructor found a manager to
    // work through.
    EXPECT_EQ(a.probe.GetRefCount(), 1);
    EXPECT_EQ(a.probe.Unloads(), 0);
}
