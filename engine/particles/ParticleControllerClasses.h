#pragma once
// The controller classes of every (kind, mode) pair, made from one
// template: a kind's target below fixes its family (key type), where its
// value goes and how it combines; the mode fixes how the value is found.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "engine/math/MathUtils.h"
#include "engine/particles/EmitterLayerState.h"
#include "engine/particles/ParticleControllerFamilies.h"

namespace particle_targets {

template <class V>
struct FamilyOf;
template <>
struct FamilyOf<float> {
    using type = cScalarParticleController;
};
template <>
struct FamilyOf<cVector3> {
    using type = cVectorParticleController;
};
template <>
struct FamilyOf<cParticleColor> {
    using type = cColorParticleController;
};

// A field of the record (layer-wide modes) and of each matching particle
// (per-particle modes), added to.
template <auto Field>
struct AddTo {
    using Value = std::remove_reference_t<decltype(std::declval<cEmitterParticle&>().*Field)>;
    static constexpr bool kReachesParticles = true;
    static void Put(cEmitterParticle& p, const Value& v) { p.*Field += v; }
    template <int Mode>
    static void PutLayer(cEmitterLayerState& s, const Value& v) { Put(s.m_state, v); }
};

// One component of a vector field, added to.
template <cVector3 cEmitterParticle::*Field, int Component>
struct AddToComponent {
    using Value = float;
    static constexpr bool kReachesParticles = true;
    static void Put(cEmitterParticle& p, float v) { (p.*Field)[Component] += v; }
    template <int Mode>
    static void PutLayer(cEmitterLayerState& s, float v) { Put(s.m_state, v); }
};

// The colour is written, all four channels.
struct WriteColor {
    using Value = cParticleColor;
    static constexpr bool kReachesParticles = true;
    static void Put(cEmitterParticle& p, const cParticleColor& v) { p.m_color = v; }
    template <int Mode>
    static void PutLayer(cEmitterLayerState& s, const cParticleColor& v) { Put(s.m_state, v); }
};

// The kinds below act on the layer only; per particle they change nothing.
struct LayerOnly {
    static constexpr bool kReachesParticles = false;
    template <class V>
    static void Put(cEmitterParticle&, const V&) {}
};

// Particles owed: a rate per second on curves, a count per crossed event key.
struct EmitRate : LayerOnly {
    using Value = float;
    template <int Mode>
    static void PutLayer(cEmitterLayerState& s, float v) {
        s.m_emitCount += IsEventMode(Mode) ? v : v * s.m_dt;
    }
};

// The life new particles take, written into the record and kept as the
// life of the particles born from now on.
struct Life : LayerOnly {
    using Value = float;
    template <int Mode>
    static void PutLayer(cEmitterLayerState& s, float v) {
        s.m_state.m_life = v;
        s.m_spawnLife = v;
    }
};

// The half-size of the spawn box, written as magnitudes; turns the box on for good.
struct EmitExtent : LayerOnly {
    using Value = cVector3;
    template <int Mode>
    static void PutLayer(cEmitterLayerState& s, const cVector3& v) {
        s.m_extent = {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
        s.m_useExtent = 1;
    }
};

// The table of kinds: where each kind's value goes and how it combines.
template <int Kind>
struct KindTarget;
using P = cEmitterParticle;
// clang-format off
template <> struct KindTarget<kParamOffset> : AddTo<&P::m_offset> {};
template <> struct KindTarget<kParamVelocity> : AddTo<&P::m_velocity> {};
template <> struct KindTarget<kParamAcceleration> : AddTo<&P::m_acceleration> {};
template <> struct KindTarget<kParamAngle> : AddTo<&P::m_angle> {};
template <> struct KindTarget<kParamSpin> : AddTo<&P::m_spin> {};
template <> struct KindTarget<kParamSpinAcceleration> : AddTo<&P::m_spinAcceleration> {};
template <> struct KindTarget<kParamAccelerationScale> : AddTo<&P::m_accelerationScale> {};
template <> struct KindTarget<kParamSize> : AddTo<&P::m_size> {};
template <> struct KindTarget<kParamColor> : WriteColor {};
template <> struct KindTarget<kParamEmitRate> : EmitRate {};
template <> struct KindTarget<kParamLife> : Life {};
template <> struct KindTarget<kParamOffsetX> : AddToComponent<&P::m_offset, 0> {};
template <> struct KindTarget<kParamOffsetY> : AddToComponent<&P::m_offset, 1> {};
template <> struct KindTarget<kParamOffsetZ> : AddToComponent<&P::m_offset, 2> {};
template <> struct KindTarget<kParamVelocityX> : AddToComponent<&P::m_velocity, 0> {};
template <> struct KindTarget<kParamVelocityY> : AddToComponent<&P::m_velocity, 1> {};
template <> struct KindTarget<kParamVelocityZ> : AddToComponent<&P::m_velocity, 2> {};
template <> struct KindTarget<kParamAccelerationX> : AddToComponent<&P::m_acceleration, 0> {};
template <> struct KindTarget<kParamAccelerationY> : AddToComponent<&P::m_acceleration, 1> {};
template <> struct KindTarget<kParamAccelerationZ> : AddToComponent<&P::m_acceleration, 2> {};
template <> struct KindTarget<kParamEmitExtent> : EmitExtent {};
// clang-format on

} // namespace particle_targets

// The controller of one (kind, mode) pair.
template <int Kind, int Mode>
class cParticleControllerOf final
    : public particle_targets::FamilyOf<typename particle_targets::KindTarget<Kind>::Value>::type {
    using Target = particle_targets::KindTarget<Kind>;
    using Family = typename particle_targets::FamilyOf<typename Target::Value>::type;

public:
    explicit cParticleControllerOf(bool isVariant) : Family(Kind, Mode, isVariant) {}

    void Apply(cEmitterLayerState& state) const override {
        const auto* keys = this->m_keys.data();
        const size_t n = this->m_keys.size();
        if (n < MinKeyCount(Mode))
            return;
        if constexpr (IsParticleMode(Mode))
            ApplyToParticles(state, keys, n);
        else if constexpr (IsEventMode(Mode))
            ApplyEvent(state, keys, n);
        else if constexpr (Mode == kModeCurve)
            Target::template PutLayer<Mode>(state, EvalCurve(keys, n, state.m_time));
        else
            Target::template PutLayer<Mode>(state, EvalBlendedCurve(keys, n, state.m_time, LayerWeight(state)));
    }

private:
    using Key = typename Family::KeyType;

    // The weight of the layer-wide two-curve modes.
    float LayerWeight(const cEmitterLayerState& state) const {
        return IsPersistentMode(Mode) ? ParticleRandom(state.m_state, this->m_randomIndex) : RandomFloat();
    }

    void ApplyEvent(cEmitterLayerState& state, const Key* keys, size_t n) const {
        // The fresh weight is drawn on every call, crossed key or not.
        const float fresh = Mode == kModeEventPairFresh ? RandomFloat() : 0.0f;
        const ptrdiff_t at = FindEventKey(keys, n, state.m_time, state.m_dt);
        if (at < 0)
            return;
        if constexpr (Mode == kModeEvent) {
            Target::template PutLayer<Mode>(state, keys[at].value);
        } else {
            // Pairs share their time, so the crossed key is the first of its pair.
            if (static_cast<size_t>(at) + 1 >= n)
                return;
            const float w = Mode == kModeEventPairFresh ? fresh : LayerWeight(state);
            Target::template PutLayer<Mode>(state, LerpValue(keys[at].value, keys[at + 1].value, w));
        }
    }

    void ApplyToParticles(cEmitterLayerState& state, const Key* keys, size_t n) const {
        // Kinds that never reach a particle still draw their fresh weights,
        // so the shared generator advances as for every other kind.
        if constexpr (!Target::kReachesParticles && Mode != kModeParticleCurvePairFresh)
            return;
        // A single key (two for a pair) reads the same at every age: no
        // division per particle. Otherwise short curves are read from a copy
        // on the stack: the stores into the particles cannot change it, so
        // its keys stay in registers.
        constexpr size_t kLocal = 4;
        if (n <= kLocal) {
            Key local[kLocal];
            std::copy(keys, keys + n, local);
            if (n == MinKeyCount(Mode))
                ParticleLoop<true>(state, local, n);
            else
                ParticleLoop<false>(state, local, n);
        } else {
            ParticleLoop<false>(state, keys, n);
        }
    }

    template <bool Flat>
    void ParticleLoop(cEmitterLayerState& state, const Key* keys, size_t n) const {
        const int variant = this->m_variantIndex;
        const bool every = this->m_everyParticle;
        const size_t count = Flat ? MinKeyCount(Mode) : n;
        for (cEmitterParticle& p : state.m_particles) {
            if (!(p.m_life > 0.0f) || (!every && p.m_variant[Kind] != variant))
                continue;
            if constexpr (!Target::kReachesParticles) {
                RandomFloat();
                continue;
            }
            const float t = Flat ? 0.0f : p.m_age / p.m_life;
            if constexpr (Mode == kModeParticleCurve)
                Target::Put(p, EvalCurve(keys, count, t));
            else if constexpr (Mode == kModeParticleCurvePairPersistent)
                Target::Put(p, EvalBlendedCurve(keys, count, t, ParticleRandom(p, this->m_randomIndex)));
            else
                Target::Put(p, EvalBlendedCurve(keys, count, t, RandomFloat()));
        }
    }
};
