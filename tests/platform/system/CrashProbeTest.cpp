// Runs the probe program, which faults on purpose, and reads what the crash
// handler left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

// finished stays false when the probe could not be started or had to be killed, and the other
// fields then keep their defaults. Tests therefore assert it before they look at the rest.
struct sProbeRun {
    bool finished = false;
    int exitCode = -1;       // when it exited
    int killedBy = 0;        // when a signal ended it
    std::string stderrText;
};

// Starts the probe with workDir as its current folder, waits for it with a time limit, and returns
// how it ended and what it wrote to standard error.
sProbeRun RunProbe(const std::vector<std::string>& args, const std::string& workDir) {
    sProbeRun run;
    std::vector<std::string> all{CRASH_PROBE_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, so that vector must not change until the probe
    // has been spawned.
    for (std::string& a : all)
        argv.push_back(a.data());
    // The argument array has to end with a null pointer.
    argv.push_back(nullptr);

    const std::string errPath = workDir + "/probe.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child changes folder; the test process stays where it is. The actions run in order,
    // so errPath is opened after the change and workDir should be an absolute path.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    // A file, unlike a pipe, needs nobody to drain it while the probe is running.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return run;
    }
    // A probe that hangs instead of ending is a failure, not a stuck test run.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // With WNOHANG, waitpid returns 0 as long as the child is still running, so the loop goes on
    // until its status has been collected.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends soon and keeps the killed child
            // from staying behind as a zombie.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the probe did not end";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.finished = true;
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.killedBy = WTERMSIG(status);
    run.stderrText = test::ReadFile(errPath);
    return run;
}

// Returns bare names, not paths. Searching backwards from position 0 matches only at the start, so
// the prefix inside a longer name does not count.
std::vector<std::string> CrashLogs(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : test::ListDir(folder))
        if (name.rfind("crash_log_", 0) == 0)
            found.push_back(name);
    return found;
}

// The section as the crash log holds it: banner, date, modules, an empty
// line, the description, registers, the stack trace header and frames.
void ExpectSection(const std::string& fileName, const std::string& text, const std::string& cause,
                   const std::string& faultingFunction) {
    // For crash_log_20130203-140509.dmp the groups are 20, 13, 02, 03, 14, 05 and 09: century,
    // year, month, day, hour, minute, second.
    std::smatch nameParts;
    ASSERT_TRUE(std::regex_match(fileName, nameParts,
                                 std::regex(R"(crash_log_(\d{2})(\d{2})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})\.dmp)")))
        << fileName;
    const std::vector<std::string> lines = test::SplitLines(text);
    ASSERT_GT(lines.size(), 8u) << text;
    EXPECT_EQ(lines[0], "==========CRASH==========");
    // The date line gives the same moment as the name, or the next second.
    std::smatch date;
    ASSERT_TRUE(std::regex_match(lines[1], date, std::regex(R"(Date: (\d\d)-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d))")))
        << lines[1];
    // The date line puts the month first and a two-digit year last: 02-03-13 must match groups 3,
    // 4 and 2 of the name. The seconds are not compared.
    EXPECT_EQ(date[1].str(), nameParts[3].str());
    EXPECT_EQ(date[2].str(), nameParts[4].str());
    EXPECT_EQ(date[3].str(), nameParts[2].str());
    EXPECT_EQ(date[4].str() + date[5].str(), nameParts[5].str() + nameParts[6].str());

    size_t i = 2;
    bool probeListed = false;
    const std::regex moduleLine(R"(   0x[0-9A-F]{8,16} - (/.*|\[vdso\]))");
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], moduleLine)) << lines[i];
        probeListed = probeListed || lines[i].find("/crash_probe") != std::string::npos;
    }
    EXPECT_TRUE(probeListed) << text;
    // Also stops here when no empty line was found, before lines[i + 1] and lines[i + 2] are read.
    ASSERT_LT(i + 4, lines.size()) << text;

    const std::string& description = lines[i + 1];
    EXPECT_EQ(description.rfind("crash_probe caused an " + cause + " in module ", 0), 0u) << description;
    EXPECT_TRUE(std::regex_search(description, std::regex(R"( at [0-9A-F]{4}:[0-9A-F]{8,16})"))) << description;
    // An empty name skips this check and the one on the first frame. The abort case uses it,
    // because std::abort raises the signal inside the C library and not in a probe function.
    if (!faultingFunction.empty()) {
        EXPECT_NE(description.find(faultingFunction), std::string::npos) << description;
    }

    EXPECT_TRUE(std::regex_match(lines[i + 2], std::regex(R"(RAX=[0-9A-F]{16}  RBX=.*  RSI=[0-9A-F]{16})")))
        << lines[i + 2];
    EXPECT_NE(text.find("RIP="), std::string::npos);
    EXPECT_NE(text.find("FLG="), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\nCS=[0-9A-F]{4}  GS=[0-9A-F]{4}  FS=[0-9A-F]{4}\n)")));

    // The registers take several lines, so the header is searched for instead of being expected at
    // a fixed place.
    size_t trace = i + 3;
    while (trace < lines.size() && lines[trace] != "Stack trace (backtrace):")
        ++trace;
    // At least one frame must follow the header, since the first one is read below.
    ASSERT_LT(trace + 1, lines.size()) << text;
    const std::regex frameLine(R"([0-9A-F]{4}:[0-9A-F]{8,16} \S.*)");
    // The frames run to the end of the text; any other line after them fails.
    for (size_t f = trace + 1; f < lines.size(); ++f)
        EXPECT_TRUE(std::regex_match(lines[f], frameLine)) << lines[f];
    if (!faultingFunction.empty()) {
        EXPECT_NE(lines[trace + 1].find(faultingFunction), std::string::npos) << lines[trace + 1];
    }
}

