/*
 * Wraps Linux file, folder and environment calls, turning engine paths into native ones on the way
 * in. Descriptors come from FileOpen or CreateTempFileBeside, belong to the caller and end in
 * FileClose. Failures come back as return values, with errno copied out where a function has an
 * error parameter. For a save that replaces a file whole, the order is CreateTempFileBeside,
 * FileWrite, FileSync, FileClose, RenameFile and then SyncFolderOf; IsTempFileNameFor recognizes
 * temporary files left behind.
 */
#include "platform/system/SystemFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

std::string NativePath(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

int FileOpen(const std::string& path, int creation, bool read, bool write, int& error, bool append, bool noFollow) {
    // Without O_NONBLOCK, opening a FIFO waits for the other end for ever.
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (read && write)
        flags |= O_RDWR;
    else if (write)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // Append has no effect on a read-only open.
    if (write && append)
        flags |= O_APPEND;
    if (noFollow)
        flags |= O_NOFOLLOW;
    // kOpenExisting and unknown codes add no flag, so a missing file fails with ENOENT.
    switch (creation) {
    case kCreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case kCreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case kOpenAlways:
        flags |= O_CREAT;
        break;
    default:
        break;
    }
    // Truncating needs write access; a read-only "create always" only creates.
    if (!write)
        flags &= ~O_TRUNC;
    const std::string native = NativePath(path);
    int fd;
    do {
        fd = ::open(native.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return kNoFile;
    }
    // A folder opens fine on Linux but is no file to stream; a FIFO, a
    // device or a socket would block or never end.
    struct stat st;
    // When fstat fails, st holds nothing usable, so known is tested before the mode is read and
    // the error becomes ENXIO.
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        error = known && S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        ::close(fd);
        return kNoFile;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    error = 0;
    return fd;
}

void FileClose(int fd) {
    if (fd >= 0)
        ::close(fd);
}

// May return fewer bytes than asked for; only 0 for a non-zero size means the end of the file.
int64_t FileRead(int fd, void* buffer, size_t size, int& error) {
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error = errno;
        return -1;
    }
    error = 0;
    return n;
}

int64_t FileReadAt(int fd, void* buffer, size_t size, int64_t offset, int& error) {
    ssize_t n;
    do {
        n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error = errno;
        return -1;
    }
    error = 0;
    return n;
}

int64_t FileWrite(int fd, const void* buffer, size_t size, int& error) {
    const char* p = static_cast<const char*>(buffer);
    size_t done = 0;
    error = 0;
    // One write may take only part of the data: if 4 of 10 bytes go out, the next call starts at p
    // + 4 with 6 left.
    while (done < size) {
        ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes written before the error still count in the result, so a caller must compare
            // it with size.
            error = errno;
            break;
        }
        // Stops rather than looping without progress; error stays 0 here, so only the short count
        // tells.
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t FileSeek(int fd, int64_t offset, int origin) {
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(fd, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t FileGetSize(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool FileTruncate(int fd, int64_t size) {
    int r;
    do {
        r = ::ftruncate(fd, static_cast<off_t>(size));
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool FileSync(int fd) { return ::fsync(fd) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
    // An existing target file is replaced in one step, so other processes see either the old file
    // or the new one.
    return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool RenameFileNoReplace(const std::string& from, const std::string& to, int& error) {
    const std::string source = NativePath(from), target = NativePath(to);
    // With RENAME_NOREPLACE the kernel checks and renames as one operation, so nothing can take
    // the name in between.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        error = 0;
        return true;
    }
    error = errno;
    // These two codes can mean that the flag or the call is unsupported; others, such as EEXIST,
    // are final answers.
    if (error != EINVAL && error != ENOSYS)
        return false;
    // A file system without the flag: checked, then renamed.
    struct stat st;
    // lstat also finds a link that leads nowhere, which a plain rename would replace.
    if (::lstat(target.c_str(), &st) == 0) {
        error = EEXIST;
        return false;
    }
    if (::rename(source.c_str(), target.c_str()) == 0) {
        error = 0;
        return true;
    }
    error = errno;
    return false;
}

bool RemoveFileAt(const std::string& path) { return ::unlink(NativePath(path).c_str()) == 0; }

bool MakeDirectory(const std::string& path, int& error) {
    // A folder that already exists also answers false, with EEXIST; the mode is narrowed by the
    // process's umask.
    if (::mkdir(NativePath(path).c_str(), 0777) == 0) {
        error = 0;
        return true;
    }
    error = errno;
    return false;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat st;
    return ::stat(NativePath(path).c_str(), &st) == 0;
}

bool PathOrLinkExists(const std::string& path) {
    struct stat st;
    return ::lstat(NativePath(path).c_str(), &st) == 0;
}

bool GetFileInfo(const std::string& path, sFileInfo& info) {
    struct stat st;
    if (::stat(NativePath(path).c_str(), &st) != 0)
        return false;
    info.device = static_cast<uint64_t>(st.st_dev);
    info.inode = static_cast<uint64_t>(st.st_ino);
    // Seconds and the nanosecond remainder are joined into one number: 2 s and 5 ns give
    // 2000000005.
    info.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    info.isDirectory = S_ISDIR(st.st_mode);
    return true;
}

// Splits the count back into two parts: 1500000000 becomes 1 second and 500000000 nanoseconds.
bool SetFileModifiedNs(const std::string& path, int64_t modifiedNs) {
    // The access time is left as it is.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(modifiedNs / 1000000000), static_cast<long>(modifiedNs % 1000000000)}};
    return ::utimensat(AT_FDCWD, NativePath(path).c_str(), times, 0) == 0;
}

bool ListDirectory(const std::string& folder, std::vector<sDirEntry>& entries) {
    const std::string native = folder.empty() ? std::string(".") : NativePath(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return false;
    while (struct dirent* e = ::readdir(dir)) {
        sDirEntry entry;
        entry.name = e->d_name;
        // The type from readdir saves a stat for ordinary entries; only links and unknown types
        // need one.
        if (e->d_type == DT_DIR) {
            entry.isDirectory = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            // Links count as what they point to, as the shell would see them.
            struct stat st;
            const std::string full = native + "/" + entry.name;
            // A link that leads nowhere fails the stat and is listed as not a folder.
            entry.isDirectory = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        // Entries are appended, so whatever the caller's vector already held stays in front.
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return true;
}

std::string GetWorkingDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()))
            return buffer.data();
        // ERANGE means the buffer is too small, so it doubles from 4096; after a failure at 2 MiB
        // the answer is empty.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

bool SetWorkingDirectory(const std::string& path) { return ::chdir(NativePath(path).c_str()) == 0; }

std::string GetExecutablePath() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return std::string();
    // readlink writes no terminating zero, so the length must come from n.
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string GetEnvironmentText(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string GetHomeDirectory() {
    // A HOME that is set but empty counts as missing, and the user database is asked instead.
    std::string home = GetEnvironmentText("HOME");
    if (!home.empty())
        return home;
    struct passwd pw;
    struct passwd* result = nullptr;
    std::vector<char> buffer(16384);
    // The call returns 0 even when the user has no entry; only a non-null result shows that pw was
    // filled.
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && pw.pw_dir)
        return pw.pw_dir;
    return std::string();
}

namespace {

constexpr const char* kTempMark = ".tmp-";
constexpr size_t kTempRandomChars = 6; // the XXXXXX mkostemp fills

bool IsTempRandomChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

} // namespace

int CreateTempFileBeside(const std::string& target, std::string& tempPath, int& error) {
    const std::string native = NativePath(target);
    // For "a/save.dat" the pattern is "a/save.dat.tmp-XXXXXX". Staying in the target's folder
    // matters because rename cannot cross file systems.
    std::string pattern = native + kTempMark + std::string(kTempRandomChars, 'X');
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkostemp needs a terminated, writable buffer and replaces the X characters in place;
    // tempPath is read from it afterwards.
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return kNoFile;
    }
    // mkostemp makes the file private; a replaced file keeps its own mode.
    struct stat st;
    ::fchmod(fd, ::stat(native.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    error = 0;
    tempPath = buffer.data();
    return fd;
}

bool IsTempFileNameFor(const std::string& fileName, const std::string& targetName) {
    const size_t markLength = std::strlen(kTempMark);
    // The extra 1 demands at least one character of target name before the mark.
    if (fileName.size() < markLength + kTempRandomChars + 1)
        return false;
    // Counted from the end, so a target name may itself contain the mark: "save.dat.tmp-Ab12Z9"
    // has 19 characters, and 19 - 6 - 5 puts the mark at 8, the length of "save.dat".
    const size_t mark = fileName.size() - kTempRandomChars - markLength;
    if (fileName.compare(mark, markLength, kTempMark) != 0)
        return false;
    for (size_t i = mark + markLength; i < fileName.size(); ++i)
        if (!IsTempRandomChar(fileName[i]))
            return false;
    return targetName.empty() || (mark == targetName.size() && fileName.compare(0, mark, targetName) == 0);
}

void SyncFolderOf(const std::string& path) {
    const std::string native = NativePath(path);
    const size_t slash = native.rfind('/');
    // "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt" gives the working directory.
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0                ? std::string("/")
                                                           : native.substr(0, slash);
    // A rename changes the folder's entries, which syncing the file alone need not flush. Failure
    // is not reported to the caller.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace platform
