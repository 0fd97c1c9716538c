/*
 * Connects a game object to a particle system. SetModel fetches the definition and builds the
 * system, PlayClip starts a mode, and Update hands over the owner's world matrix before advancing
 * the simulation. Without a usable definition there is no system, and the other calls do nothing
 * or return zero or false.
 */
#include "engine/particles/ParticleSystemVisual.h"

#include "engine/core/Log.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/scene/GameObject.h"

cParticleSystemVisual::cParticleSystemVisual() = default;

// The system goes before the resource whose definition it plays.
cParticleSystemVisual::~cParticleSystemVisual() { m_system.reset(); }

void cParticleSystemVisual::SetModel(const std::string& name) {
    // The system points into the definition the resource owns, so it has to go before the resource
    // is switched.
    m_system.reset();
    m_name = name;
    m_resource.SetByName(name);
    const cParticleSystemDef* def = m_resource ? m_resource->GetDef() : nullptr;
    if (!def) {
        if (!name.empty())
            LOG_WARN("particle system \"%s\" not found or not usable", name.c_str());
        return;
    }
    m_system = std::make_unique<cParticleSystem>(*def);
}

float cParticleSystemVisual::GetClipDuration() { return m_system ? m_system->GetDuration() : 0.0f; }

// Reports the time left, not the time elapsed; it stands still while the mode loops.
float cParticleSystemVisual::GetClipTime() { return m_system ? m_system->GetRemainingTime() : 0.0f; }

void cParticleSystemVisual::PlayClip(const std::string& name) {
    if (!m_system)
        return;
    cGameObject* parent = m_owner ? m_owner->GetParent() : nullptr;
    cVisual* parentVisual = parent ? parent->GetVisual() : nullptr;
    // The shape is chosen here only, so a changed parent setting takes effect at the next
    // PlayClip.
    m_system->SetShape(m_useParentModel && parentVisual ? parentVisual->GetModel() : nullptr);
    m_system->ResetEmission();
    m_system->SetMode(name);
}

// Acts on whatever is playing, whatever the name. PlayClip reloads the flag from the definition,
// so call this after it.
void cParticleSystemVisual::SetClipLooped(const std::string&, bool loop) {
    if (m_system)
        m_system->SetLooping(loop);
}

// Nothing freezes: a looping mode plays out one more duration, and one that does not loop is
// unaffected.
void cParticleSystemVisual::Pause() {
    if (m_system)
        m_system->StopLooping();
}

bool cParticleSystemVisual::IsPlaying() { return m_system && m_system->IsPlaying(); }

bool cParticleSystemVisual::IsClipLooped() { return m_system && m_system->IsLooping(); }

void cParticleSystemVisual::SetClipDuration(const std::string&, float seconds) {
    if (m_system)
        m_system->SetDuration(seconds);
}

bool cParticleSystemVisual::Draw() {
    if (!m_system)
        return false;
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    const bool depthTest = g->GetDepthTest();
    g->SetDepthTest(false);
    m_system->Draw();
    g->SetDepthTest(depthTest);
    return true;
}

void cParticleSystemVisual::Update(float dt) {
    if (m_skipNextUpdate) {
        m_skipNextUpdate = false;
        return;
    }
    if (!m_system || !m_owner)
        return;
    m_system->SetTransform(m_owner->GetTransform().GetWorldMatrix());
    m_system->Update(dt);
}
