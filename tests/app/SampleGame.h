#pragma once
// A game folder with the sample game for runs of the real program: the
// scenes, texts and configuration from data/, the mesh scenes, pictures and
// sounds made by the sample-content code, the fonts by the font baker.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/PngReader.h"
#include "engine/text/TextManager.h"
#include "game/shell/GameApplication.h"
#include "tools/fontbake/FontBaker.h"
#include "tools/scenec/Drawing.h"
#include "tools/scenec/SampleContent.h"
#include "tools/scenec/TexturePainter.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace app_test {

struct Tint {
    float r, g, b;
};

// Whether the pixel is one of the tile's colours times the tint.
// Every colour of a drawn picture of the sample (tools/scenec/sample/NAME.txt).
inline std::set<uint32_t> DrawnColours(const std::string& name) {
    cImage image;
    std::string error;
    EXPECT_TRUE(samplecontent::DrawingFromText(
        test::ReadFile(test::SourceDir() + "/tools/scenec/sample/" + name + ".txt"), image, &error))
        << name << ": " << error;
    std::set<uint32_t> colours;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            colours.insert(image.ArgbAt(x, y));
    return colours;
}

inline bool IsTileColour(uint32_t pixel, const std::set<uint32_t>& tile, Tint tint) {
    auto channel = [](uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); };
    for (uint32_t c : tile) {
        const int want[3] = {static_cast<int>(channel(c, 16) * tint.r), static_cast<int>(channel(c, 8) * tint.g),
                             static_cast<int>(channel(c, 0) * tint.b)};
        const int got[3] = {channel(pixel, 16), channel(pixel, 8), channel(pixel, 0)};
        bool same = true;
        for (int i = 0; i < 3; ++i)
            same = same && std::abs(want[i] - got[i]) <= 3;
        if (same)
            return true;
    }
    return false;
}

// Pixels of the rectangle (design coordinates, y up) within the tolerance
// of the colour.
inline int CountNear(const cImage& shot, int x0, int y0, int x1, int y1, Tint colour, int tolerance) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t px = static_cast<uint32_t>(x * shot.width / 1024);
            const uint32_t py = static_cast<uint32_t>((767 - y) * shot.height / 768);
            const uint32_t argb = shot.ArgbAt(px, py);
            const int got[3] = {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                                static_cast<int>(argb & 0xFF)};
            const float want[3] = {colour.r * 255, colour.g * 255, colour.b * 255};
            bool near = true;
            for (int i = 0; i < 3; ++i)
                near = near && std::abs(got[i] - static_cast<int>(want[i] + 0.5f)) <= tolerance;
            n += near;
        }
    return n;
}

// The colours of a painted sample picture (tools/scenec/sample/NAME.txt)
// in its pixel block x0..x1, y0..y1 (rows from the top), its opaque pixels
// only, for finding where the picture shows.
inline std::set<uint32_t> PaintedColours(const std::string& name, uint32_t x0, uint32_t y0, uint32_t x1,
                                         uint32_t y1) {
    cImage picture;
    std::string error;
    EXPECT_TRUE(samplecontent::PaintFromText(test::ReadFile(test::SourceDir() + "/tools/scenec/sample/" + name + ".txt"),
                                             picture, &error))
        << name << ": " << error;
    std::set<uint32_t> colours;
    for (uint32_t y = y0; y < std::min(y1, picture.height); ++y)
        for (uint32_t x = x0; x < std::min(x1, picture.width); ++x)
            if (picture.ArgbAt(x, y) >> 24 == 0xFF)
                colours.insert(picture.ArgbAt(x, y) & 0xFFFFFF);
    return colours;
}

// Pixels of the rectangle (design coordinates, y up) within the tolerance
// of any of the colours, each scaled by the tint.
inline int CountNearAny(const cImage& shot, int x0, int y0, int x1, int y1, const std::set<uint32_t>& colours,
                        int tolerance, Tint tint = {1.0f, 1.0f, 1.0f}) {
    std::vector<std::array<int, 3>> wanted;
    for (uint32_t c : colours)
        wanted.push_back({static_cast<int>(((c >> 16) & 0xFF) * tint.r + 0.5f),
                          static_cast<int>(((c >> 8) & 0xFF) * tint.g + 0.5f), static_cast<int>((c & 0xFF) * tint.b + 0.5f)});
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t argb = shot.ArgbAt(static_cast<uint32_t>(x * shot.width / 1024),
                                              static_cast<uint32_t>((767 - y) * shot.height / 768));
            const int got[3] = {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                                static_cast<int>(argb & 0xFF)};
            for (const auto& w : wanted)
                if (std::abs(got[0] - w[0]) <= tolerance && std::abs(got[1] - w[1]) <= tolerance &&
                    std::abs(got[2] - w[2]) <= tolerance) {
                    ++n;
                    break;
                }
        }
    return n;
}

