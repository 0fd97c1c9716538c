#pragma once
#include <cstdint>
#include <string>

#include "engine/particles/EmitterParticle.h"

class cEmitterLayerState;
class cStream;

// At which time a controller reads its curve, whether it blends two curves
// by a random weight, and whether the result goes into the layer's
// emitter-state record once per frame or into every matching particle.
// The numbers are stored in emitter files.
enum ParticleControllerMode : int32_t {
    // Layer time; one curve.
    kModeCurve = 0,
    // Layer time; two curves blended by the layer record's persistent random weight.
    kModeCurvePairPersistent = 1,
    // Layer time; two curves blended by a fresh random weight every frame.
    kModeCurvePairFresh = 2,
    // The key the last step crossed, if any.
    kModeEvent = 3,
    // The key pair the last step crossed, blended by the record's persistent weight.
    kModeEventPairPersistent = 4,
    // The same with a fresh weight, drawn every frame whether a key is crossed or not.
    kModeEventPairFresh = 5,
    // Each particle's age / life; one curve.
    kModeParticleCurve = 6,
    // Each particle's age / life; two curves blended by the particle's persistent weight.
    kModeParticleCurvePairPersistent = 7,
    // Each particle's age / life; two curves blended by a fresh weight per particle.
    kModeParticleCurvePairFresh = 8,
};
constexpr int kParticleModeCount = 9;

constexpr bool IsParticleMode(int mode) { return mode >= kModeParticleCurve; }
constexpr bool IsEventMode(int mode) { return mode >= kModeEvent && mode <= kModeEventPairFresh; }
// The modes whose keys hold two interleaved curves.
constexpr bool IsTwoCurveMode(int mode) { return mode % 3 != 0; }
// The modes that read the persistent random table.
constexpr bool IsPersistentMode(int mode) { return mode % 3 == 1; }

// One animated parameter of an emitter layer: a key curve read as its mode
// says, combined into the field its parameter kind names. Controllers are
// made by cParticleControllerRegistry, read their keys once and are shared,
// unchanged, by every emitter of their resource; Apply keeps no state, so
// apart from the fresh random draws the same state gives the same result.
class cParticleController {
public:
    static constexpr int32_t kNoVariant = 255;

    cParticleController(int32_t kind, int32_t mode, bool isVariant)
        : m_kind(kind), m_mode(mode), m_isVariant(isVariant) {}
    virtual ~cParticleController() = default;
    cParticleController(const cParticleController&) = delete;
    cParticleController& operator=(const cParticleController&) = delete;

    // Evaluates the curve for this frame and puts the value into the
    // state's record, its emission fields or its matching particles. A
    // controller whose keys did not load changes nothing.
    virtual void Apply(cEmitterLayerState& state) const = 0;
    // Reads the keys in the emitter file's layout. False, with the keys left
    // empty and the reason in error, when the stream ends inside them or they
    // break the rules of the mode (times that descend or are not finite, an
    // empty curve, two-curve keys that do not pair up).
    virtual bool Load(cStream& stream, std::string& error) = 0;
    // Writes the keys in the layout Load reads.
    virtual bool Save(cStream& stream) const = 0;
    // Reads keys in the editing layout (angles in degrees, vectors as three
    // channel curves, colours as packed words); checked as Load checks.
    virtual bool Import(cStream& stream, std::string& error) = 0;
    // The largest key time (0 without keys).
    virtual float GetLength() const = 0;
    virtual size_t GetKeyCount() const = 0;

    int32_t GetKind() const { return m_kind; }
    int32_t GetMode() const { return m_mode; }
    bool IsVariant() const { return m_isVariant; }

    // Offset into the persistent random table; numbered by the layer for
    // the controllers that read it.
    int32_t m_randomIndex = 0;
    // The controller's alternative number within its kind, set by the layer
    // for flagged particle controllers. Per-particle modes act only on the
    // particles whose variant byte of this kind equals it.
    int32_t m_variantIndex = kNoVariant;
    // Set by the layer when no particle can have an alternative of the
    // controller's kind and the controller is not one: every living
    // particle matches, and the per-particle modes need not look.
    bool m_everyParticle = false;

protected:
    int32_t m_kind;
    int32_t m_mode;
    bool m_isVariant;
};

// The 100 weights of the persistent random table, drawn from the process's
// generator; the registry fills it once, before any controller exists.
constexpr int kParticleRandomTableSize = 100;
void FillParticleRandomTable();
float ParticleRandomTableEntry(int i);

namespace particle_random_detail {
// Written only while the registry is made, read afterwards.
extern float g_table[kParticleRandomTableSize];
} // namespace particle_random_detail

// The persistent random weight of a record: entry (seed + index) mod 100 of
// the table the registry fills when it is made.
inline float ParticleRandom(const cEmitterParticle& record, int32_t index) {
    return particle_random_detail::g_table[(record.m_seed + static_cast<uint32_t>(index)) % kParticleRandomTableSize];
}
