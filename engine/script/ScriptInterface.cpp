#include "engine/script/ScriptInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/system/Clock.h"
#include "platform/system/ProcessSignals.h"
#include "engine/core/Log.h"
#include "engine/script/ScriptResource.h"
#include "engine/script/ScriptSandbox.h"
#include "engine/script/ScriptServer.h"

struct cScriptInterface::sLimits {
    size_t used = 0;
    size_t memory = kMemoryLimit;
    uint64_t budget = kInstructionBudget;
    uint64_t executed = 0;
    double seconds = kTimeLimitSeconds;
    // Of the outermost call, on the monotonic clock.
    double started = 0.0;
    // The state's main thread, whose hook a stopped coroutine sets too: the
    // loop that resumes it must not get another round of its own.
    lua_State* main = nullptr;
    int depth = 0;
    // Set once a call is over its budget (or a quit signal came): from then
    // on every instruction fails, so a script that catches the error with
    // pcall cannot carry on.
    bool stopping = false;
    bool overBudget = false;
    bool overTime = false;
    // The stop's own error (or its log line) is being made: growth is not
    // refused for the time.
    bool raising = false;
};

namespace {

using sLimits = cScriptInterface::sLimits;

// Instructions between two looks of the hook.
constexpr int kHookEvery = 100'000;
// A quit signal stops a call that has run this long when the allocator
// looks: a short call (one the shut-down itself makes) still runs.
constexpr double kQuitGraceSeconds = 0.1;

// Whether the running call is to stop for its time or a quit signal; the
// first time it is, the reason is kept and the stop begins.
bool OutOfTime(sLimits& limits, bool allocating) {
    const double elapsed = GetMonotonicSeconds() - limits.started;
    limits.overTime = elapsed > limits.seconds;
    if (!limits.overTime && (!QuitSignal() || (allocating && elapsed < kQuitGraceSeconds)))
        return false;
    limits.stopping = true;
    return true;
}

void* Allocate(void* ud, void* block, size_t oldSize, size_t newSize) {
    auto* limits = static_cast<sLimits*>(ud);
    if (!block)
        oldSize = 0;
    if (newSize == 0) {
        std::free(block);
        limits->used -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize) {
        // Lua takes a shrink to succeed; only growth is refused.
        if (newSize - oldSize > limits->memory - std::min(limits->used, limits->memory))
            return nullptr;
        // The time a call spends inside the libraries (building strings,
        // filling tables) runs no instruction the hook could count, but
        // allocates as it goes. A call stopped for its time gets no more
        // memory, so a library function it sits in (or calls again under
        // pcall) ends at once, but for the stop's own error.
        if (limits->depth > 0 && !limits->raising &&
            (limits->stopping ? !limits->overBudget : OutOfTime(*limits, true)))
            return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    if (!moved)
        return nullptr;
    limits->used = limits->used - oldSize + newSize;
    return moved;
}

sLimits& LimitsOf(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return *static_cast<sLimits*>(ud);
}

[[noreturn]] void StopScript(lua_State* L, sLimits& limits);

// Why a stopping call stops, as its error line says it.
std::string StopReason(const sLimits& limits) {
    char text[128];
    if (limits.overBudget)
        std::snprintf(text, sizeof text, "stopped: more than %llu instructions in one call (an endless loop?)",
                      static_cast<unsigned long long>(limits.budget));
    else if (limits.overTime)
        std::snprintf(text, sizeof text, "stopped: more than %g s in one call", limits.seconds);
    else
        std::snprintf(text, sizeof text, "stopped: the game is quitting");
    return text;
}

// Adds work to the running call's count; false once it is over the budget.
bool Charge(sLimits& limits, uint64_t units) {
    limits.executed += units;
    if (limits.executed <= limits.budget)
        return true;
    limits.overBudget = true;
    limits.stopping = true;
    return false;
}

void CountHook(lua_State* L, lua_Debug*) {
    sLimits& limits = LimitsOf(L);
    if (!limits.stopping) {
        // A coroutine stopped in an earlier call still looks at every
        // instruction; it counts from here as any other.
        if (lua_gethookcount(L) != kHookEvery) {
            lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookEvery);
            return;
        }
        limits.executed += kHookEvery;
        limits.overBudget = limits.executed > limits.budget;
        if (!limits.overBudget && !OutOfTime(limits, false))
            return;
        limits.stopping = true;
    }
    StopScript(L, limits);
}

// Raises the error that ends a call over its budget (or a quit), and makes
// every further instruction of the state raise it too.
[[noreturn]] void StopScript(lua_State* L, sLimits& limits) {
    lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
    if (limits.main && limits.main != L)
        lua_sethook(limits.main, CountHook, LUA_MASKCOUNT, 1);
    // Where the script is: the running function's line (luaL_where's level
    // 1 would be its caller here).
    char where[96] = "";
    lua_Debug ar;
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "Sl", &ar) && ar.currentline > 0)
        std::snprintf(where, sizeof where, "%s:%d: ", ar.short_src, ar.currentline);
    char message[192];
    std::snprintf(message, sizeof message, "%s%s", where, StopReason(limits).c_str());
    limits.raising = true;
    lua_pushstring(L, message);
    limits.raising = false;
    lua_error(L);
    std::abort(); // lua_error does not return
}

