#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class cMemoryStream;

// The user's application-data folder: $XDG_DATA_HOME when it is an absolute
// path, else ~/.local/share; created when missing. Empty when neither is known.
std::string GetAppDataFolder();
// The per-user folder of the game with this short name:
// GetAppDataFolder() + "/Marrowby games/" + short name (not created here).
std::string GetUserDataFolder(const std::string& shortName);
// The folder of the running program, without a trailing separator.
std::string GetExeFolder();

std::string GetCurrentDir();
bool SetCurrentDir(const std::string& path);
// Bracket short changes of the current directory; must be balanced.
// Popping an empty stack changes nothing.
void PushCurrentDir(const std::string& path);
void PopCurrentDir();

// Creates the folder and its missing parents, outermost first. True when the
// folder exists afterwards (an empty path counts as existing).
bool CreateDirectoryTree(const std::string& path);
bool RemoveFile(const std::string& path);

// Writes the bytes to a temporary file in the target's folder, flushes it and
// renames it over the target, so the target is either the old file or the
// complete new one. On failure the old file stays, the temporary one is
// removed, a log line names the path, and the answer is false.
bool SaveFileAtomically(const std::string& path, const void* bytes, size_t size);
bool SaveFileAtomically(const std::string& path, const std::string& bytes);
bool SaveFileAtomically(const std::string& path, const cMemoryStream& stream);
// The path and the system's reason of the last save on this thread that
// failed ("path: No space left on device"); empty before any failed.
const std::string& LastSaveFailure();
// Notes a save refused before any file was touched, in the same "path:
// reason" form, so the caller tells the player why as for a system failure.
void NoteSaveRefused(const std::string& path, const std::string& reason);
// Whether a file can be made in the folder (a probe file is made and
// removed); why says in plain words what stops it.
bool CanWriteInFolder(const std::string& folder, std::string& why);
// Removes the temporary files a save killed part-way left in folder (those
// of SaveFileAtomically's naming, for the target named targetName, or for
// any target when it is empty), each with a log line. Only for a caller
// that knows no save of its own runs meanwhile (it holds the single-
// instance lock). Answers how many were removed.
int RemoveStaleTempFiles(const std::string& folder, const std::string& targetName = std::string());
// Moves a file that failed to read out of the way, so nothing written later
// replaces it: renamed to the first free name of path + ".bad", ".bad.2",
// ".bad.3"..., never over a file kept before, and the folder flushed so the
// move survives a crash. The kept path, or empty (with the reason in error)
// when it could not be moved.
std::string KeepFileAside(const std::string& path, std::string& error);
// Replaces the target by a copy of the source safely, as SaveFileAtomically
// does (the copy flushed, then renamed over the target). False, with the
// target as it was, when the copy cannot be completed.
bool CopyFileSafely(const std::string& from, const std::string& to);
// CopyFileSafely, then deletes the source. False, with both files left as they were, when the
// copy cannot be completed.
bool MoveFileByCopy(const std::string& from, const std::string& to);

// The configuration value "log_directory" (the per-user folder once the
// settings are loaded); the log and the crash report write there.
std::string GetLogDirectory();

// The time as the C library's ctime gives it, with its final newline, for
// example "Sun Dec 13 04:41:53 2026\n" (English names, day padded with a blank).
std::string GetTimeString();
std::string FormatTimeString(int64_t unixTime);
// Replaces the clock GetTimeString reads (seconds since 1970); null restores it.
void SetTimeStringClock(int64_t (*clock)());

// A resource file "name" written out as a pack is the file name + this suffix
// (a file and a folder cannot share one name); it opens under "name".
constexpr const char* kPackFileSuffix = ".pack";

// The language of the localised texts: a code forced by SetLanguage; else,
// when something named "localization." + the command-line code, or that
// name's pack, exists in the current directory (names matched as Windows
// does, without regard to case or a trailing dot; a code holding a wildcard
// or a path separator never matches), the code as that entry spells it; else
// "en".
std::string GetLanguage();
void SetLanguage(const std::string& code);
// The code given after "-loc" on the command line (it also drops a code
// forced before by SetLanguage).
void SetCommandLineLanguage(const std::string& code);
