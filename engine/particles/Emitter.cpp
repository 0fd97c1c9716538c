/*
 * Plays an emitter's layers and turns their particles into textured quads. SetData pairs each
 * layer of the data with a layer state; Update steps those states under one shared particle
 * budget, and Draw copies the quads they built into the vertex buffer. The quads are built against
 * the current camera during Update, so Draw shows them facing the camera of the last update.
 * Nothing moves until Start sets the playing flag, and the data must outlive the emitter, because
 * the emitter and its states keep plain pointers into it.
 */
#include "engine/particles/Emitter.h"

#include <algorithm>
#include <cstring>

#include "engine/particles/EmitterResource.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/GraphicsCamera.h"

namespace {

// Must match cParticleVertex field for field, since Draw copies whole quads as raw bytes: 12 bytes
// of position, 4 of colour and 8 of texture coordinates make its 24.
constexpr uint32_t kParticleFvf = GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1;

// The draws' shared list of one layer's particles in drawing order; main
// thread only, like every draw.
std::vector<const cEmitterParticle*>& DrawOrder() {
    // Kept between draws so that its capacity is reused. The pointers in it are good only for the
    // layer being drawn.
    static std::vector<const cEmitterParticle*> order = [] {
        std::vector<const cEmitterParticle*> v;
        v.reserve(1000);
        return v;
    }();
    return order;
}

// The view's rows are the camera's axes in its columns.
cEmitterBasis BasisOf(const cMatrix& view) {
    return cEmitterBasis::FromAxes({view.m11, view.m21, view.m31}, {view.m12, view.m22, view.m32},
                                   {view.m13, view.m23, view.m33});
}

} // namespace

cEmitter::cEmitter(const cEmitterData& data) : m_loop(data.m_loop), m_vertices(kParticleFvf, nullptr, 0) {
    m_vertices.SetDynamic(true);
    SetData(data);
}

cEmitter::~cEmitter() = default;

// Playback time and the loop flag stay as they are; the flag is taken from the data only in the
// constructor.
void cEmitter::SetData(const cEmitterData& data) {
    m_data = &data;
    SetTexture(data.m_texture.Get());
    m_length = 0.0f;
    for (size_t i = 0; i < data.m_layers.size(); ++i) {
        const cEmitterLayer& layer = *data.m_layers[i];
        // States are added in index order, so a new one lands exactly at position i.
        if (i < m_states.size())
            m_states[i]->Reset(layer);
        else
            m_states.push_back(std::make_unique<cEmitterLayerState>(layer));
        m_length = std::max(m_length, m_states[i]->m_length);
    }
    // By now there is a state for each layer, so this can only drop surplus ones and never adds
    // null pointers.
    m_states.resize(data.m_layers.size());
}

// Starts from a fresh material, so changes made earlier through GetMaterial are lost.
void cEmitter::SetTexture(cResourceTexture* texture) {
    m_material = cMaterial();
    m_material.AddStage().SetResource(texture);
    cTextureStageState stage;
    stage.colorOp = stage.alphaOp = GFXTOP_MODULATE;
    stage.colorArg1 = stage.alphaArg1 = GFXTA_TEXTURE;
    stage.colorArg2 = stage.alphaArg2 = GFXTA_DIFFUSE;
    m_material.GetStageBlocks().push_back(stage);
}

void cEmitter::Start() {
    m_playing = true;
    m_time = 0.0f;
    for (auto& s : m_states)
        s->m_time = 0.0f;
}

void cEmitter::Update(float dt, const cParticleColor& colour) {
    if (!m_playing)
        return;
    dt *= m_timeScale;
    m_time += dt;
    const cGraphicsCamera* camera = cDirectXGraphics::Instance()->GetCurrentCamera();
    if (!camera)
        return;
    const cEmitterBasis basis = BasisOf(camera->GetViewMatrix());
    size_t alive = 0;
    for (const auto& s : m_states)
        alive += s->m_particles.size();
    bool allEnded = true;
    for (auto& s : m_states) {
        const size_t before = s->m_particles.size();
        // The room is what the limit leaves after the particles of all layers. The inner minimum
        // keeps the unsigned subtraction from wrapping round: 65530 alive leave room for 6, and
        // 65536 or more leave 0.
        s->Step(m_position, basis, dt, m_loop, colour, kMaxParticles - std::min<size_t>(alive, kMaxParticles));
        // Swaps this layer's old count for its new one, so later layers see the room its births
        // took and its deaths freed. With 100 alive, of which this layer goes from 40 to 55, the
        // total becomes 115.
        alive = alive - before + s->m_particles.size();
        allEnded = allEnded && s->m_length <= s->m_time;
    }
    m_particleCount = static_cast<int>(alive);
    // Without looping, the emitter stays playing after its layers end until the last particle has
    // died.
    if (!allEnded || (!m_loop && alive > 0))
        return;
    for (auto& s : m_states)
        s->m_time = 0.0f;
    m_time = 0.0f;
    if (!m_loop)
        m_playing = false;
}

void cEmitter::Draw(const cMatrix& world) {
    size_t count = 0;
    for (const auto& s : m_states)
        count += s->m_particles.size();
    const uint32_t quads = static_cast<uint32_t>(std::min<size_t>(count, kMaxParticles));
    m_vertices.Resize(4 * quads);
    if (quads == 0)
        return;
    uint8_t* out = m_vertices.Lock(0, 4 * quads, GFXLOCK_DISCARD);
    if (!out)
        return;
    std::vector<const cEmitterParticle*>& order = DrawOrder();
    uint32_t written = 0;
    for (const auto& s : m_states) {
        order.clear();
        for (const cEmitterParticle& p : s->m_particles)
            order.push_back(&p);
        // Farthest first; equal depths keep their order of birth.
        std::sort(order.begin(), order.end(), [](const cEmitterParticle* a, const cEmitterParticle* b) {
            // The address breaks ties because std::sort isn't stable; all the pointers lie in one
            // vector, so a lower address means a lower index.
            return a->m_depth > b->m_depth || (a->m_depth == b->m_depth && a < b);
        });
        for (const cEmitterParticle* p : order) {
            // Leaves only this layer's loop; later layers stop here at their first particle.
            if (written == quads)
                break;
            // The pointer's distance from the start of the particles is its index, and the quad
            // has the same index. This needs m_quads to be as long as m_particles, as Step leaves
            // them.
            const cParticleQuad& quad = s->m_quads[static_cast<size_t>(p - s->m_particles.data())];
            std::memcpy(out + size_t(written) * sizeof(quad), &quad, sizeof(quad));
            ++written;
        }
    }
    m_vertices.Unlock();
    m_vertices.MarkContentsWritten();
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    m_vertices.Bind();
    g->SetTextureFactor(1.0f, 1.0f, 1.0f, 1.0f);
    // The previous depth test setting is put back after the draw, so that later draws aren't
    // affected.
    const bool depthTest = g->GetDepthTest();
    g->SetDepthTest(false);
    g->SetWorldMatrix(world);
    m_material.Apply();
    g->DrawQuads(0, quads);
    g->SetDepthTest(depthTest);
}
