// One frame of an emitter with 10,000 live particles: the layer's step
// (emission, the record prepared, the particles' accumulators cleared, a
// persistent velocity blend and a spin applied by their controllers, every
// particle aged, moved, turned and its camera-facing quad written), against
// a plain loop over the same particles that computes the same velocity and
// spin inline and writes the same quads.
//
// BM_FrameOverPlainLoop reports the median ratio of alternating rounds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Ratio.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/math/MathUtils.h"
#include "engine/particles/Emitter.h"
#include "engine/particles/EmitterResource.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/GraphicsCamera.h"
#include "tools/emitter/EmitterText.h"

namespace {

constexpr int kParticles = 10000;
constexpr float kDt = 1.0f / 60.0f;

// Ten thousand particles born at once that live far longer than the run;
// the runs put their ages back between rounds, so they stay as young as an
// effect's particles are.
const char kEffect[] =
    "clip bench\n"
    "layer\n"
    "emitter emit_rate event 0.001 10000 1000 0\n"
    "emitter life curve 0 100000\n"
    "emitter size curve 0 6\n"
    "emitter emit_extent curve 0 200 150 0\n"
    "particle velocity particle_curve_pair_persistent 0 -20 40 0 0 20 60 0\n"
    "particle spin particle_curve 0 1.5\n";

// What the plain loop keeps of a particle.
struct PlainParticle {
    cVector3 origin;
    float age;
    uint32_t seed;
    cParticleVertex quad[4];
};

struct Bench {
    cGraphicsCamera camera;
    cEmitterData data;
    std::unique_ptr<cEmitter> emitter;
    std::vector<PlainParticle> plain;
    std::vector<float> startAges;
    cEmitterBasis basis = cEmitterBasis::FromAxes({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    float weights[100];
    int32_t randomIndex = 0;

    Bench() {
        SeedRand(99);
        cDirectXGraphics::Instance()->SetCurrentCamera(&camera);
        std::string bytes, error;
        if (!emitterfix::WriteFromText(kEffect, bytes, &error))
            std::abort();
        cMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (!data.Read(stream, error))
            std::abort();
        emitter = std::make_unique<cEmitter>(data);
        emitter->SetPosition({512, 384, 0});
        emitter->Start();
        while (emitter->m_particleCount < kParticles)
            emitter->Update(kDt, cParticleColor());
        for (const cEmitterParticle& p : Particles()) {
            plain.push_back({p.m_origin, p.m_age, p.m_seed, {}});
            startAges.push_back(p.m_age);
        }
        for (int i = 0; i < 100; ++i)
            weights[i] = ParticleRandomTableEntry(i);
        randomIndex = data.m_layers[0]->GetParticleControllers()[0]->m_randomIndex;
    }
    ~Bench() {
        emitter.reset();
        data.m_layers.clear();
        SingletoneBase::DestroyAll();
    }

    const std::vector<cEmitterParticle>& Particles() { return emitter->GetLayerState(0).m_particles; }
    const std::vector<cParticleQuad>& Quads() { return emitter->GetLayerState(0).m_quads; }

    void Ours() {
        emitter->Update(kDt, cParticleColor());
        benchmark::ClobberMemory();
    }

    void Baseline() {
        const cVector3 a0(-20, 40, 0), b0(20, 60, 0);
        const float half = 6.0f * 0.5f;
        const uint32_t white = PackColorArgb(1, 1, 1, 1);
        for (PlainParticle& p : plain) {
            p.age += kDt;
            const float a = p.age;
            const float w = weights[(p.seed + static_cast<uint32_t>(randomIndex)) % 100];
            const cVector3 velocity((1 - w) * a0.x + w * b0.x, (1 - w) * a0.y + w * b0.y, (1 - w) * a0.z + w * b0.z);
            const cVector3 position = a * velocity + p.origin;
            const float angle = a * 1.5f;
            const float cs = std::cos(angle), sn = std::sin(angle);
            for (int i = 0; i < 4; ++i) {
                const cVector3 v = basis.corners[i] * half;
                p.quad[i].x = position.x + (cs * v.x - sn * v.y);
                p.quad[i].y = position.y + (cs * v.y + sn * v.x);
                p.quad[i].z = position.z + v.z;
                p.quad[i].argb = white;
            }
        }
        benchmark::ClobberMemory();
    }

    // Both sides' particles back to the ages they had when they were made.
    void Rewind() {
        auto& ours = emitter->GetLayerState(0).m_particles;
        for (size_t i = 0; i < plain.size(); ++i)
            ours[i].m_age = plain[i].age = startAges[i];
    }

    // After one frame of each from the same particles, the same quads.
    bool Agree() {
        Rewind();
        Ours();
        Baseline();
        if (Particles().size() != plain.size())
            return false;
        for (size_t i = 0; i < plain.size(); ++i)
            for (int v = 0; v < 4; ++v) {
                const cParticleVertex& a = Quads()[i].corners[v];
                const cParticleVertex& b = plain[i].quad[v];
                if (std::fabs(a.x - b.x) > 1e-3f || std::fabs(a.y - b.y) > 1e-3f || a.argb != b.argb)
                    return false;
            }
        return true;
    }
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

// Frames of one side, the ages put back every 60 frames (untimed).
template <class Side>
void TimeFrames(benchmark::State& state, Bench& b, Side side) {
    for (auto _ : state) {
        if (state.iterations() % 60 == 0) {
            state.PauseTiming();
            b.Rewind();
            state.ResumeTiming();
        }
        side();
    }
}

void BM_EmitterFrame(benchmark::State& state) {
    Bench& b = TheBench();
    if (!b.Agree()) {
        state.SkipWithError("the emitter and the plain loop disagree");
        return;
    }
    TimeFrames(state, b, [&b] { b.Ours(); });
    state.counters["particles"] = static_cast<double>(b.Particles().size());
}

void BM_PlainFrame(benchmark::State& state) { TimeFrames(state, TheBench(), [] { TheBench().Baseline(); }); }

void BM_FrameOverPlainLoop(benchmark::State& state) {
    Bench& b = TheBench();
    if (!b.Agree()) {
        state.SkipWithError("the emitter and the plain loop disagree");
        return;
    }
    // Every round starts both sides from the same particles.
    auto ours = [&b] { b.Ours(); };
    auto base = [&b] { b.Baseline(); };
    bench::cRatio ratio("emitter frame, 10,000 particles", 1.5, "us");
    b.Rewind();
    bench::cRatio::Warm(ours, base, 40);
    for (auto _ : state) {
        b.Rewind();
        ratio.Round(ours, base, 40);
    }
    ratio.Report(state);
    state.counters["particles"] = static_cast<double>(b.Particles().size());
}

} // namespace

BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmitterFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOverPlainLoop)->Iterations(60)->Unit(benchmark::kMillisecond);
