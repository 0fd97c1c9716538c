/*
 * Plays one emitter resource for a scene object. Naming a resource builds a cEmitter over its
 * data; the clip calls then set that emitter's flags and time scale, Update places and advances
 * it, and Draw renders it in the simulation frame. The emitter is null until a name yields data,
 * so the playback code tests it before use, and requests for a clip name other than the resource's
 * change nothing.
 */
#include "engine/particles/EmitterVisual.h"

#include "engine/core/Log.h"
#include "engine/render/ShaderResource.h"
#include "engine/scene/GameObject.h"

cEmitterVisual::cEmitterVisual() = default;

// The emitter goes before the resource whose data it plays.
cEmitterVisual::~cEmitterVisual() { m_emitter.reset(); }

void cEmitterVisual::SetEmitterName(const std::string& name) {
    // Goes before the resource is switched, because the old emitter still plays the old resource's
    // data.
    m_emitter.reset();
    m_name = name;
    m_resource.SetByName(name);
    const cEmitterData* data = m_resource ? m_resource->GetData() : nullptr;
    if (!data) {
        // An empty name clears the emitter on purpose, so it gives no warning.
        if (!name.empty())
            LOG_WARN("emitter \"%s\" not found or not usable", name.c_str());
        return;
    }
    m_emitter = std::make_unique<cEmitter>(*data);
    // Hands the stored shader to the new emitter's material, so SetShader works before or after
    // this call.
    ApplyShader();
}

void cEmitterVisual::SetShader(const std::string& name) {
    m_shader = name;
    ApplyShader();
}

void cEmitterVisual::ApplyShader() {
    if (m_emitter)
        m_emitter->GetMaterial().SetShader(cShaderPtr(m_shader));
}

void cEmitterVisual::SetSimulateOverParent(int levels) {
    m_overParent = true;
    m_parentLevels = levels;
}

// The climb stops at the root when there are fewer ancestors than levels: 5 levels on an object
// two below the root give the root. Null only without an owner.
cGameObject* cEmitterVisual::SimulationFrame() const {
    cGameObject* frame = m_owner;
    for (int i = 0; i < m_parentLevels && frame && frame->GetParent(); ++i)
        frame = frame->GetParent();
    return frame;
}

bool cEmitterVisual::IsOurClip(const std::string& name) const {
    return m_emitter && m_resource && m_resource->GetData() && name == m_resource->GetData()->m_clipName;
}

// Durations and times are in seconds of play: the time scale stretches the
// emitter's length to the duration a clip request asked for.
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

void cEmitterVisual::SetClipLooped(const std::string& name, bool loop) {
    if (IsOurClip(name))
        m_emitter->m_loop = loop;
}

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

// The scale is length over seconds: a length of 2 asked to last 4 gives 0.5, and GetClipDuration
// then returns 2 / 0.5 = 4.
void cEmitterVisual::SetClipDuration(const std::string& clip, float seconds) {
    // A duration of nothing, or of a layer without length, would stop time.
    if (IsOurClip(clip) && seconds > 0.0f && m_emitter->m_length > 0.0f)
        m_emitter->m_timeScale = m_emitter->m_length / seconds;
}

bool cEmitterVisual::Draw() {
    // A paused emitter is not drawn at all, so pausing also hides its particles.
    if (!m_emitter || !m_emitter->m_playing)
        return false;
    if (m_overParent)
        if (cGameObject* frame = SimulationFrame())
            m_drawMatrix = frame->GetTransform().GetWorldMatrix();
    m_emitter->Draw(m_drawMatrix);
    return true;
}

void cEmitterVisual::Update(float dt) {
    // This call's dt is dropped. The flag is never set again, so a later change of emitter skips
    // no update.
    if (m_skipNextUpdate) {
        m_skipNextUpdate = false;
        return;
    }
    if (!m_emitter || !m_owner)
        return;
    cTransform& transform = m_owner->GetTransform();
    cMatrix at = transform.GetWorldMatrix();
    // Both world matrices as of the last refresh, so a frame moved since
    // then does not shift the particles against the owner.
    cMatrix inverse;
    // Turns the owner's world position into the frame's space, which Draw's matrix undoes: with
    // unrotated, unscaled matrices, an owner at x 12 under a frame at x 10 emits at 2 and is drawn
    // at 12.
    if (cGameObject* frame = m_overParent ? SimulationFrame() : nullptr)
        if (MatrixInverse(inverse, nullptr, frame->GetTransform().GetWorldMatrix()))
            at = at * inverse;
    m_emitter->SetPosition({at.m41, at.m42, at.m43});
    const float* c = transform.GetInheritedColour();
    m_emitter->Update(dt, {c[0], c[1], c[2], c[3]});
}
