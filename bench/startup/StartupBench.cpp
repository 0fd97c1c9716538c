// Start-up of the Release program up to its first drawn frame (the first
// logo's, and the main menu's when it is built at once without the logos and
// the loading screen; the other screens wait, as in a player's start, until
// they are first opened), in a game
// folder holding the sample content, against the floor program, which opens
// the window, its GL context and the OpenAL device and shows one frame
// with one blended textured quad. Both are processes started the same way, headless (offscreen
// video, the null sound driver); the clock runs from the start of the
// process to the line each writes once its first frame is shown (the game
// is asked to close after one frame). Each round runs both, the one that
// goes first alternating; a round takes under a second, so 31 rounds steady the
// median on a busy machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/Ratio.h"
#include "bench/support/SampleGame.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts the program in the folder and answers the seconds until it writes
// the marker to its standard error (after its first frame is shown); then
// waits for its end, untimed. Negative when the marker never came or the
// program failed. With log, keeps all the program wrote there.
double SecondsToMarker(const std::string& program, const fs::path& folder, const std::string& marker,
                       std::string* log = nullptr) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const auto start = bench::Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    double seconds = -1.0;
    std::string seen;
    char buffer[4096];
    ssize_t n = 0;
    while (rc == 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        if (seconds >= 0.0 && !log)
            continue;
        seen.append(buffer, static_cast<size_t>(n));
        if (seconds < 0.0 && seen.find(marker) != std::string::npos)
            seconds = bench::Seconds(start, bench::Clock::now());
    }
    if (log)
        *log = seen;
    ::close(pipeFds[0]);
    int status = 0;
    const bool ok = rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ok ? seconds : -1.0;
}

// The sample game's folder, with everything the game ships.
struct GameFolder {
    GameFolder() {
        root = fs::temp_directory_path() / ("pellorin-startup-" + std::to_string(::getpid()));
        ok = bench::MakeSampleGameFolder(root, fs::path(PELLORIN_SOURCE_DIR) / "data", PELLORIN_SAMPLE_DATA);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
        setenv("PELLORIN_TEST_CLOSE_AFTER_FRAMES", "1", 1);
    }
    ~GameFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
    bool ok = false;
};

const char* const kGameMarker = "Close requested after 1 frames";
const char* const kFloorMarker = "first frame shown";

// Both figures run the game to the end of its first frame: as a player
// starts it (the first logo, while the loader still works), and with the
// screens built at once, where that frame is the main menu's.
void RunStartupRatio(benchmark::State& state, const char* name, bool skipLoading) {
    GameFolder folder;
    if (skipLoading)
        setenv("PELLORIN_TEST_SKIP_LOADING", "1", 1);
    else
        unsetenv("PELLORIN_TEST_SKIP_LOADING");
    std::string log;
    if (!folder.ok || SecondsToMarker(PELLORIN_PROGRAM, folder.root, kGameMarker, &log) < 0.0 ||
        SecondsToMarker(PELLORIN_STARTUP_FLOOR, folder.root, kFloorMarker) < 0.0) {
        state.SkipWithError("the program or the floor does not run");
        return;
    }
    // A game that misses content or fails at something does less work than the player's.
    const std::string problem = bench::FirstProblemLine(log);
    if (!problem.empty()) {
        state.SkipWithError(("the game logged: " + problem).c_str());
        return;
    }
    bench::cRatio ratio(name, 1.3);
    for (auto _ : state) {
        // A player starts the game long after the last session's log and
        // settings reached the disk; runs back to back would otherwise make
        // the log rotation wait for the last run's writes.
        // Which one starts first alternates, as in every ratio here.
        auto timed = [&](const char* program, const char* marker) {
            ::sync();
            return SecondsToMarker(program, folder.root, marker);
        };
        const bool gameFirst = state.iterations() % 2 == 0;
        const double first = gameFirst ? timed(PELLORIN_PROGRAM, kGameMarker)
                                       : timed(PELLORIN_STARTUP_FLOOR, kFloorMarker);
        const double second = gameFirst ? timed(PELLORIN_STARTUP_FLOOR, kFloorMarker)
                                        : timed(PELLORIN_PROGRAM, kGameMarker);
        const double game = gameFirst ? first : second, floor = gameFirst ? second : first;
        if (game < 0.0 || floor < 0.0) {
            state.SkipWithError("a run failed");
            return;
        }
        ratio.Add(game, floor);
    }
    ratio.Report(state);
    unsetenv("PELLORIN_TEST_SKIP_LOADING");
}

void BM_StartupToFirstFrame_Ratio(benchmark::State& state) {
    RunStartupRatio(state, "start-up to the first frame vs window+GL+OpenAL floor", false);
}
BENCHMARK(BM_StartupToFirstFrame_Ratio)->Iterations(31)->Unit(benchmark::kMillisecond);

void BM_StartupToMainMenu_Ratio(benchmark::State& state) {
    RunStartupRatio(state, "start-up to the main menu's first frame (screens built at once) vs floor", true);
}
BENCHMARK(BM_StartupToMainMenu_Ratio)->Iterations(31)->Unit(benchmark::kMillisecond);

} // namespace
