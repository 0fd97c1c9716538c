/*
 * Plays skeletal clips on one model instance and deforms its vertices on the CPU. The constructor
 * flattens the skin's joint tree, bones, clips and vertex weights into arrays that refer to each
 * other by index. Play puts a track into m_active; Update then advances the fades, blends the
 * tracks into the nodes and turns those into skin matrices. ApplyVertices does the costly vertex
 * work later, and only while m_pending says that the copy is out of date. Tracks are owned by
 * m_tracks, and m_active merely points at them.
 */
#include "engine/scene/SkinAnimController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/GScene.h"
#include "engine/render/ModelInstance.h"

namespace {

// Marks a bone that no node drives and, in UpdateNodes, the missing parent of a root.
constexpr uint32_t kNoNode = 0xFFFFFFFFu;
// Weights at or below this count as none: a node part keeps its rest value, and Update does not
// divide by such a total.
constexpr float kSkinWeightFloor = 0.0001f;

// Keys of a channel range, or null when the range cannot serve every key
// time of the mesh (the reader refuses such files; this keeps memory safe
// for scenes built otherwise).
template <class T>
const T* SkinKeys(const std::vector<T>& table, const cGSceneRange& range, uint32_t keyCount) {
    // Evaluate indexes by key number, so a range shorter than the key count would be read past its
    // end. Null leaves that part of the node out of the animation.
    if (range.IsEmpty() || range.Size() < keyCount || range.end > table.size())
        return nullptr;
    return table.data() + range.first;
}

cQuaternion SkinQuaternion(const cVector4& v) { return {v.x, v.y, v.z, v.w}; }

cVector3 SkinLerp(const cVector3& a, const cVector3& b, float t) { return a + (b - a) * t; }

// A node's local matrix from its blended pose: rotation, rows scaled, translation.
cMatrix SkinLocalMatrix(const cSkinNode& n) {
    const cGSceneNode& rest = n.record;
    cQuaternion rotation = rest.restRotation;
    // The second argument is the share of the rest pose: with a weight of 0.75 the result lies a
    // quarter of the way from the animated rotation to the rest rotation.
    if (n.rotationWeight > kSkinWeightFloor)
        n.rotation.Slerp(rest.restRotation, 1.0f - n.rotationWeight, rotation);
    cVector3 scale = rest.restScale;
    // The animated sum is already weighted, so the rest pose only adds the missing share. A sum of
    // 1.5 at weight 0.75 with a rest scale of 1 gives 1.5 + 0.25 = 1.75.
    if (n.scaleWeight > kSkinWeightFloor)
        scale = n.scale + rest.restScale * (1.0f - n.scaleWeight);
    cVector3 translation = rest.restTranslation;
    if (n.translationWeight > kSkinWeightFloor)
        translation = n.translation + rest.restTranslation * (1.0f - n.translationWeight);
    cMatrix local = MatrixRotationQuaternion(rotation);
    // Points are row vectors here (see SkinAdd), so scaling the rows scales along the node's own
    // axes before the rotation turns them.
    local.ScaleRows(scale);
    local.m41 = translation.x;
    local.m42 = translation.y;
    local.m43 = translation.z;
    return local;
}

// Adds weight x the coordinate transform of p by m (with the homogeneous
// divide) to sum. Kept inline: a call per influence costs a third more.
[[gnu::always_inline]] inline void SkinAdd(const float* p, const cMatrix& m, float weight, float* sum) {
    float x = p[0] * m.m11 + p[1] * m.m21 + p[2] * m.m31 + m.m41;
    float y = p[0] * m.m12 + p[1] * m.m22 + p[2] * m.m32 + m.m42;
    float z = p[0] * m.m13 + p[1] * m.m23 + p[2] * m.m33 + m.m43;
    const float w = p[0] * m.m14 + p[1] * m.m24 + p[2] * m.m34 + m.m44;
    // A matrix whose last column is 0, 0, 0, 1 gives exactly 1, which skips the division for
    // ordinary bone transforms.
    if (w != 1.0f) {
        const float inv = 1.0f / w;
        x *= inv;
        y *= inv;
        z *= inv;
    }
    sum[0] += weight * x;
    sum[1] += weight * y;
    sum[2] += weight * z;
}

// A vertex's sum over a count of influences known at compile time, so the
// usual counts run unrolled.
template <uint32_t N>
inline void SkinSum(const float* p, const cSkinInfluence* inf, const cMatrix* matrices, float* sum) {
    for (uint32_t k = 0; k < N; ++k)
        SkinAdd(p, matrices[inf[k].bone], inf[k].weight, sum);
}

// Moves the first three floats of every influenced vertex to the weighted
// sum of its bones' transforms of the source position; the others keep
// what the output holds.
void SkinPositions(const uint8_t* in, uint8_t* out, uint32_t stride, uint32_t count, const uint32_t* start,
                   const cSkinInfluence* influences, const cMatrix* matrices) {
    for (uint32_t v = 0; v < count; ++v, in += stride, out += stride) {
        // The start table has one entry more than there are vertices. With 0, 2, 2, 5, vertex 0
        // has two influences, vertex 1 has none and vertex 2 has three.
        const cSkinInfluence* inf = influences + start[v];
        const uint32_t n = start[v + 1] - start[v];
        if (n == 0)
            continue;
        float p[3];
        // Copied because a vertex in a byte buffer need not be aligned for floats. Reading the
        // source and not the output keeps one pose from being applied on top of the last.
        std::memcpy(p, in, sizeof(p));
        float sum[3] = {0.0f, 0.0f, 0.0f};
        switch (n) {
        case 1:
            SkinSum<1>(p, inf, matrices, sum);
            break;
        case 2:
            SkinSum<2>(p, inf, matrices, sum);
            break;
        case 3:
            SkinSum<3>(p, inf, matrices, sum);
            break;
        case 4:
            SkinSum<4>(p, inf, matrices, sum);
            break;
        default:
            for (uint32_t k = 0; k < n; ++k)
                SkinAdd(p, matrices[inf[k].bone], inf[k].weight, sum);
        }
        // Only the 12 position bytes are replaced; the rest of the vertex stays. The sum is not
        // divided by the total weight, so weights that add up to less than 1 pull the vertex
        // towards the origin.
        std::memcpy(out, sum, sizeof(sum));
    }
}

} // namespace

