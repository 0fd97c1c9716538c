#pragma once
#include <string>
#include <vector>

#include "engine/particles/ParticleController.h"
#include "engine/particles/ParticleCurves.h"

// The fewest keys a mode's list may hold: event lists may be empty (nothing
// ever fires), curves need a key, two curves a pair.
constexpr size_t MinKeyCount(int mode) {
    return IsEventMode(mode) ? 0 : IsTwoCurveMode(mode) ? 2 : 1;
}

// Whether keys follow the rules the evaluation relies on for the mode:
// finite values, times that never descend, at least MinKeyCount keys, and
// for two-curve modes an even count whose pairs share their time. False
// with the reason in error.
template <class Key>
bool CheckKeys(int mode, const std::vector<Key>& keys, std::string& error);

// The part of a controller that its key type fixes: the key list, its file
// layout, its length and its checks.
template <class Key>
class cKeyedParticleController : public cParticleController {
public:
    using KeyType = Key;
    using Value = decltype(Key::value);

    using cParticleController::cParticleController;

    bool Load(cStream& stream, std::string& error) override;
    bool Save(cStream& stream) const override;
    float GetLength() const override;
    size_t GetKeyCount() const override { return m_keys.size(); }

    // Replaces the keys when they pass CheckKeys for the controller's mode;
    // otherwise the keys stay and error says why.
    bool SetKeys(std::vector<Key> keys, std::string& error);
    const std::vector<Key>& GetKeys() const { return m_keys; }

protected:
    std::vector<Key> m_keys;
};

// Kinds 3-7 and 9-19. Import reads the Load layout; the angle kinds (3, 4,
// 5) are written in degrees there and kept in radians.
class cScalarParticleController : public cKeyedParticleController<cScalarKey> {
public:
    using cKeyedParticleController::cKeyedParticleController;
    bool Import(cStream& stream, std::string& error) override;
};

// Kinds 0, 1, 2 and 20. Import reads three channel curves (x, y, z) and
// merges them into keys at the union of their times.
class cVectorParticleController : public cKeyedParticleController<cVectorKey> {
public:
    using cKeyedParticleController::cKeyedParticleController;
    bool Import(cStream& stream, std::string& error) override;
};

// Kind 8. Import reads a time and a packed 0xAARRGGBB word per key.
class cColorParticleController : public cKeyedParticleController<cColorKey> {
public:
    using cKeyedParticleController::cKeyedParticleController;
    bool Import(cStream& stream, std::string& error) override;
};

// Keys closer than this in time are one key when channels are merged.
constexpr float kKeyTimeEpsilon = 0.00001f;
constexpr float kDegreesToRadians = 0.017453292f;
