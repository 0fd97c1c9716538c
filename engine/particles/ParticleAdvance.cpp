#include "engine/particles/ParticleAdvance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/particles/ParticleCurves.h"

namespace {

constexpr float kQuadU[4] = {1, 1, 0, 0};
constexpr float kQuadV[4] = {1, 0, 0, 1};

// A particle's value of a group plus the record's; 0 for a group that is
// 0 in both this frame.
template <uint32_t Active, uint32_t Group, class T>
[[gnu::always_inline]] inline T Sum(const T& own, const T& record) {
    if constexpr ((Active & Group) != 0)
        return own + record;
    else
        return T();
}

// ((offset + a x velocity) + (a x a / 2) x scale x acceleration) + origin,
// in that order of addition. Groups that are 0 in both are left out: adding
// or scaling a 0 still costs the operation, as it is not a no-op for every
// float. The sum starts at -0, which adding leaves every value as it is.
template <uint32_t Active>
[[gnu::always_inline]] inline cVector3 PositionAt(const cEmitterParticle& p, const cEmitterParticle& e, float a,
                                                  float half) {
    cVector3 sum(-0.0f, -0.0f, -0.0f);
    if constexpr ((Active & kFieldsOffset) != 0)
        sum = sum + (p.m_offset + e.m_offset);
    if constexpr ((Active & kFieldsVelocity) != 0)
        sum = sum + a * (p.m_velocity + e.m_velocity);
    if constexpr ((Active & kFieldsAcceleration) != 0)
        sum = sum + (half * (p.m_accelerationScale + e.m_accelerationScale)) * (p.m_acceleration + e.m_acceleration);
    return sum + p.m_origin;
}

// What every particle of a frame shares: the record and the axes, as locals
// the particles' stores cannot touch, and the record's packed colour.
struct cFrame {
    cEmitterParticle record;
    cEmitterBasis basis;
    uint32_t recordArgb;
    float dt;
};

// The angle a particle of age a turns to (a x a / 2 is half).
[[gnu::always_inline]] inline float TurnAt(const cEmitterParticle& p, const cEmitterParticle& e, float a, float half) {
    return a * (p.m_spin + e.m_spin) + (p.m_angle + e.m_angle) + half * (p.m_spinAcceleration + e.m_spinAcceleration);
}

// Active: the groups that are not 0 in both the particles and the record;
// the colour bit: the particles have colours of their own. cs and sn: the
// cosine and sine of the particle's turn at its new age (1 and 0 without one).
template <uint32_t Active>
[[gnu::always_inline]] inline bool Advance(cEmitterParticle& p, cParticleQuad& quad, const cFrame& f, float cs,
                                           float sn) {
    const cEmitterParticle& e = f.record;
    p.m_age += f.dt;
    const float a = p.m_age;
    const float half = a * a / 2.0f;
    // A particle without a colour of its own is white: the record's colour.
    const uint32_t argb =
        (Active & kFieldsColour) != 0 ? PackParticleColor(ColorMin(p.m_color, e.m_color)) : f.recordArgb;
    const cVector3 position = PositionAt<Active>(p, e, a, half);
    p.m_depth = Vec3Dot(position, f.basis.forward);
    const float h = Sum<Active, kFieldsSize>(p.m_size, e.m_size) * 0.5f;
    // Corners 2 and 3 lie opposite 0 and 1 (see FromAxes): negating is
    // exact, so their offsets are those of 0 and 1 negated, to the bit.
    const cVector3 v0 = f.basis.corners[0] * h, v1 = f.basis.corners[1] * h;
    const float x0 = cs * v0.x - sn * v0.y, y0 = cs * v0.y + sn * v0.x;
    const float x1 = cs * v1.x - sn * v1.y, y1 = cs * v1.y + sn * v1.x;
    cParticleVertex* out = quad.corners;
    out[0].x = position.x + x0, out[0].y = position.y + y0, out[0].z = position.z + v0.z;
    out[1].x = position.x + x1, out[1].y = position.y + y1, out[1].z = position.z + v1.z;
    out[2].x = position.x - x0, out[2].y = position.y - y0, out[2].z = position.z - v0.z;
    out[3].x = position.x - x1, out[3].y = position.y - y1, out[3].z = position.z - v1.z;
    out[0].argb = out[1].argb = out[2].argb = out[3].argb = argb;
    // Cleared for the next frame's controllers while the particle is at hand.
    if constexpr ((Active & kFieldsColour) != 0)
        p.m_color = cParticleColor();
    if constexpr ((Active & kFieldsOffset) != 0)
        p.m_offset = cVector3();
    if constexpr ((Active & kFieldsVelocity) != 0)
        p.m_velocity = cVector3();
    if constexpr ((Active & kFieldsAcceleration) != 0) {
        p.m_acceleration = cVector3();
        p.m_accelerationScale = 0.0f;
    }
    if constexpr ((Active & kFieldsTurn) != 0)
        p.m_angle = p.m_spin = p.m_spinAcceleration = 0.0f;
    if constexpr ((Active & kFieldsSize) != 0)
        p.m_size = 0.0f;
    return p.m_life > p.m_age;
}

template <uint32_t Active>
[[gnu::always_inline]] inline bool AdvanceOne(cEmitterParticle& p, cParticleQuad& quad, const cFrame& f) {
    float cs = 1.0f, sn = 0.0f;
    if constexpr ((Active & kFieldsTurn) != 0) {
        const float a = p.m_age + f.dt;
        const float angle = TurnAt(p, f.record, a, a * a / 2.0f);
        cs = std::cos(angle);
        sn = std::sin(angle);
    }
    return Advance<Active>(p, quad, f, cs, sn);
}

// Particles turn in blocks: first the block's sines and cosines (a library
// call each, after which every value of the frame held in a register would
// have to be loaded again), then its quads, with the frame's values kept in
// registers throughout.
constexpr size_t kTurnBlock = 64;

template <uint32_t Active>
void AdvanceAll(std::vector<cEmitterParticle>& particles, std::vector<cParticleQuad>& quads, const cFrame& frame) {
    // A copy of its own, which no store into the particles can touch.
    const cFrame f = frame;
    cEmitterParticle* const ps = particles.data();
    cParticleQuad* const qs = quads.data();
    const size_t count = particles.size();
    bool ended = false;
    if constexpr ((Active & kFieldsTurn) != 0) {
        float cs[kTurnBlock], sn[kTurnBlock];
        for (size_t first = 0; first < count; first += kTurnBlock) {
            const size_t n = std::min(kTurnBlock, count - first);
            for (size_t j = 0; j < n; ++j) {
                const cEmitterParticle& p = ps[first + j];
                // The age and the angle exactly as Advance reaches them.
                const float a = p.m_age + f.dt;
                const float angle = TurnAt(p, f.record, a, a * a / 2.0f);
                cs[j] = std::cos(angle);
                sn[j] = std::sin(angle);
            }
            for (size_t j = 0; j < n; ++j)
                ended |= !Advance<Active>(ps[first + j], qs[first + j], f, cs[j], sn[j]);
        }
    } else {
        for (size_t i = 0; i < count; ++i)
            ended |= !Advance<Active>(ps[i], qs[i], f, 1.0f, 0.0f);
    }
    if (!ended)
        return;
    // A particle whose life is over takes the last one's place (its quad
    // the last quad's), in the order a pass that advanced the last one in
    // its place would leave them.
    for (size_t i = 0; i < particles.size();) {
        if (particles[i].m_life > particles[i].m_age) {
            ++i;
            continue;
        }
        particles[i] = particles.back();
        particles.pop_back();
        quads[i] = quads.back();
        quads.pop_back();
    }
}

using AdvanceFn = void (*)(std::vector<cEmitterParticle>&, std::vector<cParticleQuad>&, const cFrame&);

template <size_t... Active>
constexpr std::array<AdvanceFn, sizeof...(Active)> AdvanceTable(std::index_sequence<Active...>) {
    return {&AdvanceAll<static_cast<uint32_t>(Active)>...};
}
constexpr auto kAdvance = AdvanceTable(std::make_index_sequence<kFieldsAll + 1>());

// The groups the record is not 0 in.
uint32_t RecordFields(const cEmitterParticle& e) {
    const cVector3 zero;
    uint32_t groups = 0;
    if (e.m_offset != zero)
        groups |= kFieldsOffset;
    if (e.m_velocity != zero)
        groups |= kFieldsVelocity;
    if (e.m_acceleration != zero && e.m_accelerationScale != 0.0f)
        groups |= kFieldsAcceleration;
    if (e.m_angle != 0.0f || e.m_spin != 0.0f || e.m_spinAcceleration != 0.0f)
        groups |= kFieldsTurn;
    if (e.m_size != 0.0f)
        groups |= kFieldsSize;
    return groups;
}

cFrame MakeFrame(const cEmitterParticle& record, const cEmitterBasis& basis, float dt) {
    return {record, basis, PackParticleColor(ColorMin(cParticleColor(), record.m_color)), dt};
}

} // namespace

