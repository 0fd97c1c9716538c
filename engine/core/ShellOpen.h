#pragma once
#include <cstddef>
#include <string>

// Opening links with the desktop. Only texts that start with "http://",
// "https://" or "mailto:" (any case), hold no control characters and are at
// most kMaxShellTarget bytes long are opened; anything else is refused with
// a log line, so no file or program named by content is ever started.
constexpr size_t kMaxShellTarget = 2048;

bool IsSafeShellTarget(const std::string& target);
// Hands a safe target to the opener (by default "xdg-open" started with the
// target as its single argument, never through a shell). The answer tells
// whether it was handed over; when it was not, a warning is logged and the
// failure handler is told.
bool OpenWithShell(const std::string& target);
// Reads "beta_url.txt" in the current directory (the game folder) and opens
// its text, without its surrounding blanks and line breaks. A missing file
// is logged by the file stream and nothing more happens.
void OpenBetaUrl();

// Replaces the opener (tests record instead of starting a program); null
// restores the default.
using ShellOpener = bool (*)(const std::string& target);
void SetShellOpener(ShellOpener opener);

// Told, on the main thread, when a safe target could not be handed to the
// opener (a desktop without one): the player is to be shown the address,
// as the log alone tells them nothing. Null: only the log line.
using ShellOpenFailed = void (*)(const std::string& target);
void SetShellOpenFailedHandler(ShellOpenFailed handler);
ShellOpenFailed GetShellOpenFailedHandler();
