#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/script/ScriptValue.h"

// One Lua state with the host's globals: the base library (with coroutines,
// without dofile and loadfile), math, string and table, "using", and the
// engine functions of the script server. Engine code queues arguments with
// PushArg, calls a script function by name and reads its results with the pops.
//
// A state is used by one thread at a time: the thread that loads the script
// and later the main thread that calls it.
//
// One call from the engine (a Run or a Call, with everything the script
// does inside it) may run a limited number of Lua instructions for a limited
// wall time, and the state may hold a limited amount of memory: an endless
// loop or an endless table ends in a script error naming the script instead
// of a hung game. The instruction hook and the allocator both look at the
// time, so a call whose time goes into the libraries ends too. A quit
// signal (platform/system/ProcessSignals) stops a long call the same way.
class cScriptInterface {
public:
    // Far above what any honest script needs in one call (a level's whole
    // start runs well under a million), and a second or so of the game's time.
    static constexpr uint64_t kInstructionBudget = 200'000'000;
    static constexpr size_t kMemoryLimit = size_t{256} << 20;
    // Wall time of one call, wherever it goes (instructions, the libraries'
    // own work, the collector): a level's whole start takes well under a
    // tenth of it.
    static constexpr double kTimeLimitSeconds = 5.0;
    // Compiling a byte of script costs about what running this many
    // instructions does; chunks compiled inside a call are paid from its
    // budget, so a script that compiles without end is stopped as a loop is.
    static constexpr uint64_t kCompileCostPerByte = 8;

    cScriptInterface();
    ~cScriptInterface();
    cScriptInterface(const cScriptInterface&) = delete;
    cScriptInterface& operator=(const cScriptInterface&) = delete;

    // Sets the global 'name' to a closure of 'function'. The closure's first
    // upvalue is the name as a Lua string, so the function can tell which name
    // it was called by for as long as the closure lives.
    void RegisterFunction(const std::string& name, lua_CFunction function);

    // The name the script's chunks and error lines carry: its resource's name.
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    // Lower limits, for tests; they apply from the next call on.
    void SetLimits(uint64_t instructions, size_t bytes);
    void SetTimeLimit(double seconds);
    // The memory limit of the state (or of the state a coroutine belongs
    // to); kMemoryLimit for a state this host did not make.
    static size_t MemoryLimitOf(lua_State* L);
    size_t GetMemoryUsed() const;

    // Compiles and runs a chunk of script text; its globals stay in the state.
    // Errors are logged; answers whether the chunk ran to its end.
    bool Run(const void* bytes, size_t size);
    bool Run(const std::string& chunk) { return Run(chunk.data(), chunk.size()); }

    void PushArg(int value);
    void PushArg(float value);
    void PushArg(const std::string& value);
    void PushArg(const char* value) { PushArg(std::string(value ? value : "")); }

    // Empties the stack and calls the global function 'name' with the queued
    // arguments; its results (or its error message) stay on the stack for the
    // pops. A global that is not a function is not called and stays on the
    // stack. The queue is empty afterwards in every case. False when the
    // function stopped with an error (logged; running past one of the
    // limits is one) or the state could not be made.
    bool Call(const std::string& name);

    // The pops read the top of the stack and remove it. On an empty stack
    // they answer false, 0, 0.0 or the empty text and leave the state alone.
    bool PopBool();
    bool PopInt(int& out);
    bool PopFloat(float& out);
    bool PopString(std::string& out);

    int GetStackSize() const;
    size_t GetPendingCount() const { return m_pending.size(); }
    lua_State* GetState() const { return m_state; }

    // The interface a state (or a coroutine of it) belongs to, or null.
    static cScriptInterface* FromState(lua_State* state);

    // Whether the chunk of that script runs in this state right now (its own
    // chunk during Run, and every chunk "using" runs until it returns): a
    // script that uses itself, directly or through others, is refused there.
    bool IsRunningChunk(const std::string& name) const;
    // Marks a chunk as running for its lifetime (also when a script error
    // unwinds through it).
    class cRunningChunk {
    public:
        cRunningChunk(cScriptInterface* owner, const std::string& name);
        ~cRunningChunk();
        cRunningChunk(const cRunningChunk&) = delete;
        cRunningChunk& operator=(const cRunningChunk&) = delete;

    private:
        cScriptInterface* m_owner;
    };
    // Pays for compiling a chunk of that many bytes from the running call's
    // budget. Called from a function the script called: raises the script
    // error of a call over its budget.
    static void ChargeCompile(lua_State* L, size_t bytes);

    struct sLimits;

private:
    bool CanPop() const;
    void LogError(int status, const char* during);

    std::vector<cScriptValue> m_pending;
    std::string m_name;
    std::vector<std::string> m_runningChunks;
    // The allocator's and the instruction hook's, so it outlives the state.
    std::unique_ptr<sLimits> m_limits;
    lua_State* m_state = nullptr;
    int m_callHelper = LUA_NOREF;
};
