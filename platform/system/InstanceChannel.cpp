/*
 * Carries a fixed request between processes over a Unix datagram socket bound to a file. Listen
 * binds the socket and remembers its descriptor, path and inode; TakeRaiseRequest drains queued
 * datagrams and lets IsRaiseRequestOfThisUser judge them; Close uses the remembered path and inode
 * to decide whether the file is still its own. Sending is static and opens a socket for a single
 * datagram, so it needs no listener object.
 */
#include "platform/system/InstanceChannel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool MakeAddress(const std::string& path, sockaddr_un& address, socklen_t& length) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, because the terminating zero must fit; the length
    // below counts that zero, so a 20-byte path gives the offset of sun_path plus 21.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

// Only a socket is taken away: a file of another kind under that name is
// not ours to delete, and the bind then fails.
void RemoveStaleSocket(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        ::unlink(path.c_str());
}

// The datagram is the request, whole, from a process of this user.
bool IsRaiseRequestOfThisUser(const char* bytes, ssize_t size, msghdr& message) {
    constexpr size_t kLength = sizeof cInstanceChannel::kRaiseRequest - 1;
    // The size is checked before the bytes are compared, since a shorter datagram leaves the rest
    // of the buffer unset. Cut control data is refused because the credentials could be
    // incomplete.
    if (size != static_cast<ssize_t>(kLength) || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 ||
        std::memcmp(bytes, cInstanceChannel::kRaiseRequest, kLength) != 0)
        return false;
    // The kernel attaches the sender's credentials because Listen turned on SO_PASSCRED; a message
    // without them is refused.
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS || c->cmsg_len != CMSG_LEN(sizeof(ucred)))
            continue;
        ucred sender;
        std::memcpy(&sender, CMSG_DATA(c), sizeof sender);
        return sender.uid == ::geteuid();
    }
    return false;
}

} // namespace

cInstanceChannel::~cInstanceChannel() { Close(); }

bool cInstanceChannel::Listen(const std::string& path) {
    Close();
    m_error.clear();
    sockaddr_un address;
    socklen_t length = 0;
    if (!MakeAddress(path, address, length)) {
        m_error = "the path is too long for a socket";
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        m_error = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // bind fails with EADDRINUSE while the name exists, so an old socket file must go first.
    RemoveStaleSocket(path);
    struct stat info;
    // bind creates the file, so chmod and lstat can only follow it. The inode read here is what
    // Close compares later.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::lstat(path.c_str(), &info) != 0) {
        m_error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    // The members change only after every step has succeeded, so a failed Listen leaves the
    // channel closed.
    m_fd = fd;
    m_path = path;
    m_inode = info.st_ino;
    return true;
}

void cInstanceChannel::Close() {
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    struct stat info;
    // A new listener at the same path has another inode, and its file must stay.
    if (::lstat(m_path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == m_inode)
        ::unlink(m_path.c_str());
    m_path.clear();
}

bool cInstanceChannel::TakeRaiseRequest() {
    bool raise = false;
    for (int i = 0; m_fd >= 0 && i < kMaxMessagesPerPoll; ++i) {
        // One byte more than the request shows a longer datagram as longer.
        char bytes[sizeof kRaiseRequest];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec part{bytes, sizeof bytes};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // MSG_TRUNC makes the call return the datagram's real length: 9 bytes sent into this
        // 6-byte buffer give 9, which fails the comparison with 5.
        const ssize_t size = ::recvmsg(m_fd, &message, MSG_DONTWAIT | MSG_TRUNC);
        if (size < 0) {
            if (errno == EINTR)
                continue;
            break; // nothing more is waiting (or the socket failed: the same to us)
        }
        // One valid request is enough; a bad datagram after it does not clear the result.
        raise = IsRaiseRequestOfThisUser(bytes, size, message) || raise;
    }
    return raise;
}

bool cInstanceChannel::SendRaiseRequest(const std::string& path) {
    return SendDatagram(path, kRaiseRequest, sizeof kRaiseRequest - 1);
}

bool cInstanceChannel::SendDatagram(const std::string& path, const void* data, size_t size) {
    sockaddr_un address;
    socklen_t length = 0;
    if (!MakeAddress(path, address, length))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ssize_t sent;
    do {
        // A full queue fails at once on this non-blocking socket, and only an interrupted call is
        // repeated.
        sent = ::sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), length);
    } while (sent < 0 && errno == EINTR);
    ::close(fd);
    return sent == static_cast<ssize_t>(size);
}
