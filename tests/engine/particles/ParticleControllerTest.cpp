// Particle controllers: the nine modes on one kind, where each of the 21
// kinds puts its value, the registry's pairs, the checks of loaded keys,
// the curve evaluation's edge cases, the editing form and the file form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/BinaryStream.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/Random.h"
#include "engine/math/MathUtils.h"
#include "tests/engine/particles/ParticleTestSupport.h"

using particletest::Make;
using particletest::SameState;

namespace {

// The tests build controllers through the registry or Make, run them on hand-made layer states,
// and compare the result with values worked out in the test. Random weights come from two places:
// numbers fixed when the registry is created after seeding with this value, and numbers drawn
// during Apply. The fixture therefore seeds first and creates the registry second, and a test can
// recompute a weight by replaying the right seed. Key lists then take three further routes,
// through Load, Import and Save, where both the accepted keys and the state left by a failure are
// checked.
constexpr unsigned kTableSeed = 4242;
// Differs from the table seed, so a weight read from the registry's stored numbers cannot pass for
// one drawn during the call.
constexpr unsigned kFreshSeed = 977;

class ParticleControllerTest : public testing::Test {
protected:
    // The order matters: the old registry must go before the seeding, and the new one must be
    // created right after it. A draw in between would shift the stored weights, and
    // Draw(kTableSeed, i) would no longer give weight i.
    void SetUp() override {
        SingletoneBase::DestroyAll();
        SeedRand(kTableSeed);
        cParticleControllerRegistry::Instance();
    }
    // Removes the registry with its seeded weights and puts the generator back to seed 1, so later
    // tests do not depend on what ran here.
    void TearDown() override {
        SingletoneBase::DestroyAll();
        SeedRand(1);
    }
    // Draw i (from 0) of the generator after seeding it; reseeds the generator.
    static float Draw(unsigned seed, int i) {
        // Replays the sequence from its start, so i = 0 takes one number and i = 9 takes ten,
        // returning the last. The caller must seed again afterwards if it relies on the
        // generator's position.
        SeedRand(seed);
        float v = 0.0f;
        for (int k = 0; k <= i; ++k)
            v = RandomFloat();
        return v;
    }
};

// Builds a particle with no alternative chosen for its parameters, which is what lets an unflagged
// controller act on it. Fields not set here keep the defaults of cEmitterParticle, and the tests
// count on a size and spin of 0.
cEmitterParticle Particle(float age, float life, uint32_t seed) {
    cEmitterParticle p;
    p.m_age = age;
    p.m_life = life;
    p.m_seed = seed;
    for (uint8_t& v : p.m_variant)
        v = cEmitterParticle::kNoVariant;
    return p;
}

// Keys of kind 7 (size) for each mode: one curve 10, 30, 50 at 0, 0.5, 1;
// curve B of the two-curve modes is curve A plus 100; events at 0.25 and 0.5.
std::vector<cScalarKey> SizeKeys(int mode) {
    // The single event mode is picked out first, so the next branch is left with the paired event
    // modes. The event branches stand before the two-curve one so that a paired event mode gets
    // event keys even where IsTwoCurveMode holds for it too.
    if (mode == kModeEvent)
        return {{0.25f, 5}, {0.5f, 7}};
    // Pairs lie next to each other, A before B, with the same time. Even places therefore form
    // curve A and odd places curve B, as Load also demands.
    if (IsEventMode(mode))
        return {{0.25f, 5}, {0.25f, 105}, {0.5f, 7}, {0.5f, 107}};
    if (IsTwoCurveMode(mode))
        return {{0, 10}, {0, 110}, {0.5f, 30}, {0.5f, 130}, {1, 50}, {1, 150}};
    return {{0, 10}, {0.5f, 30}, {1, 50}};
}

} // namespace

