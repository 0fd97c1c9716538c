// The frames a second the Release program makes playing each location of
// the sample campaign, every frame drawn, one player from the first start to
// the coast's result, as the campaign test plays it (tests/app/campaign: the
// new player, then for each location its preludes, "to_map" and its own
// script; 100 ms of play a frame). A frame of the game's loop here holds six
// times the simulation a frame at 60 a second holds, so the figure errs on
// the slow side. Each location is one run of the program (the main menu, the
// map, the level to its result and back on the map). Offscreen unless
// SDL_VIDEODRIVER names another driver (bench.sh gives x11 on Xvfb).
//
// The game shows at most 60 frames a second (it waits for its clock between
// frames), so a rate taken over a whole run can only fall short of 60: by the
// frames that load a level or build a screen. The row therefore reads the
// run as a frame counter does: a small library preloaded into the game notes
// when each frame is shown, and each 60 frames in a row are one span; a span
// counts the ticks of a 60 Hz clock it took (its time times 60, to the
// nearest tick) over its 60 frames: 1 when not one tick went by without a
// new frame. Median and quartiles are over the spans; the run's average rate,
// loading frames included, its slowest span, its slowest frame and the
// frames that took more than two ticks (33 ms) are printed beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/GameRun.h"
#include "bench/support/Ratio.h"
#include "bench/support/SampleGame.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLocations = 6;
constexpr int kSpanFrames = 60;

// Ticks of the 60 Hz clock per frame shown, for each span of kSpanFrames
// frames in a row; empty when the run showed fewer.
std::vector<double> TicksPerFrame(const fs::path& presentLog) {
    std::vector<double> times;
    std::ifstream in(presentLog);
    for (double t = 0.0; in >> t;)
        times.push_back(t);
    std::vector<double> spans;
    for (size_t first = 0; first + kSpanFrames < times.size(); first += kSpanFrames) {
        const double ticks = std::round((times[first + kSpanFrames] - times[first]) * 60.0);
        spans.push_back(ticks / kSpanFrames);
    }
    return spans;
}

// The time between each two frames shown, in seconds: a hitch that a
// span's rounding to whole ticks or the pacing after it would hide.
std::vector<double> FrameGaps(const fs::path& presentLog) {
    std::vector<double> times, gaps;
    std::ifstream in(presentLog);
    for (double t = 0.0; in >> t;)
        times.push_back(t);
    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    return gaps;
}

std::vector<std::string> StagesOf(int number) {
    std::vector<std::string> stages;
    // The coast's stage starts with the main menu's ways out, as the campaign test's does.
    if (number == 6)
        stages.push_back("menu_tour");
    stages.push_back("to_map");
    stages.push_back("location" + std::to_string(number));
    return stages;
}

