#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/system/ProcessSignals.h"

namespace {

// The game's quit handlers for the case's length; what the process had before comes back after it.
class ProcessSignalsTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i)
            sigaction(kSignals[i], nullptr, &m_saved[i]);
        SetUpProcessSignals();
        ForgetQuitSignal();
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i)
            sigaction(kSignals[i], &m_saved[i], nullptr);
        ForgetQuitSignal();
    }
    static constexpr int kSignals[4] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    struct sigaction m_saved[4] {};
};

// A process that is there and not just waiting to be reaped.
bool Lives(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// What a box of the system does: it shows itself in a process of its own
// (here one that only sleeps) and waits for it. The helper's id goes out
// through the pipe.
int ShowLikeTheSystem(void* context) {
    const int pipeOut = *static_cast<int*>(context);
    const pid_t helper = fork();
    if (helper == 0) {
        sleep(20);
        _exit(0);
    }
    (void)!write(pipeOut, &helper, sizeof helper);
    int status = 0;
    waitpid(helper, &status, 0);
    return 7;
}

int Answer(void*) { return 5; }

} // namespace

TEST_F(ProcessSignalsTest, ChildAnswersWhatItsBodyAnswers) {
    EXPECT_EQ(RunInChildProcessGroup(&Answer, nullptr), 5);
}

TEST_F(ProcessSignalsTest, QuitSignalEndsTheChildAndAllItStartedAndStaysNoted) {
    // Orphans come to this process, so their end can be seen and reaped.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(getpid(), SIGTERM);
    });
    const auto start = std::chrono::steady_clock::now();
    const int result = RunInChildProcessGroup(&ShowLikeTheSystem, &fds[1]);
    const auto took = std::chrono::steady_clock::now() - start;
    sender.join();
    pid_t helper = 0;
    ASSERT_EQ(read(fds[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
    close(fds[0]);
    close(fds[1]);

    EXPECT_EQ(result, -1);
    EXPECT_LT(took, std::chrono::seconds(10));
    // The game goes on to its shut-down: one signal was enough.
    EXPECT_EQ(QuitSignal(), SIGTERM);
    for (int i = 0; i < 100 && Lives(helper); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(Lives(helper));
    waitpid(helper, nullptr, WNOHANG);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}
