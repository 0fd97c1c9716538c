#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/ResourceType.h"

class cStream;

// The fixed head of a particle-system file: 36 little-endian words, in this
// order. The words named m_unused* are read and written back unchanged but
// carry no behaviour.
struct cParticleSystemFixed {
    int32_t m_count = 0;          // particles per burst
    uint32_t m_unused0 = 0;
    float m_interval = 0.0f;      // seconds between bursts
    float m_spinScale = 0.0f;     // factor of the half-turn time
    float m_windowStart = 0.0f;   // emission window, seconds of mode time
    float m_windowLength = 0.0f;
    float m_life = 0.0f;          // base life of a particle, seconds
    float m_lifeSpread = 0.0f;    // relative
    float m_speed = 0.0f;         // base speed, times 10
    float m_speedSpread = 0.0f;   // relative
    float m_size = 0.0f;          // base edge length of the quad
    float m_sizeSpread = 0.0f;    // relative
    int32_t m_spinPeriod = 0;     // half-turn time factor
    float m_spinPeriodSpread = 0.0f;
    float m_angle = 0.0f;         // base start angle, radians
    float m_angleSpread = 0.0f;   // relative
    int32_t m_unused1 = 0;
    float m_unused2[6] = {};
    float m_polar = 0.0f;         // launch direction from +y, radians
    float m_polarSpread = 0.0f;   // absolute, radians
    float m_azimuth = 0.0f;       // launch direction around y, radians
    float m_azimuthSpread = 0.0f; // absolute, radians
    float m_unused3[3] = {};
    float m_gravity[3] = {};      // acceleration per unit of speed
    float m_unused4 = 0.0f;
    float m_growTime = 0.0f;      // seconds a new particle grows from size 0
    float m_shrinkTime = 0.0f;    // seconds before death it shrinks to 0
};
static_assert(sizeof(cParticleSystemFixed) == 144, "the file's fixed head is 36 words");

// A point of the colour curve over a particle's life.
struct cParticleColorKey {
    float time = 0.0f; // fraction of the life, ascending
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// A named way of playing the system.
struct cParticleMode {
    std::string name;
    float duration = 0.0f;
    bool loop = false;
};

// What a "psys" file holds: the fixed head, then the texture name (uint32
// length and bytes), the colour keys (uint32 count, then five floats each)
// and the modes (uint32 count, then per mode its name as length and bytes,
// a float duration and a loop byte).
class cParticleSystemDef : public cParticleSystemFixed {
public:
    // Reads a whole definition; every count is checked against the bytes
    // left. False with the reason in error; the definition is then empty.
    bool Read(cStream& stream, std::string& error);
    bool Write(cStream& stream) const;

    std::string m_texture;
    std::vector<cParticleColorKey> m_keys;
    std::vector<cParticleMode> m_modes;
};

// The "particle" resource ("psys" files): the definition is read on the
// first reference and stays unchanged while systems play it. Packs keep the
// file's bytes as they are.
class cParticleResource : public cResourceType<cParticleResource> {
public:
    static constexpr const char* kTypeName = "particle";

    cParticleResource(const std::string& name, const cResourceSource& source);
    ~cParticleResource() override;

    // A source that cannot be read keeps the definition read before; a bad
    // file is logged and leaves none.
    bool Load() override;
    // The definition stays: systems made from it may still be running.
    bool Unload() override { return true; }

    // The definition, or null (never loaded, or the file was bad).
    const cParticleSystemDef* GetDef() const { return m_def.get(); }

private:
    std::unique_ptr<cParticleSystemDef> m_def;
};

// Registers the "particle" type under the file extension "psys".
void RegisterParticleResource();
