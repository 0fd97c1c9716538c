#pragma once
#include <cstdint>

#include "engine/math/Vector3.h"

// The parameter kinds a particle controller drives; the numbers are stored
// in emitter files.
enum ParticleParameterKind : int32_t {
    kParamOffset = 0,
    kParamVelocity = 1,
    kParamAcceleration = 2,
    kParamAngle = 3,
    kParamSpin = 4,
    kParamSpinAcceleration = 5,
    kParamAccelerationScale = 6,
    kParamSize = 7,
    kParamColor = 8,
    kParamEmitRate = 9,
    kParamLife = 10,
    kParamOffsetX = 11,
    kParamOffsetY = 12,
    kParamOffsetZ = 13,
    kParamVelocityX = 14,
    kParamVelocityY = 15,
    kParamVelocityZ = 16,
    kParamAccelerationX = 17,
    kParamAccelerationY = 18,
    kParamAccelerationZ = 19,
    kParamEmitExtent = 20,
};
constexpr int kParticleKindCount = 21;

// Red, green, blue and alpha in 0..1.
struct cParticleColor {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    bool operator==(const cParticleColor&) const = default;
};

// The channel-wise minimum: how a particle's colour meets its layer's.
inline cParticleColor ColorMin(const cParticleColor& x, const cParticleColor& y) {
    return {x.r < y.r ? x.r : y.r, x.g < y.g ? x.g : y.g, x.b < y.b ? x.b : y.b, x.a < y.a ? x.a : y.a};
}

// One corner of a particle's quad, as the vertex buffer takes it (XYZ, DIFFUSE, TEX1).
struct cParticleVertex {
    float x, y, z;
    uint32_t argb;
    float u, v;
};
static_assert(sizeof(cParticleVertex) == 24);

// A particle's camera-facing quad, built as it moves and copied unchanged
// into the vertex buffer.
struct cParticleQuad {
    cParticleVertex corners[4];
};

// A living particle, and also the layout of each layer's emitter-state
// record that the layer-wide controllers write. The animated fields (offset
// to acceleration scale, colour) are accumulators: cleared every frame and
// then filled by the controllers; a particle's effective value is its own
// plus the record's (colour: the channel-wise minimum of the two). Its quad
// is kept beside it (cEmitterLayerState::m_quads), so the passes of the
// controllers over the particles stream only what they read.
struct cEmitterParticle {
    cVector3 m_offset;
    cVector3 m_velocity;
    cVector3 m_acceleration;
    cVector3 m_origin;
    float m_angle = 0.0f;
    float m_spin = 0.0f;
    float m_spinAcceleration = 0.0f;
    float m_size = 0.0f;
    float m_accelerationScale = 0.0f;
    float m_life = 0.0f;
    float m_age = 0.0f;
    cParticleColor m_color;
    // Per kind, the particle's alternative among the layer's flagged
    // controllers of that kind; kNoVariant when the kind has none.
    uint8_t m_variant[kParticleKindCount] = {};
    // Distance along the camera's forward axis; draws go farthest first.
    float m_depth = 0.0f;
    // Picks the particle's row of the persistent random table.
    uint32_t m_seed = 0;

    static constexpr uint8_t kNoVariant = 255;
};
