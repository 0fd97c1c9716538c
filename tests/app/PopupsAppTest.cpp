// The popups as a player meets them in the real program, headless: resting
// the pointer on a location of the levels map shows what opens it, on a
// build button of a level what the building takes, and on a built lodge
// its bubble.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/image/Image.h"
#include "game/shell/GameApplication.h"
#include "tests/app/SampleGame.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace {

// Input in design points, y down.
constexpr const char* kNameAndPlay = "40 text Ann; 45 keydown enter; 47 keyup enter; 80 move 512 276; 85 down; 87 up";
constexpr const char* kPlay = "40 move 512 276; 45 down; 47 up";
constexpr const char* kClickLocation1 = "120 move 138 552; 125 down; 127 up";
// Location 3's button (110..206 x 420..492, y up), and the lodge's build button.
constexpr const char* kOverLocation3 = "120 move 158 312";
// The level's goals window closed, then the pointer over the lodge's button.
constexpr const char* kCloseGoals = "380 move 512 530; 385 down; 387 up";
constexpr const char* kOverLodgeButton = "400 move 65 713; 405 move 66 713";
// The panel's start, the lodge's button, the lodge placed beside the road;
// at 50 ms a frame it stands after about 12 s. Then the pointer rests on it.
constexpr const char* kBuildLodge = "400 move 512 391; 405 down; 407 up; 420 move 65 713; 425 down; 427 up; "
                                    "440 move 300 420; 445 down; 447 up; 460 move 600 250";
constexpr const char* kOverLodge = "760 move 290 410; 762 move 291 410";
constexpr const char* kFrameStep = "PELLORIN_TEST_FRAME_STEP_MS=50";

// The first island's sand, and location 1's meadow.

class PopupsRun : public app_test::SampleLevelsRun {
protected:
    void SetUp() override {
        SampleLevelsRun::SetUp();
        ASSERT_NO_FATAL_FAILURE(Run(kNameAndPlay, 100));
    }
    // Share of the rectangle (design points, y up) in the colours.
    double Share(int x0, int y0, int x1, int y1, const std::set<uint32_t>& colours) const {
        return static_cast<double>(app_test::CountNearAny(shot, x0, y0, x1, y1, colours, 6)) /
               ((x1 - x0) * (y1 - y0));
    }
    // The first island's picture, and location 1's meadow.
    const std::set<uint32_t> kIsland = app_test::PaintedColours("map_island0", 0, 0, 256, 256);
    const std::set<uint32_t> kMeadow = app_test::PaintedColours("grass", 0, 0, 128, 128);
};

TEST_F(PopupsRun, RestingOnALocationShowsWhatOpensIt) {
    // Under location 3, on the island, where its window comes up (its one
    // row: the map money).
    const int area[4] = {80, 378, 260, 405};
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kPlay) + "; 120 move 600 600", 160));
    EXPECT_GT(Share(area[0], area[1], area[2], area[3], kIsland), 0.9) << "nothing covers the island";
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kPlay) + "; " + kOverLocation3, 160));
    EXPECT_LT(Share(area[0], area[1], area[2], area[3], kIsland), 0.1) << "the criteria window covers it";
}

TEST_F(PopupsRun, RestingOnABuildButtonShowsWhatItTakes) {
    // Above the lodge's button, on the camp's lake, where its popup comes up
    // on its paper.
    const int area[4] = {20, 168, 230, 190};
    const auto paper = [&] {
        const app_test::Tint kPaper{246 / 255.0f, 234 / 255.0f, 205 / 255.0f};
        return static_cast<double>(app_test::CountNear(shot, area[0], area[1], area[2], area[3], kPaper, 12)) /
               ((area[2] - area[0]) * (area[3] - area[1]));
    };
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kPlay) + "; " + kClickLocation1 + "; " + kCloseGoals + "; 400 move 600 300", 460));
    EXPECT_NE(log.find(std::string(cGameApplication::kLevelShownLine) + "location1"), std::string::npos) << log;
    EXPECT_GT(Share(20, 232, 240, 272, kMeadow), 0.9) << "the level is in view";
    EXPECT_LT(paper(), 0.1) << "nothing covers the lake";
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kPlay) + "; " + kClickLocation1 + "; " + kCloseGoals + "; " + kOverLodgeButton, 460));
    EXPECT_GT(paper(), 0.9) << "the popup covers it";
}

TEST_F(PopupsRun, RestingOnABuiltLodgeShowsItsBubbleAboveIt) {
    // One run: a lodge built in an earlier run of the same player would
    // bring the award for two, whose window covers the level.
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kPlay) + "; " + kClickLocation1 + "; " + kCloseGoals + "; " + kBuildLodge +
                                    "; " + kOverLodge,
                                800, {kFrameStep, app_test::kDrawEveryTenth}));
    // The meadow right of the camp shows: nothing covers the level.
    EXPECT_GT(Share(600, 350, 700, 400, kMeadow), 0.9) << "the level is in view";
    // Above the lodge, on the meadow, where its bubble comes up.
    EXPECT_LT(Share(200, 400, 320, 438, kMeadow), 0.1) << "the bubble covers it";
    // Its name line, where "Lodge" is written in dark brown strokes, thin
    // enough to come out blended with the bubble's paper. Without the
    // bubble this is meadow and the camp's red office.
    const app_test::Tint ink{0.36f, 0.27f, 0.19f};
    EXPECT_GT(app_test::CountNear(shot, 165, 440, 235, 460, ink, 30), 50) << "its name is written";
}

} // namespace
