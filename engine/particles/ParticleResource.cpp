/*
 * Loads a particle system definition from its resource source and can write one back to a stream.
 * Load copies the source into memory, and Read takes it apart in a fixed order: head, texture
 * name, colour keys, modes. Write must keep that same order, as nothing in the data marks where a
 * part begins. A definition becomes the resource's own only after all of it has been read.
 */
#include "engine/particles/ParticleResource.h"

#include <cstring>

#include "engine/core/BinaryStream.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/ResourceManager.h"

namespace {

constexpr uint32_t kFixedWords = sizeof(cParticleSystemFixed) / 4;
// The least a colour key and a mode take in a file.
constexpr uint32_t kKeyBytes = 20;
// Counted with an empty name, so this is a lower bound: 18 bytes left allow at most 2 modes.
// Longer names can still run out of bytes after the count has passed, which is why each mode's
// read is checked too.
constexpr uint32_t kModeMinBytes = 4 + 4 + 1;

// Every field of the head is 4 bytes in file order, so the head is read
// and written as words through the stream's little-endian helpers.
bool ReadFixed(cStream& stream, cParticleSystemFixed& fixed) {
    // The words are gathered first, so a head that is cut short leaves fixed untouched. The copy
    // covers only the fixed part of a definition, not its strings and vectors.
    uint32_t words[kFixedWords];
    for (uint32_t& word : words)
        if (!StreamReadUInt(stream, word))
            return false;
    std::memcpy(&fixed, words, sizeof(words));
    return true;
}

bool WriteFixed(cStream& stream, const cParticleSystemFixed& fixed) {
    uint32_t words[kFixedWords];
    std::memcpy(words, &fixed, sizeof(words));
    for (uint32_t word : words)
        if (!StreamWriteUInt(stream, word))
            return false;
    return true;
}

// Alpha comes last here, unlike in the controllers' colour keys, where it follows the time.
bool ReadKey(cStream& stream, cParticleColorKey& key) {
    return StreamReadFloat(stream, key.time) && StreamReadFloat(stream, key.r) && StreamReadFloat(stream, key.g) &&
           StreamReadFloat(stream, key.b) && StreamReadFloat(stream, key.a);
}

bool ReadMode(cStream& stream, cParticleMode& mode) {
    return StreamReadString(stream, mode.name) && StreamReadFloat(stream, mode.duration) &&
           StreamReadBool(stream, mode.loop);
}

} // namespace

// The error text also serves as the success flag between the steps, so it must be empty on entry:
// text left from an earlier call makes Read fail.
bool cParticleSystemDef::Read(cStream& stream, std::string& error) {
    *this = cParticleSystemDef();
    const bool ok = ReadFixed(stream, *this);
    uint32_t count = 0;
    if (!ok)
        error = "the fixed head is cut short";
    else if (!StreamReadString(stream, m_texture))
        error = "the texture name is cut short";
    else if (!StreamReadCount(stream, count, kKeyBytes))
        error = "the colour key count is missing or larger than the bytes left";
    if (error.empty()) {
        m_keys.resize(count);
        for (cParticleColorKey& key : m_keys)
            if (!ReadKey(stream, key))
                error = "a colour key is cut short";
    }
    if (error.empty() && !StreamReadCount(stream, count, kModeMinBytes))
        error = "the mode count is missing or larger than the bytes left";
    if (error.empty()) {
        m_modes.resize(count);
        for (cParticleMode& mode : m_modes)
            if (error.empty() && !ReadMode(stream, mode))
                error = "a mode is cut short";
    }
    // A failure at any step ends in the reset below, so the caller gets either a whole definition
    // or a default one, never a partly filled one.
    if (error.empty())
        return true;
    *this = cParticleSystemDef();
    return false;
}

// After the first failed write, ok stays false and the remaining writes are skipped.
bool cParticleSystemDef::Write(cStream& stream) const {
    bool ok = WriteFixed(stream, *this) && StreamWriteString(stream, m_texture) && StreamWriteUInt(stream, static_cast<uint32_t>(m_keys.size()));
    for (const cParticleColorKey& k : m_keys)
        ok = ok && StreamWriteFloat(stream, k.time) && StreamWriteFloat(stream, k.r) && StreamWriteFloat(stream, k.g) &&
             StreamWriteFloat(stream, k.b) && StreamWriteFloat(stream, k.a);
    ok = ok && StreamWriteUInt(stream, static_cast<uint32_t>(m_modes.size()));
    for (const cParticleMode& m : m_modes)
        ok = ok && StreamWriteString(stream, m.name) && StreamWriteFloat(stream, m.duration) &&
             StreamWriteBool(stream, m.loop);
    return ok;
}

cParticleResource::cParticleResource(const std::string& name, const cResourceSource& source)
    : cResourceType(name, source) {}

cParticleResource::~cParticleResource() = default;

bool cParticleResource::Load() {
    cMemoryStream bytes;
    // A source that cannot be read leaves the current m_def in place, while bad contents drop it
    // further down.
    if (!GetSource().ReadTo(bytes)) {
        LOG_ERR("particle system \"%s\" cannot be read", GetName().c_str());
        return false;
    }
    // Reading into a separate object keeps a half-read definition out of m_def.
    auto def = std::make_unique<cParticleSystemDef>();
    std::string error;
    if (!def->Read(bytes, error)) {
        LOG_ERR("particle system \"%s\" is bad: %s", GetName().c_str(), error.c_str());
        m_def.reset();
        return false;
    }
    m_def = std::move(def);
    return true;
}

void RegisterParticleResource() { cResourceManager::Instance()->RegisterType<cParticleResource>({"psys"}); }
