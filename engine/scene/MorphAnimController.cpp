/*
 * Animates a mesh by blending its vertex data between two neighbouring morph keys and writing the
 * result into the instance's own vertex buffer. The constructor collects the mesh's channels, and
 * FindKeys narrows the mesh's keys to the range of the current clip. RefreshPose turns the clip
 * time into a key pair and a blend factor and marks the pose pending, without touching vertices.
 * ApplyVertices then writes a pending pose once, channel by channel, so it does nothing until
 * RefreshPose has run again.
 */
#include "engine/scene/MorphAnimController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/GScene.h"
#include "engine/render/ModelInstance.h"
#include "platform/gfx/GfxTypes.h"

namespace {

// The vertex-buffer component code of a morph component.
uint32_t MorphElementCode(uint32_t component) {
    switch (component) {
    case kGSceneMorphPosition:
        return GFXFVF_XYZ;
    case kGSceneMorphNormal:
        return GFXFVF_NORMAL;
    case kGSceneMorphDiffuse:
        return GFXFVF_DIFFUSE;
    default:
        // Each texture coordinate set adds 0x100: kGSceneMorphTexCoord0 gives 0x100, the component
        // after it 0x200.
        return 0x100u * (component - kGSceneMorphTexCoord0 + 1);
    }
}

uint8_t MorphMaskBit(uint32_t component) {
    if (component == kGSceneMorphPosition)
        return cModelInstance::kChangedPositions;
    if (component == kGSceneMorphNormal)
        return cModelInstance::kChangedNormals;
    // Diffuse has no bit, in line with ApplyVertices, which does not write it.
    return component == kGSceneMorphDiffuse ? 0 : cModelInstance::kChangedTexCoords;
}

// The values read and written as lone floats, held in registers: the
// loop runs over every animated vertex of every figure each frame.
template <class T>
void MorphBlendValues(const T* a, const T* b, float blend, uint32_t count, uint8_t* out, uint32_t stride) {
    constexpr size_t n = sizeof(T) / sizeof(float);
    // Two floats for texture coordinates, three for positions and normals; another value type must
    // fail to compile, as the loop would miss parts of it.
    static_assert(n == 2 || n == 3);
    const auto* pa = reinterpret_cast<const uint8_t*>(a);
    const auto* pb = reinterpret_cast<const uint8_t*>(b);
    // The sources are packed and step by their own size, while out steps by the whole vertex.
    for (uint32_t v = 0; v < count; ++v, out += stride, pa += sizeof(T), pb += sizeof(T)) {
        float a0, a1, b0, b1;
        std::memcpy(&a0, pa, 4);
        std::memcpy(&a1, pa + 4, 4);
        std::memcpy(&b0, pb, 4);
        std::memcpy(&b1, pb + 4, 4);
        // A blend of 0 gives a, 1 gives b; 0.25 between 2 and 6 gives 3.
        const float v0 = a0 + blend * (b0 - a0), v1 = a1 + blend * (b1 - a1);
        std::memcpy(out, &v0, 4);
        std::memcpy(out + 4, &v1, 4);
        if constexpr (n == 3) {
            float a2, b2;
            std::memcpy(&a2, pa + 8, 4);
            std::memcpy(&b2, pb + 8, 4);
            const float v2 = a2 + blend * (b2 - a2);
            std::memcpy(out + 8, &v2, 4);
        }
    }
}

} // namespace

