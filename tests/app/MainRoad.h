#pragma once
// Runs of the real program, headless, driven by an input file, in a game
// folder with the sample game and one player ("Ola").
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/PngReader.h"
#include "engine/text/TextManager.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace app_test {

// Points of the design screen (1024 x 768, y down, as the input script
// takes them): the menu's buttons, the Yes/No box's answers and the
// options window's system-pointer box.
constexpr const char* kName = "40 text Ola; 45 keydown enter; 47 keyup enter";
constexpr const char* kClickCredits = "20 move 130 576; 25 down; 27 up";
constexpr const char* kQuitQuestionLine = "The game asks whether to quit";
constexpr const char* kQuitLine = "The player quits";

// Error and warning lines of a log, and lines a normal run once wrote for
// things that are no fault (an optional file absent, a logo without a
// texture of its own), one a line.
inline std::string NoisyLines(const std::string& log) {
    std::string noisy;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        for (const char* mark : {": Error: ", "> Warning: ", "texture not found", "Missing level_"})
            if (line.find(mark) != std::string::npos) {
                noisy += line + "\n";
                break;
            }
        start = end + 1;
    }
    return noisy;
}

class MainRoad : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::MakeSampleGameFolder(game.Path(), true, &error)) << error;
        // The whole sample, levels and all, as a player installs it: a
        // start without them would warn about what is missing.
        test::CopyLevelData(game.Path());
        // A player, so that the menu does not ask for a name.
        ASSERT_NO_FATAL_FAILURE(Run(kName, 60));
    }

    // Runs the program with the input file until it quits or the frames are
    // over; keeps its log and its last frame.
    void Run(const std::string& input, int frames, std::vector<std::string> args = {}, int exitCode = 0,
             std::vector<std::string> env = {"PELLORIN_TEST_SKIP_LOADING=1"}) {
        const std::string inputPath = game / "input.txt";
        test::WriteFile(inputPath, input);
        const std::string shotPath = game / "last_frame.png";
        std::filesystem::remove(shotPath);
        env.push_back("PELLORIN_TEST_CLOSE_AFTER_FRAMES=" + std::to_string(frames));
        env.push_back("PELLORIN_TEST_SCREENSHOT=" + shotPath);
        env.push_back("PELLORIN_TEST_INPUT=" + inputPath);
        test::AddFixedSeed(env);
        ASSERT_EQ(test::RunProgram(PELLORIN_BINARY, game.Path(), xdg.Path(), args, env), exitCode);
        const std::string logPath = xdg / "Marrowby games/Pellorin/Pellorin_0.txt";
        log = test::ReadFile(logPath);
        std::filesystem::remove(logPath);
        const size_t missing = log.find(TextManager::kMissingLine);
        EXPECT_EQ(missing, std::string::npos) << log.substr(missing == std::string::npos ? 0 : missing, 200);
        shot = cImage();
        const std::string bytes = test::ReadFile(shotPath);
        if (!bytes.empty()) {
            ASSERT_TRUE(ReadPngImage(cByteSpan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), shot));
        }
    }
    size_t Count(const std::string& line) const {
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    }
    bool Logged(const std::string& line) const { return Count(line) > 0; }
    // The log's error and warning lines, and the known noise that a normal
    // run must not write either: a normal run writes none.
    std::string NoisyLines() const { return app_test::NoisyLines(log); }
    // The mean brightness (0..255) of a rectangle of the design screen (y down).
    int Brightness(int x0, int y0, int x1, int y1) const {
        long sum = 0, n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                const uint32_t argb = shot.ArgbAt(static_cast<uint32_t>(x * shot.width / 1024),
                                                  static_cast<uint32_t>(y * shot.height / 768));
                sum += ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF);
            }
        return n ? static_cast<int>(sum / (3 * n)) : 0;
    }
    std::string Settings() const { return test::ReadFile(xdg / "Marrowby games/Pellorin/Pellorin.xml"); }

    test::TempDir game;
    test::TempDir xdg;
    std::string log;
    cImage shot;
};

} // namespace app_test
