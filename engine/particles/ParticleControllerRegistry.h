#pragma once
#include <array>

#include "engine/core/Singleton.h"
#include "engine/particles/EmitterParticle.h"
#include "engine/particles/ParticleController.h"

// Makes particle controllers by mode and parameter kind. Every pair of mode
// 0..8 and kind 0..20 has a class; nothing else does.
//
// Threads: the loading thread and the main thread may both read emitter
// files, so Instance creates the registry under a lock, and filling the
// persistent random table is part of that creation. The registry is not
// changed afterwards; Create may be called from any thread.
class cParticleControllerRegistry : public Singletone<cParticleControllerRegistry> {
    friend class Singletone<cParticleControllerRegistry>;

public:
    using Factory = cParticleController* (*)(bool isVariant);

    // The registry, made on the first call: the random table is drawn from
    // the process's generator, then the factories are registered.
    static cParticleControllerRegistry* Instance();

    // A new controller of the pair with the flag, no keys, random index 0 and
    // variant index 255, owned by the caller; null for a pair outside the
    // ranges or when memory runs out. Logs nothing: the caller knows the file.
    cParticleController* Create(int mode, int kind, bool isVariant) const;

private:
    cParticleControllerRegistry();

    std::array<std::array<Factory, kParticleKindCount>, kParticleModeCount> m_factories{};
};