// Everything goes to zero, not to identity, because Evaluate adds to these values. The zero
// quaternion is no rotation, but with a zero weight SkinLocalMatrix never reads it.
void cSkinNode::ClearPose() {
    scale = cVector3(0.0f, 0.0f, 0.0f);
    translation = cVector3(0.0f, 0.0f, 0.0f);
    rotation = cQuaternion(0.0f, 0.0f, 0.0f, 0.0f);
    scaleWeight = translationWeight = rotationWeight = 0.0f;
    changed = false;
}

// Tracks.

cSkinTrack::cSkinTrack(const cGSceneClip& clip, const float* keyTimes, uint32_t keyCount,
                       std::vector<Binding> bindings)
    : m_clip(clip), m_bindings(std::move(bindings)), m_keyTimes(keyTimes), m_keyCount(keyTimes ? keyCount : 0) {
    // Picks the first keys at or after the clip's start and end, stopping at the last key. With
    // key times 0, 1, 2, 3, a clip from 0.5 to 2 uses keys 1 to 2. The times must ascend for this
    // scan to work.
    if (m_keyCount > 1) {
        while (m_startKey < m_keyCount - 1 && KeyTime(m_startKey) < clip.start)
            ++m_startKey;
        while (m_endKey < m_keyCount - 1 && KeyTime(m_endKey) < clip.end)
            ++m_endKey;
    }
    Seek(0.0f);
}

