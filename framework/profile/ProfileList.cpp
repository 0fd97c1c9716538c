/*
 * Turns the profile list and the save-slot list into stream records and back. Both start with the
 * magic and share one pair of helpers for the counted names. Readers check versions and
 * application id before they reach the names, and hand results to the caller only after the last
 * read. The global profile's record sits in the middle of the list, so it is parsed there but
 * applied at the end.
 */
#include "framework/profile/ProfileList.h"

#include <utility>

#include "engine/core/BinaryStream.h"
#include "engine/core/Stream.h"
#include "framework/profile/Profile.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileFormat.h"

namespace {

// Takes the sorted set or the slot vector and writes it in its own order. Each write is still
// attempted after one fails; ok remembers the failure.
bool WriteNames(cStream& stream, const auto& names) {
    bool ok = StreamWriteUInt(stream, static_cast<uint32_t>(names.size()));
    for (const wstring16& name : names)
        ok = WriteWideString(stream, name) && ok;
    return ok;
}

bool ReadNames(cStream& stream, std::vector<wstring16>& names) {
    uint32_t count = 0;
    if (!StreamReadCount(stream, count, 4))
        return false;
    std::vector<wstring16> read(count);
    for (wstring16& name : read)
        if (!ReadWideString(stream, name))
            return false;
    // The caller's vector is replaced only once every name has read. A count of 0 succeeds and
    // empties it; duplicates and file order are kept.
    names.swap(read);
    return true;
}

// The global record of a list whose owner is not there: the framework's
// part only, as the framework's global profile writes it.
bool SkipGlobalRecord(cStream& stream) {
    sProfileRecordHead ignored;
    return ReadProfileRecordHead(stream, false, ignored);
}

} // namespace

bool WriteProfileList(cStream& stream, uint32_t applicationId, uint32_t dataVersion, cProfileBase* global,
                      const ProfileNameSet& names, const wstring16& current) {
    bool ok = WriteMagic(stream);
    ok = StreamWriteUInt(stream, kProfileFormatVersion) && ok;
    ok = StreamWriteUInt(stream, applicationId) && ok;
    ok = StreamWriteUInt(stream, dataVersion) && ok;
    ok = StreamWriteBool(stream, global != nullptr) && ok;
    if (global)
        ok = global->Serialize(stream) && ok;
    ok = WriteNames(stream, names) && ok;
    // With names {"Ann", "Bob"} and an empty current, "Ann" is stored; with no names at all, the
    // empty string is.
    const wstring16& stored = current.empty() && !names.empty() ? *names.begin() : current;
    return WriteWideString(stream, stored) && ok;
}

eProfileListRead ReadProfileList(cStream& stream, uint32_t applicationId, bool oldLayout, bool oldLayoutHasGlobal,
                                 cProfileBase* global, sProfileListContents& out) {
    if (!ReadMagic(stream))
        return eProfileListRead::kNoMagic;
    sProfileListContents read;
    sProfileRecordHead pending;
    bool pendingGlobal = false;
    if (oldLayout) {
        read.formatVersion = 0;
        read.hasGlobal = oldLayoutHasGlobal;
        if (!StreamReadUInt(stream, read.applicationId))
            return eProfileListRead::kEndsEarly;
        // Checked before the global profile reads anything, so another application's list leaves
        // it unchanged.
        if (read.applicationId != applicationId)
            return eProfileListRead::kOtherApplication;
        if (read.hasGlobal && global && !global->Read(stream, -1))
            return eProfileListRead::kEndsEarly;
    } else {
        if (!StreamReadUInt(stream, read.formatVersion))
            return eProfileListRead::kEndsEarly;
        // The version is judged before the application id is read: version 99 gives kOldVersion
        // whichever application wrote it.
        if (read.formatVersion < kOldestProfileListVersion)
            return eProfileListRead::kOldVersion;
        if (read.formatVersion > kProfileFormatVersion)
            return eProfileListRead::kNewerVersion;
        if (!StreamReadUInt(stream, read.applicationId))
            return eProfileListRead::kEndsEarly;
        if (read.applicationId != applicationId)
            return eProfileListRead::kOtherApplication;
        if (!StreamReadUInt(stream, read.dataVersion) || !StreamReadBool(stream, read.hasGlobal))
            return eProfileListRead::kEndsEarly;
        if (read.dataVersion > cProfileDataRegistry::Instance()->GetDataVersion())
            return eProfileListRead::kNewerVersion;
        if (read.hasGlobal) {
            pendingGlobal = global != nullptr;
            // The record is parsed even when there is no global profile, because the name count
            // starts right after it.
            if (pendingGlobal ? !global->ReadRecord(stream, pending) : !SkipGlobalRecord(stream))
                return eProfileListRead::kEndsEarly;
        }
    }
    if (!ReadNames(stream, read.names) || !ReadWideString(stream, read.current))
        return eProfileListRead::kEndsEarly;
    // Nothing after this point can return an error, so the global profile and out are updated
    // together.
    if (pendingGlobal)
        global->ApplyRecord(pending);
    out = std::move(read);
    return eProfileListRead::kRead;
}

bool WriteSlotList(cStream& stream, uint32_t applicationId, const std::vector<wstring16>& names) {
    bool ok = WriteMagic(stream);
    ok = StreamWriteUInt(stream, kProfileFormatVersion) && ok;
    ok = StreamWriteUInt(stream, applicationId) && ok;
    return WriteNames(stream, names) && ok;
}

bool ReadSlotList(cStream& stream, uint32_t applicationId, std::vector<wstring16>& names) {
    uint32_t version = 0;
    uint32_t application = 0;
    // Each test relies on the read before it, so the order matters. Both version limits are
    // themselves accepted.
    if (!ReadMagic(stream) || !StreamReadUInt(stream, version) || version < kOldestProfileListVersion ||
        version > kProfileFormatVersion || !StreamReadUInt(stream, application) || application != applicationId)
        return false;
    return ReadNames(stream, names);
}
