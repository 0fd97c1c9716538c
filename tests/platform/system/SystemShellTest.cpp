/*
 * Starts real shell scripts through SpawnDetached and judges them by the files they leave, since
 * the call itself tells only whether the start worked. The scripts write under a .tmp name and
 * rename when done, so WaitForFile, which polls for the final name, never reads half a result.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/system/SystemShell.h"
#include "tests/support/TestSupport.h"

namespace {

// Waits (in short steps) until a file holds the expected number of bytes.
std::string WaitForFile(const std::string& path, size_t size) {
    // After the time limit the result is empty, which fails the caller's comparison.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        if (test::FileExists(path)) {
            std::string text = test::ReadFile(path);
            if (text.size() >= size)
                return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::string();
}

} // namespace

TEST(SystemShell, EachArgumentArrivesWholeAndUninterpreted) {
    test::TempDir dir;
    const std::string out = dir / "arg.txt";
    // If a shell read this text as code, the part after the semicolon would create the file pwned.
    const std::string tricky = "https://example.com/a b?x=1&y=\"2\";touch " + dir / "pwned" + " $(id) `id`";
    // The child writes its first argument back; nothing in it may be run.
    ASSERT_TRUE(platform::SpawnDetached("sh", {"-c", "printf %s \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"", "sh",
                                              tricky, out}));
    EXPECT_EQ(WaitForFile(out, tricky.size()), tricky);
    EXPECT_FALSE(test::FileExists(dir / "pwned"));
}

TEST(SystemShell, TheProgramGetsTheDefaultPipeSignal) {
    // The game ignores SIGPIPE for itself; an opener it starts must not.
    struct sigaction previous {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // An ignored signal stays ignored across exec, so the child would inherit this unless the
    // spawn resets it.
    sigaction(SIGPIPE, &ignore, &previous);
    test::TempDir dir;
    const std::string out = dir / "ignored.txt";
    const bool spawned = platform::SpawnDetached(
        "sh", {"-c", "grep SigIgn /proc/self/status > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"", "sh", out});
    // Restored before the first assertion, which could leave the test early.
    sigaction(SIGPIPE, &previous, nullptr);
    ASSERT_TRUE(spawned);
    const std::string line = WaitForFile(out, 8);
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
    // Signal n is bit n - 1 of the hexadecimal mask: SIGPIPE is 13 on Linux, so 0x1000 must be
    // clear.
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << line;
}

TEST(SystemShell, MissingProgramIsReported) {
    EXPECT_FALSE(platform::SpawnDetached("pellorin-no-such-program", {"x"}));
}
