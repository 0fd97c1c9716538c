// Lua chunks on arbitrary bytes, loaded as a script resource loads them: a
// fresh script interface (the sandboxed libraries) runs the chunk, then
// every global Lua function it left is called through the engine's call
// path. The input is also the script resource "fuzz", so "using" reaches
// it. Instruction and memory budgets end endless loops and huge strings
// with a Lua error, so a run keeps going; the game itself sets none.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/core/MemoryStream.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptResource.h"
#include "engine/script/ScriptServer.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr int kHookEvery = 1000;
constexpr long kMaxHookCalls = 2000; // two million instructions
constexpr size_t kMaxLuaBytes = 32u << 20;

long g_hookCalls = 0;

void CountHook(lua_State* L, lua_Debug* /*ar*/) {
    if (++g_hookCalls <= kMaxHookCalls)
        return;
    // From now on every instruction fails, so a pcall in a loop cannot
    // swallow the error for ever.
    lua_sethook(L, &CountHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "instruction budget spent");
}

struct sMemoryBudget {
    lua_Alloc inner = nullptr;
    void* innerData = nullptr;
    size_t used = 0;
};

// Refuses growth past the budget (Lua then raises a memory error); shrinking
// and freeing always go through, as Lua requires.
void* BudgetAlloc(void* data, void* block, size_t oldSize, size_t newSize) {
    auto* budget = static_cast<sMemoryBudget*>(data);
    if (newSize > oldSize && budget->used + (newSize - oldSize) > kMaxLuaBytes)
        return nullptr;
    void* result = budget->inner(budget->innerData, block, oldSize, newSize);
    if (result || newSize == 0)
        budget->used = (budget->used > oldSize ? budget->used - oldSize : 0) + newSize;
    return result;
}

void SetBudgets(lua_State* L, sMemoryBudget& budget) {
    g_hookCalls = 0;
    lua_sethook(L, &CountHook, LUA_MASKCOUNT, kHookEvery);
    budget.inner = lua_getallocf(L, &budget.innerData);
    budget.used = static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
    lua_setallocf(L, &BudgetAlloc, &budget);
}

std::vector<std::string> GlobalLuaFunctions(lua_State* L) {
    std::vector<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1) && !lua_iscfunction(L, -1))
            names.emplace_back(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    return names;
}

void Exercise(cScriptInterface& script) {
    const std::vector<std::string> names = GlobalLuaFunctions(script.GetState());
    for (const std::string& name : names) {
        script.PushArg(1);
        script.PushArg("fuzz");
        script.Call(name);
        std::string text;
        while (script.GetStackSize() > 0)
            script.PopString(text);
    }
}

cResource* ScriptResourceOf(const uint8_t* data, size_t size) {
    cSharedPtr<cStream> bytes(new cMemoryStream(data, static_cast<uint32_t>(size)));
    cResource* resource = cResourceManager::Instance()->CreateResource(cScriptResource::kTypeName, "fuzz",
                                                                       cResourceSource(bytes, ""));
    FuzzRequire(dynamic_cast<cScriptResource*>(resource) != nullptr);
    resource->Register();
    return resource;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    QuietFuzzLog();
    cScriptServer* server = cScriptServer::Instance(); // registers the script type
    cResource* resource = ScriptResourceOf(data, size);
    cScriptInterface* script = server->CreateInterface();
    sMemoryBudget budget;
    SetBudgets(script->GetState(), budget);
    if (script->Run(data, size))
        Exercise(*script);
    FuzzRequire(script->GetPendingCount() == 0);
    cScriptServer::ReleaseInterface(script);
    resource->Unregister();
    delete resource;
    return 0;
}
