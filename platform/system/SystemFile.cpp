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

int FileOpen(const std::string& path, int creation, bool read, bool write, int& error) {
    int flags = O_CLOEXEC;
    if (read && write)
        flags |= O_RDWR;
    else if (write)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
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
    // A folder opens fine on Linux but is no file to stream.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = EISDIR;
        return kNoFile;
    }
    error = 0;
    return fd;
}

void FileClose(int fd) {
    if (fd >= 0)
        ::close(fd);
}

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
    while (done < size) {
        ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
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
    return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool RemoveFileAt(const std::string& path) { return ::unlink(NativePath(path).c_str()) == 0; }

bool MakeDirectory(const std::string& path, int& error) {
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

bool ListDirectory(const std::string& folder, std::vector<sDirEntry>& entries) {
    const std::string native = folder.empty() ? std::string(".") : NativePath(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return false;
    while (struct dirent* e = ::readdir(dir)) {
        sDirEntry entry;
        entry.name = e->d_name;
        if (e->d_type == DT_DIR) {
            entry.isDirectory = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            // Links count as what they point to, as the shell would see them.
            struct stat st;
            const std::string full = native + "/" + entry.name;
            entry.isDirectory = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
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
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string GetEnvironmentText(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string GetHomeDirectory() {
    std::string home = GetEnvironmentText("HOME");
    if (!home.empty())
        return home;
    struct passwd pw;
    struct passwd* result = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && pw.pw_dir)
        return pw.pw_dir;
    return std::string();
}

int CreateTempFileBeside(const std::string& target, std::string& tempPath, int& error) {
    const std::string native = NativePath(target);
    std::string pattern = native + ".tmp-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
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

void SyncFolderOf(const std::string& path) {
    const std::string native = NativePath(path);
    const size_t slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0                ? std::string("/")
                                                           : native.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace platform
