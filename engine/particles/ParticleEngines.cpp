#include "engine/particles/ParticleEngines.h"

#include "engine/particles/EmitterResource.h"
#include "engine/particles/GameEmitter.h"
#include "engine/particles/GameParticleSystem.h"
#include "engine/particles/ParticleResource.h"
#include "engine/scene/ParticleObjectTypes.h"

// Registers the two resource types first, then hands over the object makers, the particle system's
// before the emitter's.
void RegisterParticleEngines() {
    RegisterParticleResource();
    RegisterEmitterResource();
    SetParticleObjectFactories(&cGameParticleSystem::Create, &cGameEmitter::Create);
}
