/*
 * Builds particle controllers from typed keys and compares emitter records and layer states field
 * by field. SameState goes through SameRecord, which goes through SameVector and SameFloat. Each
 * comparison returns a gtest AssertionResult holding the mismatch text, and SameState adds where
 * it was found to a record's mismatch as it passes up. Make reports its own failures through
 * EXPECT, so the calling test runs on.
 */
#pragma once
// Helpers of the particle tests: controllers made with keys, and records
// compared field by field.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/particles/EmitterLayerState.h"
#include "engine/particles/ParticleControllerFamilies.h"
#include "engine/particles/ParticleControllerRegistry.h"

namespace particletest {

// A controller of the pair holding the keys (which must pass the checks).
template <class Key>
std::unique_ptr<cParticleController> Make(int mode, int kind, std::vector<Key> keys, bool isVariant = false) {
    std::unique_ptr<cParticleController> c(cParticleControllerRegistry::Instance()->Create(mode, kind, isVariant));
    // The registry returns the base type, so the cast checks that this pair's controller takes
    // keys of type Key. A null pointer casts to null and ends in the same branch.
    auto* keyed = dynamic_cast<cKeyedParticleController<Key>*>(c.get());
    EXPECT_NE(keyed, nullptr) << "kind " << kind << " has another key type";
    // EXPECT_NE records the failure without leaving the function, so this return keeps the null
    // pointer from being used below.
    if (!keyed)
        return nullptr;
    std::string error;
    // SetKeys runs before the message is streamed, so error is already filled in. Refused keys
    // fail the test, yet the controller is still returned.
    EXPECT_TRUE(keyed->SetKeys(std::move(keys), error)) << error;
    return c;
}

inline ::testing::AssertionResult SameVector(const char* what, const cVector3& a, const cVector3& b) {
    if (a == b)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") against ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult SameFloat(const char* what, float a, float b) {
    // Exact equality with no tolerance: 0.0 equals -0.0, while a NaN differs even from itself.
    if (a == b)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": " << a << " against " << b;
}

// Every field of two records, exactly; the first difference is named.
inline ::testing::AssertionResult SameRecord(const cEmitterParticle& a, const cEmitterParticle& b) {
    // All checks run before the loop looks at them, and their order here decides which difference
    // is named: if velocity and size both differ, velocity is reported.
    const ::testing::AssertionResult checks[] = {
        SameVector("offset", a.m_offset, b.m_offset),
        SameVector("velocity", a.m_velocity, b.m_velocity),
        SameVector("acceleration", a.m_acceleration, b.m_acceleration),
        SameVector("origin", a.m_origin, b.m_origin),
        SameFloat("angle", a.m_angle, b.m_angle),
        SameFloat("spin", a.m_spin, b.m_spin),
        SameFloat("spin acceleration", a.m_spinAcceleration, b.m_spinAcceleration),
        SameFloat("size", a.m_size, b.m_size),
        SameFloat("acceleration scale", a.m_accelerationScale, b.m_accelerationScale),
        SameFloat("life", a.m_life, b.m_life),
        SameFloat("age", a.m_age, b.m_age),
        SameFloat("red", a.m_color.r, b.m_color.r),
        SameFloat("green", a.m_color.g, b.m_color.g),
        SameFloat("blue", a.m_color.b, b.m_color.b),
        SameFloat("alpha", a.m_color.a, b.m_color.a),
        SameFloat("depth", a.m_depth, b.m_depth),
    };
    for (const auto& c : checks)
        if (!c)
            return c;
    for (int k = 0; k < kParticleKindCount; ++k)
        if (a.m_variant[k] != b.m_variant[k])
            return ::testing::AssertionFailure() << "variant " << k;
    if (a.m_seed != b.m_seed)
        return ::testing::AssertionFailure() << "seed";
    return ::testing::AssertionSuccess();
}

// The record, the particles and the emission fields of two layer states.
inline ::testing::AssertionResult SameState(const cEmitterLayerState& a, const cEmitterLayerState& b) {
    if (auto r = SameRecord(a.m_state, b.m_state); !r)
        return r << " (record)";
    // Must come before the loop, which indexes both lists by the first one's size: with 3 against
    // 2 it would read past the end of the second.
    if (a.m_particles.size() != b.m_particles.size())
        return ::testing::AssertionFailure() << "particle count";
    for (size_t i = 0; i < a.m_particles.size(); ++i)
        if (auto r = SameRecord(a.m_particles[i], b.m_particles[i]); !r)
            return r << " (particle " << i << ")";
    if (auto r = SameFloat("emission", a.m_emitCount, b.m_emitCount); !r)
        return r;
    if (auto r = SameFloat("life of new particles", a.m_spawnLife, b.m_spawnLife); !r)
        return r;
    if (a.m_useExtent != b.m_useExtent)
        return ::testing::AssertionFailure() << "box switch";
    // Compared even when both box switches are off, so a leftover extent still counts as a
    // difference.
    return SameVector("extent", a.m_extent, b.m_extent);
}

} // namespace particletest