// Runs a size controller in its mode's time and checks three things: the value written, the target
// it went to, and how many random numbers the call used up.
TEST_F(ParticleControllerTest, EveryModeReadsItsTimeBlendsAndActsOnItsTarget) {
    struct Case {
        int mode;
        float time; // layer time, or the particle's age / life (life 4)
        float dt;
        bool acts;
        float a, b; // curve A and curve B at that time
        int draws;  // fresh random draws of the call
    };
    // Curves interpolate and hold their end values: at 0.25 the value is 10 + (30 - 10) * 0.25 /
    // 0.5 = 20, at -1 it is 10 and at 2 it is 50. Events look at the step just taken: time 0.5
    // with dt 0.5 covers (0, 0.5], which holds the keys at 0.25 and 0.5, and the first gives 5.
    // Time 0.9 with dt 0.1 covers (0.8, 0.9], which holds none.
    const Case cases[] = {
        {kModeCurve, -1.0f, 0.1f, true, 10, 0, 0},
        {kModeCurve, 0.25f, 0.1f, true, 20, 0, 0},
        {kModeCurve, 0.5f, 0.1f, true, 30, 0, 0},
        {kModeCurve, 2.0f, 0.1f, true, 50, 0, 0},
        {kModeCurvePairPersistent, 0.75f, 0.1f, true, 40, 140, 0},
        {kModeCurvePairPersistent, -1.0f, 0.1f, true, 10, 110, 0},
        {kModeCurvePairPersistent, 3.0f, 0.1f, true, 50, 150, 0},
        {kModeCurvePairFresh, 0.25f, 0.1f, true, 20, 120, 1},
        {kModeEvent, 0.25f, 0.25f, true, 5, 0, 0},
        {kModeEvent, 0.5f, 0.25f, true, 7, 0, 0},   // the key at t - dt does not act again
        {kModeEvent, 0.75f, 0.25f, false, 0, 0, 0}, // nothing in (0.5, 0.75]
        {kModeEvent, 0.5f, 0.5f, true, 5, 0, 0},    // two keys crossed: only the first acts
        {kModeEvent, 0.25f, 0.0f, false, 0, 0, 0},  // no step, no event
        {kModeEventPairPersistent, 0.5f, 0.1f, true, 7, 107, 0},
        {kModeEventPairPersistent, 0.9f, 0.1f, false, 0, 0, 0},
        {kModeEventPairFresh, 0.3f, 0.1f, true, 5, 105, 1},
        {kModeEventPairFresh, 0.9f, 0.1f, false, 0, 0, 1}, // draws even without an event
        {kModeParticleCurve, 0.25f, 0.1f, true, 20, 0, 0},
        {kModeParticleCurve, 0.75f, 0.1f, true, 40, 0, 0},
        {kModeParticleCurvePairPersistent, 0.75f, 0.1f, true, 40, 140, 0},
        {kModeParticleCurvePairFresh, 0.25f, 0.1f, true, 20, 120, 1},
    };
    constexpr int kRandomIndex = 2;
    // The two seeds differ so that the weight shows whose seed was used: the layer record leads to
    // place 7 + 2 = 9 of the stored weights, the particle to 13 + 2 = 15.
    constexpr uint32_t kRecordSeed = 7, kParticleSeed = 13;
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.time));
        auto controller = Make(c.mode, kParamSize, SizeKeys(c.mode));
        ASSERT_NE(controller, nullptr);
        controller->m_randomIndex = kRandomIndex;
        const bool perParticle = IsParticleMode(c.mode);
        float w = 0.0f;
        // A persistent mode looks its weight up by seed plus random index, modulo 100, so the same
        // particle keeps its weight from call to call. A fresh mode takes the next number of the
        // generator instead. One-curve modes leave w at 0 and do not use it.
        if (IsPersistentMode(c.mode))
            w = Draw(kTableSeed, ((perParticle ? kParticleSeed : kRecordSeed) + kRandomIndex) % 100);
        else if (IsTwoCurveMode(c.mode))
            w = Draw(kFreshSeed, 0);
        // Works out in advance what the generator returns after the expected number of draws. With
        // draws = 1 one number is skipped and the second is remembered, so a call that draws too
        // few or too many shows up in the comparison below.
        SeedRand(kFreshSeed);
        for (int i = 0; i < c.draws; ++i)
            Rand();
        const int nextDraw = Rand();

        cEmitterLayerState state;
        // For particle modes the layer time stays 0, where the curve would give 10. A controller
        // that read the layer's clock instead of the particle's age would thus miss the expected
        // 20 or 40.
        state.m_time = perParticle ? 0.0f : c.time;
        state.m_dt = c.dt;
        state.m_state.m_seed = kRecordSeed;
        // With a life of 4, an age of 4 * time makes age / life equal to the time in the table:
        // 0.75 becomes age 3, and 3 / 4 = 0.75.
        state.m_particles.push_back(Particle(c.time * 4.0f, 4.0f, kParticleSeed));
        // Seeded again because the expected weight and nextDraw were taken from the same
        // generator; Apply has to start at the beginning of that sequence.
        SeedRand(kFreshSeed);
        controller->Apply(state);
        EXPECT_EQ(Rand(), nextDraw) << "the call made another number of fresh draws";

        // The weight is the share of curve B: w = 0 gives A, w = 1 gives B. Since B is A + 100, a
        // pair at 20 and 120 with w = 0.3 would give 50. An event that does not act leaves the
        // size at its starting 0.
        const float want = !c.acts ? 0.0f : IsTwoCurveMode(c.mode) ? (1.0f - w) * c.a + w * c.b : c.a;
        EXPECT_FLOAT_EQ(perParticle ? state.m_particles[0].m_size : state.m_state.m_size, want);
        EXPECT_EQ(perParticle ? state.m_state.m_size : state.m_particles[0].m_size, 0.0f) << "the other target";
    }
}