// The outermost Run or Call starts the count afresh; calls the script makes
// into the engine that come back into the same state count with it.
class cCallScope {
public:
    cCallScope(lua_State* L, sLimits& limits) : m_limits(limits) {
        if (m_limits.depth++ > 0)
            return;
        m_limits.executed = 0;
        m_limits.started = GetMonotonicSeconds();
        m_limits.stopping = false;
        m_limits.overBudget = false;
        m_limits.overTime = false;
        m_limits.raising = false;
        lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookEvery);
    }
    ~cCallScope() { --m_limits.depth; }
    cCallScope(const cCallScope&) = delete;
    cCallScope& operator=(const cCallScope&) = delete;

private:
    sLimits& m_limits;
};

// After a call ran out of memory: what it left as garbage goes at once,
// protected, as a finaliser may raise an error.
int CollectGarbage(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

int Panic(lua_State* L) {
    char buffer[64];
    LOG_ERR("Script error outside any protected call: %s\n", script_sandbox::ErrorText(L, -1, buffer));
    return 0;
}

// Its address is the registry key under which a state keeps its interface.
const char kInterfaceKey = 0;

struct SetupRequest {
    cScriptInterface* owner;
    int callHelper;
};

struct RegisterRequest {
    const std::string* name;
    lua_CFunction function;
};

struct CallRequest {
    const std::vector<cScriptValue>* pending;
    const std::string* name;
};

// Reads of a global the script never set: a function registered with the
// server after this state was made becomes a global here on first use.
int LateGlobal(lua_State* L) {
    if (lua_type(L, 2) != LUA_TSTRING)
        return 0;
    size_t length = 0;
    const char* name = lua_tolstring(L, 2, &length);
    cScriptServer* server = cScriptServer::InstanceIfCreated();
    if (!server || !server->HasFunction(std::string_view(name, length)))
        return 0;
    script_sandbox::PushNamedClosure(L, name, length, ScriptFunctionTrampoline);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
    return 1;
}

// Runs inside lua_pcall so that nothing a script can provoke while the global
// is fetched or the arguments are pushed (an __index handler on the globals,
// a finaliser run by the collector) raises an error outside protection.
int CallHelper(lua_State* L) {
    auto* request = static_cast<const CallRequest*>(lua_touserdata(L, 1));
    lua_getfield(L, LUA_GLOBALSINDEX, request->name->c_str());
    if (lua_type(L, -1) != LUA_TFUNCTION)
        return 1;
    const std::vector<cScriptValue>& pending = *request->pending;
    luaL_checkstack(L, static_cast<int>(pending.size()) + 1, "too many arguments");
    for (const cScriptValue& value : pending) {
        switch (value.kind) {
        case cScriptValue::kInt:
            lua_pushinteger(L, value.number.i);
            break;
        case cScriptValue::kFloat:
            lua_pushnumber(L, static_cast<lua_Number>(value.number.f));
            break;
        case cScriptValue::kString:
            lua_pushlstring(L, value.text.data(), value.text.size());
            break;
        }
    }
    lua_call(L, static_cast<int>(pending.size()), LUA_MULTRET);
    return lua_gettop(L) - 1;
}

int Setup(lua_State* L) {
    auto* request = static_cast<SetupRequest*>(lua_touserdata(L, 1));
    script_sandbox::OpenLibraries(L);

    lua_pushcclosure(L, ScriptUsingFunction, 0);
    lua_setfield(L, LUA_GLOBALSINDEX, "using");

    lua_pushlightuserdata(L, const_cast<char*>(&kInterfaceKey));
    lua_pushlightuserdata(L, request->owner);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_newtable(L);
    lua_pushcfunction(L, LateGlobal);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, LUA_GLOBALSINDEX);

    lua_pushcfunction(L, CallHelper);
    request->callHelper = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

int RegisterInState(lua_State* L) {
    auto* request = static_cast<const RegisterRequest*>(lua_touserdata(L, 1));
    script_sandbox::PushNamedClosure(L, request->name->data(), request->name->size(), request->function);
    lua_setfield(L, LUA_GLOBALSINDEX, request->name->c_str());
    return 0;
}

// "=name" makes Lua show the name as it is in its messages.
std::string ChunkName(const std::string& name) { return "=" + (name.empty() ? std::string("script") : name); }

} // namespace

