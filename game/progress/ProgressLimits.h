#pragma once
#include <cstddef>
#include <string>

// What scripts keep in the player's profile is saved with the player. Every
// such store is bounded: a script storing without end never makes a file
// the next start refuses (the profile file has a size limit of its own), and
// a look-up in one stays short.
namespace progress_limits {

inline constexpr size_t kMaxEntryBytes = 64 * 1024;   // one entry: its name and text
inline constexpr size_t kMaxStoreBytes = 1024 * 1024; // every entry of one store
inline constexpr size_t kMaxStoreEntries = 1024;

// What a store holds besides the entry being set.
struct sStoreSize {
    size_t entries = 0;
    size_t bytes = 0;
};

// Whether an entry of entryBytes may join the others; when it may not, one
// error line names the script function, the entry and the bounds.
bool Admit(const char* function, const std::string& entry, size_t entryBytes, const sStoreSize& others);

} // namespace progress_limits
