#include "engine/particles/ParticleController.h"

#include "engine/math/MathUtils.h"

// Written only while the registry is being made (under its creation lock,
// before any controller exists) and read afterwards. It outlives the
// registry, so controllers still held at exit read valid weights.
float particle_random_detail::g_table[kParticleRandomTableSize];

void FillParticleRandomTable() {
    for (float& entry : particle_random_detail::g_table)
        entry = RandomFloat();
}

float ParticleRandomTableEntry(int i) {
    return particle_random_detail::g_table[static_cast<unsigned>(i) % kParticleRandomTableSize];
}
