// A Lua loop calling an engine function (closure -> trampoline -> delegate)
// against the same loop calling a bare lua_CFunction doing the same work.
#include <benchmark/benchmark.h>

#include "bench/support/Ratio.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"

namespace {

// Serves both as the n handed to Lua and as the factor in the item counts, so throughput comes out
// per call instead of per loop.
constexpr int kCallsPerLoop = 1000;

struct Adder {
    void Add(cScriptArgs* args) {
        int value = 0;
        args->GetInt(1, value);
        args->PushInt(value + 1);
    }
};

int BareAdd(lua_State* L) {
    // lua_tointeger gives 0 for a value that is not a number, so such an argument yields 1 instead
    // of a Lua error.
    lua_pushinteger(L, lua_tointeger(L, 1) + 1);
    return 1;
}

// Both callees are globals looked up by name on every pass, so the two loops pay the same lookup
// and differ only in what the call costs.
const char* const kLoops = R"(
function loop_engine(n) local s = 0 for i = 1, n do s = s + engine_add(i) end return s end
function loop_bare(n) local s = 0 for i = 1, n do s = s + bare_add(i) end return s end
)";

class Fixture {
public:
    Fixture() {
        cScriptServer::Instance()->RegisterFunction("engine_add", MakeDelegate(&m_adder, &Adder::Add));
        m_script = cScriptServer::Instance()->CreateInterface();
        lua_register(m_script->GetState(), "bare_add", BareAdd);
        m_script->Run(kLoops);
    }
    ~Fixture() {
        cScriptServer::ReleaseInterface(m_script);
        // The delegate registered in the constructor was built from m_adder's address. An empty
        // one takes its name here, while that member still exists.
        cScriptServer::Instance()->RegisterFunction("engine_add", cDelegatePtr());
    }
    // The argument must be pushed before the call and the result popped after it. Either loop adds
    // i + 1 for i from 1 to 1000, so the sum is 500500 + 1000 = 501500.
    int RunLoop(const char* name) {
        m_script->PushArg(kCallsPerLoop);
        m_script->Call(name);
        int sum = 0;
        m_script->PopInt(sum);
        return sum;
    }

private:
    Adder m_adder;
    cScriptInterface* m_script = nullptr;
};

void BM_LoopCallingBareCFunction(benchmark::State& state) {
    // Built ahead of the timed loop, so registering the functions and running the script stay out
    // of the measurement.
    Fixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.RunLoop("loop_bare"));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCallsPerLoop);
}

void BM_LoopCallingEngineFunction(benchmark::State& state) {
    Fixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.RunLoop("loop_engine"));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCallsPerLoop);
}

// Both loops in the same rounds; "ratio" is engine time / bare time.
void BM_EngineOverBareRatio(benchmark::State& state) {
    // One fixture serves both sides, so they run in the same Lua state.
    Fixture f;
    bench::RunRatio(
        state, bench::cRatio("script: Lua calling an engine function vs a bare C function", bench::kNoTarget, "us"), 20,
        [&] { benchmark::DoNotOptimize(f.RunLoop("loop_engine")); },
        [&] { benchmark::DoNotOptimize(f.RunLoop("loop_bare")); });
}

} // namespace

BENCHMARK(BM_LoopCallingBareCFunction);
BENCHMARK(BM_LoopCallingEngineFunction);
BENCHMARK(BM_EngineOverBareRatio)->Iterations(31)->Unit(benchmark::kMillisecond);
