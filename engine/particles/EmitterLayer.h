#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/particles/EmitterParticle.h"
#include "engine/particles/ParticleController.h"

class cStream;

// One layer of an emitter: the controllers that animate its emitter-state
// record over the layer's time, the controllers that animate each particle
// over its life, and what is worked out from them once at load so a frame
// only walks lists. Immutable once read; shared by every emitter of its
// resource.
class cEmitterLayer {
public:
    using ControllerList = std::vector<std::unique_ptr<cParticleController>>;
    // A particle keeps its alternative of a kind in a byte whose 255 means none.
    static constexpr size_t kMaxAlternatives = 255;

    // Reads both controller lists (every count checked against the bytes
    // left) and builds the index. False with the reason in error, the layer
    // then holding no controllers.
    bool Read(cStream& stream, std::string& error);
    // Writes the layer in the layout Read takes.
    bool Write(cStream& stream) const;

    // Takes a controller made and keyed elsewhere (the writer tool, tests);
    // BuildIndex must run once all are added.
    void AddEmitterController(std::unique_ptr<cParticleController> controller);
    void AddParticleController(std::unique_ptr<cParticleController> controller);
    // The length, the random indices of the persistent controllers and the
    // lists of alternatives per kind.
    void BuildIndex();

    // Gives the fields no controller animates their resting values.
    void InitState(cEmitterParticle& record) const;
    // Once per frame, before the controllers: clears the animated
    // accumulators, owes 100 particles a second when no controller sets the
    // rate, and takes the owner's colour.
    void PrepareState(cEmitterParticle& record, float& emitCount, float dt, const cParticleColor& colour) const;

    bool IsAnimated(int kind) const { return (m_animatedKinds >> kind & 1u) != 0; }
    // The groups of particle fields (ParticleFieldGroup) that controllers in
    // per-particle modes write; the others stay 0 in every particle.
    uint32_t GetParticleFields() const { return m_particleFields; }

    float GetLength() const { return m_length; }
    const ControllerList& GetEmitterControllers() const { return m_emitterControllers; }
    const ControllerList& GetParticleControllers() const { return m_particleControllers; }
    // The flagged particle controllers of a kind, in file order.
    const std::vector<const cParticleController*>& GetVariants(int kind) const { return m_variantLists[kind]; }

private:
    bool ReadControllers(cStream& stream, ControllerList& list, const char* what, std::string& error);
    void Clear();

    // Seconds: the latest key of the emitter controllers, never below 0.
    float m_length = 0.0f;
    ControllerList m_emitterControllers;
    ControllerList m_particleControllers;
    // Bit k: some controller of either list drives kind k.
    uint32_t m_animatedKinds = 0;
    uint32_t m_particleFields = 0;
    std::vector<const cParticleController*> m_variantLists[kParticleKindCount];
};
