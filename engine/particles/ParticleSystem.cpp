/*
 * Simulates one particle definition on the CPU and draws it as a single batch of quads. SetMode
 * starts the clocks; each Update advances them, may release one burst through Burst and Spawn,
 * then passes the live particles through Step, which moves them, rebuilds their corners and
 * recolours them. Draw only copies those corners, so it shows the state of the last Update. The
 * emitter matrix has to be set before Update, because a burst reads it.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/StringUtils.h"
#include "engine/math/MathUtils.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/render/ResourceTexture.h"

namespace {

constexpr uint32_t kParticleFvf = GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1;

// A fresh draw uniform in [-1, 1].
float Spread() { return 2.0f * RandomFloat() - 1.0f; }

cVector3 TranslationOf(const cMatrix& m) { return {m.m41, m.m42, m.m43}; }

// Estimates how many particles overlap: 10 per burst, a life of 2, a spread of 0.5 and an interval
// of 0.25 give 100. The result only sizes buffers; Burst enforces the cap on live particles.
size_t MaxParticlesOf(const cParticleSystemDef& def) {
    const double count = std::max(0, def.m_count);
    double most = count;
    if (def.m_interval > 0.0f)
        most = (static_cast<double>(def.m_life) + def.m_lifeSpread) * count / def.m_interval;
    // The negated test also turns a NaN into 0. The clamp is done in double, since casting an
    // out-of-range value to size_t is undefined.
    if (!(most > 0.0))
        return 0;
    return static_cast<size_t>(std::min<double>(most, cParticleSystem::kMaxParticles));
}

// Corners of a quad around its centre, and their fixed texture coordinates.
constexpr float kCornerRight[4] = {-1, -1, 1, 1};
constexpr float kCornerUp[4] = {-1, 1, 1, -1};
// Corners run bottom-left, top-left, top-right, bottom-right; u falls from 1 at the left to 0 at
// the right, v from 1 at the bottom to 0 at the top.
constexpr float kCornerU[4] = {1, 1, 0, 0};
constexpr float kCornerV[4] = {1, 0, 0, 1};

} // namespace

cParticleSystem::cParticleSystem(const cParticleSystemDef& def)
    : m_def(&def), m_maxParticles(MaxParticlesOf(def)), m_vertices(kParticleFvf, nullptr, 0) {
    m_vertices.SetDynamic(true);
    m_vertices.Resize(static_cast<uint32_t>(4 * m_maxParticles));
    m_particles.reserve(m_maxParticles);
    // When two modes share a name, the later one wins.
    for (const cParticleMode& mode : def.m_modes)
        m_modes[mode.name] = mode;
    // The texture is found by name once; none leaves the particles untextured.
    const cResourcePtr<cResourceTexture> texture(def.m_texture);
    m_material.AddStage().SetResource(texture.Get());
    cTextureStageState stage;
    stage.colorOp = stage.alphaOp = GFXTOP_MODULATE;
    stage.colorArg1 = stage.alphaArg1 = GFXTA_TEXTURE;
    stage.colorArg2 = stage.alphaArg2 = GFXTA_DIFFUSE;
    m_material.GetStageBlocks().push_back(stage);
}

cParticleSystem::~cParticleSystem() = default;

// Particles already in flight are kept and fly on. Loop flag and duration come from the definition
// again, replacing what SetLooping or SetDuration set before.
void cParticleSystem::SetMode(const std::string& name) {
    auto it = m_modes.find(name);
    if (it == m_modes.end())
        return;
    m_playing = true;
    m_emissionTimer = 0.0f;
    m_looping = it->second.loop;
    m_duration = m_remaining = it->second.duration;
    m_modeTime = 0.0f;
}

void cParticleSystem::StopLooping() {
    if (!m_looping)
        return;
    m_looping = false;
    // The remaining time is not counted down while looping, so it is refilled here before the
    // countdown starts.
    m_remaining = m_duration;
}

void cParticleSystem::SetShape(cModelInstance* model) { m_shape.Init(model); }

void cParticleSystem::Update(float dt) {
    if (!m_playing)
        return;
    m_modeTime += dt;
    if (!m_looping) {
        m_remaining -= dt;
        if (m_remaining < 0.0f) {
            // Particles still alive when the mode runs out vanish with it.
            m_particles.clear();
            m_playing = false;
        }
    }
    if (m_duration > 0.0f && m_modeTime > m_duration)
        m_modeTime = std::fmod(m_modeTime, m_duration);
    m_emissionTimer += dt;
    // A mode that does not loop stops emitting once no more than one base life remains, so
    // particles can finish: with a duration of 5 and a life of 2, bursts end after about 3
    // seconds.
    if (m_emissionTimer >= m_def->m_interval && (m_looping || m_remaining - m_def->m_life > 0.0f) && WindowTouched())
        Burst();

    // The camera's world axes are the columns of the view matrix's rotation part. Without a
    // current camera the axes of the previous update stay in use.
    if (const cGraphicsCamera* camera = cDirectXGraphics::Instance()->GetCurrentCamera()) {
        const cMatrix& view = camera->GetViewMatrix();
        m_right = {view.m11, view.m21, view.m31};
        m_up = {view.m12, view.m22, view.m32};
        m_forward = {view.m13, view.m23, view.m33};
    }
    // This pass follows the burst, so newborn particles get real corner positions before the next
    // Draw; Spawn leaves them at zero.
    auto dead = std::remove_if(m_particles.begin(), m_particles.end(), [&](cParticle& p) { return !Step(p, dt); });
    m_particles.erase(dead, m_particles.end());
    // Far to near for a camera looking along +z; equal depths keep their order.
    std::stable_sort(m_particles.begin(), m_particles.end(), [](const cParticle& a, const cParticle& b) {
        return a.m_quad.corners[0].z > b.m_quad.corners[0].z;
    });
}

bool cParticleSystem::WindowTouched() const {
    const float p = m_modeTime - m_emissionTimer, t = m_modeTime;
    const float start = m_def->m_windowStart, end = start + m_def->m_windowLength;
    auto in = [](float v, float lo, float hi) { return lo <= v && v <= hi; };
    return in(start, p, t) || in(end, p, t) || in(t, start, end);
}

void cParticleSystem::Burst() {
    // The overshoot is dropped, not carried over: with an interval of 0.5 and steps of 0.3, bursts
    // come every 0.6 seconds.
    m_emissionTimer = 0.0f;
    // With 65530 particles alive, a burst of 10 is cut to 6.
    const size_t room = kMaxParticles - std::min(m_particles.size(), kMaxParticles);
    const size_t count = std::min<size_t>(static_cast<size_t>(std::max(0, m_def->m_count)), room);
    if (m_shape.IsEmpty()) {
        // The first burst has no earlier position to compare with, so its motion is zero.
        if (!m_previousSet) {
            m_previousTransform = m_transform;
            m_previousSet = true;
        }
        const cVector3 motion = TranslationOf(m_transform) - TranslationOf(m_previousTransform);
        for (size_t i = 0; i < count; ++i)
            Spawn(m_transform, motion);
        m_previousTransform = m_transform;
        return;
    }
    // Over a shape only the emitter's position counts; its rotation is dropped and the motion is
    // passed as zero.
    const cVector3 at = TranslationOf(m_transform);
    for (size_t i = 0; i < count; ++i) {
        const cVector3 p = at + ShapeOffset();
        Spawn(MatrixTranslation(p.x, p.y, p.z), {});
    }
}

// Picks a random direction in the xy plane, casts a ray inwards from a circle around the box to
// find the shape's edge, and returns a random point between centre and edge, relative to the
// centre. A 6 by 8 box gives a radius of 5, which puts the ray's start on or outside the box's
// outline.
cVector3 cParticleSystem::ShapeOffset() {
    const cBoundBox& box = m_shape.GetBoundingBox();
    const cVector3 centre = box.Center();
    const float radius = 0.5f * std::hypot(box.max.x - box.min.x, box.max.y - box.min.y);
    const float y = Spread();
    const float x = Spread();
    cVector3 d{x, y, 0.0f};
    if (Vec3LengthSq(d) > 0.0f)
        Vec3Normalize(d);
    cVector3 hit;
    // A miss gives no offset, so the particle is born at the emitter.
    if (!m_shape.RayHitPoint(cRay(centre + d * radius, d * -radius), hit))
        return {};
    return d * RandomRange(0.0f, Vec3Length(hit - centre));
}

void cParticleSystem::Spawn(const cMatrix& transform, const cVector3& motion) {
    const cParticleSystemDef& d = *m_def;
    cParticle p;
    p.m_spawnRotation = transform;
    p.m_spawnRotation.m41 = p.m_spawnRotation.m42 = p.m_spawnRotation.m43 = 0.0f;
    p.m_origin = TranslationOf(transform);
    for (int i = 0; i < 4; ++i)
        p.m_quad.corners[i] = {0, 0, 0, p.m_color, kCornerU[i], kCornerV[i]};
    // Relative spreads scale the base value: a life of 2 with a spread of 0.25 gives 1.5 to 2.5.
    // The order of the draws matters, as reordering them changes what a seeded run produces.
    p.m_life = d.m_life * (1.0f + Spread() * d.m_lifeSpread);
    const float jitter = Spread();
    p.m_angle = d.m_angle * (1.0f + Spread() * d.m_angleSpread);
    const float halfTurn = d.m_spinPeriod * (1.0f + Spread() * d.m_spinPeriodSpread) * d.m_spinScale;
    // A half turn of 2 seconds gives pi / 2 radians per second; a time near zero means no spin and
    // avoids the division.
    p.m_spin = std::fabs(halfTurn) < 0.00001f ? 0.0f : std::numbers::pi_v<float> / halfTurn;
    const float polar = d.m_polar + Spread() * d.m_polarSpread;
    const float azimuth = d.m_azimuth + Spread() * d.m_azimuthSpread;
    cVector3 direction{std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
    // An emitter at rest launches upwards in its own axes, whatever the polar angle. A moving one
    // adds its unit direction to the launch direction; the sum is not normalized, so its length,
    // and with it the speed, varies between 0 and 2 times.
    if (motion == cVector3())
        direction.y = std::fabs(std::cos(polar));
    else
        direction = Vec3Normalized(direction) + Vec3Normalized(motion);
    p.m_size = d.m_size * (1.0f + Spread() * d.m_sizeSpread);
    p.m_speed = d.m_speed * 10.0f * (1.0f + Spread() * d.m_speedSpread);
    p.m_velocity = direction * p.m_speed;
    // The particle starts somewhere along the path the emitter covered
    // since the last burst.
    p.m_displacement = (cVector3{p.m_velocity.x, 0.0f, p.m_velocity.z} * d.m_interval + motion) * jitter;
    m_particles.push_back(p);
}

bool cParticleSystem::Step(cParticle& p, float dt) const {
    const cParticleSystemDef& d = *m_def;
    float f = 1.0f;
    // Uses the age before this step, so a growing particle starts at size 0. With a grow time of
    // 0.5, an age of 0.1 gives a factor of 0.2; a grow time of 0 never gets to the division.
    if (p.m_age < d.m_growTime)
        f = std::clamp(p.m_age / d.m_growTime, 0.0f, 1.0f);
    else if (d.m_shrinkTime > 0.0f && p.m_age > p.m_life - d.m_shrinkTime)
        f = std::clamp((p.m_life - p.m_age) / d.m_shrinkTime, 0.0f, 1.0f);
    const float h = f * p.m_size * 0.5f;
    p.m_age += dt;
    const cVector3 gravity{d.m_gravity[0], d.m_gravity[1], d.m_gravity[2]};
    // Gravity scales with the particle's own speed: -0.1 at speed 20 over 0.05 seconds changes the
    // velocity by -1.
    p.m_velocity += gravity * (p.m_speed * dt * 10.0f);
    cVector3 step;
    // The velocity, gravity included, is in the emitter's axes at birth, so a tilted emitter tilts
    // the fall too.
    Vec3TransformCoord(step, p.m_velocity * dt, p.m_spawnRotation);
    p.m_displacement += step;
    p.m_angle += p.m_spin * dt;

    cMatrix q;
    q.SetRotationAxis(m_forward, p.m_angle);
    const cVector3 centre = p.m_displacement + p.m_origin;
    for (int i = 0; i < 4; ++i) {
        cVector3 corner;
        Vec3TransformCoord(corner, (m_right * kCornerRight[i] + m_up * kCornerUp[i]) * h, q);
        corner += centre;
        cParticleVertex& v = p.m_quad.corners[i];
        v.x = corner.x;
        v.y = corner.y;
        v.z = corner.z;
    }
    UpdateColor(p);
    return p.m_age < p.m_life;
}

void cParticleSystem::UpdateColor(cParticle& p) const {
    const std::vector<cParticleColorKey>& keys = m_def->m_keys;
    if (keys.empty())
        return;
    const float lifeSpan = m_def->m_life <= p.m_life ? p.m_life : m_def->m_life + m_def->m_lifeSpread;
    // A life of no length is over at once: the curve's end.
    const float u = lifeSpan > 0.0f ? p.m_age / lifeSpan : 1.0f;
    // Age only grows, so the search resumes at the stored key instead of starting over; this
    // relies on ascending key times.
    while (p.m_nextKey < keys.size() && keys[p.m_nextKey].time < u)
        p.m_previousKey = p.m_nextKey++;
    const cParticleColorKey& previous = keys[p.m_previousKey];
    cParticleColorKey c = previous;
    // Between keys at 0.2 and 0.6, u = 0.3 gives a weight of 0.25. Before the first key its colour
    // holds, and after the last key the last colour holds.
    if (p.m_nextKey < keys.size() && p.m_nextKey != p.m_previousKey) {
        const cParticleColorKey& next = keys[p.m_nextKey];
        const float span = next.time - previous.time;
        // Keys of equal times jump to the later one.
        const float w = span > 0.0f ? 1.0f - (next.time - u) / span : 1.0f;
        c.r += w * (next.r - previous.r);
        c.g += w * (next.g - previous.g);
        c.b += w * (next.b - previous.b);
        c.a += w * (next.a - previous.a);
    } else if (p.m_nextKey < keys.size()) {
        c = keys[p.m_nextKey];
    }
    p.m_color = PackColorArgb(c.a, c.r, c.g, c.b);
    for (cParticleVertex& v : p.m_quad.corners)
        v.argb = p.m_color;
}

void cParticleSystem::Draw() {
    const uint32_t quads = static_cast<uint32_t>(m_particles.size());
    m_vertices.Resize(4 * quads);
    if (quads == 0)
        return;
    uint8_t* out = m_vertices.Lock(0, 4 * quads, GFXLOCK_DISCARD);
    if (!out)
        return;
    for (const cParticle& p : m_particles) {
        // The quad is copied byte for byte, so its vertex layout must match kParticleFvf:
        // position, colour, one texture coordinate pair.
        std::memcpy(out, &p.m_quad, sizeof(p.m_quad));
        out += sizeof(p.m_quad);
    }
    m_vertices.Unlock();
    m_vertices.MarkContentsWritten();
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    m_vertices.Bind();
    g->SetTextureFactor(1.0f, 1.0f, 1.0f, 1.0f);
    const bool depthTest = g->GetDepthTest();
    g->SetDepthTest(false);
    g->SetWorldMatrix(cMatrix());
    m_material.Apply();
    g->DrawQuads(0, quads);
    g->SetDepthTest(depthTest);
}