cScriptInterface::cScriptInterface() : m_limits(std::make_unique<sLimits>()) {
    m_pending.reserve(10);
    m_state = lua_newstate(Allocate, m_limits.get());
    if (!m_state) {
        LOG_ERR("Cannot create a script state\n");
        return;
    }
    lua_atpanic(m_state, Panic);
    m_limits->main = m_state;
    SetupRequest request{this, LUA_NOREF};
    if (lua_cpcall(m_state, Setup, &request) != 0) {
        LogError(LUA_ERRRUN, "while it was set up");
        lua_close(m_state);
        m_state = nullptr;
        return;
    }
    m_callHelper = request.callHelper;
}

cScriptInterface::~cScriptInterface() {
    if (m_state)
        lua_close(m_state);
}

cScriptInterface* cScriptInterface::FromState(lua_State* state) {
    if (!state || !lua_checkstack(state, 1))
        return nullptr;
    lua_pushlightuserdata(state, const_cast<char*>(&kInterfaceKey));
    lua_rawget(state, LUA_REGISTRYINDEX);
    auto* owner = static_cast<cScriptInterface*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    return owner;
}

void cScriptInterface::RegisterFunction(const std::string& name, lua_CFunction function) {
    if (!m_state || !function)
        return;
    RegisterRequest request{&name, function};
    if (lua_cpcall(m_state, RegisterInState, &request) != 0) {
        LogError(LUA_ERRRUN, "while a function was registered");
        lua_pop(m_state, 1);
    }
}

void cScriptInterface::SetLimits(uint64_t instructions, size_t bytes) {
    m_limits->budget = instructions;
    m_limits->memory = bytes;
}

void cScriptInterface::SetTimeLimit(double seconds) { m_limits->seconds = seconds; }

size_t cScriptInterface::MemoryLimitOf(lua_State* L) {
    void* ud = nullptr;
    if (lua_getallocf(L, &ud) != Allocate || !ud)
        return kMemoryLimit;
    return static_cast<sLimits*>(ud)->memory;
}

size_t cScriptInterface::GetMemoryUsed() const { return m_limits->used; }

void cScriptInterface::LogError(int status, const char* during) {
    const char* name = m_name.empty() ? "(unnamed)" : m_name.c_str();
    if (status == LUA_ERRMEM) {
        // Refused growth is also how a call that spends its time inside the
        // libraries is stopped.
        const bool stopped = m_limits->stopping && !m_limits->overBudget;
        m_limits->raising = true;
        if (lua_cpcall(m_state, CollectGarbage, nullptr) != 0)
            lua_pop(m_state, 1);
        if (stopped)
            LOG_ERR("Script \"%s\" %s: %s\n", name, during, StopReason(*m_limits).c_str());
        else
            LOG_ERR("Script \"%s\" %s: stopped: it holds more than %zu MB\n", name, during, m_limits->memory >> 20);
        return;
    }
    char buffer[64];
    LOG_ERR("Script \"%s\" %s: %s\n", name, during, script_sandbox::ErrorText(m_state, -1, buffer));
}

bool cScriptInterface::IsRunningChunk(const std::string& name) const {
    return std::find(m_runningChunks.begin(), m_runningChunks.end(), name) != m_runningChunks.end();
}

cScriptInterface::cRunningChunk::cRunningChunk(cScriptInterface* owner, const std::string& name) : m_owner(owner) {
    if (m_owner)
        m_owner->m_runningChunks.push_back(name);
}