// Four particles separate the conditions: no alternative, a seed 100 higher, alternative 1, and
// alternative 1 with a life of 0. Age 1 of life 4 reads the size curve at 0.25, which is 20.
TEST_F(ParticleControllerTest, ParticleModesActOnLivingParticlesOfTheirVariant) {
    auto plain = Make(kModeParticleCurve, kParamSize, SizeKeys(kModeParticleCurve));
    auto second = Make(kModeParticleCurve, kParamSize, SizeKeys(kModeParticleCurve), true);
    // The flag passed to Make turns the controller into an alternative, and this index says which
    // one: it acts on particles whose entry for the same parameter kind holds 1.
    second->m_variantIndex = 1;
    auto persistent = Make(kModeParticleCurvePairPersistent, kParamSpin,
                           std::vector<cScalarKey>{{0, 0}, {0, 100}});

    cEmitterLayerState state;
    state.m_particles = {Particle(1, 4, 13), Particle(1, 4, 113), Particle(1, 4, 13), Particle(1, 0, 13)};
    // The choice is stored per parameter kind. Setting the size entry leaves the spin entry
    // without an alternative, so the unflagged spin controller still applies to this particle.
    state.m_particles[2].m_variant[kParamSize] = 1;
    state.m_particles[3].m_variant[kParamSize] = 1;
    plain->Apply(state);
    second->Apply(state);
    // The second call shows that size adds up, 20 + 20 = 40. A controller that overwrote the size
    // would leave 20.
    second->Apply(state);
    persistent->Apply(state);

    const auto& p = state.m_particles;
    EXPECT_FLOAT_EQ(p[0].m_size, 20.0f) << "the unflagged controller, on a particle without an alternative";
    EXPECT_FLOAT_EQ(p[1].m_size, 20.0f);
    EXPECT_FLOAT_EQ(p[2].m_size, 40.0f) << "alternative 1, twice, and not the unflagged one";
    EXPECT_EQ(p[3].m_size, 0.0f) << "a particle without life is left alone";
    // Curve A is 0 and curve B is 100, so the spin is the weight times 100. The random index is
    // still 0, hence place 13, and seed 113 lands there too because 113 % 100 = 13.
    EXPECT_FLOAT_EQ(p[0].m_spin, Draw(kTableSeed, 13) * 100.0f);
    EXPECT_EQ(p[0].m_spin, p[1].m_spin) << "seeds 100 apart read the same weight";
}

