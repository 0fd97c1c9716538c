// Peak memory (the kernel's high-water mark of resident pages) of the
// Release program playing location 1 of the sample game, against a floor
// program that holds what any program of its kind must while it shows a
// level: the window with its GL context, the OpenAL device, and the same
// amount of texture pixels given to the same driver (the game logs how many
// it gave). The figure is the game's peak over the floor's plus 25 MB, the
// room the game's own code, scene and sound may take: at most 1.
//
// Both are processes started headless (offscreen video, the null sound
// driver); the game starts on the main menu, opens location 1, confirms its
// goals, starts it and plays ten seconds at a fixed frame step, then
// closes. Rounds alternate which side runs first.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/Ratio.h"
#include "bench/support/SampleGame.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    bool ok = false;
    double peakMb = 0.0;
    std::string log;
};

// Runs the program in the folder, reading its standard error, and answers
// its peak resident memory.
Outcome RunMeasured(const std::string& program, const std::vector<std::string>& args, const fs::path& folder) {
    Outcome out;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return out;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    char buffer[4096];
    ssize_t n = 0;
    while (rc == 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.log.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    out.ok = rc == 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    out.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return out;
}

// Location 1 from the main menu, in points of the design screen: a new
// player's name, Play, the location's face on the map, the goals' OK, the
// panel's start; then about ten seconds of play at 50 ms a frame.
constexpr const char* kIntoLocation1 =
    "20 text Ann; 25 keydown enter; 27 keyup enter; 80 move 512 276; 85 down; 87 up; 160 move 138 552; "
    "165 down; 167 up; 420 move 512 530; 425 down; 427 up; 440 move 512 391; 445 down; 447 up; 480 move 300 420";
constexpr const char* kFrames = "700";

// The sample game's folder, with everything the game ships.
struct GameFolder {
    GameFolder() {
        root = fs::temp_directory_path() / ("pellorin-memory-" + std::to_string(::getpid()));
        ok = bench::MakeSampleGameFolder(root, fs::path(PELLORIN_SOURCE_DIR) / "data", PELLORIN_SAMPLE_DATA);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("PELLORIN_TEST_SKIP_LOADING", "1", 1);
        setenv("PELLORIN_TEST_FRAME_STEP_MS", "50", 1);
        setenv("PELLORIN_TEST_MOUSE", kIntoLocation1, 1);
        setenv("PELLORIN_TEST_CLOSE_AFTER_FRAMES", kFrames, 1);
    }
    ~GameFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Each game run starts as a new player, with no profile from the last.
    void FreshUser() {
        std::error_code ec;
        fs::remove_all(root / "user", ec);
        fs::create_directories(root / "user");
        setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
    }
    fs::path root;
    bool ok = false;
};

const char* const kTextureLine = "Texture pixels given to the device: ";
const char* const kLevelLine = "Level shown: ";
constexpr double kAllowanceMb = 25.0;

// The KB the game's log says it gave the device, or -1.
long TextureKb(const std::string& log) {
    const size_t at = log.rfind(kTextureLine);
    return at == std::string::npos ? -1 : std::strtol(log.c_str() + at + std::strlen(kTextureLine), nullptr, 10);
}

void BM_LevelPeakMemory(benchmark::State& state) {
    GameFolder folder;
    if (!folder.ok) {
        state.SkipWithError("the sample game could not be made");
        return;
    }
    std::vector<double> ratios, games, floors;
    long textures = -1;
    for (auto _ : state) {
        folder.FreshUser();
        Outcome game, floor;
        auto runGame = [&] { game = RunMeasured(PELLORIN_PROGRAM, {}, folder.root); };
        auto runFloor = [&] {
            floor = RunMeasured(PELLORIN_MEMORY_FLOOR, {std::to_string(textures < 0 ? 0 : textures)}, folder.root);
        };
        // The floor needs the game's figure, so the very first round runs the game first.
        const bool gameFirst = textures < 0 || state.iterations() % 2 == 0;
        if (gameFirst) {
            runGame();
            textures = TextureKb(game.log);
            runFloor();
        } else {
            runFloor();
            runGame();
            textures = TextureKb(game.log);
        }
        if (!game.ok || !floor.ok || textures < 0 || game.log.find(kLevelLine) == std::string::npos) {
            state.SkipWithError("a run failed, or the game never reached its level");
            return;
        }
        // A game that misses content or fails at something does less work than the player's.
        const std::string problem = bench::FirstProblemLine(game.log);
        if (!problem.empty()) {
            state.SkipWithError(("the game logged: " + problem).c_str());
            return;
        }
        games.push_back(game.peakMb);
        floors.push_back(floor.peakMb);
        ratios.push_back(game.peakMb / (floor.peakMb + kAllowanceMb));
    }
    const double ratio = bench::Median(ratios);
    state.counters["ratio"] = ratio;
    state.counters["game_MB"] = bench::Median(games);
    state.counters["floor_MB"] = bench::Median(floors);
    state.counters["textures_MB"] = static_cast<double>(textures) / 1024.0;
    std::printf("peak RSS in location 1: game %.1f MB, floor with %.1f MB of textures %.1f MB (ratio to floor + %.0f MB "
                "%.3f)\n",
                bench::Median(games), static_cast<double>(textures) / 1024.0, bench::Median(floors), kAllowanceMb,
                ratio);
    bench::AppendSummary("peak RSS in a level vs window+GL+OpenAL floor with its textures + 25 MB", ratio,
                         bench::Quantile(ratios, 0.25), bench::Quantile(ratios, 0.75), 1.0);
}
BENCHMARK(BM_LevelPeakMemory)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
