// A player renamed in the real program, the program killed with SIGKILL at
// varied moments during and after the rename: the next start finds the
// player's progress every time, under the old name or the new one. The
// kill moments follow the rename's own file steps (watched with inotify),
// each with a random delay on top, so every step and the gaps between them
// are hit. PELLORIN_RENAME_KILL_RUNS sets how many runs (a few by default;
// tests/scripts/rename_kill_loop.sh runs fifty).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/BinaryStream.h"
#include "engine/core/Config.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/Singleton.h"
#include "engine/core/StringUtils.h"
#include "framework/profile/ProfileFormat.h"
#include "framework/profile/ProfileList.h"
#include "game/progress/GameProfile.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameProfiles.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kOldFile = "7710597.profile";   // Mia
constexpr const char* kNewFile = "90101100.profile";  // Zed
constexpr const char* kNameEntryLine = "The name entry asks for a player's name";
// Enter on a start's message once it shows.
constexpr const char* kAnswerOk = "PELLORIN_TEST_MOUSE=30 keydown enter; 32 keyup enter";

// From the main menu (shown at once in a test run): Change player, then
// Rename under the list (the current player is selected), the old name
// erased, the new one typed and entered.
std::string RenameInput() {
    std::string input = "30 move 512 396; 32 down; 34 up; 70 move 457 536; 72 down; 74 up";
    int frame = 110;
    for (int i = 0; i < 4; ++i, frame += 4)
        input += "; " + std::to_string(frame) + " keydown backspace; " + std::to_string(frame + 2) +
                 " keyup backspace";
    return input + "; 140 text Zed; 150 keydown enter; 152 keyup enter";
}

int RunsAsked(int fallback) {
    const char* value = std::getenv("PELLORIN_RENAME_KILL_RUNS");
    const int runs = value ? std::atoi(value) : 0;
    return runs > 0 ? runs : fallback;
}

// The file steps a rename makes in the profile folder, in order; the kill
// is aimed at one of them.
enum class eStep { kNewFileBegun, kNewFileInPlace, kListBegun, kListInPlace, kOldFileGone, kCount };

const char* StepName(eStep step) {
    static const char* const names[] = {"new file begun", "new file in place", "list begun", "list in place",
                                        "old file gone"};
    return names[static_cast<int>(step)];
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// Which step an inotify event in the profile folder is, if any.
bool StepOf(const inotify_event& event, eStep& step) {
    const std::string name = event.len ? event.name : "";
    if ((event.mask & IN_CREATE) && StartsWith(name, std::string(kNewFile) + ".tmp"))
        step = eStep::kNewFileBegun;
    else if ((event.mask & IN_MOVED_TO) && name == kNewFile)
        step = eStep::kNewFileInPlace;
    else if ((event.mask & IN_CREATE) && StartsWith(name, "profiles.data.tmp"))
        step = eStep::kListBegun;
    else if ((event.mask & IN_MOVED_TO) && name == "profiles.data")
        step = eStep::kListInPlace;
    else if ((event.mask & IN_DELETE) && name == kOldFile)
        step = eStep::kOldFileGone;
    else
        return false;
    return true;
}

// Runs in the forked child: becomes the game in GAME with its per-user folder in XDG.
[[noreturn]] void ExecGame(const std::string& game, const std::string& xdg, const std::vector<std::string>& env) {
    std::vector<std::string> environment = env;
    if (chdir(game.c_str()) != 0)
        _exit(120);
    // Its log is in the per-user folder; the harness's report stays readable.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
        dup2(quiet, 1);
        dup2(quiet, 2);
        close(quiet);
    }
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    for (std::string& e : environment)
        putenv(e.data());
    execl(PELLORIN_BINARY, PELLORIN_BINARY, static_cast<char*>(nullptr));
    _exit(121);
}

pid_t Spawn(const std::string& game, const std::string& xdg, const std::vector<std::string>& env) {
    const pid_t pid = fork();
    if (pid == 0)
        ExecGame(game, xdg, env);
    return pid;
}