// Starts from a state whose fields already hold distinct values, applies one controller, and
// compares the whole state with a copy changed by hand. This shows whether a kind adds or
// replaces, and catches a write to a neighbouring field.
TEST_F(ParticleControllerTest, EveryKindPutsItsValueIntoItsFieldByItsRule) {
    using State = cEmitterLayerState;
    using Record = cEmitterParticle;
    const float kS = 2.5f;
    // The negative y is there for the emit extent, which is expected as (1, 2, 3): its sign is
    // dropped, while offset, velocity and acceleration add the vector as it stands.
    const cVector3 kV(1, -2, 3);
    const cParticleColor kC{0.2f, 0.4f, 0.6f, 0.8f};
    struct Case {
        int kind;
        // What the value does to a record (layer modes) or particle (particle modes).
        std::function<void(Record&)> record;
        // What it does to the layer's own fields in mode 0.
        std::function<void(State&)> layer;
    };
    // Motion, angle and size kinds add to the field, colour and life replace it. Colour ends at
    // 0.2, 0.4, 0.6, 0.8 whatever the 0.9 before it. Life goes to two places, the layer's record
    // and the life given to new particles.
    const Case cases[] = {
        {kParamOffset, [&](Record& r) { r.m_offset += kV; }, nullptr},
        {kParamVelocity, [&](Record& r) { r.m_velocity += kV; }, nullptr},
        {kParamAcceleration, [&](Record& r) { r.m_acceleration += kV; }, nullptr},
        {kParamAngle, [&](Record& r) { r.m_angle += kS; }, nullptr},
        {kParamSpin, [&](Record& r) { r.m_spin += kS; }, nullptr},
        {kParamSpinAcceleration, [&](Record& r) { r.m_spinAcceleration += kS; }, nullptr},
        {kParamAccelerationScale, [&](Record& r) { r.m_accelerationScale += kS; }, nullptr},
        {kParamSize, [&](Record& r) { r.m_size += kS; }, nullptr},
        {kParamColor, [&](Record& r) { r.m_color = kC; }, nullptr},
        {kParamEmitRate, nullptr, [&](State& s) { s.m_emitCount += kS * s.m_dt; }},
        {kParamLife, nullptr, [&](State& s) { s.m_state.m_life = s.m_spawnLife = kS; }},
        {kParamOffsetX, [&](Record& r) { r.m_offset.x += kS; }, nullptr},
        {kParamOffsetY, [&](Record& r) { r.m_offset.y += kS; }, nullptr},
        {kParamOffsetZ, [&](Record& r) { r.m_offset.z += kS; }, nullptr},
        {kParamVelocityX, [&](Record& r) { r.m_velocity.x += kS; }, nullptr},
        {kParamVelocityY, [&](Record& r) { r.m_velocity.y += kS; }, nullptr},
        {kParamVelocityZ, [&](Record& r) { r.m_velocity.z += kS; }, nullptr},
        {kParamAccelerationX, [&](Record& r) { r.m_acceleration.x += kS; }, nullptr},
        {kParamAccelerationY, [&](Record& r) { r.m_acceleration.y += kS; }, nullptr},
        {kParamAccelerationZ, [&](Record& r) { r.m_acceleration.z += kS; }, nullptr},
        {kParamEmitExtent, nullptr, [](State& s) { s.m_extent = {1, 2, 3}, s.m_useExtent = 1; }},
    };
    // Ties the table to the number of kinds, so adding a kind without describing its effect here
    // stops the test.
    ASSERT_EQ(std::size(cases), size_t(kParticleKindCount));

    State start;
    start.m_time = 0.5f;
    start.m_dt = 0.5f;
    start.m_emitCount = 7.0f;
    Record& r = start.m_state;
    r.m_offset = {10, 20, 30};
    r.m_velocity = {40, 50, 60};
    r.m_acceleration = {70, 80, 90};
    r.m_angle = 1, r.m_spin = 2, r.m_spinAcceleration = 3, r.m_size = 4, r.m_accelerationScale = 5, r.m_life = 6;
    r.m_color = {0.9f, 0.9f, 0.9f, 0.9f};
    // The particle begins as a copy of the layer record but gets its own offset, size and life.
    // The same addition then gives different results, 4 + 2.5 = 6.5 in the record and 11 + 2.5 =
    // 13.5 in the particle.
    Record p = r;
    p.m_offset = {-1, -2, -3};
    p.m_size = 11;
    p.m_life = 8;
    p.m_age = 2;
    for (uint8_t& v : p.m_variant)
        v = cEmitterParticle::kNoVariant;
    start.m_particles.push_back(p);

    // A key at 0.5 holds the value at every time, and the step from 0 to 0.5 crosses it.
    auto constant = [&](int mode, int kind) -> std::unique_ptr<cParticleController> {
        // The key type must fit the class made for the kind: a colour, a vector for the first
        // three kinds and the extent, a scalar otherwise. Mind the field order: a colour key lists
        // its value before its time, the other two the time first.
        if (kind == kParamColor)
            return Make(mode, kind, std::vector<cColorKey>{{kC, 0.5f}});
        if (kind <= kParamAcceleration || kind == kParamEmitExtent)
            return Make(mode, kind, std::vector<cVectorKey>{{0.5f, kV}});
        return Make(mode, kind, std::vector<cScalarKey>{{0.5f, kS}});
    };
    for (const Case& c : cases) {
        for (int mode : {kModeCurve, kModeEvent, kModeParticleCurve}) {
            SCOPED_TRACE("kind " + std::to_string(c.kind) + " mode " + std::to_string(mode));
            auto controller = constant(mode, c.kind);
            ASSERT_NE(controller, nullptr);
            State want = start;
            if (!IsParticleMode(mode) && c.record)
                c.record(want.m_state);
            // Kinds that belong to the layer itself have no record function, so in a particle mode
            // the expected state stays equal to the start: emit rate, life and extent do nothing
            // there.
            if (IsParticleMode(mode) && c.record)
                c.record(want.m_particles[0]);
            if (mode == kModeCurve && c.layer)
                c.layer(want);
            // An emit rate is a rate on a curve but a number of particles on an event. From 7, the
            // curve gives 7 + 2.5 * 0.5 = 8.25 and the event 7 + 2.5 = 9.5. The cast to void makes
            // both branches of the conditional the same type, as the language requires.
            if (mode == kModeEvent && c.layer)
                c.kind == kParamEmitRate ? void(want.m_emitCount += kS) : c.layer(want);
            State got = start;
            controller->Apply(got);
            EXPECT_TRUE(SameState(got, want));
        }
    }
}

