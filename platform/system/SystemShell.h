#pragma once
#include <string>
#include <vector>

namespace platform {

// Starts program (looked up on PATH) with the given arguments, each passed
// as one argument with no shell in between, and does not wait for it; the
// child is reaped in the background. False when it could not be started.
bool SpawnDetached(const std::string& program, const std::vector<std::string>& args);

} // namespace platform
