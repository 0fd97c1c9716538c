/*
 * Finds the folders the program works in, replaces files without leaving a half-written one under
 * the real name, and picks the language and the time text. Saves and copies go through
 * ReplaceFile, which writes a temporary file beside the target and renames it; a failure is noted
 * per thread for LastSaveFailure. The working-directory stack, the language and the clock are
 * shared by the whole process.
 */
#include "engine/core/Folders.h"

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/FileSearch.h"
#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/PathInfo.h"
#include "platform/system/SystemCalendar.h"
#include "platform/system/SystemFile.h"

namespace {

std::vector<std::string>& DirectoryStack() {
    static std::vector<std::string> stack;
    return stack;
}

// A forced code is answered as it stands; one that is not forced must first be found on disk.
struct sLanguage {
    std::string code;
    bool forced = false;
};

sLanguage& Language() {
    static sLanguage language;
    return language;
}

// Stands in for the system clock while set; null restores it.
int64_t (*g_clock)() = nullptr;

// The last failed save's path and reason, for a caller that tells the player.
thread_local std::string t_lastSaveFailure;

// Replaces the thread's earlier note. A later successful save does not clear it, so the note is
// meaningful only right after a failure.
void NoteSaveFailure(const std::string& path, int error) {
    t_lastSaveFailure = path + ": " + std::strerror(error);
    LOG_ERR("Could not save file: %s error: %d (%s)", path.c_str(), error, std::strerror(error));
}

// Writes through a callback into a temporary file beside path, then renames
// it over path. The writer answers false when it could not deliver its bytes.
template <class Writer>
bool ReplaceFile(const std::string& path, Writer&& writer) {
    std::string temp;
    int error = 0;
    const int fd = platform::CreateTempFileBeside(path, temp, error);
    if (fd < 0) {
        NoteSaveFailure(path, error);
        return false;
    }
    bool ok = writer(fd, error);
    // The bytes must reach the disk before the rename: otherwise a crash could leave the real name
    // on an empty or partial file.
    if (ok && !platform::FileSync(fd)) {
        error = errno;
        ok = false;
    }
    platform::FileClose(fd);
    if (ok && !platform::RenameFile(temp, path)) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        // Whichever step failed, path has not been replaced, and only the temporary file goes.
        platform::RemoveFileAt(temp);
        NoteSaveFailure(path, error);
        return false;
    }
    // Flushes the folder entry too, so the rename itself outlasts a crash; its outcome does not
    // change the answer.
    platform::SyncFolderOf(path);
    return true;
}

std::string StripTrailingSeparators(std::string path) {
    // Stops at one character, so "/" stays the root while "/a//" becomes "/a".
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

} // namespace