TEST_F(ParticleControllerTest, TheRegistryMakesEveryPairOfItsRangesAndNothingElse) {
    cParticleControllerRegistry* registry = cParticleControllerRegistry::Instance();
    int made = 0;
    // Both loops run one step past each end, so -1 and the count itself are tried as well as the
    // valid values.
    for (int mode = -1; mode <= kParticleModeCount; ++mode) {
        for (int kind = -1; kind <= kParticleKindCount; ++kind) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " kind " + std::to_string(kind));
            // Create hands over a raw pointer that the caller owns, and null for a pair outside
            // the ranges. Even kinds ask for the variant flag and odd ones do not, so both
            // settings are seen.
            std::unique_ptr<cParticleController> c(registry->Create(mode, kind, kind % 2 == 0));
            const bool valid = mode >= 0 && mode < kParticleModeCount && kind >= 0 && kind < kParticleKindCount;
            ASSERT_EQ(c != nullptr, valid);
            if (!c)
                continue;
            ++made;
            EXPECT_EQ(c->GetMode(), mode);
            EXPECT_EQ(c->GetKind(), kind);
            EXPECT_EQ(c->IsVariant(), kind % 2 == 0);
            EXPECT_EQ(c->m_randomIndex, 0);
            EXPECT_EQ(c->m_variantIndex, 255);
            EXPECT_EQ(c->GetKeyCount(), 0u);
            EXPECT_EQ(c->GetLength(), 0.0f);
            const bool vector = kind <= kParamAcceleration || kind == kParamEmitExtent;
            // The kind alone decides the key type, whatever the mode. The three casts together
            // check that one of the classes matches and the other two do not.
            EXPECT_EQ(dynamic_cast<cColorParticleController*>(c.get()) != nullptr, kind == kParamColor);
            EXPECT_EQ(dynamic_cast<cVectorParticleController*>(c.get()) != nullptr, vector);
            EXPECT_EQ(dynamic_cast<cScalarParticleController*>(c.get()) != nullptr, !vector && kind != kParamColor);
            // Without keys Apply changes nothing, and draws nothing for an empty layer.
            cEmitterLayerState state;
            state.m_time = state.m_dt = 0.5f;
            const cEmitterLayerState before = state;
            c->Apply(state);
            EXPECT_TRUE(SameState(state, before));
        }
    }
    // 9 modes times 21 kinds. Written as a number, it also notices a change of the constants that
    // the loops would simply follow.
    EXPECT_EQ(made, 189);
    EXPECT_EQ(registry->Create(9, 0, false), nullptr);
    EXPECT_EQ(registry->Create(0, 21, false), nullptr);
}

// Loads a good list and then the case's stream into the same controller. A refused stream must
// give a matching message and leave no keys, neither the new ones nor those of the good list.
TEST_F(ParticleControllerTest, LoadTakesOnlyKeysItsModeCanEvaluate) {
    struct Case {
        const char* name;
        int mode, kind;
        std::vector<float> words; // the stream after the count, as floats
        uint32_t count;
        const char* error; // null: loads
    };
    const float nan = std::nanf("");
    // The limits depend on the mode. A curve needs one key and a pair of curves two, while event
    // lists may be empty. A count of 1 in a two-curve mode is reported as too few, but in a paired
    // event mode, which has no minimum, as not even. Equal times are allowed since they form a
    // step; going back is not.
    const Case cases[] = {
        {"a curve", kModeCurve, kParamSize, {0, 1, 1, 2}, 2, nullptr},
        {"keys of one time make a step", kModeCurve, kParamSize, {0, 1, 0.5f, 2, 0.5f, 3, 1, 4}, 4, nullptr},
        {"the count claims more than is there", kModeCurve, kParamSize, {0, 1}, 2, "bytes left"},
        {"a colour key cut short", kModeCurve, kParamColor, {0, 1, 1}, 1, "bytes left"},
        {"an empty curve", kModeCurve, kParamSize, {}, 0, "at least 1"},
        {"an empty particle curve", kModeParticleCurve, kParamSize, {}, 0, "at least 1"},
        {"an empty event list", kModeEvent, kParamSize, {}, 0, nullptr},
        {"an empty list of event pairs", kModeEventPairFresh, kParamSize, {}, 0, nullptr},
        {"times that go back", kModeCurve, kParamSize, {1, 1, 0, 2}, 2, "back in time"},
        {"events that go back", kModeEvent, kParamSize, {1, 1, 0, 2}, 2, "back in time"},
        {"an odd count of two curves", kModeCurvePairFresh, kParamSize, {0, 1, 0, 2, 1, 3}, 3, "even"},
        {"one key for two curves", kModeParticleCurvePairPersistent, kParamSize, {0, 1}, 1, "at least 2"},
        {"a pair of two times", kModeCurvePairPersistent, kParamSize, {0, 1, 0.5f, 2}, 2, "differ in time"},
        {"an odd count of event pairs", kModeEventPairPersistent, kParamSize, {0, 1}, 1, "even"},
        {"a time that is not a number", kModeCurve, kParamSize, {nan, 1}, 1, "finite"},
        {"an infinite vector", kModeCurve, kParamOffset, {0, 1, INFINITY, 0}, 1, "finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cParticleController> controller(
            cParticleControllerRegistry::Instance()->Create(c.mode, c.kind, false));
        // A good list first: a failed load must not keep it.
        cMemoryStream good;
        StreamWriteUInt(good, 2);
        // Two keys at the same time satisfy the modes in the table at once: the count is even, the
        // pair shares its time, and the order does not go back.
        const float goodTimes[2] = {0.0f, 0.0f};
        for (float t : goodTimes) {
            StreamWriteFloat(good, t);
            // A key is its time followed by its components: four for a colour, three for the
            // offset vector and one for a scalar. These are the kinds the table uses; a new vector
            // kind there would need adding here.
            for (int i = 0; i < (c.kind == kParamColor ? 4 : c.kind == kParamOffset ? 3 : 1); ++i)
                StreamWriteFloat(good, 1.0f);
        }
        good.Seek(0, cStream::kBegin);
        std::string error;
        ASSERT_TRUE(controller->Load(good, error)) << error;

        cMemoryStream bytes;
        StreamWriteUInt(bytes, c.count);
        for (float w : c.words)
            StreamWriteFloat(bytes, w);
        bytes.Seek(0, cStream::kBegin);
        error.clear();
        const bool loaded = controller->Load(bytes, error);
        EXPECT_EQ(loaded, c.error == nullptr) << error;
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(controller->GetKeyCount(), 0u);
        } else {
            EXPECT_EQ(controller->GetKeyCount(), c.count);
        }
    }
    // With no bytes at all, even the count cannot be read, and that must fail too rather than pass
    // as a list of zero keys.
    cMemoryStream empty;
    std::string error;
    std::unique_ptr<cParticleController> c(cParticleControllerRegistry::Instance()->Create(0, 0, false));
    EXPECT_FALSE(c->Load(empty, error));
}

