#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

// The local channel on which a second copy of the program asks the running
// one to bring its window to the front: a Unix datagram socket in the
// per-user folder, beside the single-instance lock. Only the copy holding the
// lock listens. The socket file is for its user alone (mode 0600), and a
// message counts only when it is exactly the request and its sender runs as
// the same user; anything else is read and dropped. Nothing here waits.
class cInstanceChannel {
public:
    // The one message there is.
    static constexpr char kRaiseRequest[] = "raise";
    // Datagrams one poll reads at most, so a flood cannot hold the caller up.
    static constexpr int kMaxMessagesPerPoll = 16;

    cInstanceChannel() = default;
    ~cInstanceChannel();
    cInstanceChannel(const cInstanceChannel&) = delete;
    cInstanceChannel& operator=(const cInstanceChannel&) = delete;

    // Makes the socket at path, replacing a socket file an earlier run left
    // behind (never a file of another kind). False with a reason in
    // GetError(): no socket, a path too long for a socket address, no bind.
    bool Listen(const std::string& path);
    // Stops listening and removes the socket file, unless another listener
    // has replaced it meanwhile.
    void Close();
    bool IsListening() const { return m_fd >= 0; }
    const std::string& GetError() const { return m_error; }

    // Reads what is waiting, without waiting for more: true when a raise
    // request of this user was among it.
    bool TakeRaiseRequest();

    // Asks the copy listening at path to raise its window. False at once when
    // nobody listens there or its queue is full.
    static bool SendRaiseRequest(const std::string& path);
    // Sends the bytes as one datagram to path (what any sender could send).
    static bool SendDatagram(const std::string& path, const void* data, size_t size);

private:
    int m_fd = -1;
    std::string m_path;
    ino_t m_inode = 0;
    std::string m_error;
};
