#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector3.h"
#include "engine/particles/EmitterLayerState.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/Material.h"

class cEmitterData;
class cResourceTexture;

// Plays one emitter resource for one scene object: a layer state per layer
// of the data, all sharing the emitter's time, position and loop flag, and
// drawn as camera-facing quads in one vertex buffer. The data is not owned:
// whoever made the emitter keeps its resource loaded while it lives.
//
// Threads: made on either thread; updated and drawn on the main thread.
class cEmitter {
public:
    // The most particles an emitter keeps alive, over all its layers; what
    // is owed beyond it is dropped. Draws split into parts the renderer's
    // 16-bit quad indices address, so the limit is about memory, not indices.
    static constexpr uint32_t kMaxParticles = 65536;

    explicit cEmitter(const cEmitterData& data);
    ~cEmitter();
    cEmitter(const cEmitter&) = delete;
    cEmitter& operator=(const cEmitter&) = delete;

    // Takes the data's texture and a layer state per layer: states at the
    // positions that exist are kept (with their particles), others added or
    // dropped.
    void SetData(const cEmitterData& data);
    // The material's one stage draws the texture times the vertex colour.
    void SetTexture(cResourceTexture* texture);
    // Where new particles are born, in world space.
    void SetPosition(const cVector3& position) { m_position = position; }

    // One frame while playing: dt scaled by the time scale; without a
    // current camera only the time advances. Looping emitters start every
    // layer again once all have ended; others stop playing once their
    // layers have ended and their last particle has died.
    void Update(float dt, const cParticleColor& colour);
    // The layers' particles, each layer sorted farthest first and drawn over
    // the layer before, in one vertex buffer, without depth test. The quads
    // are in the space the position is given in; world places that space.
    void Draw(const cMatrix& world = cMatrix());
    // Plays from the start: every layer's time 0.
    void Start();

    size_t GetLayerStateCount() const { return m_states.size(); }
    cEmitterLayerState& GetLayerState(size_t i) { return *m_states[i]; }
    const cMaterial& GetMaterial() const { return m_material; }
    cMaterial& GetMaterial() { return m_material; }
    const cVector3& GetPosition() const { return m_position; }

    bool m_loop = false;
    bool m_playing = false;
    // Scaled seconds since the start.
    float m_time = 0.0f;
    // The longest layer.
    float m_length = 0.0f;
    float m_timeScale = 1.0f;
    // Live particles over all layers after the last update.
    int m_particleCount = 0;

private:
    cDirectXVertexBuffer m_vertices;
    cVector3 m_position;
    std::vector<std::unique_ptr<cEmitterLayerState>> m_states;
    const cEmitterData* m_data = nullptr;
    cMaterial m_material;
};