std::string GetAppDataFolder() {
    std::string folder = platform::GetEnvironmentText("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG rules ask, and the folder under the home directory
    // is used instead.
    if (folder.empty() || folder[0] != '/') {
        const std::string home = platform::GetHomeDirectory();
        if (home.empty())
            return std::string();
        folder = home + "/.local/share";
    }
    folder = StripTrailingSeparators(folder);
    CreateDirectoryTree(folder);
    return folder;
}

std::string GetUserDataFolder(const std::string& shortName) {
    const std::string appData = GetAppDataFolder();
    if (appData.empty())
        return std::string();
    return appData + "/Marrowby games/" + shortName;
}

std::string GetExeFolder() {
    const std::string exe = platform::GetExecutablePath();
    const size_t sep = exe.rfind('/');
    return sep == std::string::npos ? std::string() : exe.substr(0, sep);
}

std::string GetCurrentDir() { return platform::GetWorkingDirectory(); }

bool SetCurrentDir(const std::string& path) { return platform::SetWorkingDirectory(path); }

// The old directory is pushed even when the change fails, so each push still pairs with one
// PopCurrentDir.
void PushCurrentDir(const std::string& path) {
    DirectoryStack().push_back(GetCurrentDir());
    SetCurrentDir(path);
}

void PopCurrentDir() {
    auto& stack = DirectoryStack();
    if (stack.empty())
        return;
    SetCurrentDir(stack.back());
    stack.pop_back();
}

// Works upwards by recursion: for "/a/b/c" with only "/a" present, the inner call makes "/a/b"
// before "/a/b/c" is made here. The inner answer is not looked at, because making the child fails
// too when its parent is absent. An empty path counts as already there.
bool CreateDirectoryTree(const std::string& rawPath) {
    if (rawPath.empty())
        return true;
    const std::string path = StripTrailingSeparators(rawPath);
    if (platform::IsDirectory(path))
        return true;
    const cPathInfo info(path);
    if (!info.m_folder.empty() && !platform::IsDirectory(info.m_folder))
        CreateDirectoryTree(info.m_folder);
    int error = 0;
    if (platform::MakeDirectory(path, error))
        return true;
    // Someone else may have made it in between.
    return platform::IsDirectory(path);
}

bool RemoveFile(const std::string& path) { return platform::RemoveFileAt(path); }

bool SaveFileAtomically(const std::string& path, const void* bytes, size_t size) {
    return ReplaceFile(path, [&](int fd, int& error) {
        // A short write counts as failure, and so does a negative answer, which turns into a huge
        // size_t.
        return static_cast<size_t>(platform::FileWrite(fd, bytes, size, error)) == size;
    });
}

bool SaveFileAtomically(const std::string& path, const std::string& bytes) {
    return SaveFileAtomically(path, bytes.data(), bytes.size());
}

bool SaveFileAtomically(const std::string& path, const cMemoryStream& stream) {
    return SaveFileAtomically(path, stream.GetData(), stream.Size());
}

// Only the name is tested, not whether a save is still using the file, so call it before saves of
// that target begin. The answer counts the files really removed.
int RemoveStaleTempFiles(const std::string& folder, const std::string& targetName) {
    std::vector<platform::sDirEntry> entries;
    if (!platform::ListDirectory(folder, entries))
        return 0;
    int removed = 0;
    for (const platform::sDirEntry& entry : entries) {
        if (entry.isDirectory || !platform::IsTempFileNameFor(entry.name, targetName))
            continue;
        const std::string path = folder.empty() ? entry.name : folder + "/" + entry.name;
        if (platform::RemoveFileAt(path)) {
            LOG_MSG("Removed a temporary file an interrupted save left: %s", path.c_str());
            ++removed;
        }
    }
    return removed;
}

const std::string& LastSaveFailure() { return t_lastSaveFailure; }

void NoteSaveRefused(const std::string& path, const std::string& reason) { t_lastSaveFailure = path + ": " + reason; }

// True only when the folder itself exists and a probe file can be made in it. For a missing
// "/a/b/c" with "/a" present, the probe runs in "/a" to find the system's reason, and the answer
// is false even when the probe succeeds, so create the folder beforehand.
bool CanWriteInFolder(const std::string& folder, std::string& why) {
    if (folder.empty()) {
        why = "no folder is known";
        return false;
    }
    // A folder that is not there says why through the nearest part that is:
    // a file where a folder should be, or a folder that takes no new entry.
    std::string existing = StripTrailingSeparators(folder);
    while (!platform::PathExists(existing)) {
        const std::string parent = cPathInfo(existing).m_folder;
        if (parent.empty() || parent == existing)
            break;
        existing = StripTrailingSeparators(parent);
    }
    if (!platform::IsDirectory(existing)) {
        why = platform::PathExists(existing) ? existing + " is a file, not a folder" : "it cannot be made";
        return false;
    }
    std::string temp;
    int error = 0;
    // Creating a real file shows what permission bits alone do not, such as a read-only disk.
    const int fd = platform::CreateTempFileBeside(existing + "/probe", temp, error);
    if (fd < 0) {
        why = existing == StripTrailingSeparators(folder) ? std::string(std::strerror(error))
                                                          : "it cannot be made in " + existing + ": " +
                                                                std::strerror(error);
        return false;
    }
    platform::FileClose(fd);
    platform::RemoveFileAt(temp);
    if (existing != StripTrailingSeparators(folder)) {
        why = "it cannot be made in " + existing;
        return false;
    }
    return true;
}

std::string KeepFileAside(const std::string& path, std::string& error) {
    constexpr int kMaxKept = 1000;
    // Names run "x.bad", "x.bad.2", "x.bad.3". The rename itself refuses a taken name, so there is
    // no gap between testing a name and taking it.
    for (int n = 1; n <= kMaxKept; ++n) {
        const std::string kept = path + ".bad" + (n == 1 ? std::string() : "." + std::to_string(n));
        int code = 0;
        if (platform::RenameFileNoReplace(path, kept, code)) {
            // Until the folder is flushed, a crash may bring the damaged
            // file back under its name, where the next save writes over it.
            platform::SyncFolderOf(kept);
            return kept;
        }
        if (code != EEXIST) {
            error = std::strerror(code);
            return std::string();
        }
    }
    error = std::to_string(kMaxKept) + " files are kept aside already";
    return std::string();
}

bool CopyFileSafely(const std::string& from, const std::string& to) {
    cFileStream source(from);
    if (!source.IsOpen())
        return false;
    return ReplaceFile(to, [&](int fd, int& error) {
        std::vector<uint8_t> chunk(1024 * 1024);
        source.Seek(0, cStream::kBegin);
        for (;;) {
            const uint32_t n = source.Read(chunk.data(), static_cast<uint32_t>(chunk.size()));
            // Read answers 0 both at the end and after a failure; only the end sets the mark, so a
            // copy cut short by a read error is not renamed into place.
            if (n == 0)
                return source.IsEof();
            if (platform::FileWrite(fd, chunk.data(), n, error) != n)
                return false;
        }
    });
}

bool MoveFileByCopy(const std::string& from, const std::string& to) {
    if (!CopyFileSafely(from, to))
        return false;
    // The source goes only after the copy is in place; the answer speaks for the copy alone.
    RemoveFile(from);
    return true;
}

std::string GetLogDirectory() { return cConfig::Instance()->GetString(cConfig::kLogDirectory); }

std::string FormatTimeString(int64_t unixTime) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    platform::sCalendarTime t;
    if (!platform::ToLocalTime(unixTime, t))
        return std::string();
    char buffer[64];
    // Gives for example "Mon Jan  5 07:03:09 2015" and a newline, with the day padded by a space
    // to two places.
    std::snprintf(buffer, sizeof buffer, "%s %s %2d %02d:%02d:%02d %d\n", kDays[t.weekday % 7], kMonths[t.month % 12],
                  t.day, t.hour, t.minute, t.second, t.year);
    return buffer;
}

