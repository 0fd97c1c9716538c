#include "engine/script/ScriptResource.h"

#include <lua.hpp>

#include "engine/core/Lock.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptSandbox.h"
#include "engine/script/ScriptServer.h"

cScriptResource::cScriptResource(const std::string& name, const cResourceSource& source)
    : cResourceType(name, source) {}

cScriptResource::~cScriptResource() {
    cScriptResource::Unload();
}

bool cScriptResource::Load() {
    cMemoryStream bytes;
    if (!GetSource().ReadTo(bytes))
        return false;
    if (m_interface)
        cScriptServer::ReleaseInterface(m_interface);
    m_interface = cScriptServer::Instance()->CreateInterface();
    m_interface->SetName(GetName());
    m_interface->Run(bytes.GetData(), bytes.Size());
    return true;
}

bool cScriptResource::Unload() {
    cScriptInterface* old = m_interface;
    m_interface = nullptr;
    if (old)
        cScriptServer::ReleaseInterface(old);
    return true;
}

int ScriptUsingFunction(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    if (!cResourceManager::IsAlive() || cResourceManager::IsBeingDestroyed())
        return 0;
    // Held until this function returns, also when the chunk fails: a Lua
    // error unwinds through here as a C++ exception.
    cScopedLock lock(cResourceManager::Instance()->GetLock());
    auto& registry = ResourceRegistry<cScriptResource>::GetMap();
    auto it = registry.find(name);
    if (it == registry.end() || !it->second)
        return 0;
    cMemoryStream bytes;
    if (!it->second->GetSource().ReadTo(bytes)) {
        LOG_ERR("Compile error: cannot read \"%s\"\n", name);
        return 0;
    }
    const int top = lua_gettop(L);
    if (script_sandbox::IsBinaryChunk(bytes.GetData(), bytes.Size())) {
        LOG_ERR("Compile error: %s\n", script_sandbox::kBinaryChunkRefused);
        return 0;
    }
    // A script that uses itself (directly or through others) would compile
    // and run again at every level until the compiler gives up, each level
    // doing it anew for every "using" it holds: refused at the first repeat.
    cScriptInterface* owner = cScriptInterface::FromState(L);
    if (owner && owner->IsRunningChunk(name)) {
        LOG_ERR("Compile error: \"%s\" is already running in this script; using it again is refused\n", name);
        return 0;
    }
    cScriptInterface::ChargeCompile(L, bytes.Size());
    const std::string chunk = std::string("=") + name;
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes.GetData()), bytes.Size(), chunk.c_str()) != 0) {
        char buffer[64];
        LOG_ERR("Compile error: %s\n", script_sandbox::ErrorText(L, -1, buffer));
        lua_settop(L, top);
        return 0;
    }
    const cScriptInterface::cRunningChunk running(owner, name);
    lua_pcall(L, 0, LUA_MULTRET, 0);
    return lua_gettop(L) - top;
}