cMorphAnimController::cMorphAnimController(cModelInstance& owner) : cMeshAnimController(owner) {
    const cGSceneMesh* mesh = owner.GetMesh();
    const cGSceneTables* t = Tables();
    const cDirectXVertexBuffer* vb = mesh ? mesh->GetVertexBuffer() : nullptr;
    // Without tables, a vertex buffer or a morph record of its own the mesh leaves the channel
    // list empty.
    if (!t || !vb || mesh->animRecord >= t->morphs.size())
        return;
    m_keyCount = mesh->keyTimes.Size();
    const cGSceneRange& channels = t->morphs[mesh->animRecord];
    for (uint32_t c = channels.first; c < channels.end && c < t->morphChannels.size(); ++c) {
        const uint32_t component = t->morphChannels[c].component;
        if (component > kGSceneMorphTexCoord7)
            continue;
        // The offset within a vertex is looked up once here, so that writing a pose needs no
        // search of the vertex layout.
        m_channels.push_back({c, component, vb->GetElementOffset(MorphElementCode(component))});
        m_mask |= MorphMaskBit(component);
    }
}

const cGSceneTables* cMorphAnimController::Tables() const {
    const cGSceneMesh* mesh = m_owner->GetMesh();
    return mesh && mesh->GetOwner() ? &mesh->GetOwner()->GetTables() : nullptr;
}

// k counts from the mesh's own first key: with first = 40, k = 2 reads entry 42. Nothing is
// checked here, so callers must know that the tables exist and that k is below m_keyCount.
float cMorphAnimController::KeyTime(uint32_t k) const {
    return Tables()->keyTimes[m_owner->GetMesh()->keyTimes.first + k];
}

cMeshAnimController* cMorphAnimController::Clone(cModelInstance& instance) const {
    // Built from the instance's mesh alone; the clip, time and key cursor of this controller are
    // not carried over.
    return new cMorphAnimController(instance);
}

void cMorphAnimController::FindKeys() {
    // The result is kept per clip range, a failed search included, so calling this for every pose
    // costs little.
    if (m_keysFound && m_keysStart == m_clip.start && m_keysEnd == m_clip.end)
        return;
    m_keysFound = true;
    m_keysStart = m_clip.start;
    m_keysEnd = m_clip.end;
    m_hasKeys = false;
    if (m_keyCount == 0 || !Tables())
        return;
    uint32_t first = 0;
    while (first < m_keyCount && KeyTime(first) < m_clip.start)
        ++first;
    if (first == m_keyCount)
        return; // no key time reaches the clip's start
    uint32_t last = first;
    // Stops at the first key at or past the clip's end, or at the mesh's last key. With keys at 0,
    // 1, 2 and 3 and a clip from 0.5 to 1.5, first is key 1 and last is key 2, the one needed to
    // blend up to 1.5.
    while (last + 1 < m_keyCount && KeyTime(last) < m_clip.end)
        ++last;
    m_firstKey = first;
    m_lastKey = last;
    // The old cursor may lie outside the new range, so it starts again at its first key.
    m_previous = m_next = first;
    m_hasKeys = true;
}

bool cMorphAnimController::Play(int layer, const cMeshAnimPlayParams& params) {
    if (!cMeshAnimController::Play(layer, params))
        return false;
    FindKeys();
    // A clip without usable keys is still accepted, but does not run.
    m_playing = m_hasKeys;
    return true;
}

void cMorphAnimController::Resume() {
    FindKeys();
    cMeshAnimController::Resume();
    // Comes after the base call, which could otherwise leave a clip without keys playing.
    m_playing = m_playing && m_hasKeys;
}