class RenameKill : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::MakeSampleGameFolder(game.Path(), true, &error)) << error;
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    std::string Folder() const { return xdg / "Marrowby games/Pellorin"; }

    // Mia, the one player, with progress of her own: written as the game
    // writes it, before the program starts.
    void MakeMia(int32_t wealth) {
        std::filesystem::remove_all(Folder());
        test::MakeDirs(Folder());
        SingletoneBase::DestroyAll();
        cConfig::Instance()->SetString(cConfig::kEngineDirectory, Folder());
        cGameProfile mia;
        mia.SetName(u"Mia");
        mia.m_wealth = wealth;
        ASSERT_TRUE(mia.Save());
        cMemoryStream list;
        ASSERT_TRUE(WriteProfileList(list, kGameProfileVersion, kGameProfileSecondNumber, nullptr, {u"Mia"}, u"Mia"));
        ASSERT_TRUE(SaveChecksummedFile(Folder() + "/" + kProfileListFileName, list));
        SingletoneBase::DestroyAll();
    }

    // Starts the program renaming Mia to Zed; kills it once the rename
    // reached the step, after the delay. Answers the steps seen before the
    // kill, or an empty list when the rename never began (a harness fault).
    std::vector<eStep> RenameAndKill(eStep aim, std::chrono::microseconds delay, bool& killed) {
        std::vector<eStep> seen;
        killed = false;
        const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        EXPECT_GE(watch, 0);
        inotify_add_watch(watch, Folder().c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE);
        const pid_t pid =
            Spawn(game.Path(), xdg.Path(),
                  {"PELLORIN_TEST_MOUSE=" + RenameInput(), std::string(cGameApplication::kSkipLoadingVariable) + "=1",
                   "PELLORIN_TEST_CLOSE_AFTER_FRAMES=100000"});
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        bool aimed = false;
        while (!aimed && std::chrono::steady_clock::now() < giveUp) {
            pollfd ready{watch, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t n = read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                eStep step;
                if (StepOf(*event, step)) {
                    seen.push_back(step);
                    aimed = aimed || step == aim;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        if (aimed) {
            std::this_thread::sleep_for(delay);
            killed = kill(pid, SIGKILL) == 0;
        } else {
            kill(pid, SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A program that ended by itself before the kill did not test a kill.
        killed = killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        close(watch);
        return aimed ? seen : std::vector<eStep>{};
    }

    // The next start, as a player makes it; answers its log.
    // extra: more "NAME=value" entries for its environment.
    std::string StartAgain(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> env = {std::string(cGameApplication::kSkipLoadingVariable) + "=1",
                                        "PELLORIN_TEST_CLOSE_AFTER_FRAMES=40"};
        env.insert(env.end(), extra.begin(), extra.end());
        const int code = test::RunProgram(PELLORIN_BINARY, game.Path(), xdg.Path(), {}, env);
        EXPECT_EQ(code, 0);
        // The newest log has the highest number.
        std::string log;
        int newest = -1;
        for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
            const std::string file = entry.path().filename().string();
            if (StartsWith(file, "Pellorin_") && std::atoi(file.c_str() + 9) > newest) {
                newest = std::atoi(file.c_str() + 9);
                log = test::ReadFile(entry.path().string());
            }
        }
        return log;
    }

    // What the folder holds after the start: empty when the player's
    // progress is there under exactly one of the two names, else what is
    // wrong. name is the name it is under.
    std::string Check(int32_t wealth, std::u16string& name) {
        SingletoneBase::DestroyAll();
        cConfig::Instance()->SetString(cConfig::kEngineDirectory, Folder());
        cMemoryStream file;
        if (ReadProfileFileBytes(Folder() + "/" + kProfileListFileName, file) != eProfileFileRead::kRead)
            return "no list";
        cMemoryStream payload;
        sProfileListContents list;
        if (!ReadChecksummedBlock(file, payload) ||
            ReadProfileList(payload, kGameProfileVersion, false, false, nullptr, list) != eProfileListRead::kRead)
            return "the list does not read";
        if (list.names.size() != 1)
            return "the list names " + std::to_string(list.names.size()) + " players";
        name = list.names[0];
        if (name != u"Mia" && name != u"Zed")
            return "the list names someone else";
        if (list.current != name)
            return "the player is not current";
        cGameProfile profile;
        profile.SetName(name);
        if (!std::filesystem::exists(profile.GetFilePath()))
            return "the player's file is gone";
        if (!profile.Load())
            return "the player's file does not read";
        if (profile.m_wealth != wealth)
            return "the progress is lost: wealth " + std::to_string(profile.m_wealth);
        SingletoneBase::DestroyAll();
        return std::string();
    }

    test::TempDir game;
    test::TempDir xdg;
};

TEST_F(RenameKill, AKillAtAnyMomentOfARenameLosesNoProgress) {
    const int runs = RunsAsked(5);
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> aims(0, static_cast<int>(eStep::kCount) - 1);
    std::uniform_int_distribution<int> delaysUs(0, 3000);
    int losses = 0;
    int killedRuns = 0;
    std::map<std::string, int> underName;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const int32_t wealth = 5000 + run;
        ASSERT_NO_FATAL_FAILURE(MakeMia(wealth));
        // Every step in turn, then at random.
        const eStep aim = static_cast<eStep>(run < static_cast<int>(eStep::kCount) ? run : aims(random));
        const auto delay = std::chrono::microseconds(delaysUs(random));
        bool killed = false;
        const std::vector<eStep> seen = RenameAndKill(aim, delay, killed);
        ASSERT_FALSE(seen.empty()) << "the rename never began";
        killedRuns += killed;
        const std::string log = StartAgain();
        std::u16string name;
        const std::string wrong = Check(wealth, name);
        const bool askedName = log.find(kNameEntryLine) != std::string::npos;
        if (!wrong.empty() || askedName) {
            ++losses;
            ADD_FAILURE() << "aimed at " << StepName(aim) << " + " << delay.count() << " us: "
                          << (wrong.empty() ? "the game asked for a name" : wrong) << "\n"
                          << log;
        }
        ++underName[ToUtf8(name)];
        std::printf("run %d: killed %s at %s + %d us; after the start the progress is under %s\n", run,
                    killed ? "yes" : "no (it had ended)", StepName(aim), static_cast<int>(delay.count()),
                    name.empty() ? "-" : ToUtf8(name).c_str());
    }
    std::printf("%d runs, %d killed during or after the rename, %d losses; progress under Mia %d, under Zed %d\n",
                runs, killedRuns, losses, underName["Mia"], underName["Zed"]);
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(killedRuns, runs);
}

} // namespace

namespace {

// The list lost (gone, or damaged and kept aside): the next start finds the
// player by the file, selects her without asking for a name as at a first
// start, and the list written at exit names her again, progress and all.
TEST_F(RenameKill, ALostListFindsThePlayerAgainWithoutAskingForAName) {
    const struct {
        const char* what;
        bool damaged;
    } cases[] = {{"list gone", false}, {"list damaged", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(MakeMia(7000));
        const std::string list = Folder() + "/" + kProfileListFileName;
        if (c.damaged)
            test::WriteFile(list, "damaged");
        else
            std::filesystem::remove(list);
        const std::string log = StartAgain();
        EXPECT_EQ(log.find(kNameEntryLine), std::string::npos) << log;
        EXPECT_NE(log.find("select profile Mia"), std::string::npos) << log;
        EXPECT_EQ(log.find("Message to the player: text keys profile_damaged") != std::string::npos, c.damaged)
            << log;
        std::u16string name;
        EXPECT_EQ(Check(7000, name), "");
        EXPECT_EQ(name, u"Mia");
        EXPECT_EQ(std::filesystem::exists(list + ".bad"), c.damaged);
    }
}

// Starts the program traced and kills it with SIGKILL the moment the first
// rename that keeps a file aside (renameat2 onto a name ending ".bad" in the
// folder) has returned: after the move, before the program does anything
// more. Answers whether it was killed there.
bool KillAfterKeepingAside(const std::string& game, const std::string& xdg, const std::string& folder,
                           const std::vector<std::string>& env) {
    const pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        ExecGame(game, xdg, env);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
        return false;
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL);
    ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
    std::map<pid_t, bool> keepingAside;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool killed = false;
    while (!killed && std::chrono::steady_clock::now() < giveUp) {
        const pid_t tid = waitpid(-1, &status, __WALL);
        if (tid < 0)
            break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (tid == pid)
                return false;
            continue;
        }
        int deliver = 0;
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            user_regs_struct regs{};
            ptrace(PTRACE_GETREGS, tid, nullptr, &regs);
            // On entry the result register holds -ENOSYS.
            const bool entry = static_cast<long>(regs.rax) == -ENOSYS;
            if (regs.orig_rax == SYS_renameat2 && entry) {
                char target[4096] = {};
                const int mem = open(("/proc/" + std::to_string(tid) + "/mem").c_str(), O_RDONLY);
                if (mem >= 0) {
                    (void)!pread(mem, target, sizeof target - 1, static_cast<off_t>(regs.r10));
                    close(mem);
                }
                const std::string to(target);
                keepingAside[tid] = to.starts_with(folder) && to.ends_with(".bad");
            } else if (regs.orig_rax == SYS_renameat2 && keepingAside[tid]) {
                keepingAside[tid] = false;
                if (regs.rax == 0)
                    killed = kill(pid, SIGKILL) == 0;
            }
        } else if (WSTOPSIG(status) != SIGTRAP && WSTOPSIG(status) != SIGSTOP) {
            deliver = WSTOPSIG(status);
        }
        ptrace(PTRACE_SYSCALL, tid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(deliver)));
    }
    if (!killed)
        kill(pid, SIGKILL);
    // Every traced thread is reaped before the leader's end is reported.
    for (;;) {
        const pid_t tid = waitpid(-1, &status, __WALL);
        if (tid < 0)
            return false;
        if (tid == pid && (WIFEXITED(status) || WIFSIGNALED(status)))
            return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
}

