/*
 * Tests Lua scripts loaded as named resources: when a load runs the chunk, how long its state
 * lives, and what the script function using() returns, logs and charges to its caller. The suite
 * opens one resource folder, and a test then reaches a script through the interface its resource
 * holds, pushing arguments, calling a global function and popping the results. The server and the
 * resource manager are shared by the whole suite, while the load counter and the log belong to a
 * single test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptResource.h"
#include "engine/script/ScriptServer.h"
#include "tests/engine/script/ScriptTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/LogCapture.h"

using test::LogCapture;

namespace {

struct LoadCounter {
    int loads = 0;
    void Count(cScriptArgs*) { ++loads; }
};

class ScriptResources : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The server first, so ".lua" files become script resources.
        cScriptServer::Instance();
        // The fuzzer's seeds are the scripts these tests load.
        test::ScopedCurrentDir fixtures(test::SourceDir() + "/fuzz/corpus");
        // The name is relative, so the directory has to be changed before this call.
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("script_load"));
    }
    // The folder, the server and the manager go with the suite.
    static void TearDownTestSuite() { SingletoneBase::DestroyAll(); }
    void SetUp() override {
        server = cScriptServer::Instance();
        // gtest builds a new fixture for each test, so the count starts at zero every time.
        server->RegisterFunction("count_load", MakeDelegate(&counter, &LoadCounter::Count));
    }
    // The registered delegate points into this fixture, which is destroyed after TearDown, so an
    // empty one takes its place.
    void TearDown() override { server->RegisterFunction("count_load", cDelegatePtr()); }

    // The lock is re-entrant, so only another thread can tell whether it is held.
    static bool ResourceLockIsFree() {
        bool free = false;
        std::thread probe([&] {
            cCriticalSection& lock = cResourceManager::Instance()->GetLock();
            // TryEnter does not wait, so a lock held by the test's thread gives false here and not
            // a hang.
            free = lock.TryEnter();
            if (free)
                lock.Leave();
        });
        // The join comes before free is read, so a plain bool is enough.
        probe.join();
        return free;
    }

    // Reads a Lua global through the script's own Get function. The tests take "" to mean that the
    // global is not set.
    static std::string GetString(cScriptInterface* script, const std::string& global) {
        script->PushArg(global);
        script->Call("Get");
        std::string out;
        script->PopString(out);
        return out;
    }

    LogCapture log;
    LoadCounter counter;
    cScriptServer* server = nullptr;
};

// The counter lives outside Lua and goes from 1 to 2 over the reload, while the global started is
// lost with the old state.
TEST_F(ScriptResources, FirstReferenceRunsTheScriptAndAReloadRebuildsTheState) {
    cResourcePtr<cScriptResource> level("level");
    ASSERT_TRUE(level);
    cScriptInterface* first = level->GetInterface();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(counter.loads, 1);
    first->PushArg("north face");
    first->Call("OnLevelStart");
    EXPECT_TRUE(first->PopBool());
    EXPECT_EQ(GetString(first, "started"), "north face");

    // This drops the last reference, so first must not be called through any more; it serves below
    // just as a key to look up.
    level.Reset();
    EXPECT_FALSE(server->IsInterfaceLive(first));

    level.SetByName("level");
    ASSERT_TRUE(level);
    // The new interface may get the old address, so the two pointers are not compared.
    cScriptInterface* second = level->GetInterface();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(server->IsInterfaceLive(second));
    EXPECT_EQ(counter.loads, 2);
    EXPECT_EQ(GetString(second, "started"), "");
}

TEST_F(ScriptResources, UsingReturnsTheResultsAndAlwaysFreesTheResourceLock) {
    cResourcePtr<cScriptResource> caller("using_caller");
    ASSERT_TRUE(caller && caller->GetInterface());
    cScriptInterface* script = caller->GetInterface();
    const struct {
        const char* name;
        // used_pair gives its 2 values and used_fails gives 1, its error message; a chunk that is
        // missing, refused or does not compile gives 0.
        int results;
        const char* logged; // "" when nothing may be logged
        size_t times = 1;   // lines that match logged
    } cases[] = {
        {"used_pair", 2, ""},
        {"no_such_script", 0, ""},
        {"used_broken", 0, "): Error: Compile error: "},
        {"used_fails", 1, ""},
        {"starts_like_bytecode", 0, "Compile error: attempt to load a binary chunk"},
        // A script that uses itself is refused at the first repeat.
        {"using_self", 0, "Compile error: \"using_self\" is already running in this script"},
        // Each of its two uses is refused: one line each, not two more levels.
        {"using_self_twice", 0, "Compile error: \"using_self_twice\" is already running in this script", 2},
    };
    for (const auto& c : cases) {
        log.Clear();
        script->PushArg(c.name);
        script->Call("UseCount");
        // No count can be -1, so a PopInt that wrote nothing cannot pass for a result of 0.
        int results = -1;
        EXPECT_TRUE(script->PopInt(results));
        EXPECT_EQ(results, c.results) << c.name;
        // The number of lines must match exactly, so a refusal logged again at an outer level
        // would fail the row.
        if (*c.logged)
            EXPECT_EQ(log.Matching(c.logged).size(), c.times) << c.name;
        else
            EXPECT_TRUE(log.Matching("Error").empty()) << c.name;
        EXPECT_TRUE(ResourceLockIsFree()) << c.name;
    }

    script->PushArg("used_pair");
    script->Call("Use");
    ASSERT_EQ(script->GetStackSize(), 2);
    std::string second;
    int first = 0;
    // Values come off the stack last first, so the string is popped before the number.
    script->PopString(second);
    script->PopInt(first);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, "seven");
    // The used chunk ran in the caller's state.
    EXPECT_EQ(GetString(script, "shared_from_used"), "lift pass");

    script->PushArg("used_fails");
    script->Call("Use");
    std::string message;
    script->PopString(message);
    EXPECT_NE(message.find("used chunk failed"), std::string::npos);

    // A bad argument fails the caller before the lock is taken.
    log.Clear();
    // Run itself fails here, unlike the rows above, where a bad script left its caller running.
    ASSERT_FALSE(script->Run("using({})"));
    EXPECT_EQ(log.Matching("bad argument #1 to 'using'").size(), 1u);
    EXPECT_TRUE(ResourceLockIsFree());
}

TEST_F(ScriptResources, ScriptThatUsesItselfLoadsAtOnceWithOneLinePerRefusedUse) {
    cResourcePtr<cScriptResource> self("using_self_twice");
    // The outer script still gets its interface, although both uses inside it were refused.
    ASSERT_TRUE(self && self->GetInterface());
    EXPECT_EQ(log.Matching("Error").size(), 2u);
    EXPECT_EQ(log.Matching("\"using_self_twice\" is already running in this script").size(), 2u);
    EXPECT_TRUE(ResourceLockIsFree());
}

TEST_F(ScriptResources, CompilingUsedChunksIsPaidFromTheCallsBudget) {
    cResourcePtr<cScriptResource> caller("using_caller");
    ASSERT_TRUE(caller && caller->GetInterface());
    cScriptInterface* script = caller->GetInterface();
    // used_long is some 4 KB: each use costs about 34000 of these.
    script->SetLimits(100'000, size_t{64} << 20);
    // done is set after a use returns, so it holds the number of uses completed before the budget
    // ran out.
    ASSERT_TRUE(script->Run("function UseMany(n) done = 0 for i = 1, n do using('used_long') done = i end end"));
    // Two uses cost about 68000 and fit; a third would bring the total to about 102000, so 50 uses
    // must stop early. The last row repeats the first to show that a stopped call leaves the next
    // one a full budget.
    const struct {
        int uses;
        bool finishes;
    } cases[] = {{2, true}, {50, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uses);
        log.Clear();
        script->PushArg(c.uses);
        script->Call("UseMany");
        // UseMany sets done to 0 first, so there is a number to read even if no use completes;
        // std::stoi throws on an empty string.
        const int done = std::stoi(GetString(script, "done"));
        if (c.finishes)
            EXPECT_EQ(done, c.uses);
        else
            EXPECT_LT(done, 5);
        EXPECT_EQ(log.Matching("in UseMany: stopped: more than 100000 instructions").size(), c.finishes ? 0u : 1u);
        EXPECT_TRUE(ResourceLockIsFree());
    }
    script->SetLimits(cScriptInterface::kInstructionBudget, cScriptInterface::kMemoryLimit);
}

TEST_F(ScriptResources, LoadedScriptsKeepSeparateStates) {
    cResourcePtr<cScriptResource> caller("using_caller");
    cResourcePtr<cScriptResource> pair("used_pair");
    ASSERT_TRUE(caller && pair);
    EXPECT_NE(caller->GetInterface(), pair->GetInterface());
    // used_pair's own state set the global; the caller has not used it yet.
    EXPECT_EQ(GetString(caller->GetInterface(), "shared_from_used"), "");
    // The same chunk now runs again, this time in the caller's state, and so sets the caller's
    // copy of the global.
    ASSERT_TRUE(caller->GetInterface()->Run("using('used_pair')"));
    EXPECT_EQ(GetString(caller->GetInterface(), "shared_from_used"), "lift pass");
}

TEST_F(ScriptResources, UnreadableScriptFailsItsLoadWithoutAnInterface) {
    // Built by hand and not through the manager, so the test calls Load and Unload itself. Unload
    // has to succeed even though there is no interface to release.
    cScriptResource orphan("orphan", cResourceSource("no/such/file.lua", false));
    EXPECT_FALSE(orphan.Load());
    EXPECT_EQ(orphan.GetInterface(), nullptr);
    EXPECT_TRUE(orphan.Unload());
}

} // namespace
