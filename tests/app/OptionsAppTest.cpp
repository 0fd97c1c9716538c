// The options window as a player uses it in the real program: opened from
// the first screen's Options button, changed with the mouse through SDL's
// event queue, and what it changed found in the settings file after exit.
#include <string>

#include "tests/app/SampleGame.h"

namespace {

using OptionsApp = app_test::SampleGame;

// The settings file's value of the key, or empty.
std::string SavedSetting(const std::string& settings, const std::string& key) {
    const std::string item = "id=\"" + key + "\" value=\"";
    const size_t at = settings.find(item);
    if (at == std::string::npos)
        return std::string();
    const size_t begin = at + item.size();
    return settings.substr(begin, settings.find('"', begin) - begin);
}

} // namespace

TEST_F(OptionsApp, VolumeButtonsChangeTheSavedSettings) {
    // Points with y down: the Options button under the panel (x 412..612,
    // y 554..614), then in the window the music plus (x 648..688, y 456..496)
    // and the sound minus (x 336..376, y 376..416), then Close (y 504..564).
    const std::string script =
        "3 move 512 584; 8 down; 10 up; 16 move 668 476; 20 down; 22 up; 28 move 356 396; 32 down; 34 up; "
        "40 move 512 534; 44 down; 46 up";
    cImage shot;
    ASSERT_NO_FATAL_FAILURE(Run(shot, {"PELLORIN_TEST_MOUSE=" + script}, 60));
    const std::string settings = test::ReadFile(xdg / "Marrowby games/Pellorin/Pellorin.xml");
    // From the default 0.7 by one step of ten either way.
    EXPECT_EQ(SavedSetting(settings, "music_volume"), "0.800000") << settings;
    EXPECT_EQ(SavedSetting(settings, "sound_volume"), "0.600000") << settings;
}

TEST_F(OptionsApp, FullScreenOnAndOffResetsTheDeviceAndTheFrameIsStillDrawn) {
    // The full-screen box of the window: x 332..372, y 274..314 (y down).
    const std::string open = "3 move 512 584; 8 down; 10 up; 16 move 352 294; ";
    struct sCase {
        const char* what;
        const char* clicks;
        bool backToWindow;
    } cases[] = {
        {"on", "20 down; 22 up; 40 move 512 534; 44 down; 46 up", false},
        {"on and off", "20 down; 22 up; 28 move 352 294; 30 down; 32 up; 40 move 512 534; 44 down; 46 up", true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        cImage shot;
        ASSERT_NO_FATAL_FAILURE(Run(shot, {"PELLORIN_TEST_MOUSE=" + open + c.clicks}, 60));
        // The device reports each reset's mode.
        const size_t full = log.find("Display mode: full screen");
        EXPECT_NE(full, std::string::npos) << log;
        EXPECT_EQ(log.find("Display mode: windowed", full) != std::string::npos, c.backToWindow) << log;
        // The first screen fills the last frame: nothing is left black.
        size_t black = 0;
        for (uint32_t y = 0; y < shot.height; ++y)
            for (uint32_t x = 0; x < shot.width; ++x)
                black += (shot.ArgbAt(x, y) & 0xFFFFFF) == 0;
        EXPECT_EQ(black, 0u);
    }
}
