// Starts the real program headless in a game folder holding the sample
// first screen and cursor (the scene and texts from data/, the mesh scenes,
// pictures and sounds made by the sample-content code, the fonts by the font
// baker), asks it for a picture of its last frame and looks at what a user
// would see there; plays mouse input into it through SDL's event queue and
// listens to what it plays through OpenAL's wave-file driver.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/PngReader.h"
#include "game/shell/FirstScreen.h"
#include "game/shell/GameApplication.h"
#include "tools/fontbake/FontBaker.h"
#include "tools/scenec/Drawing.h"
#include "tools/scenec/SampleContent.h"
#include "tools/scenec/TexturePainter.h"
#include "tests/app/SampleGame.h"
#include "tests/support/TestSupport.h"

namespace {

using FirstScreen = app_test::SampleGame;
using app_test::CountNear;
using app_test::IsTileColour;
using app_test::Tint;

// The face colours of the start button's atlas cells, read down the middle
// of each 64 x 32 cell of the description's image, over the rows the checked
// points of the button show (the faces shade from top to bottom).
struct ButtonFaces {
    std::set<uint32_t> normal, hover;
};
ButtonFaces ReadButtonFaces(const std::string& samples) {
    cImage atlas;
    std::string error;
    EXPECT_TRUE(samplecontent::DrawingFromText(test::ReadFile(samples + "/start_button.txt"), atlas, &error)) << error;
    if (atlas.width != 128 || atlas.height != 64)
        return {};
    ButtonFaces faces;
    for (uint32_t y = 18; y <= 28; ++y) {
        faces.normal.insert(atlas.ArgbAt(32, y));
        faces.hover.insert(atlas.ArgbAt(96, y));
    }
    return faces;
}

// The pitch of each named sound of the sample's sounds.txt.
std::map<std::string, double> ReadSoundPitches(const std::string& samples) {
    std::map<std::string, double> pitches;
    std::istringstream lines(test::ReadFile(samples + "/sounds.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string what, name;
        double seconds = 0, hertz = 0;
        if (words >> what >> name >> seconds >> hertz && what == "sound")
            pitches[name] = hertz;
    }
    return pitches;
}

// The stretches of a 16-bit PCM WAVE file's first channel that are not
// silent, in order, each as its rough pitch (zero crossings) in hertz.
std::vector<double> HeardPitches(const std::string& wav) {
    std::vector<double> pitches;
    const size_t fmt = wav.find("fmt ");
    const size_t data = wav.find("data");
    if (fmt == std::string::npos || data == std::string::npos || fmt + 24 > wav.size())
        return pitches;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    std::memcpy(&channels, wav.data() + fmt + 10, 2);
    std::memcpy(&rate, wav.data() + fmt + 12, 4);
    std::memcpy(&bits, wav.data() + fmt + 22, 2);
    if (bits != 16 || channels == 0 || rate == 0)
        return pitches;
    std::vector<int16_t> samples;
    for (size_t at = data + 8; at + 2 * channels <= wav.size(); at += 2u * channels) {
        int16_t v = 0;
        std::memcpy(&v, wav.data() + at, 2);
        samples.push_back(v);
    }
    const size_t gap = rate / 50; // 20 ms of silence ends a stretch
    size_t start = 0, last = 0;
    bool in = false;
    auto close = [&] {
        int crossings = 0;
        for (size_t i = start + 1; i <= last; ++i)
            crossings += (samples[i - 1] < 0) != (samples[i] < 0);
        pitches.push_back(crossings / 2.0 / (static_cast<double>(last - start) / rate));
        in = false;
    };
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 300) {
            if (!in)
                start = i;
            in = true;
            last = i;
        } else if (in && i - last > gap) {
            close();
        }
    }
    if (in)
        close();
    return pitches;
}

// Near-white pixels where the statistics overlay writes its three lines:
// the bottom-left corner of the design screen. Its small white glyphs,
// scaled down with the window, blend with the backdrop, but stay brighter
// than anything the backdrop has.
int CountStatisticsPixels(const cImage& shot) { return CountNear(shot, 0, 0, 400, 60, Tint{1.0f, 1.0f, 1.0f}, 55); }

// Pixels of the cursor picture's white fill and dark rim (its description's
// colours) in the 16 x 24 design pixels right of and below (x0, y0).
struct CursorPixels {
    int fill = 0;
    int rim = 0;
};
CursorPixels CountCursorPixels(const cImage& shot, int x0, int y0) {
    CursorPixels n;
    n.fill = CountNear(shot, x0, y0 - 24, x0 + 16, y0, Tint{1.0f, 1.0f, 1.0f}, 12);
    n.rim = CountNear(shot, x0, y0 - 24, x0 + 16, y0, Tint{0x10 / 255.0f, 0x18 / 255.0f, 0x28 / 255.0f}, 12);
    return n;
}

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}


} // namespace

