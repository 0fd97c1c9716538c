#include "game/level/LevelScript.h"

#include "engine/core/Lock.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptResource.h"
#include "engine/script/ScriptServer.h"

cLevelScript::~cLevelScript() { Release(); }

void cLevelScript::Release() {
    cScriptInterface* old = m_interface;
    m_interface = nullptr;
    if (old)
        cScriptServer::ReleaseInterface(old);
}

bool cLevelScript::Load(const std::string& resource) {
    Release();
    cMemoryStream bytes;
    {
        // The source is read without loading the resource: its own state
        // (someone else's) is neither made nor touched.
        cScopedLock lock(cResourceManager::Instance()->GetLock());
        auto& registry = ResourceRegistry<cScriptResource>::GetMap();
        auto it = registry.find(resource);
        if (it == registry.end() || !it->second || !it->second->GetSource().ReadTo(bytes))
            return false;
    }
    m_interface = cScriptServer::Instance()->CreateInterface();
    m_interface->SetName(resource);
    m_interface->Run(bytes.GetData(), bytes.Size());
    return true;
}
