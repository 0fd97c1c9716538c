/*
 * Runs a level's script in an interface of its own and can test a script beforehand. Load and
 * Check read the source through the same registry lookup. Load then hands the bytes to a new
 * interface from the script server, while Check only compiles them in a throwaway Lua state.
 */
#include "game/level/LevelScript.h"

#include "engine/core/Lock.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptResource.h"
#include "engine/script/ScriptSandbox.h"
#include "engine/script/ScriptServer.h"

cLevelScript::~cLevelScript() { Release(); }

void cLevelScript::Release() {
    cScriptInterface* old = m_interface;
    // Cleared before the interface is given back, so GetInterface never hands out one being
    // released and a second Release does nothing.
    m_interface = nullptr;
    if (old)
        cScriptServer::ReleaseInterface(old);
}

namespace {

// The source is read without loading the resource: its own state (someone
// else's) is neither made nor touched.
bool ReadLevelScriptSource(const std::string& resource, cMemoryStream& bytes) {
    cScopedLock lock(cResourceManager::Instance()->GetLock());
    auto& registry = ResourceRegistry<cScriptResource>::GetMap();
    auto it = registry.find(resource);
    return it != registry.end() && it->second && it->second->GetSource().ReadTo(bytes);
}

} // namespace

bool cLevelScript::Check(const std::string& resource, std::string& reason) {
    cMemoryStream bytes;
    if (!ReadLevelScriptSource(resource, bytes)) {
        reason = "it has no script";
        return false;
    }
    // luaL_loadbuffer accepts precompiled chunks as well as source text, so these are turned away
    // first.
    if (script_sandbox::IsBinaryChunk(bytes.GetData(), bytes.Size())) {
        reason = script_sandbox::kBinaryChunkRefused;
        return false;
    }
    lua_State* state = luaL_newstate();
    if (!state) {
        reason = "no memory to read its script";
        return false;
    }
    // The leading "=" makes Lua use the rest literally as the chunk's name in its messages.
    const std::string chunk = "=" + resource;
    const bool compiles =
        luaL_loadbuffer(state, reinterpret_cast<const char*>(bytes.GetData()), bytes.Size(), chunk.c_str()) == 0;
    if (!compiles) {
        // The text belongs to the Lua state, so it is copied into reason before lua_close.
        const char* error = lua_tostring(state, -1);
        reason = std::string("its script does not compile: ") + (error ? error : "(no message)");
    }
    lua_close(state);
    return compiles;
}

bool cLevelScript::Load(const std::string& resource) {
    Release();
    m_failed = false;
    cMemoryStream bytes;
    if (!ReadLevelScriptSource(resource, bytes))
        return false;
    m_interface = cScriptServer::Instance()->CreateInterface();
    m_interface->SetName(resource);
    // A chunk that stops with an error still counts as loaded: the interface stays and only
    // m_failed tells.
    m_failed = !m_interface->Run(bytes.GetData(), bytes.Size());
    return true;
}
