/*
 * Calls a closed screen's script function and holds the hooks the screens share.
 */
#include "game/shell/ScriptedScreen.h"

#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"

bool cScriptCallback::Call() const {
    cScriptServer* server = cScriptServer::InstanceIfCreated();
    // The liveness test must precede the call: the script may have been unloaded meanwhile.
    if (!m_script || m_function.empty() || !server || !server->IsInterfaceLive(m_script))
        return false;
    m_script->Call(m_function);
    return true;
}

sScriptedScreenHooks& ScriptedScreenHooks() {
    static sScriptedScreenHooks hooks;
    return hooks;
}
