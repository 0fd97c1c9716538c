#pragma once
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/particles/EmitterParticle.h"

// What the particle controllers of one layer read and write each frame: the
// layer's time and step, its emitter-state record, its particles and its
// emission fields.
class cEmitterLayerState {
public:
    cEmitterLayerState() = default;

    // Seconds into the layer, after this frame's step.
    float m_time = 0.0f;
    // This frame's step (after a wrap, the time past the wrap).
    float m_dt = 0.0f;
    // The layer-wide values the emitter controllers write.
    cEmitterParticle m_state;
    std::vector<cEmitterParticle> m_particles;
    // Particles owed: grows with the emission rate, spent by spawning.
    float m_emitCount = 0.0f;
    // 1 once the spawn box is in use.
    int m_useExtent = 0;
    // Half-size of the spawn box.
    cVector3 m_extent;
};