cEmitterBasis cEmitterBasis::FromAxes(const cVector3& right, const cVector3& up, const cVector3& forward) {
    const cVector3 a = -right - up, b = up - right;
    return {forward, {a, b, -a, -b}};
}

uint32_t ParticleFieldGroupOf(int kind) {
    switch (kind) {
    case kParamColor:
        return kFieldsColour;
    case kParamOffset: case kParamOffsetX: case kParamOffsetY: case kParamOffsetZ:
        return kFieldsOffset;
    case kParamVelocity: case kParamVelocityX: case kParamVelocityY: case kParamVelocityZ:
        return kFieldsVelocity;
    case kParamAcceleration: case kParamAccelerationScale:
    case kParamAccelerationX: case kParamAccelerationY: case kParamAccelerationZ:
        return kFieldsAcceleration;
    case kParamAngle: case kParamSpin: case kParamSpinAcceleration:
        return kFieldsTurn;
    case kParamSize:
        return kFieldsSize;
    default:
        return 0;
    }
}

bool AdvanceParticle(cEmitterParticle& p, cParticleQuad& quad, const cEmitterParticle& record,
                     const cEmitterBasis& basis, float dt) {
    return AdvanceOne<kFieldsAll>(p, quad, MakeFrame(record, basis, dt));
}

void AdvanceParticles(std::vector<cEmitterParticle>& particles, std::vector<cParticleQuad>& quads,
                      const cEmitterParticle& record, const cEmitterBasis& basis, float dt, uint32_t ownFields) {
    const uint32_t active = (ownFields | RecordFields(record)) & kFieldsAll;
    kAdvance[active](particles, quads, MakeFrame(record, basis, dt));
}

cEmitterParticle MakeFreshParticle() {
    cEmitterParticle p;
    for (uint8_t& v : p.m_variant)
        v = cEmitterParticle::kNoVariant;
    return p;
}

cParticleQuad MakeFreshQuad() {
    cParticleQuad q;
    for (int i = 0; i < 4; ++i)
        q.corners[i] = {0, 0, 0, 0xFFFFFFFFu, kQuadU[i], kQuadV[i]};
    return q;
}
