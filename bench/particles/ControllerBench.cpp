// One layer's particle controllers applied to 10,000 particles (size and
// spin along the particle's life, a colour fade, a velocity blended between
// two curves by the particle's persistent weight), against a plain loop that
// evaluates the same curves inline in one pass over the same particles.
//
// BM_ControllersOverPlainLoop reports the median ratio of alternating rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Ratio.h"
#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/particles/EmitterLayerState.h"
#include "engine/particles/ParticleControllerFamilies.h"
#include "engine/particles/ParticleControllerRegistry.h"

namespace {

// Runs four controllers one after the other, each over the whole particle set, while the baseline
// makes a single pass and evaluates all four curves for a particle at once. Particle ages never
// advance, so each round evaluates the same points on the curves. Size, spin and velocity are
// added to on each run, so the two sets drift apart when one side runs more often; Agree brings
// them level before it compares. That comparison is exact, so the baseline's arithmetic has to
// round just as the controllers' does.
constexpr int kParticles = 10000;

const std::vector<cScalarKey> kSizeKeys = {{0, 10}, {0.3f, 40}, {0.7f, 30}, {1, 0}};
const std::vector<cScalarKey> kSpinKeys = {{0, 0}, {1, 3}};
const std::vector<cColorKey> kColorKeys = {
    {{1, 1, 0.5f, 1}, 0}, {{1, 0.5f, 0.2f, 0.8f}, 0.5f}, {{0.3f, 0.1f, 0.1f, 0}, 1}};
// Two curves interleaved: keys come in pairs with equal times, the first of each pair for one
// curve and the second for the other. Velocity depends on this layout.
const std::vector<cVectorKey> kVelocityKeys = {
    {0, {-20, 60, 0}}, {0, {20, 90, 0}}, {0.5f, {-10, 30, 0}}, {0.5f, {10, 50, 0}}, {1, {0, 0, 0}}, {1, {0, 10, 0}}};

template <class Key>
std::unique_ptr<cParticleController> Make(int mode, int kind, const std::vector<Key>& keys) {
    // The key type must suit the mode and kind: the cast to a reference below throws when the
    // created controller takes other keys, and refused keys end the program.
    std::unique_ptr<cParticleController> c(cParticleControllerRegistry::Instance()->Create(mode, kind, false));
    std::string error;
    if (!dynamic_cast<cKeyedParticleController<Key>&>(*c).SetKeys(keys, error))
        std::abort();
    return c;
}

// The baseline's curve: the first key after t by binary search, then a lerp.
template <class Key>
inline const Key* Upper(const std::vector<Key>& keys, float t) {
    // A key exactly at t counts as passed, so the result is the key behind it. When no key lies
    // after t, the result is one past the last key and must not be read.
    return keys.data() +
           (std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; }) -
            keys.begin());
}
// Kept in this form on purpose of the exact comparison: a + f * (b - a) can round to a different
// float.
inline float Lerp(float a, float b, float f) { return (1.0f - f) * a + f * b; }
// Limits the value to 0..1 and cuts it down to one of 256 levels: 0.5 becomes 127.5, then 127, and
// comes back as about 0.498.
inline float Channel(float v) { return static_cast<float>(static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f)) / 255.0f; }

struct Bench {
    std::vector<std::unique_ptr<cParticleController>> controllers;
    cEmitterLayerState ours;
    std::vector<cEmitterParticle> baseline;
    float table[100];

    Bench() {
        // Seeded before anything else is built, so whatever is drawn from the generator repeats
        // from run to run.
        SeedRand(1234);
        controllers.push_back(Make(kModeParticleCurve, kParamSize, kSizeKeys));
        controllers.push_back(Make(kModeParticleCurve, kParamSpin, kSpinKeys));
        controllers.push_back(Make(kModeParticleCurve, kParamColor, kColorKeys));
        controllers.push_back(Make(kModeParticleCurvePairPersistent, kParamVelocity, kVelocityKeys));
        // The same 3 that Baseline adds to the seed when it picks a table entry; the two must
        // change together.
        controllers.back()->m_randomIndex = 3;
        for (int i = 0; i < 100; ++i)
            table[i] = ParticleRandomTableEntry(i);
        for (int i = 0; i < kParticles; ++i) {
            cEmitterParticle p;
            // Lives run from 1.0 to 4.6 and are never zero.
            p.m_life = 1.0f + static_cast<float>(i % 37) * 0.1f;
            // 7919 shares no factor with 1000, so neighbouring particles sit at scattered points
            // of their lives and a pass keeps switching between key intervals. The age stays below
            // the life: particle 1 is at 0.919 of its 1.1.
            p.m_age = p.m_life * static_cast<float>((i * 7919) % 1000) / 1000.0f;
            p.m_seed = static_cast<uint32_t>(i * 2);
            std::fill(std::begin(p.m_variant), std::end(p.m_variant), cEmitterParticle::kNoVariant);
            ours.m_particles.push_back(p);
        }
        baseline = ours.m_particles;
    }
    ~Bench() { SingletoneBase::DestroyAll(); }

