#include "platform/system/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Non-blocking: a pipe planted at the name must not hang the start.
constexpr int kOpenFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Errors after which the file is there but cannot be written: still good
// to lock, as flock needs no write access.
bool OnlyWritingRefused(int error) {
    return error == EACCES || error == EPERM || error == EISDIR || error == EROFS || error == ETXTBSY;
}

} // namespace

cInstanceLock::~cInstanceLock() { Release(); }

cInstanceLock::eResult cInstanceLock::Acquire(const std::string& path) {
    Release();
    m_error.clear();
    bool writable = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kOpenFlags, 0644);
    if (fd < 0 && OnlyWritingRefused(errno)) {
        // Left by a run under another user (sudo), made read-only, or a
        // folder in its place: another copy locks the same file the same
        // way, so the guard holds whatever the file's owner or mode.
        writable = false;
        fd = ::open(path.c_str(), O_RDONLY | kOpenFlags);
    }
    if (fd < 0) {
        m_error = std::strerror(errno);
        return kFailed;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return kHeldElsewhere;
        m_error = std::strerror(err);
        return kFailed;
    }
    // The holder's process id, for whoever looks at the file; the lock itself
    // is what counts, so a failed write changes nothing.
    if (writable) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0)
            (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    }
    m_fd = fd;
    return kAcquired;
}

void cInstanceLock::Release() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}
