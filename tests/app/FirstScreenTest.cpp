// Starts the real program headless in a game folder holding the sample
// first screen (its scene and texts from data/, its mesh scene and texture
// made by the sample-content code, its fonts by the font baker), asks it for
// a picture of its last frame and looks at what a user would see there.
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
#include "tools/fontbake/FontBaker.h"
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

// Pixels of the rectangle (design coordinates, y up) within the tolerance
// of the colour.
int CountNear(const cImage& shot, int x0, int y0, int x1, int y1, Tint colour, int tolerance) {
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
    test::MakeDirs(game / "data/texts");
    std::filesystem::copy_file(test::SourceDir() + "/data/ui/start.rscene", game / "data/ui/start.rscene");
    std::filesystem::copy_file(test::SourceDir() + "/data/texts/texts.xml", game / "data/texts/texts.xml");
    const std::string samples = test::SourceDir() + "/tools/scenec/sample";
    std::string error;
    ASSERT_TRUE(samplecontent::WriteSampleContent(samples, game / "data", &error)) << error;
    ASSERT_TRUE(fontbake::WriteFonts(PELLORIN_FONT_DESCRIPTION, PELLORIN_FONT_FOLDER, game / "data", &error)) << error;

    const std::string shotPath = game / "last_frame.png";
    ASSERT_EQ(RunProgram(game.Path(), xdg.Path(),
                  {"PELLORIN_TEST_CLOSE_AFTER_FRAMES=5", "PELLORIN_TEST_SCREENSHOT=" + shotPath}),
              0);
    const std::string log = test::ReadFile(xdg / "Marrowby games/Pellorin/Pellorin_0.txt");
    EXPECT_NE(log.find("First screen shown: start"), std::string::npos) << log;
    EXPECT_EQ(log.find("Create object failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Model not found"), std::string::npos) << log;
    for (const char* fault : {"Font : ", "font texture missing", "Font resource not found", "Error loading TextManager"})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;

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
        {"start button, right of its label", 590, 284, none},
        {"start button, left end", 420, 290, none},
    };
    for (const Place& p : places) {
        const uint32_t pixel = at(p.x, p.y);
        EXPECT_TRUE(IsTileColour(pixel, tile, p.tint)) << p.what << ": " << Hex(pixel);
    }

    // The texts, in their colours from start.rscene: the title wrapped over
    // two lines in its box above the button, the label on the button.
    const Tint title{0.08f, 0.12f, 0.3f};
    const Tint label{0.3f, 0.15f, 0.05f};
    struct TextCase {
        const char* what;
        int x0, y0, x1, y1;
        Tint colour;
        int atLeast;
        int tolerance;
    } texts[] = {
        // The game starts in a window three quarters of the desktop, so the
        // small label's strokes are scaled down and blend with the button.
        {"title, first line", 322, 388, 702, 430, title, 400, 12},
        {"title, second line", 322, 344, 702, 387, title, 150, 12},
        {"label", 412, 274, 612, 334, label, 16, 40},
        {"no title colour over the button", 412, 274, 612, 334, title, 0, 12},
    };
    for (const TextCase& c : texts) {
        const int n = CountNear(shot, c.x0, c.y0, c.x1, c.y1, c.colour, c.tolerance);
        if (c.atLeast > 0)
            EXPECT_GE(n, c.atLeast) << c.what;
        else
            EXPECT_EQ(n, 0) << c.what;
    }

    size_t black = 0;
    for (uint32_t y = 0; y < shot.height; ++y)
        for (uint32_t x = 0; x < shot.width; ++x)
            black += (shot.ArgbAt(x, y) & 0xFFFFFF) == 0;
    EXPECT_EQ(black, 0u);
}
