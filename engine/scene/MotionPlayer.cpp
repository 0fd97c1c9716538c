/*
 * Turns a time in seconds into a position on the track's key-time axis and writes the blend of the
 * two keys around it into the transform. Play selects a motion and goes through Seek, which finds
 * the key window, places the two cursors and evaluates; Advance then moves the time and evaluates
 * again. Between seeks and wraps the cursors walk one way, so a step goes on from the last pair of
 * keys instead of searching. An end goes through Stopped, which leaves one report for ConsumeEnd.
 */
#include "engine/scene/MotionPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/mesh/ModelName.h"
#include "engine/scene/Transform.h"

namespace {

// The motion's track and resource: split at the first dot, or the whole
// name for both (unlike model names, a track has no "dummy" default).
cModelName SplitTrackName(const std::string& name) {
    cModelName split = SplitModelName(name);
    if (name.find('.') == std::string::npos)
        split.part = name;
    return split;
}

cVector4 Lerp(const cVector4& a, const cVector4& b, float f) { return a + (b - a) * f; }

cQuaternion AsQuaternion(const cVector4& v) { return {v.x, v.y, v.z, v.w}; }

} // namespace

cMotionPlayer::cMotionPlayer(cTransform& transform, const std::string& name) : m_transform(&transform) {
    const cModelName split = SplitTrackName(name);
    m_model.SetByName(split.file);
    if (m_model)
        if (const cGSceneMotion* track = m_model->FindMotion(split.part))
            BindTrack(*track);
    CaptureBasePose(transform.GetLocalMatrix());
}

cMotionPlayer::~cMotionPlayer() = default;

cMotionPlayerBase* cMotionPlayer::Create(cTransform& transform, const std::string& name) {
    return new cMotionPlayer(transform, name);
}

// The channels point into the scene's own tables instead of copying keys, so they rely on m_model
// holding that scene. Without a scene m_track stays null and Play refuses.
void cMotionPlayer::BindTrack(const cGSceneMotion& track) {
    const cGScene* scene = m_model->GetScene();
    if (!scene)
        return;
    // The loader has checked every range against its table.
    const cGSceneTables& t = scene->GetTables();
    m_track = &track;
    m_times = {t.keyTimes.data() + track.keyTimes.first, track.keyTimes.Size()};
    m_translations = {t.float3s.data() + track.translations.first, track.translations.Size()};
    m_rotations = {t.float4s.data() + track.rotations.first, track.rotations.Size()};
    m_scales = {t.float3s.data() + track.scales.first, track.scales.Size()};
    m_colours = {t.float4s.data() + track.colors.first, track.colors.Size()};
}

void cMotionPlayer::AddMotion(const std::string& name, float first, float last, float length, bool loop) {
    // Map nodes do not move, so m_current stays valid when motions are added or replaced.
    m_motions[name] = Motion{first, last, length, loop};
}

// Commands.

void cMotionPlayer::Play(const std::string& name) {
    auto it = m_motions.find(name);
    if (it == m_motions.end() || !m_track)
        return;
    // A looping motion is not restarted by playing it again.
    if (&it->second == m_current && it->second.loop && m_playing)
        return;
    m_current = &it->second;
    m_currentName = name;
    m_playing = true;
    m_reversed = it->second.last < it->second.first;
    // Direction and playing state must be set before this: a reversed motion starts with m_time at
    // its length, and one of no length ends inside Seek, which reports the end only when playing.
    Seek(0.0f);
}

void cMotionPlayer::Stop() { m_playing = false; }

// m_atEnd is left set, so resuming a finished motion stops it again on the next Advance without a
// second report.
void cMotionPlayer::Resume() { m_playing = !m_currentName.empty(); }

