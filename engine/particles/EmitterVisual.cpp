#include "engine/particles/EmitterVisual.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

cEmitterVisual::cEmitterVisual() = default;

// The emitter goes before the resource whose data it plays.
cEmitterVisual::~cEmitterVisual() { m_emitter.reset(); }

void cEmitterVisual::SetEmitterName(const std::string& name) {
    m_emitter.reset();
    m_name = name;
    m_resource.SetByName(name);
    const cEmitterData* data = m_resource ? m_resource->GetData() : nullptr;
    if (!data) {
        if (!name.empty())
            LOG_WARN("emitter \"%s\" not found or not usable", name.c_str());
        return;
    }
    m_emitter = std::make_unique<cEmitter>(*data);
}

bool cEmitterVisual::IsOurClip(const std::string& name) const {
    return m_emitter && m_resource && m_resource->GetData() && name == m_resource->GetData()->m_clipName;
}

float cEmitterVisual::GetClipDuration() {
    return m_emitter && m_emitter->m_timeScale > 0.0f ? m_emitter->m_length / m_emitter->m_timeScale : 0.0f;
}

float cEmitterVisual::GetClipTime() {
    return m_emitter && m_emitter->m_timeScale > 0.0f ? m_emitter->m_time / m_emitter->m_timeScale : 0.0f;
}

void cEmitterVisual::PlayClip(const std::string& name) {
    if (IsOurClip(name))
        m_emitter->Start();
}

void cEmitterVisual::Resume() {
    if (m_emitter)
        m_emitter->m_playing = true;
}

void cEmitterVisual::SetClipLooped(const std::string& name, bool loop) {
    if (IsOurClip(name))
        m_emitter->m_loop = loop;
}

void cEmitterVisual::SetClipTime(float seconds) {
    if (!m_emitter)
        return;
    m_emitter->m_time = seconds * m_emitter->m_timeScale;
    for (size_t i = 0; i < m_emitter->GetLayerStateCount(); ++i)
        m_emitter->GetLayerState(i).m_time = m_emitter->m_time;
}

void cEmitterVisual::SetClipTimeNormalized(float fraction) { SetClipTime(fraction * GetClipDuration()); }

void cEmitterVisual::Pause() {
    if (m_emitter)
        m_emitter->m_playing = false;
}

bool cEmitterVisual::IsPlaying() { return m_emitter && m_emitter->m_playing; }

bool cEmitterVisual::IsPlayingClip(const std::string& name) { return IsOurClip(name) && m_emitter->m_playing; }

bool cEmitterVisual::IsCurrentClip(const std::string& name) { return IsOurClip(name); }

const std::string& cEmitterVisual::GetClipName() {
    return m_emitter && m_resource && m_resource->GetData() ? m_resource->GetData()->m_clipName : EmptyClipName();
}

bool cEmitterVisual::IsClipLooped() { return m_emitter && m_emitter->m_loop; }

void cEmitterVisual::SetClipDuration(const std::string& clip, float seconds) {
    // A duration of nothing, or of a layer without length, would stop time.
    if (IsOurClip(clip) && seconds > 0.0f && m_emitter->m_length > 0.0f)
        m_emitter->m_timeScale = m_emitter->m_length / seconds;
}

bool cEmitterVisual::Draw() {
    if (!m_emitter)
        return false;
    m_emitter->Draw();
    return true;
}

void cEmitterVisual::Update(float dt) {
    if (!m_emitter || !m_owner)
        return;
    const cTransform& transform = m_owner->GetTransform();
    const cMatrix& world = transform.GetWorldMatrix();
    m_emitter->SetPosition({world.m41, world.m42, world.m43});
    const float* c = transform.GetInheritedColour();
    m_emitter->Update(dt, {c[0], c[1], c[2], c[3]});
}
