/*
 * Carries four counters between the global profile and memory, accepting two stored layouts and
 * writing the newer one. Registration in the constructor connects the block to the profile. Read
 * works on a copy and commits it only when complete, so a short stream leaves the counters
 * unchanged.
 */
#include "framework/profile/PersistentCounters.h"

#include "engine/core/BinaryStream.h"
#include "framework/profile/ProfileDataRegistry.h"

namespace {

bool ReadUInt64(cStream& stream, uint64_t& value) {
    uint32_t low = 0;
    uint32_t high = 0;
    if (!StreamReadUInt(stream, low) || !StreamReadUInt(stream, high))
        return false;
    // The cast must come before the shift, as a 32-bit value cannot be shifted by 32. Low 5 and
    // high 1 give 4294967301.
    value = static_cast<uint64_t>(high) << 32 | low;
    return true;
}

bool WriteUInt64(cStream& stream, uint64_t value) {
    // Low half first, as ReadUInt64 expects.
    const bool ok = StreamWriteUInt(stream, static_cast<uint32_t>(value));
    return StreamWriteUInt(stream, static_cast<uint32_t>(value >> 32)) && ok;
}

} // namespace

cPersistentCounters::cPersistentCounters() {
    cProfileDataRegistry::RegisterGlobal(cProfileDataRegistry::kCountersBlock, this, kBlockVersion);
}

cPersistentCounters::~cPersistentCounters() { cProfileDataRegistry::Forget(this); }

bool cPersistentCounters::Read(const wstring16& profileName, cStream& stream, uint32_t blockVersion) {
    (void)profileName;
    if (blockVersion > 1)
        return true; // a later layout: kept as it is, not read
    // Starts from the current values, so a version 0 block, which has no value4, keeps the one in
    // memory.
    sValues read = m_values;
    if (blockVersion == 1 && !StreamReadUInt(stream, read.value4))
        return false;
    if (!ReadUInt64(stream, read.value1) || !StreamReadUInt(stream, read.value2) ||
        !StreamReadUInt(stream, read.value3))
        return false;
    m_values = read;
    return true;
}

bool cPersistentCounters::Write(const wstring16& profileName, cStream& stream) {
    (void)profileName;
    // value4 leads the layout despite its name; this order must match Read.
    bool ok = StreamWriteUInt(stream, m_values.value4);
    ok = WriteUInt64(stream, m_values.value1) && ok;
    ok = StreamWriteUInt(stream, m_values.value2) && ok;
    return StreamWriteUInt(stream, m_values.value3) && ok;
}

void cPersistentCounters::Reset(const wstring16& profileName) { (void)profileName; }