void cMotionPlayer::Seek(float seconds) {
    if (!m_current)
        return;
    const float length = Length();
    // m_time counts down for a reversed motion. With length 4, second 1 gives 3; second 5 gives
    // -1, which a looping motion wraps to 3 as well.
    float t = m_reversed ? length - seconds : seconds;
    if (!(length > 0.0f) || std::isnan(t))
        t = 0.0f;
    else if (t > length)
        t = m_current->loop ? std::fmod(t, length) : length;
    else if (t < 0.0f)
        t = m_current->loop ? t - length * std::floor(t / length) : 0.0f;
    m_time = t;
    FindWindow();
    // A seek can land anywhere, so the cursors start over at the window's first key, also for a
    // reversed motion.
    m_previous = m_next = m_windowFirst;
    StepCursorsForward(KeyPosition());

    // The pose is shown at once, playing or not; reaching the end here is
    // an end of the motion only when it was playing.
    const bool wasPlaying = m_playing;
    m_atEnd = false;
    // A step of 0 applies the end rules without moving: a looping motion placed exactly on its
    // length wraps to 0 here.
    if (StepTime(0.0f)) {
        m_playing = wasPlaying;
    } else if (wasPlaying) {
        Stopped();
    } else {
        // Marked without a report, so a later Resume that stops here stays silent.
        m_atEnd = true;
    }
    Evaluate();
}

void cMotionPlayer::Advance(float dt) {
    if (!m_playing || !m_current || !m_track)
        return;
    if (!StepTime(dt))
        Stopped();
    // A motion that stopped shows its end pose.
    Evaluate();
}

bool cMotionPlayer::ConsumeEnd() {
    const bool pending = m_endPending;
    m_endPending = false;
    return pending;
}

// Only the first arrival is reported; Seek clears m_atEnd and lets the next end count again.
void cMotionPlayer::Stopped() {
    m_playing = false;
    if (!m_atEnd) {
        m_atEnd = true;
        m_endPending = true;
    }
}

// Queries.

float cMotionPlayer::GetMotionTime(const std::string& name) const {
    if (!m_current || name != m_currentName)
        return 0.0f;
    return m_reversed ? Length() - m_time : m_time;
}

float cMotionPlayer::GetMotionLength(const std::string& name) const {
    auto it = m_motions.find(name);
    return it == m_motions.end() ? 0.0f : it->second.length;
}

void cMotionPlayer::SetMotionLength(const std::string& name, float seconds) {
    auto it = m_motions.find(name);
    // The time stays in seconds: at second 1, stretching the current motion from 2 to 4 moves it
    // from half to a quarter of its key range.
    if (it != m_motions.end())
        it->second.length = seconds;
}

void cMotionPlayer::CaptureBasePose(const cMatrix& local) {
    cVector3 axes[3] = {local.Row3(0), local.Row3(1), local.Row3(2)};
    cMatrix rotation;
    bool degenerate = false;
    for (int i = 0; i < 3; ++i) {
        m_baseScale[i] = Vec3Length(axes[i]);
        degenerate = degenerate || m_baseScale[i] == 0.0f;
    }
    // An axis of length zero has no direction to divide out, so rotation then keeps its default
    // value.
    if (!degenerate)
        for (int i = 0; i < 3; ++i)
            rotation.SetRow3(i, axes[i] / m_baseScale[i]);
    // The trip through a normalized quaternion leaves a pure rotation even when the axes are not
    // quite orthogonal; the scale is kept apart in m_baseScale.
    m_basePose = MatrixRotationQuaternion(QuaternionNormalize(QuaternionRotationMatrix(rotation)));
    m_basePose.SetRow3(3, local.GetTranslation());
}

// Time and the key window.

float cMotionPlayer::Length() const {
    // A negative (or not-a-number) length plays as none.
    return m_current && m_current->length > 0.0f ? m_current->length : 0.0f;
}

// Low and High read m_current unchecked, so a motion must be current before they, KeyPosition or
// FindWindow are called.
float cMotionPlayer::Low() const { return std::min(m_current->first, m_current->last); }

float cMotionPlayer::High() const { return std::max(m_current->first, m_current->last); }

// For keys 30 down to 10 in 2 seconds, m_time starts at 2, which gives 30; at 0.5 it gives 10 + 20
// * 0.25 = 15.
float cMotionPlayer::KeyPosition() const {
    const float length = Length();
    const float fraction = length > 0.0f ? m_time / length : 1.0f;
    return Low() + (High() - Low()) * fraction;
}

