/*
 * Decides whether one more entry fits a bounded store, and logs the refusal when it does not.
 */
#include "game/progress/ProgressLimits.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace progress_limits {

bool Admit(const char* function, const std::string& entry, size_t entryBytes, const sStoreSize& others) {
    // The entry itself is not in others, so 1023 others still admit it. Capping others.bytes keeps
    // the unsigned subtraction from wrapping when a store is already over its limit.
    if (entryBytes <= kMaxEntryBytes && others.entries < kMaxStoreEntries &&
        entryBytes <= kMaxStoreBytes - std::min(others.bytes, kMaxStoreBytes))
        return true;
    LOG_ERR("%s: %.64s (%u bytes) is not kept: an entry keeps at most %u bytes, all of them %u bytes in %u entries",
            function, entry.c_str(), static_cast<unsigned>(entryBytes), static_cast<unsigned>(kMaxEntryBytes),
            static_cast<unsigned>(kMaxStoreBytes), static_cast<unsigned>(kMaxStoreEntries));
    return false;
}

} // namespace progress_limits