void cMorphAnimController::RefreshPose() {
    FindKeys();
    if (!m_hasKeys)
        return;
    if (cDirectXVertexBuffer* copy = OwnVertices())
        copy->MarkContentsWritten();
    m_owner->SetChanged(m_mask);

    const float f = m_duration > 0.0f ? m_time / m_duration : 0.0f;
    const float lo = std::min(m_clip.start, m_clip.end);
    const float hi = std::max(m_clip.start, m_clip.end);
    // The time is mapped onto the key times, so a changed duration alters the speed and not the
    // keys. A clip from 2 to 6 lasting 8 seconds is at 2 + 4 * 0.25 = 3 after 2 seconds.
    float p = m_clip.start + (m_clip.end - m_clip.start) * f;
    // The bounds were sorted because clamp needs low before high even when a clip's end lies
    // before its start. NaN is caught first, as clamp would let it through.
    p = std::isnan(p) ? lo : std::clamp(p, lo, hi);
    // The cursor moves forward between wraps; a position behind it (a wrap,
    // a new clip, a time set back) starts again from the clip's first key.
    if (p < KeyTime(m_previous) || m_previous < m_firstKey || m_next > m_lastKey)
        m_previous = m_next = m_firstKey;
    // Ends with m_next on the first key at or after p and m_previous one behind it, or both on the
    // first key when p does not lie past it.
    while (m_next < m_lastKey && KeyTime(m_next) < p) {
        m_previous = m_next;
        ++m_next;
    }
    float blend = 0.0f;
    if (m_previous != m_next) {
        const float span = KeyTime(m_next) - KeyTime(m_previous);
        // With keys at 2 and 4 and p = 3.5 this is 1 - 0.5 / 2 = 0.75. Two keys at the same time
        // would divide by zero, so the later one is taken whole.
        blend = span > 0.0f ? 1.0f - (KeyTime(m_next) - p) / span : 1.0f;
        blend = std::isnan(blend) ? 0.0f : std::clamp(blend, 0.0f, 1.0f);
    }
    if (m_clip.flags & kGSceneClipStep)
        blend = std::floor(blend + 0.5f);
    m_blend = blend;
    m_pending = true;
}

void cMorphAnimController::WriteChannel(const Channel& channel, uint8_t* vertices, uint32_t stride,
                                        uint32_t count) const {
    const cGSceneTables& t = *Tables();
    const cGSceneRange& keys = t.morphChannels[channel.record].keys;
    // A channel may have fewer keys than the mesh has key times; it is then skipped and its part
    // of the vertices stays as it was.
    if (keys.first + std::max(m_previous, m_next) >= keys.end)
        return;
    const cGSceneRange& a = t.morphKeys[keys.first + m_previous];
    const cGSceneRange& b = t.morphKeys[keys.first + m_next];
    // Relies on position and normal coming before the other components in the enumeration. Diffuse
    // is neither kind, and ApplyVertices keeps it out.
    const bool threeFloats = channel.component <= kGSceneMorphNormal;
    const uint32_t valueBytes = threeFloats ? sizeof(cVector3) : sizeof(cGSceneFloat2);
    const uint32_t tableSize = static_cast<uint32_t>(threeFloats ? t.float3s.size() : t.float2s.size());
    // Never past the copy's vertices, the end of a vertex or the value table.
    if (channel.offset + valueBytes > stride || a.end > tableSize || b.end > tableSize)
        return;
    // The shortest of the three decides: keys of 100 and 90 values on a buffer of 120 vertices
    // change the first 90.
    const uint32_t n = std::min({a.Size(), b.Size(), count});
    uint8_t* out = vertices + channel.offset;
    if (threeFloats)
        MorphBlendValues(&t.float3s[a.first], &t.float3s[b.first], m_blend, n, out, stride);
    else
        MorphBlendValues(&t.float2s[a.first], &t.float2s[b.first], m_blend, n, out, stride);
}

void cMorphAnimController::ApplyVertices(cShaderResource*) {
    cDirectXVertexBuffer* copy = OwnVertices();
    // Returns before the flag is cleared, so a pose stays pending while the instance has no vertex
    // copy to write to.
    if (!m_pending || !copy || !Tables())
        return;
    m_pending = false;
    // The channels overwrite only their own bytes, so the rest of each vertex has to keep its
    // contents through the lock.
    uint8_t* vertices = copy->Lock(0, 0, kLockNone);
    if (!vertices)
        return;
    for (const Channel& channel : m_channels)
        if (channel.component != kGSceneMorphDiffuse)
            WriteChannel(channel, vertices, copy->GetStride(), copy->GetCount());
    copy->Unlock();
}