std::string GetTimeString() { return FormatTimeString(g_clock ? g_clock() : platform::GetUnixTime()); }

void SetTimeStringClock(int64_t (*clock)()) { g_clock = clock; }

namespace {

// The code of the localisation the command-line code finds in the current
// directory, as its entry spells it, or "" when none. The search matches
// names as Windows does ("DE" and "de." find
// "localization.de"), but the localisation is then opened under the code,
// so the entry's own spelling is what counts. A wildcard or a path would let
// "-loc *" or "-loc de/.." pass for a language: such codes find nothing.
std::string FindLocalisation(const std::string& code) {
    if (code.find_first_of("*?/\\") != std::string::npos)
        return std::string();
    const std::string prefix = "localization.";
    const std::string suffix = kPackFileSuffix;
    const cFileSearch search(prefix + code);
    // Folders come first, then loose files, then packs, and the first fitting name wins.
    std::vector<std::string> found = search.m_folders;
    for (const cPathInfo& file : search.m_files)
        found.push_back(file.m_name);
    // A language shipped only as a pack: "localization.<code>.pack".
    for (const cPathInfo& file : cFileSearch(prefix + code + suffix).m_files)
        if (file.m_name.size() > suffix.size())
            found.push_back(file.m_name.substr(0, file.m_name.size() - suffix.size()));
    for (const std::string& name : found)
        if (name.size() > prefix.size() && strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) == 0)
            return name.substr(prefix.size());
    return std::string();
}

} // namespace

// Searches the disk at each call for a command-line code, so the answer follows the current
// directory; "en" is used when nothing is set or found.
std::string GetLanguage() {
    const sLanguage& language = Language();
    if (language.code.empty())
        return "en";
    if (language.forced)
        return language.code;
    const std::string found = FindLocalisation(language.code);
    return found.empty() ? std::string("en") : found;
}

void SetLanguage(const std::string& code) {
    Language().code = code;
    Language().forced = true;
}

void SetCommandLineLanguage(const std::string& code) {
    Language().code = code;
    Language().forced = false;
}