// For a run at a fixed frame step that starts on the first screen and
// closes after a multiple of ten frames: the game's clock, input and logic
// run every frame, but only every tenth frame is drawn, the last one among
// them. Under the sanitizers a drawn frame costs most of a frame's time, so
// such a run takes a third or less of its time. A run from the logos draws
// every frame: its loading thread goes by the real clock, so cheaper frames
// would meet the menu at other frame numbers.
constexpr const char* kDrawEveryTenth = "PELLORIN_TEST_DRAW_EVERY=10";

// Runs the program in the game folder with the per-user folder for the
// frames, with the test variables given; keeps its log in log (and takes it
// out of the folder, so the next run's is its own) and reads the picture of
// its last frame. Unless asked to start as a player does, it starts on the
// first screen, so that the frames count from there. Every run starts from
// the same random sequence (AddFixedSeed).
inline void RunSampleGame(const test::TempDir& game, const test::TempDir& xdg, std::vector<std::string> env,
                          int frames, bool fromTheStart, std::string& log, cImage& shot) {
    const std::string shotPath = game / "last_frame.png";
    std::filesystem::remove(shotPath);
    env.push_back("PELLORIN_TEST_CLOSE_AFTER_FRAMES=" + std::to_string(frames));
    env.push_back("PELLORIN_TEST_SCREENSHOT=" + shotPath);
    if (!fromTheStart)
        env.push_back(std::string(cGameApplication::kSkipLoadingVariable) + "=1");
    test::AddFixedSeed(env);
    ASSERT_EQ(test::RunProgram(PELLORIN_BINARY, game.Path(), xdg.Path(), {}, env), 0);
    const std::string logPath = xdg / "Marrowby games/Pellorin/Pellorin_0.txt";
    log = test::ReadFile(logPath);
    std::filesystem::remove(logPath);
    // Every screen a run reaches finds each of its texts.
    const size_t missing = log.find(TextManager::kMissingLine);
    EXPECT_EQ(missing, std::string::npos) << log.substr(missing == std::string::npos ? 0 : missing, 200);
    const std::string bytes = test::ReadFile(shotPath);
    shot = cImage();
    ASSERT_TRUE(ReadPngImage(cByteSpan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), shot));
    ASSERT_GT(shot.width, 0u);
    ASSERT_GT(shot.height, 0u);
}

// The game folder, a per-user folder, and the program's runs in them.
class SampleGame : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::MakeSampleGameFolder(game.Path(), false, &error)) << error;
    }

    // One run in this fixture's folders (RunSampleGame).
    void Run(cImage& shot, std::vector<std::string> env = {}, int frames = 5, bool fromTheStart = false) {
        RunSampleGame(game, xdg, std::move(env), frames, fromTheStart, log, shot);
    }
    // The pixel at a design-screen place (1024 x 768, y up).
    static uint32_t At(const cImage& shot, float x, float y) {
        const uint32_t px = static_cast<uint32_t>(x * shot.width / 1024.0f);
        const uint32_t py = static_cast<uint32_t>((768.0f - y) * shot.height / 768.0f);
        return shot.ArgbAt(px, py);
    }

    const std::string samples = test::SourceDir() + "/tools/scenec/sample";
    test::TempDir game;
    test::TempDir xdg;
    std::string log;
};

// The sample game with its levels in a game folder, a per-user folder, and
// runs of the program there with the mouse and keys of an input script
// (PELLORIN_TEST_MOUSE) played in, and any further test variables.
class SampleLevelsRun : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::MakeSampleGameFolder(game.Path(), true, &error)) << error;
        test::CopyLevelData(game.Path());
    }

    // One run (RunSampleGame), starting on the first screen unless asked to
    // start as a player does.
    void Run(const std::string& input, int frames, std::vector<std::string> env = {}, bool fromTheStart = false) {
        env.push_back("PELLORIN_TEST_MOUSE=" + input);
        env.push_back("ALSOFT_DRIVERS=null");
        RunSampleGame(game, xdg, std::move(env), frames, fromTheStart, log, shot);
    }
    // How often the last run's log holds the line.
    size_t Lines(const std::string& line) const {
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    }
    bool Logged(const std::string& line) const { return Lines(line) > 0; }

    test::TempDir game;
    test::TempDir xdg;
    std::string log;
    cImage shot;
};

} // namespace app_test
