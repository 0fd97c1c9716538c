// Starts the real program headless in a game folder holding the sample
// first screen (its scene from data/, its mesh scene and texture made by the
// sample-content code), asks it for a picture of its last frame and looks
// at what a user would see there.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/PngReader.h"
#include "tools/scenec/SampleContent.h"
#include "tests/support/TestSupport.h"

namespace {

int RunProgram(const std::string& gameFolder, const std::string& xdg, const std::vector<std::string>& env) {
    return test::RunProgram(PELLORIN_BINARY, gameFolder, xdg, {}, env);
}

struct Tint {
    float r, g, b;
};

// Whether the pixel is one of the tile's colours times the tint.
bool IsTileColour(uint32_t pixel, const std::set<uint32_t>& tile, Tint tint) {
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

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

} // namespace

TEST(FirstScreen, TheWindowShowsTheSampleFormUnderTheScreenCamera) {
    test::TempDir game;
    test::TempDir xdg;
    test::MakeDirs(game / "data/ui");
    std::filesystem::copy_file(test::SourceDir() + "/data/ui/start.rscene", game / "data/ui/start.rscene");
    const std::string samples = test::SourceDir() + "/tools/scenec/sample";
    std::string error;
    ASSERT_TRUE(samplecontent::WriteSampleContent(samples, game / "data", &error)) << error;

    const std::string shotPath = game / "last_frame.png";
    ASSERT_EQ(RunProgram(game.Path(), xdg.Path(),
                  {"PELLORIN_TEST_CLOSE_AFTER_FRAMES=5", "PELLORIN_TEST_SCREENSHOT=" + shotPath}),
              0);
    const std::string log = test::ReadFile(xdg / "Marrowby games/Pellorin/Pellorin_0.txt");
    EXPECT_NE(log.find("First screen shown: start"), std::string::npos) << log;
    EXPECT_EQ(log.find("Create object failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Model not found"), std::string::npos) << log;

    const std::string bytes = test::ReadFile(shotPath);
    cImage shot;
    ASSERT_TRUE(ReadPngImage(cByteSpan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), shot));
    ASSERT_GT(shot.width, 0u);
    ASSERT_GT(shot.height, 0u);

    // The tile's colours, from the same description the content was made from.
    cImage tileImage;
    ASSERT_TRUE(samplecontent::TileFromText(test::ReadFile(samples + "/start_tile.txt"), tileImage, &error)) << error;
    std::set<uint32_t> tile;
    for (uint32_t y = 0; y < tileImage.height; ++y)
        for (uint32_t x = 0; x < tileImage.width; ++x)
            tile.insert(tileImage.ArgbAt(x, y));

    // Design-screen places (1024 x 768, y up) and what start.rscene draws there.
    auto at = [&](float x, float y) {
        const uint32_t px = static_cast<uint32_t>(x * shot.width / 1024.0f);
        const uint32_t py = static_cast<uint32_t>((768.0f - y) * shot.height / 768.0f);
        return shot.ArgbAt(px, py);
    };
    const Tint none{1.0f, 1.0f, 1.0f};
    const Tint backdrop{0.55f, 0.7f, 0.85f}; // its colour "1 0.55 0.7 0.85", alpha first
    const Tint badge{1.0f, 0.85f, 0.35f};
    struct Place {
        const char* what;
        float x, y;
        Tint tint;
    } places[] = {
        {"backdrop, lower left", 40, 40, backdrop},
        {"backdrop, upper right", 990, 730, backdrop},
        {"backdrop, left of the panel", 280, 380, backdrop},
        {"panel", 340, 500, none},
        {"panel, right part", 690, 300, none},
        {"badge", 512, 466, badge},
        {"start button", 512, 304, none},
        {"start button, left end", 420, 290, none},
    };
    for (const Place& p : places) {
        const uint32_t pixel = at(p.x, p.y);
        EXPECT_TRUE(IsTileColour(pixel, tile, p.tint)) << p.what << ": " << Hex(pixel);
    }

    size_t black = 0;
    for (uint32_t y = 0; y < shot.height; ++y)
        for (uint32_t x = 0; x < shot.width; ++x)
            black += (shot.ArgbAt(x, y) & 0xFFFFFF) == 0;
    EXPECT_EQ(black, 0u);
}