    void Ours() {
        for (const auto& c : controllers)
            c->Apply(ours);
        benchmark::ClobberMemory();
    }

    void Baseline() {
        for (cEmitterParticle& p : baseline) {
            // Written as a negation so that a NaN life is skipped too, along with zero and
            // negative ones that would spoil the division.
            if (!(p.m_life > 0.0f))
                continue;
            const float t = p.m_age / p.m_life;
            p.m_size += Curve(kSizeKeys, t);
            p.m_spin += Curve(kSpinKeys, t);
            // The colour is replaced, while the other three values are added to.
            p.m_color = ColorCurve(t);
            p.m_velocity += Velocity(t, table[(p.m_seed + 3) % 100]);
        }
        benchmark::ClobberMemory();
    }

    static float Curve(const std::vector<cScalarKey>& keys, float t) {
        const cScalarKey* it = Upper(keys, t);
        if (it == keys.data())
            return it->value;
        if (it == keys.data() + keys.size())
            return keys.back().value;
        // Upper guarantees that the key before is at or before t and this one after it, so the
        // divisor is above zero. For size at t = 0.5 the keys are 0.3 and 0.7, f is 0.5, and the
        // value is 35.
        const float f = (t - it[-1].time) / (it->time - it[-1].time);
        return Lerp(it[-1].value, it->value, f);
    }
    static cParticleColor ColorCurve(float t) {
        const cColorKey* it = Upper(kColorKeys, t);
        if (it == kColorKeys.data())
            return it->value;
        if (it == kColorKeys.data() + kColorKeys.size())
            return kColorKeys.back().value;
        const float f = (t - it[-1].time) / (it->time - it[-1].time);
        const cParticleColor& a = it[-1].value;
        const cParticleColor& b = it->value;
        // Each channel is cut to its level after the blend, not before. Green at t = 0.25 blends
        // to 0.75 and ends as 191 / 255.
        return {Channel(Lerp(a.r, b.r, f)), Channel(Lerp(a.g, b.g, f)), Channel(Lerp(a.b, b.b, f)),
                Channel(Lerp(a.a, b.a, f))};
    }
    static cVector3 Velocity(float t, float w) {
        const auto& k = kVelocityKeys;
        // As paired keys share a time, the search passes both or neither, so this index is always
        // even.
        const size_t at = static_cast<size_t>(Upper(k, t) - k.data());
        auto mix = [](const cVector3& a, const cVector3& b, float f) {
            return cVector3(Lerp(a.x, b.x, f), Lerp(a.y, b.y, f), Lerp(a.z, b.z, f));
        };
        // At or past the last key time both curves rest on their final pair; the test also keeps
        // k[at + 1] below within the list.
        if (at + 1 >= k.size())
            return mix(k[k.size() - 2].value, k.back().value, w);
        if (at <= 1)
            return mix(k[0].value, k[1].value, w);
        // Each curve is blended along time first, then the two results by w. At t = 0.25 the index
        // is 2 and f is 0.5, giving (-15, 45, 0) and (15, 70, 0); a weight of 0.5 makes that (0,
        // 57.5, 0).
        const float f = (t - k[at - 1].time) / (k[at].time - k[at - 1].time);
        return mix(mix(k[at - 2].value, k[at].value, f), mix(k[at - 1].value, k[at + 1].value, f), w);
    }

    // Both sides start from the same particles and must end with the same values.
    bool Agree() {
        // Copied afresh each time, because earlier benchmarks may have run one side more often
        // than the other.
        baseline = ours.m_particles;
        Ours();
        Baseline();
        for (size_t i = 0; i < baseline.size(); ++i) {
            const cEmitterParticle& a = ours.m_particles[i];
            const cEmitterParticle& b = baseline[i];
            if (a.m_size != b.m_size || a.m_spin != b.m_spin || !(a.m_color == b.m_color) ||
                a.m_velocity != b.m_velocity)
                return false;
        }
        return true;
    }
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

void BM_Controllers(benchmark::State& state) {
    Bench& b = TheBench();
    if (!b.Agree()) {
        state.SkipWithError("the controllers and the plain loop disagree");
        return;
    }
    for (auto _ : state)
        b.Ours();
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_PlainLoop(benchmark::State& state) {
    // Makes no agreement check of its own; the two benchmarks that run the controllers do that.
    Bench& b = TheBench();
    for (auto _ : state)
        b.Baseline();
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_ControllersOverPlainLoop(benchmark::State& state) {
    Bench& b = TheBench();
    if (!b.Agree()) {
        state.SkipWithError("the controllers and the plain loop disagree");
        return;
    }
    bench::RunRatio(state, "particle controllers, 10,000 particles", 1.5, 20, [&b] { b.Ours(); }, [&b] { b.Baseline(); });
}

} // namespace

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Controllers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControllersOverPlainLoop)->Iterations(60)->Unit(benchmark::kMillisecond);
