// Emitters at run time: emission over time, ends, loops and restarts; the
// motion and quads of particles; alternatives, limits and the golden run of
// a seeded effect.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/particles/EmitterLayer.h"
#include "engine/particles/ParticleControllerRegistry.h"
#include "tests/engine/particles/EmitterTestSupport.h"

namespace {
const cParticleColor kWhite;
} // namespace

TEST_F(EmitterFixture, EmissionFollowsRateEventsEndsAndLoops) {
    struct Case {
        const char* name;
        const char* text;
        bool loop;
        int restartAfter; // frames before a clip request starts it again (0: never)
        std::vector<size_t> live; // after each frame of 1/8 s
        std::vector<bool> playing;
    };
    const Case cases[] = {
        {"2.5 owed a frame: the fraction carries over",
         "layer\nemitter emit_rate curve 0 20 10 20\nemitter life curve 0 100\n", false, 0,
         {0, 2, 5, 7, 10, 12}, {true, true, true, true, true, true}},
        {"without a rate, 100 a second", "layer\nemitter life curve 0 100\nemitter size curve 0 1 10 1\n", false, 0,
         {0, 12, 25, 37, 50}, {true, true, true, true, true}},
        {"an event adds its particles once",
         "layer\nemitter emit_rate event 0.2 7 1 0\nemitter life curve 0 100\n", false, 0, {0, 0, 7, 7, 7},
         {true, true, true, true, true}},
        {"a clip that ends stops once its particles die",
         "layer\nemitter emit_rate curve 0 20 0.5 20\nemitter life curve 0 0.3\n", false, 0, {0, 2, 5, 3, 0, 0},
         {true, true, true, true, false, false}},
        {"a looping clip wraps and keeps spawning",
         "layer\nemitter emit_rate curve 0 20 0.5 20\nemitter life curve 0 0.3\n", true, 0, {0, 2, 5, 5, 2, 3, 5},
         {true, true, true, true, true, true, true}},
        {"a clip request starts an ended clip again (the rate went on adding after the end)",
         "layer\nemitter emit_rate curve 0 20 0.5 20\nemitter life curve 0 0.3\n", false, 5,
         {0, 2, 5, 3, 0, 0, 2, 5, 5}, {true, true, true, true, false, false, true, true, true}},
        {"a rate of 0 spawns nothing", "layer\nemitter emit_rate curve 0 0 1 0\n", false, 0, {0, 0, 0, 0},
         {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cEmitter& e = Emitter(c.text);
        e.m_loop = c.loop;
        e.Start();
        for (size_t frame = 0; frame < c.live.size(); ++frame) {
            if (c.restartAfter && frame == static_cast<size_t>(c.restartAfter) + 1)
                e.Start();
            e.Update(0.125f, kWhite);
            EXPECT_EQ(Live(e), c.live[frame]) << "frame " << frame;
            EXPECT_EQ(e.m_particleCount, static_cast<int>(Live(e)));
            EXPECT_EQ(e.m_playing, c.playing[frame]) << "frame " << frame;
        }
    }
}

TEST_F(EmitterFixture, TimeWrapsOnlyWhileLooping) {
    cEmitter& e = Emitter("layer\nemitter emit_rate curve 0 0 0.5 0\n");
    e.m_loop = true;
    e.Start();
    const float want[] = {0.125f, 0.25f, 0.375f, 0.0f, 0.125f};
    for (float t : want) {
        e.Update(0.125f, kWhite);
        EXPECT_EQ(e.GetLayerState(0).m_time, t);
    }
    // A step of more than a whole length starts the layer at the step; the
    // layer has then ended, and a looping emitter starts all layers again.
    e.Update(1.0f, kWhite);
    EXPECT_EQ(e.GetLayerState(0).m_time, 0.0f);
    EXPECT_EQ(e.m_time, 0.0f);
    // Without a camera only the emitter's own time moves.
    cDirectXGraphics::Instance()->SetCurrentCamera(nullptr);
    e.Update(0.25f, kWhite);
    EXPECT_EQ(e.m_time, 0.25f);
    EXPECT_EQ(e.GetLayerState(0).m_time, 0.0f);
}

TEST_F(EmitterFixture, ParticlesMoveByTheirSumsAndFaceTheCamera) {
    cEmitterParticle p = MakeFreshParticle();
    cEmitterParticle record = MakeFreshParticle();
    p.m_origin = {10, 20, 30};
    p.m_velocity = {1, 0, 0};
    record.m_velocity = {0, 2, 0};
    p.m_acceleration = {0, 0, 4};
    p.m_accelerationScale = 0.5f;
    record.m_accelerationScale = 0.5f;
    p.m_size = 1.0f;
    record.m_size = 1.0f;
    p.m_angle = static_cast<float>(M_PI / 2);
    p.m_color = {1, 0.5f, 1, 1};
    record.m_color = {0.2f, 1, 1, 1};
    p.m_life = 3.0f;
    p.m_age = 1.0f;
    // Right along x and up along y, looking along z.
    const cEmitterBasis basis = cEmitterBasis::FromAxes({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    cParticleQuad quad = MakeFreshQuad();
    EXPECT_TRUE(AdvanceParticle(p, quad, record, basis, 1.0f));
    // Age 2: origin + 2 (1, 2, 0) + 2 (0, 0, 4) x 1.
    const cVector3 centre(12, 24, 38);
    EXPECT_FLOAT_EQ(p.m_depth, 38.0f);
    // Corners of half-size 1 turned a quarter anticlockwise: (x, y) goes to (-y, x).
    const float corners[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(quad.corners[i].x, centre.x + corners[i][0], 1e-5f);
        EXPECT_NEAR(quad.corners[i].y, centre.y + corners[i][1], 1e-5f);
        EXPECT_FLOAT_EQ(quad.corners[i].z, centre.z);
        EXPECT_EQ(quad.corners[i].argb, 0xFF337FFFu) << "the channel-wise minimum of both colours";
    }
    EXPECT_EQ(quad.corners[0].u, 1.0f);
    EXPECT_EQ(quad.corners[2].v, 0.0f);
    // The accumulators are clear for the next frame's controllers.
    EXPECT_EQ(p.m_velocity, cVector3());
    EXPECT_EQ(p.m_size, 0.0f);
    EXPECT_EQ(p.m_color, cParticleColor());
    EXPECT_EQ(p.m_origin, cVector3(10, 20, 30));
    EXPECT_FALSE(AdvanceParticle(p, quad, record, basis, 1.0f)) << "age 3 reaches the life";
    cEmitterParticle stillborn = MakeFreshParticle();
    EXPECT_FALSE(AdvanceParticle(stillborn, quad, record, basis, 0.0f)) << "a life of 0 ends at once";
}

// A layer's particles moved together equal each moved alone, to the bit,
// and those whose life ends leave as when each took the last one's place
// at once (the last one then moved in its place): several blocks of
// particles, turning, some ending in a row and the last ones too.
TEST_F(EmitterFixture, ParticlesMovedTogetherEqualEachMovedAlone) {
    const cEmitterBasis basis = cEmitterBasis::FromAxes({0.6f, 0.8f, 0}, {-0.8f, 0.6f, 0}, {0, 0, 1});
    cEmitterParticle record = MakeFreshParticle();
    record.m_velocity = {0.5f, -1, 0.25f};
    record.m_size = 3;
    record.m_spin = 0.3f;
    std::vector<cEmitterParticle> particles;
    for (int i = 0; i < 150; ++i) {
        cEmitterParticle p = MakeFreshParticle();
        p.m_origin = {static_cast<float>(i), 2.0f * static_cast<float>(i), 1};
        p.m_velocity = {static_cast<float>(i % 7), 1, 0};
        p.m_angle = 0.1f * static_cast<float>(i);
        p.m_spin = static_cast<float>(i % 5) - 2.0f;
        p.m_size = static_cast<float>(i % 3);
        p.m_age = 0.5f;
        // Ends this frame: a run of three, one at a block's edge and the last two.
        const bool ends = (i >= 10 && i < 13) || i == 63 || i == 64 || i >= 148;
        p.m_life = ends ? 0.6f : 5.0f;
        particles.push_back(p);
    }
    std::vector<cEmitterParticle> alone = particles;
    std::vector<cParticleQuad> quads(particles.size(), MakeFreshQuad()), aloneQuads = quads;
    for (size_t i = 0; i < alone.size();) {
        if (AdvanceParticle(alone[i], aloneQuads[i], record, basis, 0.25f)) {
            ++i;
            continue;
        }
        alone[i] = alone.back();
        alone.pop_back();
        aloneQuads[i] = aloneQuads.back();
        aloneQuads.pop_back();
    }
    AdvanceParticles(particles, quads, record, basis, 0.25f, kFieldsAll);
    ASSERT_EQ(particles.size(), 143u);
    ASSERT_EQ(particles.size(), alone.size());
    ASSERT_EQ(quads.size(), particles.size());
    for (size_t i = 0; i < particles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(particles[i].m_origin, alone[i].m_origin);
        EXPECT_EQ(particles[i].m_depth, alone[i].m_depth);
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(quads[i].corners[v].x, aloneQuads[i].corners[v].x);
            EXPECT_EQ(quads[i].corners[v].y, aloneQuads[i].corners[v].y);
            EXPECT_EQ(quads[i].corners[v].z, aloneQuads[i].corners[v].z);
        }
    }
}

TEST_F(EmitterFixture, LayersIndexTheirControllersOnce) {
    const cEmitterData& data = Data(
        "layer\n"
        "emitter size curve_pair_persistent 0 1 0 2\n"
        "emitter spin event_pair_persistent 0 1 0 2\n"
        "emitter angle curve_pair_fresh 0 1 0 2\n"
        "particle size particle_curve variant 0 1\n"
        "particle size particle_curve 0 1\n"
        "particle size particle_curve_pair_persistent variant 0 1 0 2\n"
        "particle spin particle_curve_pair_persistent 0 1 0 2\n"
        "layer\n"
        "particle offset_y particle_curve 0 5\n");
    const cEmitterLayer& a = *data.m_layers[0];
    EXPECT_EQ(a.GetLength(), 0.0f);
    const auto& e = a.GetEmitterControllers();
    EXPECT_EQ(e[0]->m_randomIndex, 0);
    EXPECT_EQ(e[1]->m_randomIndex, 1);
    EXPECT_EQ(e[2]->m_randomIndex, 0) << "fresh weights need no index";
    const auto& p = a.GetParticleControllers();
    ASSERT_EQ(a.GetVariants(kParamSize).size(), 2u);
    EXPECT_EQ(p[0]->m_variantIndex, 0);
    EXPECT_EQ(p[1]->m_variantIndex, 255);
    EXPECT_EQ(p[2]->m_variantIndex, 1);
    EXPECT_EQ(p[2]->m_randomIndex, 0);
    EXPECT_EQ(p[3]->m_randomIndex, 1);
    EXPECT_TRUE(a.GetVariants(kParamSpin).empty());

    // A lone y offset: at rest x and z stay as they were (and y is the
    // controller's); every frame the whole offset is cleared.
    const cEmitterLayer& b = *data.m_layers[1];
    cEmitterParticle record = MakeFreshParticle();
    record.m_offset = {1, 2, 3};
    record.m_size = 7;
    b.InitState(record);
    EXPECT_EQ(record.m_offset, cVector3(0, 2, 0));
    EXPECT_EQ(record.m_size, 100.0f);
    EXPECT_EQ(record.m_life, 1.0f);
    EXPECT_EQ(record.m_accelerationScale, 1.0f);
    record.m_offset = {1, 2, 3};
    float owed = 0.5f;
    b.PrepareState(record, owed, 0.25f, {0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(record.m_offset, cVector3());
    EXPECT_EQ(record.m_size, 100.0f) << "not animated, so not cleared";
    EXPECT_EQ(owed, 25.5f) << "100 a second without a rate controller";
    EXPECT_EQ(record.m_color, (cParticleColor{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(EmitterFixture, ParticlesPickAlternativesAndTheBoxAfterItIsSet) {
    cEmitter& e = Emitter(
        "layer\n"
        "emitter emit_rate curve 0 0 1 0\n"
        "emitter life curve 0 10\n"
        "emitter emit_extent curve 0 4 0 -2\n"
        "particle velocity_x particle_curve variant 0 -1\n"
        "particle velocity_x particle_curve variant 0 1\n"
        "particle velocity_x particle_curve variant 0 3\n");
    e.SetPosition({100, 50, 0});
    e.Start();
    cEmitterLayerState& s = e.GetLayerState(0);
    s.m_emitCount = 3.0f; // owed before the first frame: the box is not set yet
    e.Update(0.1f, kWhite);
    ASSERT_EQ(s.m_particles.size(), 3u);
    for (const cEmitterParticle& p : s.m_particles)
        EXPECT_EQ(p.m_origin, cVector3(100, 50, 0));
    EXPECT_EQ(s.m_useExtent, 1);
    EXPECT_EQ(s.m_extent, cVector3(4, 0, 2));
    s.m_emitCount = 200.0f;
    e.Update(0.1f, kWhite);
    int picked[3] = {};
    for (const cEmitterParticle& p : s.m_particles) {
        ASSERT_LT(p.m_variant[kParamVelocityX], 3);
        ++picked[p.m_variant[kParamVelocityX]];
        EXPECT_EQ(p.m_variant[kParamSize], cEmitterParticle::kNoVariant);
        // The particle moves by its alternative's velocity only: the quad's
        // centre is the origin plus that velocity times the age.
        const cParticleQuad& q = s.m_quads[static_cast<size_t>(&p - s.m_particles.data())];
        const float vx = p.m_variant[kParamVelocityX] * 2.0f - 1.0f;
        EXPECT_NEAR((q.corners[0].x + q.corners[2].x) / 2, p.m_origin.x + vx * p.m_age, 1e-3f);
        if (&p - s.m_particles.data() < 3)
            continue;
        EXPECT_GE(p.m_origin.x, 96.0f);
        EXPECT_LE(p.m_origin.x, 104.0f);
        EXPECT_EQ(p.m_origin.y, 50.0f) << "no extent: no draw";
        EXPECT_GE(p.m_origin.z, -2.0f);
        EXPECT_LE(p.m_origin.z, 2.0f);
    }
    for (int n : picked)
        EXPECT_GT(n, 30) << "every alternative is picked";
}

TEST_F(EmitterFixture, EmittersOfOneResourceShareControllersNotParticles) {
    const cEmitterData& data = Data("layer\nemitter life curve 0 10 5 10\n");
    cEmitter a(data), b(data);
    a.Start();
    b.Start();
    for (int i = 0; i < 3; ++i)
        a.Update(0.1f, kWhite);
    EXPECT_EQ(a.GetLayerState(0).GetLayer(), b.GetLayerState(0).GetLayer());
    EXPECT_EQ(Live(a), 20u);
    EXPECT_EQ(Live(b), 0u);
}

TEST_F(EmitterFixture, OwedParticlesBeyondTheLimitAreDropped) {
    cEmitter& e = Emitter("layer\nemitter life curve 0 10\nemitter emit_rate curve 0 0 1 0\n");
    e.Start();
    cEmitterLayerState& s = e.GetLayerState(0);
    struct Case {
        float owed;
        size_t live;
    };
    const Case cases[] = {{NAN, 0}, {1e30f, cEmitter::kMaxParticles}, {INFINITY, cEmitter::kMaxParticles}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owed);
        s.m_particles.clear();
        s.m_emitCount = c.owed;
        e.Update(0.01f, kWhite);
        EXPECT_EQ(Live(e), c.live);
        EXPECT_EQ(s.m_emitCount, 0.0f) << "what did not fit is dropped, not owed";
    }
    // A full emitter takes no more.
    s.m_emitCount = 10.0f;
    e.Update(0.01f, kWhite);
    EXPECT_EQ(Live(e), size_t(cEmitter::kMaxParticles));
}

TEST_F(EmitterFixture, LifeControllersReachTheParticlesBornUnderThem) {
    // Life 0.5 until time 1, then 2.
    cEmitter& e = Emitter("layer\nemitter emit_rate curve 0 10 4 10\nemitter life curve 0 0.5 1 0.5 1 2 4 2\n");
    e.Start();
    auto lives = [&] {
        std::vector<float> out;
        for (const cEmitterParticle& p : e.GetLayerState(0).m_particles)
            out.push_back(p.m_life);
        return out;
    };
    for (int i = 0; i < 6; ++i)
        e.Update(0.125f, kWhite);
    EXPECT_EQ(lives(), std::vector<float>(Live(e), 0.5f));
    EXPECT_GT(Live(e), 0u);
    for (int i = 0; i < 6; ++i)
        e.Update(0.125f, kWhite);
    EXPECT_EQ(lives(), std::vector<float>(Live(e), 2.0f));
    EXPECT_GT(Live(e), 0u);
    EXPECT_EQ(e.GetLayerState(0).m_state.m_life, 3.0f) << "the record keeps its resting life between frames";
}

// A seeded effect that uses every random draw: a spawn box, alternatives,
// a persistent and a fresh blend. Ten frames later a few particles stand
// where they stood when the run was first checked.
TEST_F(EmitterFixture, ASeededEffectPlaysTheSameEveryTime) {
    const char* text =
        "layer\n"
        "emitter emit_rate curve 0 30 5 30\n"
        "emitter life curve 0 4\n"
        "emitter size curve 0 0\n"
        "emitter emit_extent curve 0 10 5 0\n"
        "particle velocity particle_curve_pair_persistent 0 -20 40 0 0 20 60 0\n"
        "particle spin particle_curve_pair_fresh 0 -1 0 1\n"
        "particle size particle_curve variant 0 4\n"
        "particle size particle_curve variant 0 8\n";
    // The random table comes first, from a seed of its own.
    SingletoneBase::DestroyAll();
    SeedRand(5);
    cParticleControllerRegistry::Instance();
    cDirectXGraphics::Instance()->SetCurrentCamera(&m_camera);
    auto run = [&] {
        SeedRand(77);
        cEmitter& e = Emitter(text);
        e.SetPosition({200, 100, 0});
        e.Start();
        for (int i = 0; i < 10; ++i)
            e.Update(1.0f / 30.0f, kWhite);
        return e.GetLayerState(0).m_quads;
    };
    const std::vector<cParticleQuad> first = run();
    const std::vector<cParticleQuad> second = run();
    ASSERT_EQ(first.size(), 9u);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(first[i].corners[v].x, second[i].corners[v].x);
            EXPECT_EQ(first[i].corners[v].y, second[i].corners[v].y);
        }
    struct Golden {
        size_t index;
        float x0, y0, x2, y2; // corners 0 and 2
    };
    const Golden golden[] = {
        {0, 194.4974f, 109.9877f, 198.5954f, 113.8872f}, // size 4
        {4, 205.5419f, 103.4977f, 214.0958f, 110.9025f}, // size 8
        {8, 201.5786f, 98.0301f, 205.5845f, 102.0242f},
    };
    for (const Golden& g : golden) {
        SCOPED_TRACE(g.index);
        const cParticleVertex* q = first[g.index].corners;
        EXPECT_NEAR(q[0].x, g.x0, 1e-3f);
        EXPECT_NEAR(q[0].y, g.y0, 1e-3f);
        EXPECT_NEAR(q[2].x, g.x2, 1e-3f);
        EXPECT_NEAR(q[2].y, g.y2, 1e-3f);
    }
}
