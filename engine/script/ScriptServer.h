#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "engine/core/Delegate.h"
#include "engine/core/Lock.h"
#include "engine/core/Singleton.h"

class cScriptArgs;
class cScriptInterface;
struct cScriptDispatchCell;

// Keeps the engine functions that scripts can call (registered by name by the
// engine and the game) and the live script interfaces.
//
// Every interface sees every registered function: those registered before it
// was made are installed as globals when it is made; one registered later
// becomes a global the first time the script reads that name (unless the
// script has a global of its own by that name), on the thread that runs the
// script. Replacing a function is seen at the next call everywhere; calling
// an erased one does nothing and returns no results.
class cScriptServer : public Singletone<cScriptServer> {
public:
    ~cScriptServer() override;

    // Sets the function called for 'name'; a null delegate erases the name.
    // The delegate is invoked with a cScriptArgs* as its argument.
    void RegisterFunction(const std::string& name, const cDelegatePtr& function);
    bool HasFunction(std::string_view name);

    cScriptInterface* CreateInterface();
    // Removes the interface from the live list (when the server still exists)
    // and deletes it.
    static void ReleaseInterface(cScriptInterface* scriptInterface);
    // The live interface whose state made the call, or null.
    cScriptInterface* FindInterface(const cScriptArgs& args);
    bool IsInterfaceLive(const cScriptInterface* scriptInterface);

    // Invokes the function registered for the name; false when there is none.
    bool CallFunction(std::string_view name, cScriptArgs& args);

    // The delegate for a name: the cell's when its resolution is current,
    // else looked up (and stored in the cell unless a call through it is
    // running, in which case 'held' keeps the share). Null when none.
    cDelegate* Resolve(std::string_view name, cScriptDispatchCell* cell, cDelegatePtr& held);

private:
    friend class Singletone<cScriptServer>;
    cScriptServer();

    void BumpGeneration();

    cCriticalSection m_lock;
    std::map<std::string, cDelegatePtr, std::less<>> m_functions;
    std::vector<cScriptInterface*> m_interfaces;

    // Process-wide, so a server made after another one was destroyed never
    // matches a cell resolved against the old one.
    static std::atomic<uint64_t> s_generation;
};

// The C function behind every engine function in every state: the name comes
// from the closure's first upvalue; the results are the ones the engine
// function pushed.
int ScriptFunctionTrampoline(lua_State* L);