// Restarts the track from its beginning with no influence; the weight is the level the fade climbs
// to, not where it starts.
void cSkinTrack::Start(int layer, float weight, float fadeIn, float fadeOut, bool loop, float duration) {
    m_weight = weight;
    m_fade = 0.0f;
    m_layer = layer;
    m_loop = loop;
    m_fadeIn = fadeIn;
    m_fadeOut = fadeOut;
    m_state = kFadingIn;
    m_fadeTimer = 0.0f;
    m_duration = duration;
    Seek(0.0f);
}

void cSkinTrack::FadeOut() {
    // A fade under way is left alone, so pausing a layer again does not restart its timer. The
    // fade falls from its current level, even if the fade-in never finished.
    if (m_state == kFadingOut || m_state == kStopped)
        return;
    m_state = kFadingOut;
    m_fadeTimer = 0.0f;
}

void cSkinTrack::Advance(float dt) {
    m_fadeTimer += dt;
    m_localTime += dt;
    // A fade of no length is a cut (and no division by zero).
    if (m_state == kFadingIn) {
        // The fade climbs by 1 over the whole fade time, capped at the weight. With a fade-in of
        // 0.5 s, 0.1 s adds 0.2, so a weight of 0.4 is reached after two such steps, though the
        // state changes only at 0.5 s.
        m_fade = m_fadeIn > 0.0f ? std::min(m_fade + dt / m_fadeIn, m_weight) : m_weight;
        if (m_fadeTimer >= m_fadeIn)
            m_state = kPlaying;
    } else if (m_state == kFadingOut) {
        // Falls at the same kind of rate, so a track at 0.5 is silent halfway through, but it
        // counts as stopped only when the full fade time has passed.
        const float fade = m_fadeOut > 0.0f ? m_fade - dt / m_fadeOut : 0.0f;
        m_fade = fade > 0.0f ? fade : 0.0f;
        if (m_fadeTimer >= m_fadeOut)
            m_state = kStopped;
    }
}

// Maps 0 to m_duration linearly onto the key times of the clip. With a duration of 2 and key times
// from 10 to 30, a local time of 0.5 gives 15. Without a duration, the first key's time is
// returned.
float cSkinTrack::SampleTime(float localTime) const {
    if (m_keyCount == 0)
        return 0.0f;
    const float first = KeyTime(m_startKey);
    const float f = m_duration > 0.0f ? localTime / m_duration : 0.0f;
    return first + (KeyTime(m_endKey) - first) * f;
}

void cSkinTrack::Seek(float localTime) {
    // The cursor is placed by the key time the local time maps onto, so that
    // clips whose key times run faster or slower than seconds find it too.
    m_localTime = localTime;
    // The two cursors are equal or neighbours, with the sample time between them. For key times 0,
    // 10, 20 and a sample time of 12, the walk ends on keys 1 and 2.
    m_previous = m_next = m_startKey;
    const float s = SampleTime(localTime);
    while (m_next < m_endKey && KeyTime(m_next) < s) {
        m_previous = m_next;
        ++m_next;
    }
}

