// Runs the pellorin executable in child processes, each with its own
// per-user folder and game folder, and looks at what a user would see: the
// exit code, the log files and the other copy's behaviour.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(60);

struct Child {
    pid_t pid = -1;
    std::string stderrPath;
};

// Starts the program in gameFolder with the given extra environment: each
// "NAME=value" is set, a bare "NAME" is removed. An empty stderrPath gives it
// a standard error that is a pipe whose reading end is already closed.
// asWho runs in the child right before the program starts (a umask, another
// user).
Child Start(const std::string& gameFolder, const std::string& xdg, const std::vector<std::string>& env,
            const std::vector<std::string>& args, const std::string& stderrPath,
            const std::function<void()>& asWho = {}) {
    Child child;
    child.stderrPath = stderrPath;
    child.pid = fork();
    if (child.pid == 0) {
        if (chdir(gameFolder.c_str()) != 0)
            _exit(120);
        int fd = -1;
        int ends[2];
        if (stderrPath.empty() && pipe(ends) == 0) {
            close(ends[0]);
            fd = ends[1];
        } else if (!stderrPath.empty()) {
            fd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        if (fd >= 0) {
            dup2(fd, 2);
            close(fd);
        }
        // As started from a terminal, whatever the test runner ignores.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            signal(sig, SIG_DFL);
        setenv("XDG_DATA_HOME", xdg.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("PELLORIN_TEST_CLOSE_AFTER_FRAMES");
        for (const std::string& e : env) {
            if (e.find('=') == std::string::npos)
                unsetenv(e.c_str());
            else
                putenv(const_cast<char*>(e.c_str()));
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(PELLORIN_BINARY));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (asWho)
            asWho();
        execv(PELLORIN_BINARY, argv.data());
        _exit(121);
    }
    return child;
}

// The exit code, or -1 when it did not end in time (it is killed then), or
// -2 when it ended by a signal.
int WaitFor(const Child& child, std::chrono::steady_clock::duration patience = kPatience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        const pid_t r = waitpid(child.pid, &status, WNOHANG);
        if (r == child.pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child.pid, SIGKILL);
    waitpid(child.pid, &status, 0);
    return -1;
}

// Whether another process holds the lock on the folder.
bool LockedElsewhere(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd); // also drops a lock taken here
    return held;
}

// Waits until the file holds the text.
bool WaitForText(const std::string& path, const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until) {
        if (test::ReadFile(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The window, and with it the clean handling of SIGINT and SIGTERM, exists
// once the game main reports its message loop.
bool WaitForLoop(const std::string& logPath) { return WaitForText(logPath, "Starting the message loop"); }

bool StillRunning(const Child& child) {
    int status = 0;
    return waitpid(child.pid, &status, WNOHANG) == 0;
}

class RunAsUser : public testing::Test {
protected:
    void SetUp() override {
        test::MakeDirs(game / "data");
        // The least configuration a game starts with.
        test::WriteFile(game / "data/game_config.xml", "<game_config/>");
    }
    std::string UserFolder() const { return xdg / "Marrowby games/Pellorin"; }
    std::string LogFile(int n) const { return UserFolder() + "/Pellorin_" + std::to_string(n) + ".txt"; }

    test::TempDir game;
    test::TempDir xdg;
};

} // namespace

TEST_F(RunAsUser, StartsLogsAndClosesCleanlyOnTheWindowsCloseRequest) {
    Child child = Start(game.Path(), xdg.Path(), {"PELLORIN_TEST_CLOSE_AFTER_FRAMES=10"}, {},
                        game / "stderr.txt");
    ASSERT_EQ(WaitFor(child), 0) << test::ReadFile(child.stderrPath);

    const std::string log = test::ReadFile(LogFile(0));
    const std::vector<std::string> lines = test::SplitLines(log);
    ASSERT_GE(lines.size(), 4u) << log;
    EXPECT_EQ(lines[0].rfind("======== Pellorin Log: ", 0), 0u) << lines[0];
    // "Version: ..." near the top.
    bool versionNearTop = false;
    for (size_t i = 0; i < lines.size() && i < 8; ++i)
        versionNearTop = versionNearTop || lines[i].find("> Version: ") != std::string::npos;
    EXPECT_TRUE(versionNearTop) << log;
    EXPECT_NE(log.find("window title \"Loading...\""), std::string::npos) << log;
    EXPECT_NE(log.find("======== Pellorin Log end: "), std::string::npos) << log;
}

TEST_F(RunAsUser, TheLogNamesWhoDrawsAndAFallBackToNoDisplayIsSaid) {
    const std::string warning = "No display could be opened (DISPLAY=:59999)";
    struct Case {
        const char* what;
        std::vector<std::string> env;
        bool warned;
    } cases[] = {
        {"offscreen asked for", {"DISPLAY=:59999"}, false},
        // Nothing listens at display 59999; SDL then takes its offscreen driver.
        {"a display that cannot be reached", {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=:59999"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir user;
        std::vector<std::string> env = c.env;
        env.push_back("PELLORIN_TEST_CLOSE_AFTER_FRAMES=3");
        // With DISPLAY set, D-Bus would try to start a session bus through
        // that display, and its failure leaves a leak of its own behind.
        env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent");
        Child child = Start(game.Path(), user.Path(), env, {}, game / "stderr.txt");
        ASSERT_EQ(WaitFor(child), 0) << test::ReadFile(child.stderrPath);
        const std::string out = test::ReadFile(child.stderrPath);
        EXPECT_EQ(out.find(warning) != std::string::npos, c.warned) << out;
        const std::string log = test::ReadFile(user / "Marrowby games/Pellorin/Pellorin_0.txt");
        EXPECT_NE(log.find("Video driver: offscreen; renderer: "), std::string::npos) << log;
        EXPECT_NE(log.find("; OpenGL "), std::string::npos) << log;
        EXPECT_NE(log.find("Display mode: "), std::string::npos) << log;
        EXPECT_NE(log.find("; back buffer "), std::string::npos) << log;
    }
}

TEST_F(RunAsUser, TheGameStartsInAWindowWhateverTheSettingsSay) {
    struct Case {
        const char* what;
        const char* settings; // "" for a first run
    } cases[] = {
        {"first run", ""},
        {"full screen saved", "<config><config><item id=\"video.window\" value=\"false\"/></config></config>"},
        {"window saved", "<config><config><item id=\"video.window\" value=\"true\"/></config></config>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir user;
        const std::string folder = user / "Marrowby games/Pellorin";
        if (*c.settings) {
            test::MakeDirs(folder);
            test::WriteFile(folder + "/Pellorin.xml", c.settings);
        }
        Child child = Start(game.Path(), user.Path(), {"PELLORIN_TEST_CLOSE_AFTER_FRAMES=3"}, {}, game / "stderr.txt");
        ASSERT_EQ(WaitFor(child), 0) << test::ReadFile(child.stderrPath);
        const std::string log = test::ReadFile(folder + "/Pellorin_0.txt");
        EXPECT_NE(log.find("Display mode: windowed"), std::string::npos) << log;
        EXPECT_EQ(log.find("Display mode: full screen"), std::string::npos) << log;
    }
}

TEST_F(RunAsUser, NoWindowEndsWithAFailureAndKeepsTheSettings) {
    Child child = Start(game.Path(), xdg.Path(), {"SDL_VIDEODRIVER=no-such-driver"}, {}, game / "stderr.txt");
    const int code = WaitFor(child);
    EXPECT_GT(code, 0) << test::ReadFile(child.stderrPath);
    EXPECT_TRUE(test::FileExists(UserFolder() + "/Pellorin.xml"));
}

TEST_F(RunAsUser, SecondCopyEndsAtOnceAndBringsTheFirstToTheFront) {
    Child first = Start(game.Path(), xdg.Path(), {}, {}, game / "first.txt");
    // The first copy takes the lock right before it opens its window, and
    // makes the socket other copies reach it by. The lock is looked at only
    // once the copy runs its loop: looking takes the lock for a moment, and
    // a copy still starting would then end as if another one ran.
    ASSERT_TRUE(WaitForLoop(LogFile(0))) << test::ReadFile(first.stderrPath);
    EXPECT_TRUE(LockedElsewhere(UserFolder()));
    const std::string socketPath = UserFolder() + "/plrmy_project.sock";
    struct stat info;
    ASSERT_EQ(lstat(socketPath.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_TRUE(StillRunning(first)) << test::ReadFile(first.stderrPath);

    Child second = Start(game.Path(), xdg.Path(), {}, {}, game / "second.txt");
    EXPECT_EQ(WaitFor(second, std::chrono::seconds(30)), 0) << test::ReadFile(second.stderrPath);
    const std::string secondOut = test::ReadFile(second.stderrPath);
    EXPECT_NE(secondOut.find("Another copy is already running"), std::string::npos) << secondOut;
    EXPECT_NE(secondOut.find("asking it to come to the front"), std::string::npos) << secondOut;
    // The second copy stops before its log opens, so it never rotates (and
    // never unlinks) the log file the first copy is writing.
    EXPECT_FALSE(test::FileExists(LogFile(1)));

    // The running copy raises its window in one of its next frames.
    EXPECT_TRUE(WaitForText(LogFile(0), "Another copy asked for the window; it comes to the front"))
        << test::ReadFile(LogFile(0));
    EXPECT_TRUE(StillRunning(first));
    kill(first.pid, SIGTERM);
    EXPECT_EQ(WaitFor(first), 0) << test::ReadFile(first.stderrPath);
    const std::string firstLog = test::ReadFile(LogFile(0));
    EXPECT_NE(firstLog.find("======== Pellorin Log end: "), std::string::npos) << firstLog;
    EXPECT_FALSE(test::FileExists(socketPath));
}

// Whatever stands at the name the lock file had in earlier versions is
// neither followed nor written: the game starts, and what a link there
// points at stays as it was.
TEST_F(RunAsUser, ALinkAtTheOldLockFilesNameIsNeitherFollowedNorWritten) {
    const std::string outside = game / "notes.txt";
    const std::string nowhere = game / "nothing-here.txt";
    const struct {
        const char* what;
        std::string target;
        bool targetThere;
    } cases[] = {
        {"a link to a file outside the folder", outside, true},
        {"a link to nowhere", nowhere, false},
    };
    const std::string link = UserFolder() + "/plrmy_project.lock";
    test::MakeDirs(UserFolder());
    test::WriteFile(outside, "the player's own notes\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(link.c_str());
        ASSERT_EQ(symlink(c.target.c_str(), link.c_str()), 0);
        Child child = Start(game.Path(), xdg.Path(), {"PELLORIN_TEST_CLOSE_AFTER_FRAMES=3"}, {}, game / "stderr.txt");
        EXPECT_EQ(WaitFor(child), 0) << test::ReadFile(child.stderrPath);
        const std::string out = test::ReadFile(child.stderrPath);
        EXPECT_NE(out.find("Starting the message loop"), std::string::npos) << out;
        EXPECT_EQ(test::FileExists(c.target), c.targetThere);
        if (c.targetThere) {
            EXPECT_EQ(test::ReadFile(c.target), "the player's own notes\n");
        }
        char to[4096] = {};
        ASSERT_GT(readlink(link.c_str(), to, sizeof to - 1), 0);
        EXPECT_EQ(std::string(to), c.target);
    }
}

// A copy run as root with umask 077 (sudo keeping the player's HOME) on the
// player's folder, then the player's own copy: whoever owns the files the
// first one made, and whatever the player does to them, the second copy
// ends without writing.
TEST_F(RunAsUser, ACopyOfAnotherUserNeverRunsBesideTheRunningOne) {
    if (geteuid() != 0)
        GTEST_SKIP() << "running a copy as another user needs root";
    static constexpr uid_t kPlayer = 65534;
    test::MakeDirs(UserFolder());
    for (const std::string& folder : {xdg.Path(), xdg / "Marrowby games", UserFolder()})
        ASSERT_EQ(chown(folder.c_str(), kPlayer, kPlayer), 0);
    ASSERT_EQ(chmod(game.Path().c_str(), 0755), 0);
    Child first = Start(game.Path(), xdg.Path(), {}, {}, game / "first.txt", [] { umask(077); });
    ASSERT_TRUE(WaitForLoop(LogFile(0))) << test::ReadFile(first.stderrPath);

    const auto asPlayer = [] {
        if (setgid(kPlayer) != 0 || setuid(kPlayer) != 0)
            _exit(122);
    };
    for (const char* when : {"as the first copy left the folder", "after the old lock file was removed"}) {
        SCOPED_TRACE(when);
        Child second = Start(game.Path(), xdg.Path(), {}, {}, game / "second.txt", asPlayer);
        EXPECT_EQ(WaitFor(second, std::chrono::seconds(30)), 0) << test::ReadFile(second.stderrPath);
        const std::string out = test::ReadFile(second.stderrPath);
        EXPECT_NE(out.find("Another copy is already running"), std::string::npos) << out;
        EXPECT_EQ(out.find("Remove"), std::string::npos) << out;
        // What earlier versions asked the player to do while the first copy runs.
        ::unlink((UserFolder() + "/plrmy_project.lock").c_str());
    }
    EXPECT_TRUE(StillRunning(first));
    kill(first.pid, SIGTERM);
    EXPECT_EQ(WaitFor(first), 0) << test::ReadFile(first.stderrPath);
}

TEST_F(RunAsUser, InterruptTerminateOrAClosedTerminalAsksForACleanClose) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        test::TempDir user;
        Child child = Start(game.Path(), user.Path(), {}, {}, game / "stderr.txt");
        ASSERT_TRUE(WaitForLoop(user / "Marrowby games/Pellorin/Pellorin_0.txt"))
            << test::ReadFile(child.stderrPath);
        kill(child.pid, sig);
        EXPECT_EQ(WaitFor(child), 0) << test::ReadFile(child.stderrPath);
        // Closed through the normal shut-down: the log has its footer and
        // the settings are saved.
        const std::string log = test::ReadFile(user / "Marrowby games/Pellorin/Pellorin_0.txt");
        EXPECT_NE(log.find("======== Pellorin Log end: "), std::string::npos) << log;
        EXPECT_TRUE(test::FileExists(user / "Marrowby games/Pellorin/Pellorin.xml"));
        // The log says what ended the game.
        const char* name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP";
        EXPECT_NE(log.find(std::string("Quitting: ") + name + " received"), std::string::npos) << log;
    }
}

// The game's own script never ends its first run; a terminate request still
// ends the game through its normal shut-down, and the log names the script.
TEST_F(RunAsUser, ATerminateRequestEndsTheGameWhileAScriptIsStuck) {
    test::MakeDirs(game / "data/scripts");
    test::WriteFile(game / "data/scripts/main.lua",
                    "function main() end\nlog('the main script spins')\nlocal n = 0\nwhile true do n = n + 1 end\n");
    Child child = Start(game.Path(), xdg.Path(), {}, {}, game / "stderr.txt");
    ASSERT_TRUE(WaitForText(LogFile(0), "the main script spins")) << test::ReadFile(child.stderrPath);
    kill(child.pid, SIGTERM);
    EXPECT_EQ(WaitFor(child), 0) << test::ReadFile(child.stderrPath);
    const std::string log = test::ReadFile(LogFile(0));
    EXPECT_NE(log.find("Script \"main\" failed: main:4: stopped: the game is quitting"), std::string::npos) << log;
    EXPECT_NE(log.find("Quitting: SIGTERM received"), std::string::npos) << log;
    EXPECT_NE(log.find("======== Pellorin Log end: "), std::string::npos) << log;
}

TEST_F(RunAsUser, AStandardErrorNobodyReadsDoesNotEndTheGame) {
    Child child = Start(game.Path(), xdg.Path(), {"PELLORIN_TEST_CLOSE_AFTER_FRAMES=10"}, {}, "");
    ASSERT_EQ(WaitFor(child), 0) << "-2: ended by a signal";
    const std::string log = test::ReadFile(LogFile(0));
    EXPECT_NE(log.find("Starting the message loop"), std::string::npos) << log;
    EXPECT_NE(log.find("======== Pellorin Log end: "), std::string::npos) << log;
    EXPECT_TRUE(test::FileExists(UserFolder() + "/Pellorin.xml"));
}

TEST_F(RunAsUser, StartRemovesTheTemporaryFilesOfKilledSaves) {
    test::MakeDirs(UserFolder());
    const std::vector<std::string> stale = {"Pellorin.xml.tmp-Ab12Cd", "Pellorin_2.txt.tmp-zZ9yY8"};
    const std::vector<std::string> others = {"notes.txt", "Pellorin.xml.tmp-abc"};
    for (const std::string& name : stale)
        test::WriteFile(UserFolder() + "/" + name, "cut short");
    for (const std::string& name : others)
        test::WriteFile(UserFolder() + "/" + name, "not ours to remove");

    Child child = Start(game.Path(), xdg.Path(), {"PELLORIN_TEST_CLOSE_AFTER_FRAMES=10"}, {}, game / "stderr.txt");
    ASSERT_EQ(WaitFor(child), 0) << test::ReadFile(child.stderrPath);
    for (const std::string& name : stale)
        EXPECT_FALSE(test::FileExists(UserFolder() + "/" + name)) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(test::FileExists(UserFolder() + "/" + name)) << name;
    const std::string log = test::ReadFile(LogFile(0));
    EXPECT_NE(log.find("Removed a temporary file an interrupted save left: " + UserFolder() + "/" + stale[0]),
              std::string::npos)
        << log;
}

TEST_F(RunAsUser, PackRemovesTheTemporaryFilesOfAKilledPackRun) {
    test::WriteFile(game / "data/a.txt", "a");
    test::WriteFile(game / "data.pack.tmp-Qw3rT5", "half a pack");
    // Not a pack this run writes, and not a pack at all: left alone.
    test::WriteFile(game / "other.pack.tmp-Qw3rT5", "someone else's");
    test::WriteFile(game / "Pellorin.xml.tmp-Ab12Cd", "someone else's");

    Child child = Start(game.Path(), xdg.Path(), {}, {"-pack"}, xdg / "stderr.txt");
    ASSERT_EQ(WaitFor(child), 0) << test::ReadFile(child.stderrPath);
    EXPECT_EQ(test::ListDir(game.Path()), (std::vector<std::string>{"Pellorin.xml.tmp-Ab12Cd", "data", "data.pack",
                                                                    "other.pack.tmp-Qw3rT5"}));
}
