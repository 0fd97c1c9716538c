#include "engine/particles/GameEmitter.h"

#include "engine/scene/SceneManager.h"

cGameEmitter::cGameEmitter(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    SetVisual(&m_emitterVisual);
    Properties().BindFunctionProperty(
        "emitter", [this](const std::string& v) { m_emitterVisual.SetEmitterName(v); },
        [this](std::string& out) { out = m_emitterVisual.GetEmitterName(); });
}

cGameEmitter::~cGameEmitter() {
    // The visual goes before the object: nothing may reach it from the
    // object's own destructor.
    SetVisual(nullptr);
}

cGameObject* cGameEmitter::Create(const std::string& name, cGameObject* parent) {
    return new cGameEmitter(name, parent);
}

void RegisterEmitterTypes() {
    RegisterEmitterResource();
    RegisterObjectType("emitter", &cGameEmitter::Create);
}