TEST(ParticleCurves, EvaluationAtTheEdgesOfTheKeys) {
    const cScalarKey single[] = {{3, 42}};
    for (float t : {-10.0f, 3.0f, 99.0f})
        EXPECT_EQ(EvalCurve(single, 1, t), 42.0f);

    // Two keys at time 1 make a jump. Just before it the curve runs from 0 towards 10, so 0.999
    // gives 9.99; at 1 it is already 20, and at 1.5 it is halfway from 20 to 30.
    const cScalarKey step[] = {{0, 0}, {1, 10}, {1, 20}, {2, 30}};
    EXPECT_NEAR(EvalCurve(step, 4, 0.999f), 9.99f, 1e-4f) << "approaches the first key of the step";
    EXPECT_EQ(EvalCurve(step, 4, 1.0f), 20.0f) << "from the step's time on, the second key";
    EXPECT_EQ(EvalCurve(step, 4, 1.5f), 25.0f);

    // Colours between keys are quantised to 1/255 (truncated); at the keys they are not.
    const cColorKey colours[] = {{{0, 0, 0, 0}, 0}, {{1, 1, 1, 1}, 1}, {{0.3f, 0.3f, 0.3f, 0.3f}, 2}};
    // 0.5 * 255 = 127.5, which truncates to 127. Beyond the last key the stored 0.3 comes back
    // unchanged; quantised it would be 76 / 255, slightly less.
    const cParticleColor half = EvalCurve(colours, 3, 0.5f);
    EXPECT_EQ(half, (cParticleColor{127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 127 / 255.0f}));
    EXPECT_EQ(EvalCurve(colours, 3, 5.0f), (cParticleColor{0.3f, 0.3f, 0.3f, 0.3f}));

    // Two colour curves between their pairs: each curve quantised, then the blend.
    const cColorKey pairs[] = {{{0, 0, 0, 0}, 0}, {{0, 0, 0, 0}, 0}, {{1, 1, 1, 1}, 1}, {{0.2f, 0.2f, 0.2f, 0.2f}, 1},
                               {{1, 1, 1, 1}, 2}, {{1, 1, 1, 1}, 2}};
    // Curve A runs from 0 to 1 and gives 127 halfway. Curve B runs from 0 to 0.2, so halfway it is
    // 0.1, and 25.5 truncates to 25. Their even blend is truncated once more. The expected value
    // repeats these float steps, because a product just below a whole number would truncate to the
    // one under it.
    const float a = 127 / 255.0f, b = static_cast<float>(static_cast<int>(0.1f * 255.0f)) / 255.0f;
    const float blended = static_cast<float>(static_cast<int>((0.5f * a + 0.5f * b) * 255.0f)) / 255.0f;
    EXPECT_EQ(EvalBlendedCurve(pairs, 6, 0.5f, 0.5f).r, blended);

    // Event windows are open at t - dt and closed at t.
    const cScalarKey events[] = {{1, 1}, {2, 2}};
    // The result is the index of the first key in the window, or -1. Time 1 with step 0.5 covers
    // (0.5, 1] and finds key 0; time 1.5 covers (1, 1.5], which leaves out the key at 1, so no
    // event fires twice in adjoining steps. Time 3 with step 2.5 covers both keys and returns the
    // first.
    EXPECT_EQ(FindEventKey(events, 2, 1.0f, 0.5f), 0);
    EXPECT_EQ(FindEventKey(events, 2, 1.5f, 0.5f), -1);
    EXPECT_EQ(FindEventKey(events, 2, 3.0f, 2.5f), 0);
    EXPECT_EQ(FindEventKey(events, 2, 2.0f, 0.0f), -1);
    EXPECT_EQ(FindEventKey(events, 0, 2.0f, 1.0f), -1);
}

