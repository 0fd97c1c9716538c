// Peak memory (the kernel's high-water mark of resident pages) of the
// Release program playing a whole level of the sample game, against a floor
// program that holds what any program of its kind must while it shows a
// level: the window with its GL context, the OpenAL device, and as many
// texture pixels as the game's device held at once, given to the same driver
// (the game logs the most it held). The figure is the game's peak over the
// floor's plus 25 MB, the room the game's own code, scene and sound may
// take: at most 1.
//
// Both are processes started headless (offscreen video, the null sound
// driver). A short first run makes the player; the measured run starts on
// the main menu, goes to the levels map and plays the level from its map
// button to its result and back on the map, with the campaign test's input
// (tests/app/campaign: "to_map", then the location's own script; 100 ms of
// play a frame, one frame in ten drawn, as the campaign test plays it).
// Location 1, the first a player meets, and the coast (location 6), the
// largest level, whose player's file is first given the results, the
// blueprint and the points that the locations before it would have left.
// Rounds alternate which side runs first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/GameRun.h"
#include "bench/support/Ratio.h"
#include "bench/support/SampleGame.h"
#include "game/progress/GameProfile.h"

namespace {

namespace fs = std::filesystem;
using bench::ComposeStages;
using bench::Outcome;
using bench::RunMeasured;

// A player's first start, cut short once the name is in.
constexpr const char* kNewPlayer = "40 text Ann; 45 keydown enter; 47 keyup enter";
constexpr int kNewPlayerFrames = 60;
constexpr int kFrameStepMs = 100;

// The sample game's folder, with everything the game ships.
struct GameFolder {
    GameFolder() {
        root = fs::temp_directory_path() / ("pellorin-memory-" + std::to_string(::getpid()));
        ok = bench::MakeSampleGameFolder(root, fs::path(PELLORIN_SOURCE_DIR) / "data", PELLORIN_SAMPLE_DATA);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("PELLORIN_TEST_SKIP_LOADING", "1", 1);
        if (!std::getenv("PELLORIN_TEST_SEED"))
            setenv("PELLORIN_TEST_SEED", "1", 1);
    }
    ~GameFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Each round starts with a new player, made by a short first run.
    bool NewPlayer() {
        std::error_code ec;
        fs::remove_all(root / "user", ec);
        fs::create_directories(root / "user");
        setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
        unsetenv("PELLORIN_TEST_INPUT");
        unsetenv("PELLORIN_TEST_DRAW_EVERY");
        setenv("PELLORIN_TEST_FRAME_STEP_MS", "50", 1);
        setenv("PELLORIN_TEST_MOUSE", kNewPlayer, 1);
        setenv("PELLORIN_TEST_CLOSE_AFTER_FRAMES", std::to_string(kNewPlayerFrames).c_str(), 1);
        return RunMeasured(PELLORIN_PROGRAM, {}, root).ok && !ProfilePath().empty();
    }
    std::string ProfilePath() const {
        std::error_code ec;
        for (auto it = fs::directory_iterator(root / "user/Marrowby games/Pellorin", ec);
             !ec && it != fs::directory_iterator(); it.increment(ec))
            if (it->path().extension() == ".profile")
                return it->path().string();
        return {};
    }
    // The measured run's input: from the main menu to the map, then the level.
    void PlayLevel(const std::string& inputPath, long frames) {
        unsetenv("PELLORIN_TEST_MOUSE");
        setenv("PELLORIN_TEST_INPUT", inputPath.c_str(), 1);
        setenv("PELLORIN_TEST_FRAME_STEP_MS", std::to_string(kFrameStepMs).c_str(), 1);
        setenv("PELLORIN_TEST_DRAW_EVERY", "10", 1);
        setenv("PELLORIN_TEST_CLOSE_AFTER_FRAMES", std::to_string(frames).c_str(), 1);
    }
    fs::path root;
    bool ok = false;
};

// The player's file as the five locations before the coast leave it: a
// bronze and 20 guests each, the boathouse's blueprint the summit village
// needs, and the research points that pay the route to the far island.
bool SeedTheCoastsPlayer(const std::string& path) {
    cGameProfile profile;
    if (!profile.LoadFromFile(path))
        return false;
    for (int before = 1; before < 6; ++before)
        profile.m_locationResults["location" + std::to_string(before)] = {cLocationResult::kBronze, 20};
    profile.m_blueprints["hotel_button_1"] = true;
    profile.m_researchPoints = 25;
    return profile.SaveToFile(path);
}

const char* const kHeldLine = "Texture pixels the device held at once: at most ";
const char* const kLevelLine = "Level shown: ";
constexpr double kAllowanceMb = 25.0;

const char* const kGivenLine = "Texture pixels given to the device: ";

// The KB the game's log gives after the line, or -1.
long LoggedKb(const std::string& log, const char* line) {
    const size_t at = log.rfind(line);
    return at == std::string::npos ? -1 : std::strtol(log.c_str() + at + std::strlen(line), nullptr, 10);
}
// The KB the game's device held at most.
long TextureKb(const std::string& log) { return LoggedKb(log, kHeldLine); }

void BM_LevelPeakMemory(benchmark::State& state) {
    const int number = static_cast<int>(state.range(0));
    const std::string location = "location" + std::to_string(number);
    GameFolder folder;
    std::string input;
    long frames = 0;
    if (!folder.ok || !ComposeStages({"to_map", location}, input, frames)) {
        state.SkipWithError("the sample game or the campaign's scripts could not be made");
        return;
    }
    const std::string inputPath = (folder.root / "input.txt").string();
    std::ofstream(inputPath) << input;
    std::vector<double> ratios, games, floors;
    long textures = -1, given = -1;
    for (auto _ : state) {
        if (!folder.NewPlayer() || (number == 6 && !SeedTheCoastsPlayer(folder.ProfilePath()))) {
            state.SkipWithError("the player could not be made");
            return;
        }
        folder.PlayLevel(inputPath, frames);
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
        if (!game.ok || !floor.ok || textures < 0 || game.log.find(kLevelLine + location) == std::string::npos ||
            game.log.find("Level complete: " + location) == std::string::npos) {
            // The end of the game's log says how far it got.
            const size_t tail = game.log.size() > 3000 ? game.log.size() - 3000 : 0;
            std::fprintf(stderr, "game %s, floor %s; the end of the game's log:\n%s\n", game.ok ? "ran" : "failed",
                         floor.ok ? "ran" : "failed", game.log.c_str() + tail);
            state.SkipWithError("a run failed, or the game did not play the level to its result");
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
        given = LoggedKb(game.log, kGivenLine);
    }
    const double ratio = bench::Median(ratios);
    // Of the room the game's own code, scene and sound may take, how much it took.
    const double allowanceUsedMb = bench::Median(games) - bench::Median(floors);
    state.counters["ratio"] = ratio;
    state.counters["game_MB"] = bench::Median(games);
    state.counters["floor_MB"] = bench::Median(floors);
    state.counters["textures_MB"] = static_cast<double>(textures) / 1024.0;
    state.counters["textures_given_MB"] = static_cast<double>(given) / 1024.0;
    std::printf("peak RSS over %s played whole (%ld frames of %d ms): game %.1f MB [%.1f - %.1f], floor with %.1f MB "
                "of textures (the most the game's device held at once; %.1f MB given over the run) %.1f MB (ratio to "
                "floor + %.0f MB %.3f; %.1f of those %.0f MB used)\n",
                location.c_str(), frames, kFrameStepMs, bench::Median(games), bench::Quantile(games, 0.25),
                bench::Quantile(games, 0.75), static_cast<double>(textures) / 1024.0,
                static_cast<double>(given) / 1024.0, bench::Median(floors), kAllowanceMb, ratio, allowanceUsedMb,
                kAllowanceMb);
    state.counters["allowance_used_MB"] = allowanceUsedMb;
    char used[64];
    std::snprintf(used, sizeof used, " (%.1f of the 25 MB used)", allowanceUsedMb);
    bench::AppendSummary("peak RSS over " + location + " played whole vs window+GL+OpenAL floor with its textures + 25 MB" +
                             used,
                         ratio, bench::Quantile(ratios, 0.25), bench::Quantile(ratios, 0.75), 1.0);
}
BENCHMARK(BM_LevelPeakMemory)->Arg(1)->Arg(6)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
