#pragma once
#include <cstddef>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/particles/EmitterParticle.h"
#include "engine/particles/ParticleAdvance.h"

class cEmitterLayer;

// One layer of a playing emitter: the layer's time, the particles owed and
// alive, and the emitter-state record the layer's emitter controllers
// write. Each frame it spawns what is owed, lets the controllers write the
// record and the particles, moves the particles and builds their quads.
// Main thread only once playing (made on either thread).
class cEmitterLayerState {
public:
    // A state without a layer, for driving controllers directly.
    cEmitterLayerState() = default;
    // Time 0, a record at rest for the layer, room for 1000 particles. The
    // process's running particle counter starts again at 0.
    explicit cEmitterLayerState(const cEmitterLayer& layer);
    // Plays another layer from here on, keeping time, particles and what is owed.
    void Reset(const cEmitterLayer& layer);

    // One frame: advances the layer's time by dt (wrapping when looping),
    // spawns at position (at most room particles), applies the controllers
    // and moves the particles, dropping the ones whose life is over.
    void Step(const cVector3& position, const cEmitterBasis& basis, float dt, bool loop, const cParticleColor& colour,
              size_t room);

    const cEmitterLayer* GetLayer() const { return m_layer; }

    // The layer's length (never below 0).
    float m_length = 0.0f;
    // Seconds into the layer, after this frame's step.
    float m_time = 0.0f;
    // This frame's step (after a wrap, the time past the wrap).
    float m_dt = 0.0f;
    // The layer-wide values the emitter controllers write.
    cEmitterParticle m_state;
    std::vector<cEmitterParticle> m_particles;
    // The quad of each particle, at the same index.
    std::vector<cParticleQuad> m_quads;
    // Particles owed: grows with the emission rate, spent by spawning.
    float m_emitCount = 0.0f;
    // 1 once the spawn box is in use.
    int m_useExtent = 0;
    // Half-size of the spawn box.
    cVector3 m_extent;
    // The life new particles take: the record's resting life until a life
    // controller gives one, then the last one it gave.
    float m_spawnLife = 0.0f;

private:
    void Spawn(const cVector3& position, size_t room);
    void InitRecord(const cEmitterLayer& layer);

    const cEmitterLayer* m_layer = nullptr;
};