TEST_F(ParticleControllerTest, LengthIsTheLatestKeyTime) {
    // Negative times are kept, so the length here is -1 and not 0. Zero is the answer for a list
    // without keys, which event modes allow.
    EXPECT_EQ(Make(kModeCurve, kParamSize, std::vector<cScalarKey>{{-2, 0}, {-1, 0}})->GetLength(), -1.0f);
    EXPECT_EQ(Make(kModeEvent, kParamSize, std::vector<cScalarKey>{{0, 0}, {1.5f, 0}, {1.5f, 0}})->GetLength(), 1.5f);
    EXPECT_EQ(Make(kModeEvent, kParamSize, std::vector<cScalarKey>{})->GetLength(), 0.0f);
}

namespace {
// Writes one channel as Import reads it: the number of keys, then time and value of each. A vector
// parameter takes three such channels in a row, for x, y and z.
void WriteChannel(cStream& s, const std::vector<cScalarKey>& keys) {
    StreamWriteUInt(s, static_cast<uint32_t>(keys.size()));
    for (const cScalarKey& k : keys) {
        StreamWriteFloat(s, k.time);
        StreamWriteFloat(s, k.value);
    }
}
} // namespace

// Import takes keys in another layout than Load, one list per component, and must end up with the
// same kind of merged key list. Vectors, pairs, angles and colours are tried in turn.
TEST_F(ParticleControllerTest, ImportMergesChannelsAndConvertsUnits) {
    // Vector channels meet at the union of their times; times closer than
    // 0.00001 are one.
    cMemoryStream channels;
    WriteChannel(channels, {{0, 1}, {1, 3}});
    WriteChannel(channels, {{0.5f, 5}});
    WriteChannel(channels, {{0.000005f, 7}, {1, 9}});
    channels.Seek(0, cStream::kBegin);
    std::unique_ptr<cParticleController> v(cParticleControllerRegistry::Instance()->Create(kModeCurve, kParamOffset, false));
    std::string error;
    ASSERT_TRUE(v->Import(channels, error)) << error;
    // The cast on a reference throws if the registry made another class, so a wrong type ends the
    // test instead of reading foreign memory.
    const auto& keys = dynamic_cast<cVectorParticleController&>(*v).GetKeys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].time, 0.0f);
    EXPECT_EQ(keys[0].value, cVector3(1, 5, 7));
    EXPECT_EQ(keys[1].time, 0.5f);
    EXPECT_EQ(keys[1].value.x, 2.0f);
    EXPECT_EQ(keys[1].value.y, 5.0f);
    // The z key at 0.000005 is merged into the key at 0, yet the value at 0.5 is still
    // interpolated from its own time. x at 0.5 lies halfway between 1 and 3, and y, with a single
    // key, is 5 throughout.
    EXPECT_FLOAT_EQ(keys[1].value.z, 7.0f + 2.0f * (0.5f - 0.000005f) / (1.0f - 0.000005f));
    EXPECT_EQ(keys[2].value, cVector3(3, 5, 9));

    // Two-curve modes split each channel into its even and odd keys.
    cMemoryStream pairs;
    WriteChannel(pairs, {{0, 1}, {0, 2}, {1, 3}, {1, 4}});
    WriteChannel(pairs, {{0, 5}, {0, 6}});
    WriteChannel(pairs, {{1, 7}, {1, 8}});
    pairs.Seek(0, cStream::kBegin);
    std::unique_ptr<cParticleController> vp(
        cParticleControllerRegistry::Instance()->Create(kModeCurvePairFresh, kParamVelocity, false));
    ASSERT_TRUE(vp->Import(pairs, error)) << error;
    const auto& pk = dynamic_cast<cVectorParticleController&>(*vp).GetKeys();
    // Curve A and curve B are merged separately and then interleaved, giving A and B at time 0,
    // then A and B at time 1. For x, the list 1, 2, 3, 4 splits into A = 1, 3 and B = 2, 4.
    ASSERT_EQ(pk.size(), 4u);
    EXPECT_EQ(pk[0].value, cVector3(1, 5, 7));
    EXPECT_EQ(pk[1].value, cVector3(2, 6, 8));
    EXPECT_EQ(pk[2].value, cVector3(3, 5, 7));
    EXPECT_EQ(pk[3].value, cVector3(4, 6, 8));

    // Three keys in the x channel cannot be split into two curves. The import goes into the
    // controller that still holds the four keys from before, so the count of 0 shows that a
    // failure empties it.
    cMemoryStream odd;
    WriteChannel(odd, {{0, 1}, {0, 2}, {1, 3}});
    WriteChannel(odd, {{0, 5}, {0, 6}});
    WriteChannel(odd, {{0, 5}, {0, 6}});
    odd.Seek(0, cStream::kBegin);
    EXPECT_FALSE(vp->Import(odd, error));
    EXPECT_NE(error.find("even"), std::string::npos) << error;
    EXPECT_EQ(vp->GetKeyCount(), 0u);

    // Angles come in degrees; other scalars as they are.
    for (int kind : {kParamAngle, kParamSpin, kParamSpinAcceleration, kParamSize}) {
        cMemoryStream degrees;
        WriteChannel(degrees, {{0, 180}});
        degrees.Seek(0, cStream::kBegin);
        std::unique_ptr<cParticleController> s(cParticleControllerRegistry::Instance()->Create(kModeCurve, kind, false));
        ASSERT_TRUE(s->Import(degrees, error)) << error;
        // 180 degrees times pi / 180 is about 3.14159. Size goes through the same path with 180
        // unchanged, which shows that the conversion depends on the kind.
        const float want = kind == kParamSize ? 180.0f : 180.0f * 0.017453292f;
        EXPECT_EQ(dynamic_cast<cScalarParticleController&>(*s).GetKeys()[0].value, want) << "kind " << kind;
    }

    // Colours as packed 0xAARRGGBB words.
    cMemoryStream packed;
    StreamWriteUInt(packed, 1);
    StreamWriteFloat(packed, 0.25f);
    StreamWriteUInt(packed, 0x80FF4000u);
    packed.Seek(0, cStream::kBegin);
    std::unique_ptr<cParticleController> c(cParticleControllerRegistry::Instance()->Create(kModeCurve, kParamColor, false));
    ASSERT_TRUE(c->Import(packed, error)) << error;
    const cColorKey& ck = dynamic_cast<cColorParticleController&>(*c).GetKeys()[0];
    EXPECT_EQ(ck.time, 0.25f);
    // 0x80FF4000 splits into alpha 0x80 = 128, red 0xFF = 255, green 0x40 = 64 and blue 0, each
    // divided by 255. Alpha comes first in the word but last in the colour.
    EXPECT_EQ(ck.value, (cParticleColor{1.0f, 64 / 255.0f, 0.0f, 128 / 255.0f}));
}