// Adds this track's share to the nodes, so the poses must be cleared and the weights set before
// the first track of a step is evaluated.
void cSkinTrack::Evaluate(std::vector<cSkinNode>& nodes) {
    if (m_keyCount == 0)
        return;
    // Written as a negated comparison so that a NaN duration is caught too; it also keeps a zero
    // out of the fmod below.
    if (!(m_duration > 0.0f) || !std::isfinite(m_localTime))
        Seek(0.0f);
    else if (m_duration <= m_localTime)
        Seek(std::fmod(m_localTime, m_duration));
    const float s = SampleTime(m_localTime);
    // The cursor only walks forwards, so a sample time before it needs a new search from the first
    // key.
    if (s < KeyTime(m_previous))
        Seek(m_localTime);
    while (m_next < m_endKey && KeyTime(m_next) < s) {
        m_previous = m_next;
        ++m_next;
    }
    float t = 0.0f;
    if (m_previous != m_next) {
        const float span = KeyTime(m_next) - KeyTime(m_previous);
        // Sample time 12.5 between keys at 10 and 20 gives 0.25. Two keys at the same time would
        // divide by zero, so the later one is taken.
        t = span > 0.0f ? (s - KeyTime(m_previous)) / span : 1.0f;
    }
    const uint32_t a = m_previous, b = m_next;
    for (const Binding& binding : m_bindings) {
        cSkinNode& node = nodes[binding.node];
        if (binding.rotations) {
            cQuaternion q;
            // Slerp between the two keys first; the weighted components are then summed across
            // tracks, together with the weight that SkinLocalMatrix uses to mix in the rest pose.
            SkinQuaternion(binding.rotations[a]).Slerp(SkinQuaternion(binding.rotations[b]), t, q);
            node.rotation.x += m_blend * q.x;
            node.rotation.y += m_blend * q.y;
            node.rotation.z += m_blend * q.z;
            node.rotation.w += m_blend * q.w;
            node.rotationWeight += m_effective;
        }
        if (binding.scales) {
            node.scale += SkinLerp(binding.scales[a], binding.scales[b], t) * m_effective;
            node.scaleWeight += m_effective;
        }
        if (binding.translations) {
            node.translation += SkinLerp(binding.translations[a], binding.translations[b], t) * m_effective;
            node.translationWeight += m_effective;
        }
        node.changed = true;
    }
}

// The controller.

cSkinAnimController::cSkinAnimController(cModelInstance& owner) : cMeshAnimController(owner) {
    const cGSceneMesh* mesh = owner.GetMesh();
    const cGSceneTables* t = Tables();
    // Tables gives null when there is no mesh, so the mesh is only dereferenced once it is known
    // to exist.
    if (!t || mesh->animRecord >= t->skins.size())
        return;
    const cGSceneSkin& skin = t->skins[mesh->animRecord];
    // Leaving early keeps the arrays empty: Play then finds no clip, and ApplyVertices stops at
    // the empty influence table.
    if (skin.bones.end > t->bones.size() || skin.roots.end > t->nodes.size() ||
        skin.channels.end > t->skinChannels.size())
        return;
    m_active.reserve(8);
    // The order matters: bones and tracks are matched to the nodes that BuildNodes creates.
    BuildNodes(*t, skin);
    BuildBones(*t, skin);
    BuildTracks(*t, skin);
    BuildInfluences(*t, skin, mesh->GetVertexCount());
}

cSkinAnimController::~cSkinAnimController() = default;

const cGSceneTables* cSkinAnimController::Tables() const {
    const cGSceneMesh* mesh = m_owner->GetMesh();
    return mesh && mesh->GetOwner() ? &mesh->GetOwner()->GetTables() : nullptr;
}

void cSkinAnimController::BuildNodes(const cGSceneTables& t, const cGSceneSkin& skin) {
    // Breadth first without recursion, so a deep chain of joints cannot
    // exhaust the stack; a record reached twice is taken once.
    std::vector<uint8_t> seen(t.nodes.size(), 0);
    // The range is taken by value because growing m_nodes may move its elements, and the caller
    // passes a range stored inside one of them.
    auto add = [&](const cGSceneRange range, std::vector<uint32_t>& into) {
        for (uint32_t r = range.first; r < range.end && r < t.nodes.size(); ++r) {
            if (seen[r])
                continue;
            seen[r] = 1;
            into.push_back(static_cast<uint32_t>(m_nodes.size()));
            m_nodes.emplace_back();
            m_nodes.back().record = t.nodes[r];
        }
    };
    add(skin.roots, m_roots);
    // The size is read again on every pass, since add appends the children that later passes
    // visit.
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        // Collected in a local list first: a reference to the node's own list could dangle once
        // m_nodes grows.
        std::vector<uint32_t> children;
        add(m_nodes[i].record.children, children);
        m_nodes[i].children = std::move(children);
    }
}

