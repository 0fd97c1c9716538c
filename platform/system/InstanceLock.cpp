#include "platform/system/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

cInstanceLock::~cInstanceLock() { Release(); }

cInstanceLock::eResult cInstanceLock::Acquire(const std::string& folder) {
    Release();
    m_error.clear();
    // A link to the folder is followed: every copy reaches the same folder
    // through it. Anything but a folder at the name fails here, unopened.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