// Damage found at a start is noted in the folder before the damaged file is
// moved aside: a run killed right after the move still leaves the note, and
// the next start tells the player (without it, that start would find no
// damaged file and begin as if nothing had been there).
TEST_F(RenameKill, ARunKilledAfterKeepingADamagedFileAsideStillTellsTheNextStart) {
    // A whole list, of a version older than any this game reads.
    cMemoryStream oldList;
    oldList.Write("PRFL", 4);
    for (const uint32_t field : {99u, kGameProfileVersion, kGameProfileSecondNumber})
        StreamWriteUInt(oldList, field);
    StreamWriteBool(oldList, false);
    StreamWriteUInt(oldList, 0);
    StreamWriteUInt(oldList, 0);
    const struct {
        const char* what;
        const char* file;
        bool oldVersion;
    } cases[] = {
        {"a damaged list", kProfileListFileName, false},
        {"a list of an old version", kProfileListFileName, true},
        {"the player's damaged file", kOldFile, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(MakeMia(7000));
        const std::string file = Folder() + "/" + c.file;
        if (c.oldVersion)
            ASSERT_TRUE(SaveChecksummedFile(file, oldList));
        else
            test::WriteFile(file, "damaged");
        ASSERT_TRUE(KillAfterKeepingAside(game.Path(), xdg.Path(), Folder(),
                                          {std::string(cGameApplication::kSkipLoadingVariable) + "=1",
                                           "PELLORIN_TEST_CLOSE_AFTER_FRAMES=100000"}));
        EXPECT_TRUE(std::filesystem::exists(file + ".bad"));
        EXPECT_TRUE(std::filesystem::exists(Folder() + "/profiles.damaged"));
        // The player answers the message.
        const std::string log = StartAgain({kAnswerOk});
        EXPECT_NE(log.find("Message to the player: text keys profile_damaged"), std::string::npos) << log;
        EXPECT_FALSE(std::filesystem::exists(Folder() + "/profiles.damaged"));
    }
}

// The damage stays to be told until the player answers the box: a run
// killed while the box shows tells the next start again, as does a start
// whose box nobody answered; once OK is pressed the starts are quiet.
TEST_F(RenameKill, DamageIsToldAgainUntilThePlayerPressesOk) {
    const std::string told = "Message to the player: text keys profile_damaged";
    const std::string note = Folder() + "/profiles.damaged";
    ASSERT_NO_FATAL_FAILURE(MakeMia(7000));
    test::WriteFile(Folder() + "/" + kOldFile, "damaged");
    const pid_t pid = Spawn(game.Path(), xdg.Path(),
                            {std::string(cGameApplication::kSkipLoadingVariable) + "=1",
                             "PELLORIN_TEST_CLOSE_AFTER_FRAMES=100000"});
    bool shown = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!shown && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shown = test::ReadFile(Folder() + "/Pellorin_0.txt").find(told) != std::string::npos;
    }
    // The player looks at the box for a while; then the program is killed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(shown) << "the damage was never shown";
    EXPECT_TRUE(std::filesystem::exists(note));

    const struct {
        const char* what;
        std::vector<std::string> env;
        bool toldThen;
        bool noteAfter;
    } starts[] = {
        {"a start after the kill, its box not answered", {}, true, true},
        {"a start whose box is answered with Enter", {kAnswerOk}, true, false},
        {"the start after that", {}, false, false},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.what);
        const std::string log = StartAgain(s.env);
        EXPECT_EQ(log.find(told) != std::string::npos, s.toldThen) << log;
        EXPECT_EQ(std::filesystem::exists(note), s.noteAfter);
    }
}

} // namespace