// Checks the written floats against a spelled-out layout and then loads and saves again. The
// layout check is needed beside the round trip, since Save and Load could agree on a wrong order.
TEST_F(ParticleControllerTest, SavedKeysLoadBackInTheFileLayout) {
    auto scalar = Make(kModeEvent, kParamLife, std::vector<cScalarKey>{{0, 1}, {2, 3}});
    auto vector = Make(kModeCurvePairFresh, kParamOffset, std::vector<cVectorKey>{{1, {1, 2, 3}}, {1, {4, 5, 6}}});
    auto colour = Make(kModeCurve, kParamColor, std::vector<cColorKey>{{{0.1f, 0.2f, 0.3f, 0.4f}, 7}});
    struct Case {
        cParticleController* controller;
        std::vector<float> layout; // after the count
    };
    const Case cases[] = {
        {scalar.get(), {0, 1, 2, 3}},
        {vector.get(), {1, 1, 2, 3, 1, 4, 5, 6}},
        {colour.get(), {7, 0.4f, 0.1f, 0.2f, 0.3f}}, // time, a, r, g, b
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.controller->GetKind()));
        cMemoryStream saved;
        ASSERT_TRUE(c.controller->Save(saved));
        // Four bytes for the count and four per float. The vector pair has 2 keys of 4 floats, so
        // 4 + 32 = 36 bytes.
        ASSERT_EQ(saved.GetSize(), 4 + 4 * c.layout.size());
        // Writing leaves the position at the end, so the stream is rewound before it is read, and
        // again below before Load.
        saved.Seek(0, cStream::kBegin);
        uint32_t count = 0;
        ASSERT_TRUE(StreamReadUInt(saved, count));
        EXPECT_EQ(count, c.controller->GetKeyCount());
        for (float want : c.layout) {
            float got = 0;
            ASSERT_TRUE(StreamReadFloat(saved, got));
            EXPECT_EQ(got, want);
        }
        saved.Seek(0, cStream::kBegin);
        // The second controller needs the same mode and kind: the kind sets the size of a key, and
        // the mode decides which lists Load accepts.
        std::unique_ptr<cParticleController> again(cParticleControllerRegistry::Instance()->Create(
            c.controller->GetMode(), c.controller->GetKind(), false));
        std::string error;
        ASSERT_TRUE(again->Load(saved, error)) << error;
        cMemoryStream resaved;
        ASSERT_TRUE(again->Save(resaved));
        EXPECT_EQ(std::vector<uint8_t>(saved.GetData(), saved.GetData() + saved.GetSize()),
                  std::vector<uint8_t>(resaved.GetData(), resaved.GetData() + resaved.GetSize()));
    }
}
