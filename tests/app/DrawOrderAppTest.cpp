// What draws over what, as a player sees it in the real program, headless:
// each kind of window opened over a running level and over the levels map
// shows its own pixels at its buttons, whatever of the level or the map
// lies under them (the road and a building under the in-game menu, the
// map's location buttons and hosts under the card game).
#include <gtest/gtest.h>

#include <string>

#include "engine/image/Image.h"
#include "tests/app/SampleGame.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace {

// Input in design points, y down, one step a line.
constexpr const char* kNameAndPlay = "40 text Ann\n45 keydown enter\n47 keyup enter\n80 move 512 276\n85 down\n87 up\n";
// Play; at frame 120 the map is up.
constexpr const char* kToMap = "40 move 512 276\n45 down\n47 up\n";
// Location 1 and its goals' OK: from frame 400 the level runs.
constexpr const char* kToLevel = "40 move 512 276\n45 down\n47 up\n120 move 138 552\n125 down\n127 up\n"
                                 "380 move 512 530\n385 down\n387 up\n";
constexpr const char* kFrameStep = "PELLORIN_TEST_FRAME_STEP_MS=50";

// A rectangle of the design screen, y down.
struct Rect {
    int x0, y0, x1, y1;
};
// The buttons of the shared question box, and of the in-game menu.
constexpr Rect kYes{380, 440, 465, 462};
constexpr Rect kNo{560, 440, 645, 462};
constexpr Rect kRestart{470, 285, 555, 305};
constexpr Rect kOptions{470, 465, 555, 485};
// The options window's Close and music plus.
constexpr Rect kOptionsClose{430, 514, 595, 554};
constexpr Rect kOptionsMusicPlus{652, 460, 686, 492};
// Where the card game's first card lies over the map's location 3, and its
// green button over the map's first host.
constexpr Rect kFirstCard{156, 284, 200, 340};
constexpr Rect kCardsGreenButton{768, 704, 794, 740};

// The dialog buttons' face and the card back, at the middle of their
// top-to-bottom shading (the share allows for the rest of it).
constexpr app_test::Tint kButton{0x2b / 255.0f, 0x70 / 255.0f, 0x48 / 255.0f};
constexpr app_test::Tint kCard{0x35 / 255.0f, 0x57 / 255.0f, 0xbb / 255.0f};
constexpr app_test::Tint kCardsGreen = kButton;
// The options window's buttons' face.
constexpr app_test::Tint kOptionsButton{0xee / 255.0f, 0xbf / 255.0f, 0x64 / 255.0f};

std::string Click(int frame, int x, int y) {
    return std::to_string(frame) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(frame + 5) + " down\n" + std::to_string(frame + 7) + " up\n";
}

class DrawOrderRun : public app_test::SampleLevelsRun {
protected:
    void SetUp() override {
        SampleLevelsRun::SetUp();
        if (!HasFatalFailure())
            RunInput(kNameAndPlay, 100);
    }
    void RunInput(const std::string& input, int frames) {
        const std::string path = game / "input.txt";
        test::WriteFile(path, input);
        Run("", frames, {kFrameStep, app_test::kDrawEveryTenth, "PELLORIN_TEST_INPUT=" + path});
    }
    // Share of the rectangle in the colour.
    double Share(const Rect& r, app_test::Tint colour) const {
        const int n = app_test::CountNear(shot, r.x0, 768 - r.y1, r.x1, 768 - r.y0, colour, 16);
        return static_cast<double>(n) / ((r.x1 - r.x0) * (r.y1 - r.y0));
    }
};

TEST_F(DrawOrderRun, EachWindowShowsItsButtonsOverTheLevelAndTheMap) {
    struct Case {
        const char* what;
        std::string input;
        int frames;
        std::vector<std::pair<Rect, app_test::Tint>> own; // where the window's own colour shows
    } cases[] = {
        {"the in-game menu over the level", std::string(kToLevel) + Click(420, 979, 22), 480,
         {{kRestart, kButton}, {kOptions, kButton}}},
        {"the menu's restart question", std::string(kToLevel) + Click(420, 979, 22) + Click(470, 512, 295), 530,
         {{kYes, kButton}, {kNo, kButton}}},
        {"the menu's map question", std::string(kToLevel) + Click(420, 979, 22) + Click(470, 512, 355), 530,
         {{kYes, kButton}, {kNo, kButton}}},
        {"the menu's main menu question", std::string(kToLevel) + Click(420, 979, 22) + Click(470, 512, 415), 530,
         {{kYes, kButton}, {kNo, kButton}}},
        {"the quit question over the running level", std::string(kToLevel) + "420 close\n", 480,
         {{kYes, kButton}, {kNo, kButton}}},
        {"the quit question over the map", std::string(kToMap) + "120 close\n", 180, {{kYes, kButton}, {kNo, kButton}}},
        {"the card game over the map", std::string(kToMap) + Click(120, 624, 604), 200,
         {{kFirstCard, kCard}, {kCardsGreenButton, kCardsGreen}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(RunInput(c.input, c.frames));
        for (const auto& [rect, colour] : c.own)
            // A button is its colour but for its label and border.
            EXPECT_GT(Share(rect, colour), 0.45) << "at " << rect.x0 << "," << rect.y0;
    }
}

// The in-game menu's Options opens the one options window the main menu
// has, over the menu and the level, and it works there: its full-screen box
// changes the display mode.
TEST_F(DrawOrderRun, TheInGameMenusOptionsOpensTheOptionsWindowOverTheLevel) {
    const std::string toOptions = std::string(kToLevel) + Click(420, 979, 22) + Click(470, 512, 475);
    ASSERT_NO_FATAL_FAILURE(RunInput(toOptions, 530));
    for (const Rect& button : {kOptionsClose, kOptionsMusicPlus})
        EXPECT_GT(Share(button, kOptionsButton), 0.45) << "at " << button.x0 << "," << button.y0;
    EXPECT_EQ(Lines("Display mode: full screen"), 0u) << log;
    ASSERT_NO_FATAL_FAILURE(RunInput(toOptions + Click(520, 352, 294), 560));
    EXPECT_EQ(Lines("Display mode: full screen"), 1u) << log;
}

} // namespace
