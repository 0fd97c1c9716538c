/*
 * Keeps the playing position of one mesh clip and leaves the pose to derived kinds. Play copies
 * the clip's record, applies any overrides of looping and duration, and starts from 0; Update then
 * moves the position by the elapsed time, and SetTime sets it outright. Both end in RefreshPose,
 * the hook where a kind turns the position into vertices or a texture offset. Controllers are made
 * through one registered factory, so this code needs no knowledge of the kinds.
 */
#include "engine/render/MeshAnimController.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/GScene.h"
#include "engine/render/ModelInstance.h"

namespace {
std::atomic<cMeshAnimController::Factory> g_factory{nullptr};
}

cMeshAnimController::~cMeshAnimController() = default;

void cMeshAnimController::SetFactory(Factory factory) { g_factory.store(factory); }

cMeshAnimController::Factory cMeshAnimController::GetFactory() { return g_factory.load(); }

const cMatrix& cMeshAnimController::GetBoneMatrix(const std::string&) const {
    // Static because the caller receives a reference that has to outlive the call.
    static const cMatrix identity;
    return identity;
}

cMeshAnimController* cMeshAnimController::Create(cModelInstance& instance, uint32_t kind) {
    Factory factory = g_factory.load();
    return factory ? factory(instance, kind) : nullptr;
}

bool cMeshAnimController::FindClip(const std::string& name) {
    const cGSceneMesh* mesh = m_owner->GetMesh();
    if (!mesh || !mesh->GetOwner())
        return false;
    const cGSceneTables& tables = mesh->GetOwner()->GetTables();
    // The range comes from the mesh record, so its end is held to the table's size before it is
    // used as an index.
    const uint32_t end = std::min<uint32_t>(mesh->clips.end, static_cast<uint32_t>(tables.clips.size()));
    for (uint32_t i = mesh->clips.first; i < end; ++i) {
        if (name == tables.GetString(tables.clips[i].name)) {
            // A copy, so SetLooped can change the flags without touching the table shared by other
            // instances.
            m_clip = tables.clips[i];
            return true;
        }
    }
    return false;
}

float cMeshAnimController::GetClipDuration(const std::string& name, float fallback) const {
    auto it = m_durationOverrides.find(name);
    return it == m_durationOverrides.end() ? fallback : it->second;
}

bool cMeshAnimController::GetClipLooped(const std::string& name, bool fallback) const {
    auto it = m_loopOverrides.find(name);
    return it == m_loopOverrides.end() ? fallback : it->second;
}

float cMeshAnimController::Confine(float t) const {
    // A zero duration would make the wrap a division by zero.
    if (!(m_duration > 0.0f) || std::isnan(t))
        return 0.0f;
    if (!IsLooped())
        return std::clamp(t, 0.0f, m_duration);
    float wrapped = std::fmod(t, m_duration);
    // fmod keeps the sign of t: with a duration of 2, -0.5 stays -0.5 and is moved up to 1.5.
    if (wrapped < 0.0f)
        wrapped += m_duration;
    return wrapped;
}

cDirectXVertexBuffer* cMeshAnimController::OwnVertices() const {
    // The check matters because the draw buffer is otherwise the mesh's shared one, which a
    // controller must not take for its own.
    return m_owner->HasOwnVertices() ? m_owner->GetDrawVertexBuffer() : nullptr;
}

bool cMeshAnimController::IsCopyLost() const {
    cDirectXVertexBuffer* copy = OwnVertices();
    return copy && copy->IsContentsLost();
}

bool cMeshAnimController::Play(int, const cMeshAnimPlayParams& params) {
    if (params.clip == m_clipName && !m_clipName.empty() && IsLooped() && m_playing)
        return false;
    if (!FindClip(params.clip))
        return false;
    m_clipName = params.clip;
    // Looping and duration are settled before SetTime, because Confine reads both.
    SetLooped(GetClipLooped(params.clip, (m_clip.flags & kGSceneClipLoop) != 0));
    m_duration = GetClipDuration(params.clip, m_clip.duration);
    m_playing = true;
    m_forward = true;
    SetTime(0.0f);
    return true;
}

void cMeshAnimController::Update(float dt) {
    if (m_playing && dt != 0.0f) {
        const float t = m_forward ? m_time + dt : m_time - dt;
        // With a duration of 2, a time of 1.9 and a step of 0.3, t is 2.2: a looping clip goes on
        // from 0.2, another stops at 2. Landing exactly on the end does not count as past it, so
        // that position is still shown.
        const bool pastEnd = m_forward ? t > m_duration : t < 0.0f;
        if (pastEnd && !IsLooped()) {
            m_time = m_forward ? std::max(m_duration, 0.0f) : 0.0f;
            m_playing = false;
        } else {
            m_time = pastEnd ? Confine(t) : t;
        }
    }
    RefreshPose();
}

void cMeshAnimController::SetTime(float seconds) {
    m_time = Confine(seconds);
    RefreshPose();
}

void cMeshAnimController::Resume() { m_playing = !m_clipName.empty(); }

void cMeshAnimController::Pause(int) { m_playing = false; }

void cMeshAnimController::SetLooped(bool loop) {
    m_clip.flags = loop ? (m_clip.flags | kGSceneClipLoop) : (m_clip.flags & ~kGSceneClipLoop);
}

void cMeshAnimController::SetClipLooped(const std::string& name, bool loop) {
    m_loopOverrides[name] = loop;
    if (name == m_clipName && !m_clipName.empty())
        SetLooped(loop);
}

void cMeshAnimController::SetClipDuration(const std::string& name, float seconds) {
    // m_duration is left as it is, so a clip already playing keeps its length until Play starts it
    // again.
    m_durationOverrides[name] = seconds;
}
