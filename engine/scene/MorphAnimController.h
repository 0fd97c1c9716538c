#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/MeshAnimController.h"

struct cGSceneTables;

// Vertex morph between the key frames of a mesh: each channel holds one
// value per vertex for every key time, and the pose blends the two key
// frames around the clip's position into the instance's own vertices.
// Writes happen only before a draw that follows a new pose.
class cMorphAnimController : public cMeshAnimController {
public:
    explicit cMorphAnimController(cModelInstance& owner);

    bool NeedsCpuVertices() const override { return true; }
    void ApplyVertices(cShaderResource* shader) override;
    cMeshAnimController* Clone(cModelInstance& instance) const override;
    // A clip whose start lies beyond every key time is made current but
    // does not play.
    bool Play(int layer, const cMeshAnimPlayParams& params) override;
    void Resume() override;

    // The pose: key frames (relative to the mesh's first key time) and how
    // far between them, 0 at the previous, 1 at the next.
    uint32_t GetPreviousKey() const { return m_previous; }
    uint32_t GetNextKey() const { return m_next; }
    float GetBlend() const { return m_blend; }
    // Changed-components bits the channels write.
    uint8_t GetComponentMask() const { return m_mask; }

protected:
    void RefreshPose() override;

private:
    struct Channel {
        uint32_t record;    // table 18 index
        uint32_t component; // eGSceneMorphComponent
        uint32_t offset;    // byte offset inside a vertex
    };

    const cGSceneTables* Tables() const;
    // Finds the key span of the current clip when it has changed.
    void FindKeys();
    float KeyTime(uint32_t k) const;
    void WriteChannel(const Channel& channel, uint8_t* vertices, uint32_t stride, uint32_t count) const;

    std::vector<Channel> m_channels;
    uint8_t m_mask = 0;
    uint32_t m_keyCount = 0;
    // The clip span the keys were found for.
    float m_keysStart = 0.0f;
    float m_keysEnd = 0.0f;
    bool m_keysFound = false;
    bool m_hasKeys = false;
    uint32_t m_firstKey = 0;
    uint32_t m_lastKey = 0;
    uint32_t m_previous = 0;
    uint32_t m_next = 0;
    float m_blend = 0.0f;
    bool m_pending = false;
};
