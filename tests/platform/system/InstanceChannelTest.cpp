// The channel a second copy uses to ask the running one for its window:
// only the exact request of the same user counts, the socket is for its user
// alone, and nothing waits, whatever arrives.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system/InstanceChannel.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test gets a fresh directory and a channel that isn't listening yet. The directory is
// declared first, so it is destroyed last and is still there when the channel's destructor runs.
class InstanceChannel : public testing::Test {
protected:
    std::string SocketPath() const { return m_dir / "plrmy_project.sock"; }
    test::TempDir m_dir;
    cInstanceChannel m_channel;
};

// Sends raw bytes as one datagram, so a test can offer requests that are almost right. The length
// comes from the string, so a zero inside it travels too.
bool Send(const std::string& path, const std::string& bytes) {
    return cInstanceChannel::SendDatagram(path, bytes.data(), bytes.size());
}

} // namespace

TEST_F(InstanceChannel, OnlyTheExactRequestCounts) {
    ASSERT_TRUE(m_channel.Listen(SocketPath())) << m_channel.GetError();
    // The datagrams of a case are all queued before the first take. The explicit length 6 in "with
    // its end" keeps the zero: six bytes arrive where the request has five, and that is no
    // request.
    struct Case {
        const char* what;
        std::vector<std::string> datagrams;
        bool raise;
    } cases[] = {
        {"nothing sent", {}, false},
        {"the request", {"raise"}, true},
        {"the request twice", {"raise", "raise"}, true},
        {"junk, then the request", {"quit", "raise"}, true},
        {"with a line end", {"raise\n"}, false},
        {"with its end", {std::string("raise\0", 6)}, false},
        {"cut short", {"rais"}, false},
        {"longer", {"raisee"}, false},
        {"in capitals", {"RAISE"}, false},
        {"empty", {""}, false},
        {"long", {std::string(4096, 'r')}, false},
    };
    // The cases share one channel, so whatever one leaves queued would spoil the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& d : c.datagrams)
            ASSERT_TRUE(Send(SocketPath(), d));
        // One take looks past junk and merges repeats: after "raise", "raise" the first call gives
        // true and the second false, so the first used up both.
        EXPECT_EQ(m_channel.TakeRaiseRequest(), c.raise);
        EXPECT_FALSE(m_channel.TakeRaiseRequest()); // each request is taken once
    }
    // The real sender has to produce the very bytes the table accepts.
    EXPECT_TRUE(cInstanceChannel::SendRaiseRequest(SocketPath()));
    EXPECT_TRUE(m_channel.TakeRaiseRequest());
}

TEST_F(InstanceChannel, TheSocketIsForItsUserAloneAndGoesWithTheChannel) {
    ASSERT_TRUE(m_channel.Listen(SocketPath())) << m_channel.GetError();
    struct stat info;
    // lstat looks at the entry itself, so a symbolic link to a socket would not pass.
    ASSERT_EQ(lstat(SocketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask drops the file type and keeps the permission bits together with set-user, set-group
    // and sticky, so none of those may be set either.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    m_channel.Close();
    EXPECT_FALSE(test::FileExists(SocketPath()));
    EXPECT_FALSE(cInstanceChannel::SendRaiseRequest(SocketPath())); // nobody listens: no wait, no success
}

TEST_F(InstanceChannel, ASocketLeftByAnEndedRunIsReplacedAndOtherFilesAreNot) {
    // A run that ended without closing its channel leaves its socket file.
    {
        const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed and the copy stops one byte short, so the path stays terminated.
        std::strncpy(address.sun_path, SocketPath().c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Closing the descriptor leaves the file that bind made; only an unlink removes it.
        close(fd);
    }
    ASSERT_TRUE(test::FileExists(SocketPath()));
    // The file is there but no socket is bound to it any more, so the send must fail.
    EXPECT_FALSE(cInstanceChannel::SendRaiseRequest(SocketPath()));
    ASSERT_TRUE(m_channel.Listen(SocketPath())) << m_channel.GetError();
    EXPECT_TRUE(cInstanceChannel::SendRaiseRequest(SocketPath()));
    EXPECT_TRUE(m_channel.TakeRaiseRequest());
    // Closing removes the socket file, so the next write makes an ordinary file under the same
    // name.
    m_channel.Close();

    test::WriteFile(SocketPath(), "a file of someone else's");
    EXPECT_FALSE(m_channel.Listen(SocketPath()));
    EXPECT_FALSE(m_channel.GetError().empty());
    EXPECT_EQ(test::ReadFile(SocketPath()), "a file of someone else's");
}

TEST_F(InstanceChannel, AReplacedSocketIsNotRemovedByTheChannelThatLostIt) {
    ASSERT_TRUE(m_channel.Listen(SocketPath()));
    cInstanceChannel next;
    ASSERT_TRUE(next.Listen(SocketPath()));
    // The first channel still has its own socket open, but the path now belongs to next. Close
    // must notice this; removing the file by name alone would cut next off, and the send below
    // would fail.
    m_channel.Close();
    EXPECT_TRUE(cInstanceChannel::SendRaiseRequest(SocketPath()));
    EXPECT_TRUE(next.TakeRaiseRequest());
}

TEST_F(InstanceChannel, AFloodIsReadInBoundedPollsAndNeverBlocksTheSender) {
    ASSERT_TRUE(m_channel.Listen(SocketPath()));
    // Junk until the queue is full: the sender is refused, it does not wait.
    int sent = 0;
    // A sender that waited would hang here. The cap ends the loop if the queue never fills, and
    // the assertion after it then fails.
    while (sent < 100000 && Send(SocketPath(), "junk"))
        ++sent;
    ASSERT_LT(sent, 100000);
    EXPECT_FALSE(cInstanceChannel::SendRaiseRequest(SocketPath()));
    // Each poll reads a bounded share and returns.
    int polls = 0;
    // Each refused send is followed by one poll, until there is room for the request. The send
    // that ends the loop is the one that queues it.
    while (polls <= sent && !Send(SocketPath(), "raise")) {
        EXPECT_FALSE(m_channel.TakeRaiseRequest());
        ++polls;
    }
    EXPECT_GE(polls, 1);
    // For example, with 10 queued and at most 4 read per poll, the limit would be 10 / 4 + 1 = 3
    // polls, enough to empty the queue.
    EXPECT_LE(polls, sent / cInstanceChannel::kMaxMessagesPerPoll + 1);
    bool raised = false;
    // The request stands behind the junk that is left, so it can take several bounded polls to
    // reach it.
    for (int i = 0; i <= sent && !raised; ++i)
        raised = m_channel.TakeRaiseRequest();
    EXPECT_TRUE(raised);
}

TEST_F(InstanceChannel, ARequestFromAnotherUserIsIgnored) {
    if (geteuid() != 0)
        GTEST_SKIP() << "sending as another user needs root";
    ASSERT_TRUE(m_channel.Listen(SocketPath()));
    // Even where the file's mode would let a stranger in, the sender's user
    // is checked.
    ASSERT_EQ(chmod(SocketPath().c_str(), 0666), 0);
    // The other user must be able to pass through the directory, or the send would fail at the
    // path and the user check would never be reached.
    ASSERT_EQ(chmod(m_dir.Path().c_str(), 0755), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change it.
        // The child leaves by _exit, so it runs none of the fixture's clean-up on the parent's
        // files.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        _exit(cInstanceChannel::SendRaiseRequest(SocketPath()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Only a datagram that was really sent makes the false below mean "ignored" and not "nothing
    // came".
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the stranger's datagram was not sent";
    EXPECT_FALSE(m_channel.TakeRaiseRequest());
}
