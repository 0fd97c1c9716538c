#include "engine/particles/ParticleAdvance.h"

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

// Active: the groups that are not 0 in both the particles and the record;
// the colour bit: the particles have colours of their own.
template <uint32_t Active>
[[gnu::always_inline]] inline bool Advance(cEmitterParticle& p, cParticleQuad& quad, const cFrame& f) {
    const cEmitterParticle& e = f.record;
    p.m_age += f.dt;
    const float a = p.m_age;
    const float half = a * a / 2.0f;
    float cs = 1.0f, sn = 0.0f;
    if constexpr ((Active & kFieldsTurn) != 0) {
        const float angle = a * (p.m_spin + e.m_spin) + (p.m_angle + e.m_angle) +
                            half * (p.m_spinAcceleration + e.m_spinAcceleration);
        cs = std::cos(angle);
        sn = std::sin(angle);
    }
    // A particle without a colour of its own is white: the record's colour.
    const uint32_t argb =
        (Active & kFieldsColour) != 0 ? PackParticleColor(ColorMin(p.m_color, e.m_color)) : f.recordArgb;
    const cVector3 position = PositionAt<Active>(p, e, a, half);
    p.m_depth = Vec3Dot(position, f.basis.forward);
    const float h = Sum<Active, kFieldsSize>(p.m_size, e.m_size) * 0.5f;
    for (int i = 0; i < 4; ++i) {
        const cVector3 v = f.basis.corners[i] * h;
        cParticleVertex& out = quad.corners[i];
        out.x = position.x + (cs * v.x - sn * v.y);
        out.y = position.y + (cs * v.y + sn * v.x);
        out.z = position.z + v.z;
        out.argb = argb;
    }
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
void AdvanceAll(std::vector<cEmitterParticle>& particles, std::vector<cParticleQuad>& quads, const cFrame& frame) {
    // A copy of its own, which no store into the particles can touch.
    const cFrame f = frame;
    for (size_t i = 0; i < particles.size();) {
        if (Advance<Active>(particles[i], quads[i], f)) {
            ++i;
        } else {
            // The last one takes the place and is advanced in this same pass.
            particles[i] = particles.back();
            particles.pop_back();
            quads[i] = quads.back();
            quads.pop_back();
        }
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
    return {forward, {-right - up, up - right, right + up, right - up}};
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
    return Advance<kFieldsAll>(p, quad, MakeFrame(record, basis, dt));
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