// Narrows the track to the keys inside the motion's range. With keys 0, 10, 20, 30, a motion over
// 10..20 gets window 1..2; one over 12..18 contains no key and holds key 2 alone.
void cMotionPlayer::FindWindow() {
    m_windowFirst = m_windowLast = 0;
    if (m_times.count == 0)
        return;
    const uint32_t lastKey = m_times.count - 1;
    const float low = Low(), high = High();
    uint32_t first = 0;
    while (first < lastKey && m_times.keys[first] < low)
        ++first;
    uint32_t last = lastKey;
    while (last > first && m_times.keys[last] > high)
        --last;
    m_windowFirst = first;
    m_windowLast = last;
}

void cMotionPlayer::StepCursorsForward(float u) {
    // With keys 0, 10, 20 and u = 12 the cursors end on 10 and 20. A position equal to a key keeps
    // it as the next one, at blend 1.
    while (m_next < m_windowLast && u > m_times.keys[m_next]) {
        m_previous = m_next;
        ++m_next;
    }
}

void cMotionPlayer::StepCursorsBackward(float u) {
    while (m_previous > m_windowFirst && u < m_times.keys[m_previous]) {
        m_next = m_previous;
        --m_previous;
    }
}

bool cMotionPlayer::StepTime(float dt) {
    const float length = Length();
    const bool loop = m_current->loop;
    if (!m_reversed) {
        m_time += dt;
        // No length ends the motion even when it loops, and keeps a zero divisor from fmod.
        if (length == 0.0f)
            return false;
        if (length <= m_time) {
            if (!loop) {
                m_time = length;
                return false;
            }
            m_time = std::fmod(m_time, length);
            // Forward stepping cannot walk back, so a wrap has to return the cursors to the start.
            m_previous = m_next = m_windowFirst;
        }
        return true;
    }
    m_time -= dt;
    if (length == 0.0f)
        return false;
    if (m_time <= 0.0f) {
        if (!loop) {
            m_time = 0.0f;
            return false;
        }
        // The overshoot is carried over: with length 2, a time of -0.2 becomes 1.8.
        m_time = length - std::fmod(-m_time, length);
        m_previous = m_next = m_windowLast;
    }
    return true;
}

// The pose.

float cMotionPlayer::BlendFactor(float u) const {
    if (m_previous == m_next)
        return 0.0f;
    const float t0 = m_times.keys[m_previous], t1 = m_times.keys[m_next];
    // Keys of equal (or falling) times switch from one to the other where
    // the position reaches the later key, instead of dividing by zero.
    const float f = t1 > t0 ? (u - t0) / (t1 - t0) : (u >= t1 ? 1.0f : 0.0f);
    // The comparison also turns a not-a-number factor into 0.
    return f > 0.0f ? std::min(f, 1.0f) : 0.0f;
}

void cMotionPlayer::Evaluate() {
    m_position = KeyPosition();
    if (m_times.count == 0)
        return;
    if (m_reversed)
        StepCursorsBackward(m_position);
    else
        StepCursorsForward(m_position);
    const float f = BlendFactor(m_position);
    // a is never above b, so testing b covers both keys; a channel that ends between them is
    // skipped for that span.
    const uint32_t a = m_previous, b = m_next;

    cMatrix m;
    if (m_rotations.Has(b)) {
        cQuaternion q;
        AsQuaternion(m_rotations.keys[a]).Slerp(AsQuaternion(m_rotations.keys[b]), f, q);
        m = MatrixRotationQuaternion(q);
    }
    // The base pose carries no scale, so the captured one is applied even without scale keys.
    cVector3 scale = m_baseScale;
    if (m_scales.Has(b))
        scale += Vec3Lerp(m_scales.keys[a], m_scales.keys[b], f);
    m.ScaleRows(scale);
    if (m_translations.Has(b))
        m.SetRow3(3, Vec3Lerp(m_translations.keys[a], m_translations.keys[b], f));
    // A track that animates colour alone leaves the local matrix untouched.
    if (m_rotations.Has(b) || m_scales.Has(b) || m_translations.Has(b))
        m_transform->SetLocalMatrix(m * m_basePose);

    if (m_colours.Has(b)) {
        const cVector4 c = Lerp(m_colours.keys[a], m_colours.keys[b], f);
        m_transform->SetColour(c.x, c.y, c.z, c.w);
    }
}
