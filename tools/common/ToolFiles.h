#pragma once
#include <string>

// File helpers of the content tools.
namespace toolfiles {

// The whole file into out; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& out);
// Writes the bytes to path + ".tmp" and renames that over path, so a failed
// write leaves the old file; false when any step fails.
bool WriteFileReplacing(const std::string& path, const std::string& bytes);

} // namespace toolfiles