TEST_F(FirstScreen, TheWindowShowsTheSampleFormUnderTheScreenCamera) {
    cImage shot;
    // Five frames of 16 ms each: on a busy machine five frames of the real
    // clock can take seconds, and the sparkles then rise over the badge's
    // pixel sampled below.
    ASSERT_NO_FATAL_FAILURE(Run(shot, {"PELLORIN_TEST_FRAME_STEP_MS=16"}));
    EXPECT_NE(log.find("First screen shown: start"), std::string::npos) << log;
    EXPECT_EQ(log.find("Create object failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Model not found"), std::string::npos) << log;
    for (const char* fault : {"Font : ", "font texture missing", "Font resource not found", "Error loading TextManager",
                              "Cursor"})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;
    std::string error;

    // The tile's colours, from the same description the content was made
    // from.
    const std::set<uint32_t> tile = app_test::DrawnColours("start_tile");

    // Design-screen places (1024 x 768, y up) and what start.rscene draws there.
    auto at = [&](float x, float y) { return At(shot, x, y); };
    const Tint none{1.0f, 1.0f, 1.0f};
    const Tint badge{1.0f, 0.85f, 0.35f};

    // The backdrop picture is stretched over the screen: a place shows a
    // blend of the picture's pixels round the matching spot.
    cImage backdrop;
    ASSERT_TRUE(samplecontent::PaintFromText(test::ReadFile(samples + "/backdrop.txt"), backdrop, &error)) << error;
    for (const auto& [x, y] : {std::pair{40.0f, 40.0f}, {990.0f, 730.0f}, {280.0f, 380.0f}}) {
        const uint32_t px = static_cast<uint32_t>(x / 1024.0f * static_cast<float>(backdrop.width));
        const uint32_t py = static_cast<uint32_t>((768.0f - y) / 768.0f * static_cast<float>(backdrop.height));
        std::set<uint32_t> around;
        for (uint32_t dy = py > 1 ? py - 2 : 0; dy <= std::min(py + 2, backdrop.height - 1); ++dy)
            for (uint32_t dx = px > 1 ? px - 2 : 0; dx <= std::min(px + 2, backdrop.width - 1); ++dx)
                around.insert(backdrop.ArgbAt(dx, dy));
        const uint32_t pixel = at(x, y);
        for (int shift : {16, 8, 0}) {
            int low = 255, high = 0;
            for (uint32_t c : around) {
                low = std::min(low, static_cast<int>((c >> shift) & 0xFF));
                high = std::max(high, static_cast<int>((c >> shift) & 0xFF));
            }
            const int got = static_cast<int>((pixel >> shift) & 0xFF);
            EXPECT_TRUE(got >= low - 4 && got <= high + 4) << "backdrop at " << x << ", " << y << ": " << Hex(pixel);
        }
    }
    struct Place {
        const char* what;
        float x, y;
        const std::set<uint32_t>& colours;
        Tint tint;
    } places[] = {
        {"panel", 340, 500, tile, none},
        {"panel, right part", 690, 300, tile, none},
        {"badge", 512, 466, tile, badge},
    };
    for (const Place& p : places) {
        const uint32_t pixel = at(p.x, p.y);
        EXPECT_TRUE(IsTileColour(pixel, p.colours, p.tint)) << p.what << ": " << Hex(pixel);
    }
    // The start button in its normal look, right of its label and at its left end.
    const ButtonFaces faces = ReadButtonFaces(samples);
    for (float x : {590.0f, 430.0f})
        EXPECT_TRUE(IsTileColour(at(x, 290), faces.normal, none)) << x << ": " << Hex(at(x, 290));

    // The texts, in their colours from start.rscene: the title wrapped over
    // two lines in its box above the button, the label on the button.
    const Tint title{1.0f, 0.95f, 0.78f};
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

    // The drawn cursor, its tip at the mouse's place (the window's corner,
    // as the pointer never moved), over the backdrop; nowhere else.
    const CursorPixels corner = CountCursorPixels(shot, 0, 768);
    EXPECT_GE(corner.fill, 30);
    EXPECT_GE(corner.rim, 20);
    const CursorPixels elsewhere = CountCursorPixels(shot, 100, 768);
    EXPECT_EQ(elsewhere.fill + elsewhere.rim, 0);
    EXPECT_EQ(CountStatisticsPixels(shot), 0) << "statistics shown unasked";
}

