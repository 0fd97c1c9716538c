/*
 * Puts an emitter visual into the scene tree and forwards the object's text properties to it.
 */
#include "engine/particles/GameEmitter.h"

#include "engine/core/PropertyValue.h"

cGameEmitter::cGameEmitter(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    SetVisual(&m_visual);
    cPropertyStore& properties = Properties();
    properties.BindFunctionProperty("emitter", [this](const std::string& v) { m_visual.SetEmitterName(v); });
    properties.BindFunctionProperty("shader", [this](const std::string& v) { m_visual.SetShader(v); });
}

// Members are destroyed before the base destructor runs, so the base must let go of m_visual's
// address here.
cGameEmitter::~cGameEmitter() { SetVisual(nullptr); }

void cGameEmitter::OnCreated() {
    cGameObject::OnCreated();
    const std::string levels = Properties().GetString("sim_over_parent");
    if (!levels.empty())
        m_visual.SetSimulateOverParent(TextToInt(levels));
}

cGameObject* cGameEmitter::Create(const std::string& name, cGameObject* parent) { return new cGameEmitter(name, parent); }