void BM_CampaignFps(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / ("pellorin-campaign-fps-" + std::to_string(::getpid()));
    struct sCleanup {
        fs::path root;
        ~sCleanup() {
            std::error_code ec;
            fs::remove_all(root, ec);
        }
    } cleanup{root};
    if (!bench::MakeSampleGameFolder(root, fs::path(PELLORIN_SOURCE_DIR) / "data", PELLORIN_SAMPLE_DATA)) {
        state.SkipWithError("the sample game could not be made");
        return;
    }
    // The links the main menu's ways out follow reach a stand-in for the desktop's opener.
    fs::create_directories(root / "desktop");
    std::ofstream(root / "desktop/xdg-open") << "#!/bin/sh\nexit 0\n";
    fs::permissions(root / "desktop/xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    setenv("PATH", ((root / "desktop").string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("PELLORIN_TEST_SEED", "1", 0);
    setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
    setenv("PELLORIN_TEST_FRAME_STEP_MS", "100", 1);
    setenv("PELLORIN_TEST_DRAW_EVERY", "1", 1);
    const std::string video = std::getenv("SDL_VIDEODRIVER");
    const std::string where = video == "offscreen" ? "offscreen" : video == "x11" ? "in an X window" : "video " + video;
    const std::string input = (root / "input.txt").string();
    const fs::path presentLog = root / "presents.txt";

    // One run of the stages; its frames and wall seconds.
    auto play = [&](const std::vector<std::string>& stages, bool fromTheStart, long& frames, double& seconds,
                    std::string& log) {
        std::string text;
        if (!bench::ComposeStages(stages, text, frames))
            return false;
        std::ofstream(input) << text;
        setenv("PELLORIN_TEST_INPUT", input.c_str(), 1);
        setenv("PELLORIN_TEST_CLOSE_AFTER_FRAMES", std::to_string(frames).c_str(), 1);
        if (fromTheStart)
            unsetenv("PELLORIN_TEST_SKIP_LOADING");
        else
            setenv("PELLORIN_TEST_SKIP_LOADING", "1", 1);
        std::error_code ec;
        fs::remove(presentLog, ec);
        setenv("LD_PRELOAD", PELLORIN_PRESENT_CLOCK, 1);
        setenv("PELLORIN_BENCH_PRESENT_LOG", presentLog.c_str(), 1);
        const auto t0 = std::chrono::steady_clock::now();
        const bench::Outcome run = bench::RunMeasured(PELLORIN_PROGRAM, {}, root);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        unsetenv("LD_PRELOAD");
        unsetenv("PELLORIN_BENCH_PRESENT_LOG");
        log = run.log;
        return run.ok;
    };
    for (auto _ : state) {
        long frames = 0;
        double seconds = 0.0;
        std::string log;
        if (!play({"new_player"}, true, frames, seconds, log) || !bench::FirstProblemLine(log).empty()) {
            state.SkipWithError(("the new player's run failed: " + bench::FirstProblemLine(log)).c_str());
            return;
        }
        // Starting and closing the program: the median of three runs that draw one frame.
        std::vector<double> overheads;
        for (int run = 0; run < 3; ++run) {
            std::ofstream(input) << "";
            setenv("PELLORIN_TEST_INPUT", input.c_str(), 1);
            setenv("PELLORIN_TEST_CLOSE_AFTER_FRAMES", "1", 1);
            setenv("PELLORIN_TEST_SKIP_LOADING", "1", 1);
            const auto t0 = std::chrono::steady_clock::now();
            const bench::Outcome run1 = bench::RunMeasured(PELLORIN_PROGRAM, {}, root);
            overheads.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            if (!run1.ok) {
                state.SkipWithError("a run of one frame failed");
                return;
            }
        }
        std::sort(overheads.begin(), overheads.end());
        const double overhead = overheads[1];
        std::printf("campaign (%s): starting the program, one frame and closing it: %.2f s\n", where.c_str(), overhead);
        for (int number = 1; number <= kLocations; ++number) {
            const std::string name = "location" + std::to_string(number);
            if (!play(StagesOf(number), false, frames, seconds, log) ||
                log.find("Level complete: " + name) == std::string::npos) {
                std::fprintf(stderr, "%s\n", log.substr(log.size() > 4000 ? log.size() - 4000 : 0).c_str());
                state.SkipWithError((name + " was not played to its result").c_str());
                return;
            }
            if (const std::string problem = bench::FirstProblemLine(log); !problem.empty()) {
                state.SkipWithError((name + ": the game logged: " + problem).c_str());
                return;
            }
            const double fps = static_cast<double>(frames - 1) / (seconds - overhead);
            state.counters[name + "_fps"] = fps;
            std::vector<double> spans = TicksPerFrame(presentLog);
            if (spans.size() < 4) {
                state.SkipWithError((name + ": too few frames were noted as shown (is the clock preloaded?)").c_str());
                return;
            }
            const std::vector<double> gaps = FrameGaps(presentLog);
            const double slowestMs = 1e3 * *std::max_element(gaps.begin(), gaps.end());
            const long overTwoTicks =
                std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap > 0.033; });
            state.counters[name + "_slowest_frame_ms"] = slowestMs;
            state.counters[name + "_frames_over_33ms"] = static_cast<double>(overTwoTicks);
            std::sort(spans.begin(), spans.end());
            const auto at = [&](double share) { return spans[static_cast<size_t>(share * (spans.size() - 1))]; };
            const long late = std::count_if(spans.begin(), spans.end(), [](double v) { return v > 1.0; });
            std::printf("campaign %s (%s): %ld frames, every one drawn, in %.1f s (%.1f s less start and close): "
                        "%.1f frames a second on average; %zu spans of %d frames, %ld of them a tick or more "
                        "late, the slowest at %.1f frames a second; the slowest frame %.0f ms, %ld frames over "
                        "33 ms\n",
                        name.c_str(), where.c_str(), frames, seconds, seconds - overhead, fps, spans.size(),
                        kSpanFrames, late, 60.0 / spans.back(), slowestMs, overTwoTicks);
            char hitches[96];
            std::snprintf(hitches, sizeof hitches, "; slowest frame %.0f ms, %ld over 33 ms", slowestMs, overTwoTicks);
            bench::AppendSummary("campaign " + name + " played, every frame drawn (" + where +
                                     "): 60 Hz ticks per frame shown, spans of 60 frames" + hitches,
                                 at(0.5), at(0.25), at(0.75), 1.0);
        }
    }
}
BENCHMARK(BM_CampaignFps)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
