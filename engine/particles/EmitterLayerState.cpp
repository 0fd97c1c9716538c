#include "engine/particles/EmitterLayerState.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/math/MathUtils.h"
#include "engine/particles/EmitterLayer.h"

namespace {

// Numbers the particles as they are born (two apart); their seeds pick
// their rows of the persistent random table. Layer states may be made on
// the loading thread while the main thread spawns.
std::atomic<uint32_t> g_particleCounter{0};

float RandomBetween(float lo, float hi) { return lo >= hi ? lo : lo + RandomFloat() * (hi - lo); }

} // namespace

cEmitterLayerState::cEmitterLayerState(const cEmitterLayer& layer) {
    m_state = MakeFreshParticle();
    m_state.m_life = 3.0f;
    // The record's seed picks the layer's persistent weights; drawn, so
    // emitters of one resource differ from each other.
    m_state.m_seed = static_cast<uint32_t>(Random());
    m_particles.reserve(1000);
    m_quads.reserve(1000);
    g_particleCounter.store(0, std::memory_order_relaxed);
    InitRecord(layer);
}

void cEmitterLayerState::Reset(const cEmitterLayer& layer) { InitRecord(layer); }

void cEmitterLayerState::InitRecord(const cEmitterLayer& layer) {
    m_layer = &layer;
    layer.InitState(m_state);
    m_spawnLife = m_state.m_life;
    m_length = std::max(layer.GetLength(), 0.0f);
    m_useExtent = 0;
}

void cEmitterLayerState::Step(const cVector3& position, const cEmitterBasis& basis, float dt, bool loop,
                              const cParticleColor& colour, size_t room) {
    m_dt = dt;
    m_time += dt;
    const float savedLife = m_state.m_life;
    bool wrapped = false;
    if (loop && m_time >= m_length) {
        const float over = m_time - m_length;
        m_time = std::fabs(m_length) < 0.00001f || over >= m_length ? dt : over;
        m_dt = m_time;
        wrapped = true;
    }
    // A quad for each particle, also when someone changed the particles.
    if (m_quads.size() != m_particles.size())
        m_quads.resize(m_particles.size(), MakeFreshQuad());
    const size_t firstNew = m_particles.size();
    if (m_length > m_time || wrapped)
        Spawn(position, room);
    else
        m_emitCount = 0.0f;
    m_layer->PrepareState(m_state, m_emitCount, m_dt, colour);
    // The particles' accumulators are clear: born so, or cleared by their
    // last advance.
    for (const auto& c : m_layer->GetEmitterControllers())
        c->Apply(*this);
    for (const auto& c : m_layer->GetParticleControllers())
        c->Apply(*this);
    // Particles born this frame take the life the controllers gave in it.
    for (size_t i = firstNew; i < m_particles.size(); ++i)
        m_particles[i].m_life = m_spawnLife;
    AdvanceParticles(m_particles, m_quads, m_state, basis, dt, m_layer->GetParticleFields());
    m_state.m_life = savedLife;
}

void cEmitterLayerState::Spawn(const cVector3& position, size_t room) {
    if (!(m_emitCount >= 1.0f)) {
        // A sum that stopped being a number owes nothing, rather than nothing for ever.
        if (std::isnan(m_emitCount))
            m_emitCount = 0.0f;
        return;
    }
    const float owed = std::floor(m_emitCount);
    m_emitCount = std::isfinite(owed) ? m_emitCount - owed : 0.0f;
    // What does not fit under the emitter's particle limit is dropped.
    const size_t n = owed < static_cast<float>(room) ? static_cast<size_t>(owed) : room;
    const cVector3 lo = position - m_extent, hi = position + m_extent;
    const size_t first = m_particles.size();
    m_particles.resize(first + n, MakeFreshParticle());
    m_quads.resize(first + n, MakeFreshQuad());
    for (size_t i = first; i < first + n; ++i) {
        cEmitterParticle& p = m_particles[i];
        p.m_seed = g_particleCounter.fetch_add(2, std::memory_order_relaxed) & 0x7FFFFFFFu;
        p.m_origin = position;
        if (m_useExtent == 1) {
            p.m_origin.z = RandomBetween(lo.z, hi.z);
            p.m_origin.y = RandomBetween(lo.y, hi.y);
            p.m_origin.x = RandomBetween(lo.x, hi.x);
        }
        p.m_life = m_spawnLife;
        for (int k = 0; k < kParticleKindCount; ++k) {
            const size_t alternatives = m_layer->GetVariants(k).size();
            p.m_variant[k] = alternatives >= 1 ? static_cast<uint8_t>(static_cast<size_t>(Random()) % alternatives)
                                               : cEmitterParticle::kNoVariant;
        }
    }
}

