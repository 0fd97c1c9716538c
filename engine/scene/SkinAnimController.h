#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/render/MeshAnimController.h"

struct cGSceneTables;

// One bone's share of a vertex.
struct cSkinInfluence {
    float weight;
    uint32_t bone;
};

// One joint of a skeleton as it is posed: its file record (rest pose,
// bone), its children, its world matrix and what the tracks of this frame
// added to it.
struct cSkinNode {
    cGSceneNode record;
    std::vector<uint32_t> children; // indices into the controller's nodes
    cMatrix world;
    cVector3 scale{0.0f, 0.0f, 0.0f};
    cVector3 translation;
    cQuaternion rotation{0.0f, 0.0f, 0.0f, 0.0f};
    float scaleWeight = 0.0f;
    float translationWeight = 0.0f;
    float rotationWeight = 0.0f;
    bool changed = false;

    void ClearPose();
};

// One clip of a skinned mesh as a track that fades in, plays and fades out
// while other tracks play beside it. Its channels name nodes; keys of a
// channel line up with the mesh's key times. Tracks always wrap; only a
// fade-out ends one.
class cSkinTrack {
public:
    enum eState { kFadingIn = 0, kPlaying = 1, kFadingOut = 2, kStopped = 3 };
    struct Binding {
        uint32_t node;
        const cVector3* scales;       // null: the node keeps its rest scale
        const cVector4* rotations;    // quaternions x, y, z, w
        const cVector3* translations;
    };

    cSkinTrack(const cGSceneClip& clip, const float* keyTimes, uint32_t keyCount, std::vector<Binding> bindings);

    void Start(int layer, float weight, float fadeIn, float fadeOut, bool loop, float duration);
    void FadeOut();
    // Moves the local time and the fade; a finished fade-out stops the track.
    void Advance(float dt);
    void SetWeights(float blend, float effective) {
        m_blend = blend;
        m_effective = effective;
    }
    void Seek(float localTime);
    // Adds this track's weighted pose at its local time to the nodes.
    void Evaluate(std::vector<cSkinNode>& nodes);

    eState GetState() const { return m_state; }
    int GetLayer() const { return m_layer; }
    float GetFade() const { return m_fade; }
    float GetDuration() const { return m_duration; }
    float GetLocalTime() const { return m_localTime; }

private:
    // The key time the local time maps onto: start key to end key over the duration.
    float SampleTime(float localTime) const;
    float KeyTime(uint32_t k) const { return m_keyTimes[k]; }

    cGSceneClip m_clip;
    std::vector<Binding> m_bindings;
    const float* m_keyTimes;
    uint32_t m_keyCount;
    uint32_t m_startKey = 0;
    uint32_t m_endKey = 0;
    uint32_t m_previous = 0;
    uint32_t m_next = 0;
    eState m_state = kStopped;
    int m_layer = 0;
    bool m_loop = false;
    float m_weight = 1.0f;
    float m_fade = 1.0f;
    float m_blend = 0.0f;
    float m_effective = 0.0f;
    float m_fadeIn = 0.0f;
    float m_fadeOut = 0.0f;
    float m_localTime = 0.0f;
    float m_fadeTimer = 0.0f;
    float m_duration = 1.0f;
};

// Skinning: a skeleton posed from keyframed clips, several blended at
// once by their fades, one skin matrix per bone (the bone's offset times
// its node's world matrix), and every influenced vertex position moved on
// the processor to the weighted sum of its bones' transforms. Normals and
// other components keep the bind pose. The clip position, time and
// duration of the base stay empty: tracks keep their own.
class cSkinAnimController : public cMeshAnimController {
public:
    explicit cSkinAnimController(cModelInstance& owner);
    ~cSkinAnimController() override;

    bool NeedsCpuVertices() const override { return true; }
    void ApplyVertices(cShaderResource* shader) override;
    // The next draw skins the vertices again even if the pose did not change.
    void RequestVertexWrite() { m_pending = true; }
    cMeshAnimController* Clone(cModelInstance& instance) const override;

    // Starts the clip's track on the layer, fading out that layer's other
    // tracks. A clip the mesh lacks, or one whose track is still active
    // (fading out included), changes nothing (false).
    bool Play(int layer, const cMeshAnimPlayParams& params) override;
    void Update(float dt) override;
    // Fades out the layer's tracks.
    void Pause(int layer) override;
    void SetTime(float) override {}
    void Resume() override {}
    bool IsLooped() const override { return true; }
    void SetLooped(bool) override {}
    bool IsLayerPlaying(int layer) const override;
    float GetLayerDuration(int layer) const override;
    const cMatrix& GetBoneMatrix(const std::string& name) const override;

    uint32_t GetBoneCount() const { return static_cast<uint32_t>(m_skinMatrices.size()); }
    const cMatrix& GetSkinMatrix(uint32_t bone) const { return m_skinMatrices[bone]; }
    const cSkinTrack* FindTrack(const std::string& clip) const;
    size_t GetActiveCount() const { return m_active.size(); }

private:
    const cGSceneTables* Tables() const;
    void BuildNodes(const cGSceneTables& t, const cGSceneSkin& skin);
    void BuildBones(const cGSceneTables& t, const cGSceneSkin& skin);
    void BuildTracks(const cGSceneTables& t, const cGSceneSkin& skin);
    void BuildInfluences(const cGSceneTables& t, const cGSceneSkin& skin, uint32_t vertexCount);
    // Recomputes the world matrices below changed nodes (all when forced)
    // and the skin matrices of the bones they drive.
    void UpdateNodes(bool force);

    std::vector<cSkinNode> m_nodes;
    std::vector<uint32_t> m_roots;
    std::vector<cMatrix> m_skinMatrices;
    std::vector<cMatrix> m_boneOffsets;
    std::vector<uint32_t> m_boneNode; // driving node per bone, kNoNode for none
    std::vector<std::string> m_boneNames;
    // Influences of vertex v: m_influences[m_influenceStart[v] .. m_influenceStart[v + 1]).
    std::vector<uint32_t> m_influenceStart;
    std::vector<cSkinInfluence> m_influences;
    std::map<std::string, std::unique_ptr<cSkinTrack>> m_tracks;
    std::vector<cSkinTrack*> m_active;
    bool m_pending = false;
};