cScriptInterface::cRunningChunk::~cRunningChunk() {
    if (m_owner)
        m_owner->m_runningChunks.pop_back();
}

void cScriptInterface::ChargeCompile(lua_State* L, size_t bytes) {
    void* ud = nullptr;
    if (lua_getallocf(L, &ud) != Allocate || !ud)
        return; // not a state of this host: nothing counts its work
    sLimits& limits = *static_cast<sLimits*>(ud);
    if (!Charge(limits, static_cast<uint64_t>(bytes) * kCompileCostPerByte))
        StopScript(L, limits);
}

bool cScriptInterface::Run(const void* bytes, size_t size) {
    if (!m_state)
        return false;
    if (script_sandbox::IsBinaryChunk(bytes, size)) {
        LOG_ERR("%s\n", script_sandbox::kBinaryChunkRefused);
        return false;
    }
    const cCallScope scope(m_state, *m_limits);
    if (!Charge(*m_limits, static_cast<uint64_t>(size) * kCompileCostPerByte)) {
        LOG_ERR("Script \"%s\" does not compile: stopped: more than %llu instructions in one call\n",
                m_name.empty() ? "(unnamed)" : m_name.c_str(), static_cast<unsigned long long>(m_limits->budget));
        return false;
    }
    const cRunningChunk running(m_name.empty() ? nullptr : this, m_name);
    const std::string chunk = ChunkName(m_name);
    if (const int status = luaL_loadbuffer(m_state, static_cast<const char*>(bytes), size, chunk.c_str())) {
        LogError(status, "does not compile");
        lua_pop(m_state, 1);
        return false;
    }
    if (const int status = lua_pcall(m_state, 0, 0, 0)) {
        LogError(status, "failed");
        lua_pop(m_state, 1);
        return false;
    }
    return true;
}

void cScriptInterface::PushArg(int value) {
    m_pending.push_back(cScriptValue::Int(value));
}

void cScriptInterface::PushArg(float value) {
    m_pending.push_back(cScriptValue::Float(value));
}

void cScriptInterface::PushArg(const std::string& value) {
    m_pending.push_back(cScriptValue::String(value));
}

bool cScriptInterface::Call(const std::string& name) {
    if (!m_state) {
        m_pending.clear();
        return false;
    }
    lua_settop(m_state, 0);
    // The queue moves out first: a script function that queues arguments for
    // a call of its own must not see or lose these.
    std::vector<cScriptValue> pending;
    pending.swap(m_pending);
    m_pending.reserve(10);
    CallRequest request{&pending, &name};
    const cCallScope scope(m_state, *m_limits);
    lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_callHelper);
    lua_pushlightuserdata(m_state, &request);
    if (const int status = lua_pcall(m_state, 1, LUA_MULTRET, 0)) {
        const std::string during = "in " + name;
        LogError(status, during.c_str());
        return false;
    }
    return true;
}

int cScriptInterface::GetStackSize() const {
    return m_state ? lua_gettop(m_state) : 0;
}

bool cScriptInterface::CanPop() const {
    return m_state && lua_gettop(m_state) > 0;
}

bool cScriptInterface::PopBool() {
    if (!CanPop())
        return false;
    const bool value = lua_toboolean(m_state, -1) != 0;
    lua_pop(m_state, 1);
    return value;
}

bool cScriptInterface::PopInt(int& out) {
    out = 0;
    if (!CanPop())
        return false;
    out = script_value::NumberToInt(lua_tonumber(m_state, -1));
    lua_pop(m_state, 1);
    return true;
}

bool cScriptInterface::PopFloat(float& out) {
    out = 0.0f;
    if (!CanPop())
        return false;
    out = script_value::NumberToFloat(lua_tonumber(m_state, -1));
    lua_pop(m_state, 1);
    return true;
}

bool cScriptInterface::PopString(std::string& out) {
    out.clear();
    if (!CanPop())
        return false;
    // Numbers are formatted here rather than converted in place, which
    // could run the collector outside a protected call.
    const int type = lua_type(m_state, -1);
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(m_state, -1, &length);
        out.assign(text, length);
    } else if (type == LUA_TNUMBER) {
        out = script_value::NumberToText(lua_tonumber(m_state, -1));
    }
    lua_pop(m_state, 1);
    return true;
}
