#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Thin wrappers over the POSIX file and folder calls. Engine paths may use
// "\" or "/" as separators; every function here accepts both.
namespace platform {

constexpr int kNoFile = -1;

// How an open treats a missing or existing file (the engine's creation codes).
enum eFileCreation {
    kCreateAlways = 0, // create, or truncate an existing file
    kCreateNew = 1,    // create; fail when the file exists
    kOpenAlways = 2,   // open, creating the file when missing
    kOpenExisting = 3, // open; fail when missing (also any unknown code)
};

// The path with every "\" turned into "/".
std::string NativePath(const std::string& path);

// Answers a descriptor, or kNoFile with the errno value in error. Only
// regular files open, without waiting: a folder gives EISDIR, anything else
// that is not a regular file (a FIFO, a device, a socket) ENXIO.
// With append, every write lands at the file's end, whatever else has
// written there meanwhile. With noFollow a symbolic link as the last part of
// the path is not followed: the open fails with ELOOP.
int FileOpen(const std::string& path, int creation, bool read, bool write, int& error, bool append = false,
             bool noFollow = false);
void FileClose(int fd);
// Bytes read (0 at the end), or -1 with the errno value in error.
int64_t FileRead(int fd, void* buffer, size_t size, int& error);
// The same at an offset, without moving the file's position (one system
// call, and safe beside other readers of the descriptor).
int64_t FileReadAt(int fd, void* buffer, size_t size, int64_t offset, int& error);
// Writes all bytes unless an error stops it; answers how many were written.
int64_t FileWrite(int fd, const void* buffer, size_t size, int& error);
// origin: 0 begin, 1 current, anything else end. Answers the new offset or -1.
int64_t FileSeek(int fd, int64_t offset, int origin);
int64_t FileGetSize(int fd);
bool FileTruncate(int fd, int64_t size);
bool FileSync(int fd);

bool RenameFile(const std::string& from, const std::string& to);
// Renames only when nothing is named to yet; false (error EEXIST) otherwise.
bool RenameFileNoReplace(const std::string& from, const std::string& to, int& error);
bool RemoveFileAt(const std::string& path);
// True when the folder was made; error holds errno otherwise.
bool MakeDirectory(const std::string& path, int& error);
bool IsDirectory(const std::string& path);
bool PathExists(const std::string& path);
// Also true for a symbolic link, even one that leads nowhere.
bool PathOrLinkExists(const std::string& path);

// What the system knows of a file or folder (links followed).
struct sFileInfo {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t modifiedNs = 0; // last modification, nanoseconds since 1970
    bool isDirectory = false;
};
// False when the path is not there.
bool GetFileInfo(const std::string& path, sFileInfo& info);
// Sets the file's modification time (nanoseconds since 1970); false when
// it cannot be set.
bool SetFileModifiedNs(const std::string& path, int64_t modifiedNs);

struct sDirEntry {
    std::string name;
    bool isDirectory = false;
};
// Every entry of a folder ("." and ".." included, in the system's order);
// false when the folder cannot be read.
bool ListDirectory(const std::string& folder, std::vector<sDirEntry>& entries);

std::string GetWorkingDirectory();
bool SetWorkingDirectory(const std::string& path);
std::string GetExecutablePath();
// Empty when the variable is not set.
std::string GetEnvironmentText(const char* name);
std::string GetHomeDirectory();

// Creates a uniquely named, empty file in the folder of target (for a
// write-then-rename save). Answers its descriptor and path, or kNoFile.
int CreateTempFileBeside(const std::string& target, std::string& tempPath, int& error);
// Whether fileName (without a folder) is a name CreateTempFileBeside gives
// for a target named targetName; for any target when targetName is empty.
bool IsTempFileNameFor(const std::string& fileName, const std::string& targetName);
// Flushes the folder holding path so a rename into it survives a crash.
void SyncFolderOf(const std::string& path);

} // namespace platform