void cSkinAnimController::BuildBones(const cGSceneTables& t, const cGSceneSkin& skin) {
    const uint32_t count = skin.bones.Size();
    m_skinMatrices.assign(count, cMatrix());
    m_boneNode.assign(count, kNoNode);
    for (uint32_t b = 0; b < count; ++b) {
        m_boneOffsets.push_back(t.bones[skin.bones.first + b].offset);
        m_boneNames.emplace_back(t.GetString(t.bones[skin.bones.first + b].name));
    }
    // Pre-order, root by root: a later node of the same bone wins.
    std::vector<uint32_t> pending(m_roots.rbegin(), m_roots.rend());
    while (!pending.empty()) {
        const uint32_t n = pending.back();
        pending.pop_back();
        // A bone number outside the skin's bones means that the node drives none.
        if (m_nodes[n].record.bone < count)
            m_boneNode[m_nodes[n].record.bone] = n;
        pending.insert(pending.end(), m_nodes[n].children.rbegin(), m_nodes[n].children.rend());
    }
}

void cSkinAnimController::BuildTracks(const cGSceneTables& t, const cGSceneSkin& skin) {
    const cGSceneMesh& mesh = *m_owner->GetMesh();
    const uint32_t keyCount = mesh.keyTimes.Size();
    // Without usable key times the tracks get a key count of 0, and Evaluate then leaves the nodes
    // alone.
    const float* keyTimes = keyCount && mesh.keyTimes.end <= t.keyTimes.size() ? &t.keyTimes[mesh.keyTimes.first]
                                                                                 : nullptr;
    std::map<uint32_t, uint32_t> nodeOfId;
    // Runs from the last node to the first, so that of several nodes with the same id the one with
    // the lowest index stays in the map.
    for (uint32_t n = static_cast<uint32_t>(m_nodes.size()); n-- > 0;)
        nodeOfId[m_nodes[n].record.id] = n;
    // These hold pointers into the scene's tables, not copies of the keys, so the tables must stay
    // in place for as long as the tracks are used.
    std::vector<cSkinTrack::Binding> bindings;
    for (uint32_t c = skin.channels.first; c < skin.channels.end; ++c) {
        const cGSceneSkinChannel& ch = t.skinChannels[c];
        auto found = nodeOfId.find(ch.nodeId);
        if (found == nodeOfId.end())
            continue; // a channel of a node the tree lacks
        bindings.push_back({found->second, SkinKeys(t.float3s, ch.scales, keyCount),
                            SkinKeys(t.float4s, ch.rotations, keyCount),
                            SkinKeys(t.float3s, ch.translations, keyCount)});
    }
    for (uint32_t c = mesh.clips.first; c < mesh.clips.end && c < t.clips.size(); ++c) {
        const std::string name = t.GetString(t.clips[c].name);
        // The first clip of a name is kept and later ones are ignored. The tracks get the same
        // bindings and differ by the key range of their clip.
        if (!m_tracks.count(name))
            m_tracks[name] = std::make_unique<cSkinTrack>(t.clips[c], keyTimes, keyCount, bindings);
    }
}

