#include "engine/particles/GameParticleSystem.h"

cGameParticleSystem::cGameParticleSystem(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    InheritsInputHooks<cGameParticleSystem>();
    SetVisual(&m_visual);
    SetSortKey(100);
    cPropertyStore& properties = Properties();
    properties.BindFunctionProperty("particles", [this](const std::string& v) { m_visual.SetModel(v); });
    properties.BindFunctionProperty("mode", [this](const std::string& v) { m_visual.SetUseParentModel(v == "parent"); });
}

// The visual goes before the object: nothing may reach it from the object's
// own destructor.
cGameParticleSystem::~cGameParticleSystem() { SetVisual(nullptr); }

cGameObject* cGameParticleSystem::Create(const std::string& name, cGameObject* parent) {
    return new cGameParticleSystem(name, parent);
}
