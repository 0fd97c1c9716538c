#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"

namespace {

struct Ticks {
    std::atomic<int> calls{0};
    void One(cScriptArgs* args) {
        calls.fetch_add(1);
        args->PushInt(1);
    }
    void Two(cScriptArgs* args) {
        calls.fetch_add(1);
        args->PushInt(2);
    }
};

// The loading thread makes and releases script states (a first load) while
// the main thread runs its own script and the game registers and replaces
// functions; each state is used by one thread only.
TEST(ScriptThreads, StatesMadeOnOneThreadWhileFunctionsChangeOnAnother) {
    constexpr int kRounds = 200;
    cScriptServer* server = cScriptServer::Instance();
    Ticks ticks;
    server->RegisterFunction("tick", MakeDelegate(&ticks, &Ticks::One));

    std::atomic<int> loaderRuns{0};
    std::thread loader([&] {
        for (int i = 0; i < kRounds; ++i) {
            cScriptInterface* script = server->CreateInterface();
            if (script->Run("local r = tick() assert(r == 1 or r == 2)"))
                loaderRuns.fetch_add(1);
            cScriptServer::ReleaseInterface(script);
        }
    });

    cScriptInterface* main = server->CreateInterface();
    ASSERT_TRUE(main->Run("function Tick() return tick() end"));
    int ones = 0, twos = 0;
    for (int i = 0; i < kRounds; ++i) {
        server->RegisterFunction("tick", i % 2 ? MakeDelegate(&ticks, &Ticks::Two) : MakeDelegate(&ticks, &Ticks::One));
        main->Call("Tick");
        int r = 0;
        main->PopInt(r);
        (r == 1 ? ones : twos) += 1;
        EXPECT_TRUE(server->IsInterfaceLive(main));
    }
    loader.join();

    EXPECT_EQ(loaderRuns.load(), kRounds);
    // Each call saw the registration made just before it on this thread.
    EXPECT_EQ(ones, kRounds / 2);
    EXPECT_EQ(twos, kRounds / 2);
    EXPECT_EQ(ticks.calls.load(), 2 * kRounds);
    cScriptServer::ReleaseInterface(main);
    server->RegisterFunction("tick", cDelegatePtr());
}

} // namespace