// Groups the weights, stored per bone, by vertex in two passes: count, then place. For three
// vertices and weights on vertices 0, 2, 0, the counts are 0, 2, 0, 1 and their running sums 0, 2,
// 2, 3, which are the start positions.
void cSkinAnimController::BuildInfluences(const cGSceneTables& t, const cGSceneSkin& skin, uint32_t vertexCount) {
    std::vector<uint32_t> counts(vertexCount + 1, 0);
    // Both passes share this walk, because placing a weight that was not counted would spill into
    // the next vertex's slots.
    auto forEachWeight = [&](auto&& f) {
        for (uint32_t b = 0; b < skin.bones.Size(); ++b) {
            const cGSceneRange& r = t.bones[skin.bones.first + b].weights;
            for (uint32_t w = r.first; w < r.end && w < t.weights.size(); ++w)
                if (t.weights[w].vertex < vertexCount)
                    f(t.weights[w], b);
        }
    };
    forEachWeight([&](const cGSceneWeight& w, uint32_t) { ++counts[w.vertex + 1]; });
    for (uint32_t v = 0; v < vertexCount; ++v)
        counts[v + 1] += counts[v];
    // Copied before the second pass, which moves each entry of counts forward as it places
    // influences.
    m_influenceStart = counts;
    m_influences.resize(counts[vertexCount]);
    forEachWeight([&](const cGSceneWeight& w, uint32_t bone) { m_influences[counts[w.vertex]++] = {w.weight, bone}; });
}

cMeshAnimController* cSkinAnimController::Clone(cModelInstance& instance) const {
    auto* copy = new cSkinAnimController(instance);
    // The pose is taken over only when both instances have the same number of nodes and bones.
    // Active tracks are not copied, so the clone holds the pose but plays nothing.
    if (copy->m_nodes.size() == m_nodes.size() && copy->m_skinMatrices.size() == m_skinMatrices.size()) {
        copy->m_nodes = m_nodes;
        copy->m_skinMatrices = m_skinMatrices;
        copy->UpdateNodes(true);
    }
    return copy;
}

const cSkinTrack* cSkinAnimController::FindTrack(const std::string& clip) const {
    auto it = m_tracks.find(clip);
    return it == m_tracks.end() ? nullptr : it->second.get();
}

bool cSkinAnimController::Play(int layer, const cMeshAnimPlayParams& params) {
    auto it = m_tracks.find(params.clip);
    if (it == m_tracks.end())
        return false;
    cSkinTrack* track = it->second.get();
    // A track has one state and one cursor, so a clip that is still active, even one fading out,
    // cannot be started again.
    if (std::find(m_active.begin(), m_active.end(), track) != m_active.end())
        return false;
    // Comes before the new track is added, or that track would be faded out too. The old and new
    // tracks of the layer then cross-fade.
    Pause(layer);
    m_playing = true;
    track->Start(layer, params.weight, params.fadeIn, params.fadeOut, params.loop,
                 GetClipDuration(params.clip, 1.0f));
    m_active.push_back(track);
    return true;
}

// Only starts the fade-out; Update removes the tracks once they have stopped.
void cSkinAnimController::Pause(int layer) {
    for (cSkinTrack* track : m_active)
        if (track->GetLayer() == layer)
            track->FadeOut();
}

bool cSkinAnimController::IsLayerPlaying(int layer) const {
    // A track that is fading out still counts as playing.
    for (const cSkinTrack* track : m_active)
        if (track->GetLayer() == layer && track->GetState() != cSkinTrack::kStopped)
            return true;
    return false;
}

float cSkinAnimController::GetLayerDuration(int layer) const {
    float longest = 0.0f;
    for (const cSkinTrack* track : m_active)
        if (track->GetLayer() == layer)
            longest = std::max(longest, track->GetDuration());
    return longest;
}

const cMatrix& cSkinAnimController::GetBoneMatrix(const std::string& name) const {
    for (size_t b = 0; b < m_boneNames.size(); ++b)
        if (m_boneNames[b] == name)
            return m_skinMatrices[b];
    return cMeshAnimController::GetBoneMatrix(name);
}

