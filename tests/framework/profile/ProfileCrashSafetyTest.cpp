// A save killed at any moment leaves the old file or the new one, whole.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Config.h"
#include "engine/core/Folders.h"
#include "framework/profile/ProfileFormat.h"
#include "tests/framework/profile/ProfileBytes.h"
#include "tests/support/FreshProcessTest.h"
#include "tests/support/TestSupport.h"

namespace {

using ProfileCrashSafetyTest = test::FreshProcessTest;

// A fresh folder in memory where the system has one. A killed process loses
// nothing the kernel already holds, so what is tested here is the order of
// the steps (write aside, then rename), which a memory-backed folder shows
// as well as a disk, without a flush to disk costing tens of milliseconds.
class FastTempDir {
public:
    FastTempDir() {
        std::error_code ec;
        const std::string base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::string("/dev/shm")
                                     : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/pellorin-crash-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~FastTempDir() {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Contents of different sizes, so a torn write could not pass for another.
std::string Contents(int which) {
    switch (which) {
    case 0: return "initial";
    case 1: return std::string(20000, 'a');
    default: return std::string(90000, 'b');
    }
}

// Saves the two contents by turns, telling the pipe after each save.
[[noreturn]] void SaveForever(test::TestProfile& profile, int pipeOut) {
    for (int i = 1;; i = 3 - i) {
        profile.progress = Contents(i);
        profile.Save();
        const char done = 1;
        (void)!write(pipeOut, &done, 1);
    }
}

// How long one save of the larger contents takes here, in microseconds.
int SaveMicroseconds(test::TestProfile& profile) {
    const std::string kept = profile.progress;
    profile.progress = Contents(2);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
        profile.Save();
    const auto spent = std::chrono::steady_clock::now() - start;
    profile.progress = kept;
    profile.Save();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(spent).count() / 4);
}

// Every other run waits until the child has replaced the file once, so that
// its kill lands in a later save, at a random moment of up to three saves.
TEST_F(ProfileCrashSafetyTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
    FastTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    cConfig::Instance()->SetString(cConfig::kEngineDirectory, dir.Path());
    test::TestProfile profile;
    profile.SetName(u"Bob");
    profile.progress = Contents(0);
    const int saveUs = std::max(50, SaveMicroseconds(profile));

    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> delayUs(0, 3 * saveUs);
    int sawNew = 0;
    int runs = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (; runs < 100 && std::chrono::steady_clock::now() < end; ++runs) {
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForever(profile, fds[1]);
        close(fds[1]);
        if (runs % 2 == 1) {
            pollfd ready{fds[0], POLLIN, 0};
            ASSERT_EQ(poll(&ready, 1, 10000), 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        test::TestProfile loaded;
        loaded.SetName(u"Bob");
        ASSERT_TRUE(loaded.Load()) << "run " << runs;
        const bool known = loaded.progress == Contents(0) || loaded.progress == Contents(1) ||
                           loaded.progress == Contents(2);
        ASSERT_TRUE(known) << "run " << runs << ": " << loaded.progress.size() << " bytes";
        sawNew += loaded.progress != Contents(0);
        // What a killed save leaves is only its own temporary file.
        RemoveStaleTempFiles(dir.Path(), "6611198.profile");
        EXPECT_EQ(test::ListDir(dir.Path()), std::vector<std::string>{"6611198.profile"});
    }
    EXPECT_GT(sawNew, runs / 3) << runs << " runs, a save takes " << saveUs << " us";
}

} // namespace