// One way to crash and what it must leave behind. exitCode is 128 plus the signal number, the
// convention shells use: SIGSEGV is 11 on Linux, which gives 139.
struct sCrashCase {
    const char* mode;
    int exitCode;
    const char* cause;
    const char* function; // expected in the description and the first frame
    bool mainOnStack;
};

class CrashProbe : public testing::TestWithParam<sCrashCase> {};

TEST_P(CrashProbe, LeavesTheCrashLogAndTheLogSectionAndExitsNonZero) {
    const sCrashCase& c = GetParam();
    test::TempDir work;
    const std::string folder = work / "user";
    test::MakeDirs(folder);
    const std::string logFile = folder + "/Pellorin_0.txt";
    // This line is there before the crash, so the test can tell appending from overwriting.
    test::WriteFile(logFile, "earlier line\n");

    const sProbeRun run = RunProbe({c.mode, folder, logFile}, work.Path());
    ASSERT_TRUE(run.finished);
    // The handler has to end the process by an exit of its own; letting the signal kill it would
    // set killedBy and leave exitCode at -1.
    EXPECT_EQ(run.killedBy, 0) << "ended by signal " << run.killedBy << "\n" << run.stderrText;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.stderrText;

    const std::vector<std::string> logs = CrashLogs(folder);
    // Exactly one file: a single crash must not leave a second log.
    ASSERT_EQ(logs.size(), 1u) << run.stderrText;
    const std::string dump = test::ReadFile(folder + "/" + logs[0]);
    ExpectSection(logs[0], dump, c.cause, c.function);
    // Not asked of the two overflow cases: there the recursion's own frames come first, and the
    // stack of a worker thread has no main on it at all.
    if (c.mainOnStack) {
        EXPECT_TRUE(std::regex_search(dump, std::regex(R"(, main(\.cold)?\(\)\+\d{4} byte)"))) << dump;
    }

    // The log keeps what it had and gets the section as level-0 lines.
    const std::string log = test::ReadFile(logFile);
    EXPECT_EQ(log.rfind("earlier line\n", 0), 0u);
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n > \d+ > ==========CRASH==========\n > \d+ > Date: )"))) << log;
    EXPECT_NE(log.find(" caused an " + std::string(c.cause)), std::string::npos);
    EXPECT_NE(run.stderrText.find("==========CRASH=========="), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CrashProbe,
    testing::Values(
        sCrashCase{"null", 128 + SIGSEGV, "EXCEPTION_ACCESS_VIOLATION", "ProbeWriteThroughNull", true},
        sCrashCase{"pure", 128 + SIGABRT, "pure virtual function call", "CallHook", true},
        sCrashCase{"abort", 128 + SIGABRT, "abort signal (SIGABRT)", "", true},
        sCrashCase{"overflow", 128 + SIGSEGV, "EXCEPTION_STACK_OVERFLOW", "ProbeRecurse", false},
        sCrashCase{"divide", 128 + SIGFPE, "EXCEPTION_INT_DIVIDE_BY_ZERO", "ProbeDivide", true},
        sCrashCase{"thread-overflow", 128 + SIGSEGV, "EXCEPTION_STACK_OVERFLOW", "ProbeRecurse", false}),
    [](const testing::TestParamInfo<sCrashCase>& info) {
        // GoogleTest does not accept a dash in a parameterised test's name, so thread-overflow
        // becomes thread_overflow.
        std::string name = info.param.mode;
        for (char& ch : name)
            if (ch == '-')
                ch = '_';
        return name;
    });

TEST(CrashProbeOverflow, WarnsOnStandardError) {
    test::TempDir work;
    // The dash makes the probe set no log file; the warning is looked for on standard error alone.
    const sProbeRun run = RunProbe({"overflow", work.Path(), "-"}, work.Path());
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.stderrText.find("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n"
                                  "EXCEPTION_STACK_OVERFLOW occurred\n"
                                  "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n"),
              std::string::npos)
        << run.stderrText;
}

TEST(CrashProbeFolder, WithoutTheUserFolderTheLogGoesToTheCurrentFolder) {
    test::TempDir work;
    // With two dashes the probe sets neither path, and RunProbe has made work its current folder,
    // so the log is expected there.
    const sProbeRun run = RunProbe({"null", "-", "-"}, work.Path());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 128 + SIGSEGV);
    const std::vector<std::string> logs = CrashLogs(work.Path());
    ASSERT_EQ(logs.size(), 1u) << run.stderrText;
    EXPECT_EQ(test::ReadFile(work / logs[0]).rfind("==========CRASH==========\n", 0), 0u);
}

TEST(CrashProbeFolder, AFolderThatCannotBeWrittenStillEndsTheProcessWithTheReportOnStandardError) {
    test::TempDir work;
    // The folder is never created, so no log can be opened in it. The exit code must still be that
    // of the fault.
    const sProbeRun run = RunProbe({"null", work / "missing", "-"}, work.Path());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 128 + SIGSEGV);
    EXPECT_NE(run.stderrText.find("caused an EXCEPTION_ACCESS_VIOLATION"), std::string::npos) << run.stderrText;
}

// The counterpart to the fault cases: the handler is installed, but a run without a fault exits
// with 0 and writes no log.
TEST(CrashProbeNormalRun, NoFaultLeavesNothing) {
    test::TempDir work;
    const sProbeRun run = RunProbe({"none", work.Path(), "-"}, work.Path());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(CrashLogs(work.Path()).empty());
}

} // namespace
