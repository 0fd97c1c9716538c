/*
 * Connects script function names to C++ handlers through the script server. The fixed functions
 * are registered directly, while level functions share one dispatcher that picks the handler by
 * the called name. The current level is held as a script handle and looked up again on each use.
 */
#include "game/level/GameScriptAPI.h"

#include "engine/scene/ObjectHandles.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptServer.h"
#include "game/level/GameLevel.h"

cGameScriptAPI::cGameScriptAPI() {
    cScriptServer* server = cScriptServer::Instance();
    for (const auto& [name, handler] : Functions())
        server->RegisterFunction(name, MakeDelegate(this, handler));
}

cGameScriptAPI::~cGameScriptAPI() {
    // The names lead here: a script calling one after this is gone finds nothing.
    if (cScriptServer* server = cScriptServer::InstanceIfCreated()) {
        for (const auto& [name, handler] : m_levelFunctions)
            server->RegisterFunction(name, cDelegatePtr());
        for (const auto& [name, handler] : Functions())
            server->RegisterFunction(name, cDelegatePtr());
    }
}

void cGameScriptAPI::RegisterLevelFunction(const std::string& name, const cDelegatePtr& handler) {
    // The server needs the dispatcher only once per name; a later registration just replaces the
    // map entry.
    if (!m_levelFunctions.count(name))
        cScriptServer::Instance()->RegisterFunction(name, MakeDelegate(this, &cGameScriptAPI::DispatchLevelFunction));
    m_levelFunctions[name] = handler;
}

void cGameScriptAPI::DispatchLevelFunction(cScriptArgs* args) {
    if (!args || !GetLevel())
        return;
    auto it = m_levelFunctions.find(std::string(args->GetName()));
    if (it == m_levelFunctions.end() || !it->second)
        return;
    // Held for the call: a handler may register the names again (load_level).
    cDelegatePtr handler = it->second;
    InvokeDelegate(handler, args);
}

void cGameScriptAPI::ForgetLevel(const cGameLevel* level) {
    // Handlers are nulled but their names kept, since the server still routes them here. Those
    // bound to another level stay.
    for (auto& [name, handler] : m_levelFunctions)
        if (handler && handler->GetTarget() == static_cast<const void*>(level))
            handler = cDelegatePtr();
    // Cleared only if the handle is this level's, so forgetting an old level leaves a newer one
    // current.
    if (ObjectHandles::Find(m_level) == level || (level && ObjectHandles::Peek(level) == m_level))
        m_level = 0;
}

void cGameScriptAPI::SetLevel(cGameLevel* level) { m_level = ObjectHandles::Get(level); }

// An object of another type casts to null, and the dispatcher then drops the call.
cGameLevel* cGameScriptAPI::GetLevel() const { return dynamic_cast<cGameLevel*>(ObjectHandles::Find(m_level)); }
