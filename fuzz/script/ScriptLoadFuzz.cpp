// Lua chunks on arbitrary bytes, loaded as a script resource loads them: a
// fresh script interface (the sandboxed libraries) runs the chunk, then
// every global Lua function it left is called through the engine's call
// path. The input is also the script resource "fuzz", so "using" reaches
// it. The engine's instruction and memory limits, set low here, end endless
// loops and huge strings with a Lua error, so a run keeps going.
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
    script->SetLimits(2'000'000, size_t{32} << 20);
    if (script->Run(data, size))
        Exercise(*script);
    FuzzRequire(script->GetPendingCount() == 0);
    cScriptServer::ReleaseInterface(script);
    resource->Unregister();
    delete resource;
    return 0;
}