void cSkinAnimController::Update(float dt) {
    if (IsCopyLost())
        m_pending = true; // a fresh copy holds the unskinned positions
    // With nothing active the last pose stays as it is. After a lost copy the function goes on,
    // but the skin matrices are left alone, so ApplyVertices can restore that pose.
    if (m_active.empty() && !IsCopyLost())
        return;
    for (cSkinNode& node : m_nodes)
        node.ClearPose();
    float total = 0.0f;
    // Advances and filters in one pass; a track that stops in this step adds nothing to the total.
    std::erase_if(m_active, [&](cSkinTrack* track) {
        track->Advance(dt);
        if (track->GetState() == cSkinTrack::kStopped)
            return true;
        total += track->GetFade();
        return false;
    });
    m_playing = !m_active.empty();
    // A total near zero cannot be divided by, so the previous skin matrices stay in use until a
    // fade has some strength.
    if (!m_playing || !(total > kSkinWeightFloor))
        return;
    m_owner->SetChanged(cModelInstance::kChangedPositions);
    for (cSkinTrack* track : m_active) {
        // Fades become shares that add up to 1: 0.6 and 0.2 give 0.75 and 0.25. A lone track
        // therefore gets the full share even early in its fade.
        track->SetWeights(track->GetFade() / total, track->GetFade() / total);
        track->Evaluate(m_nodes);
    }
    UpdateNodes(false);
    m_pending = true;
    if (cDirectXVertexBuffer* copy = OwnVertices())
        copy->MarkContentsWritten();
}

void cSkinAnimController::UpdateNodes(bool force) {
    struct Step {
        uint32_t node;
        uint32_t parent; // kNoNode for a root
        bool parentChanged;
    };
    // An explicit stack keeps deep joint chains off the call stack. Children are pushed only after
    // their parent is done, so the parent's world matrix is ready when they need it.
    std::vector<Step> pending;
    for (uint32_t r : m_roots)
        pending.push_back({r, kNoNode, true});
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        cSkinNode& node = m_nodes[step.node];
        const bool changed = force || step.parentChanged || node.changed;
        if (changed) {
            const cMatrix local = SkinLocalMatrix(node);
            // With row vectors the left matrix applies first: the node's own transform, then its
            // parent's.
            node.world = step.parent == kNoNode ? local : local * m_nodes[step.parent].world;
            node.changed = true;
        }
        for (uint32_t child : node.children)
            pending.push_back({child, step.node, changed});
    }
    for (size_t b = 0; b < m_boneNode.size(); ++b) {
        const uint32_t n = m_boneNode[b];
        // The bone offset applies before the node's world matrix. A bone without a node keeps the
        // matrix it already has.
        if (n != kNoNode && m_nodes[n].changed)
            m_skinMatrices[b] = m_boneOffsets[b] * m_nodes[n].world;
    }
}

void cSkinAnimController::ApplyVertices(cShaderResource*) {
    cDirectXVertexBuffer* copy = OwnVertices();
    const cGSceneMesh* mesh = m_owner->GetMesh();
    if (!m_pending || !copy || !mesh || m_influenceStart.empty())
        return;
    const uint32_t stride = copy->GetStride();
    const cDirectXVertexBuffer* source = mesh->GetVertexBuffer();
    // SkinPositions steps through both buffers with one stride and writes three floats per vertex,
    // so the strides must match and have room for a position.
    if (stride < sizeof(cVector3) || !source || source->GetStride() != stride)
        return;
    uint8_t* out = copy->Lock(0, 0, kLockNone);
    // m_pending stays set when a lock fails, so the next call tries again.
    if (!out)
        return;
    const uint8_t* in = mesh->LockVertices(kLockReadOnly);
    if (in) {
        // The start table has one entry more than there are vertices, hence the minus 1; the
        // smaller count keeps writes inside the copy.
        const uint32_t count = std::min(copy->GetCount(), static_cast<uint32_t>(m_influenceStart.size() - 1));
        SkinPositions(in, out, stride, count, m_influenceStart.data(), m_influences.data(), m_skinMatrices.data());
        mesh->UnlockVertices();
        // Skinned once per pose: draws of an unchanged pose reuse the copy.
        m_pending = false;
    }
    // Also reached when the source could not be locked, so that the copy is never left locked.
    copy->Unlock();
}
