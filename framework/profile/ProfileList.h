#pragma once
#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/StringUtils.h"

class cProfileBase;
class cStream;

// The profile names in the order the list keeps them: by UTF-16 code unit,
// a shorter name before a longer one with the same beginning.
using ProfileNameSet = std::set<wstring16>;

// The record of "profiles.data" (the payload of its checksummed block):
//   "PRFL", uint32 format version, uint32 application id, uint32 data
//   version, flag has-global, the global profile's record when the flag is
//   1, uint32 name count, the names (wide strings), the current name.
// The old layout (read only; the file is the bare record): "PRFL", uint32
// application id, the global profile's own data, name count, names, current.
struct sProfileListContents {
    uint32_t formatVersion = 0;
    uint32_t applicationId = 0;
    uint32_t dataVersion = 0;
    bool hasGlobal = false;
    std::vector<wstring16> names; // in file order
    wstring16 current;
};

enum class eProfileListRead {
    kRead,
    kNoMagic,          // not a list: the caller treats it as damaged
    kOldVersion,       // a version below 100
    kNewerVersion,     // a format or data version above this build's: not known here
    kOtherApplication, // another application id
    kEndsEarly,        // a count, string or the global record runs past the end
};

// Writes the record. global may be null (flag 0). With no current name and
// at least one name, the first name of the set is stored as current.
bool WriteProfileList(cStream& stream, uint32_t applicationId, uint32_t dataVersion, cProfileBase* global,
                      const ProfileNameSet& names, const wstring16& current);
// Reads a record of either layout. The global profile (when given and the
// record has one) receives its record only when the whole list has read, so
// a failed read changes nothing, except a global profile's own data, which
// is read where it lies (the framework's global profile has none). A
// global record with no profile to take it is passed over. out is filled
// only on kRead.
eProfileListRead ReadProfileList(cStream& stream, uint32_t applicationId, bool oldLayout, bool oldLayoutHasGlobal,
                                 cProfileBase* global, sProfileListContents& out);

// "saveslots.data" (not checksummed): "PRFL", uint32 format version, uint32
// application id, uint32 name count, the slot names in list order.
bool WriteSlotList(cStream& stream, uint32_t applicationId, const std::vector<wstring16>& names);
// False, with names untouched, for another magic, a version below 100 or
// above this build's, another application id or a list that ends early.
bool ReadSlotList(cStream& stream, uint32_t applicationId, std::vector<wstring16>& names);