TEST_F(FirstScreen, TheStartButtonHoversClicksOnceWithItsSoundsAndADragOffDoesNotClick) {
    // The button spans x 412..612 and y 274..334 (y up); the scripts give
    // points with y down, as the window has them.
    const ButtonFaces faces = ReadButtonFaces(samples);
    std::map<std::string, double> pitch = ReadSoundPitches(samples);
    ASSERT_GT(pitch["button_select"], 0.0);
    ASSERT_GT(pitch["button_click"], 0.0);
    struct Case {
        const char* what;
        const char* script;
        int clicks;
        std::set<uint32_t> face; // of the button in the last frame
        std::vector<const char*> sounds;
    } cases[] = {
        // The pointer stays on the button: the last frame shows its hover look.
        {"click", "3 move 512 464; 25 down; 27 up", 1, faces.hover, {"button_select", "button_click"}},
        {"press, drag off, release", "3 move 512 464; 25 down; 30 move 900 100; 35 up", 0, faces.normal,
         {"button_select", "button_click"}},
    };
    const std::string wav = game / "sound.wav";
    const std::string conf = game / "alsoft.conf";
    test::WriteFile(conf, "drivers = wave\nchannels = mono\nsample-type = int16\nfrequency = 22050\n[wave]\nfile = " +
                              wav + "\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(wav);
        cImage shot;
        // The button's hover look fades in over game time: fixed frames make
        // the last one show the same moment on a busy machine.
        ASSERT_NO_FATAL_FAILURE(Run(shot,
                                    {std::string("PELLORIN_TEST_MOUSE=") + c.script, "ALSOFT_DRIVERS=wave",
                                     "ALSOFT_CONF=" + conf, "PELLORIN_TEST_FRAME_STEP_MS=16"},
                                    45));
        EXPECT_EQ(log.find("PELLORIN_TEST_MOUSE"), std::string::npos) << log;
        int clicks = 0;
        for (size_t at = log.find(kStartClickedLine); at != std::string::npos; at = log.find(kStartClickedLine, at + 1))
            ++clicks;
        EXPECT_EQ(clicks, c.clicks) << log;

        for (float x : {590.0f, 430.0f}) {
            const uint32_t pixel = At(shot, x, 290);
            EXPECT_TRUE(IsTileColour(pixel, c.face, {1, 1, 1})) << x << ": " << Hex(pixel);
        }

        const std::vector<double> heard = HeardPitches(test::ReadFile(wav));
        ASSERT_EQ(heard.size(), c.sounds.size());
        for (size_t i = 0; i < heard.size(); ++i)
            EXPECT_NEAR(heard[i], pitch[c.sounds[i]], pitch[c.sounds[i]] * 0.1) << c.sounds[i];
    }
}

TEST_F(FirstScreen, RestingThePointerOnTheStartButtonShowsItsHintBesideIt) {
    // The bubble (240 x 64) goes to the button's upper right: x 612..852,
    // y 334..398; its text in dark brown, on the dialogs' paper tile.
    const std::set<uint32_t> parchment = app_test::DrawnColours("dialog_tile");
    const Tint ink{0.2f, 0.12f, 0.05f};
    struct Case {
        const char* what;
        const char* script;
        int frames;
        bool shown;
    } cases[] = {
        {"resting for well over the delay", "3 move 512 464", 110, true},
        {"passing over it", "3 move 512 464; 20 move 900 100", 110, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cImage shot;
        ASSERT_NO_FATAL_FAILURE(Run(shot, {std::string("PELLORIN_TEST_MOUSE=") + c.script}, c.frames));
        EXPECT_EQ(log.find("scene not found"), std::string::npos) << log;
        int bubble = 0;
        for (float x : {620.0f, 700.0f, 845.0f})
            for (float y : {338.0f, 394.0f})
                bubble += IsTileColour(At(shot, x, y), parchment, {1, 1, 1});
        EXPECT_EQ(bubble, c.shown ? 6 : 0);
        EXPECT_EQ(CountNear(shot, 620, 340, 845, 392, ink, 40) > 20, c.shown);
    }
}

TEST_F(FirstScreen, TheHardwareCursorLeavesThePointerToTheWindowUnderTheStatisticsLine) {
    const std::string folder = xdg / "Marrowby games/Pellorin";
    test::MakeDirs(folder);
    test::WriteFile(folder + "/Pellorin.xml",
                    R"(<config><config><item id="hardware_cursor" value="true"/></config></config>)");
    cImage shot;
    ASSERT_NO_FATAL_FAILURE(Run(shot, {"PELLORIN_TEST_SHOW_STATS=1"}));
    EXPECT_EQ(log.find("Cursor"), std::string::npos) << log;
    const CursorPixels corner = CountCursorPixels(shot, 0, 768);
    EXPECT_EQ(corner.fill + corner.rim, 0);
    EXPECT_GE(CountStatisticsPixels(shot), 100);
    // Both switches are saved for the next start.
    const std::string settings = test::ReadFile(folder + "/Pellorin.xml");
    EXPECT_NE(settings.find(R"(id="hardware_cursor" value="true")"), std::string::npos) << settings;
    EXPECT_NE(settings.find(R"(id="system_cursor" value="false")"), std::string::npos) << settings;
}
