#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/particles/EmitterParticle.h"

// The camera's axes, as the quads face it: the forward axis sorts the
// particles, the four corner directions span each quad.
struct cEmitterBasis {
    cVector3 forward;
    // -right - up, up - right, right + up, right - up: the last two are
    // exactly the first two negated, which the quads rely on.
    cVector3 corners[4];

    // From the camera's right, up and forward axes.
    static cEmitterBasis FromAxes(const cVector3& right, const cVector3& up, const cVector3& forward);
};

// Groups of a particle's accumulators. A layer whose per-particle
// controllers write none of a group's fields leaves them 0 in every
// particle; when the record's are 0 as well, moving the particles skips
// the group (no turn: no sine and cosine).
enum ParticleFieldGroup : uint32_t {
    kFieldsColour = 1,       // colour
    kFieldsOffset = 2,       // offset
    kFieldsVelocity = 4,     // velocity
    kFieldsAcceleration = 8, // acceleration and its scale
    kFieldsTurn = 16,        // angle, spin and spin acceleration
    kFieldsSize = 32,        // size
    kFieldsAll = 63,
};

// The group a parameter kind writes in a particle (0 for kinds that reach
// no particle).
uint32_t ParticleFieldGroupOf(int kind);

// Ages a particle by dt and builds its quad from its own values plus the
// record's, then clears its accumulators; false once its life is over.
bool AdvanceParticle(cEmitterParticle& p, cParticleQuad& quad, const cEmitterParticle& record,
                     const cEmitterBasis& basis, float dt);

// The same for every particle of a layer, whose own accumulators outside
// ownFields are 0; a particle whose life is over is replaced by the last
// one, which is advanced in its place.
void AdvanceParticles(std::vector<cEmitterParticle>& particles, std::vector<cParticleQuad>& quads,
                      const cEmitterParticle& record, const cEmitterBasis& basis, float dt, uint32_t ownFields);

// A particle as it is born: white, unmoved, no alternatives.
cEmitterParticle MakeFreshParticle();
// A quad as it is born: white, its texture coordinates set.
cParticleQuad MakeFreshQuad();
