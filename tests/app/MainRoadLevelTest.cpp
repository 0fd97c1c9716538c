// The main road as a player starts it, in the real program, headless: the
// logos, the loading screen and the main menu; a name and "Play"; the levels
// map; location 1 with its goals, two lodges and a bench built and
// materials bought once, and the award for two lodges standing in front of
// the camp.
//
// Every run fixes a frame at 50 ms of game time, so a frame number of the
// input means the same moment of play on any machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "game/level/HotelBuilding.h"
#include "game/progress/GameProfile.h"
#include "game/shell/GameApplication.h"
#include "tests/app/MainRoad.h"
#include "tests/app/SampleGame.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kFrameStep = "PELLORIN_TEST_FRAME_STEP_MS=50";

// From the logos: the name once the menu surely asks for it, then Play.
constexpr const char* kNameAndPlay = R"(# the logos and the loading screen come first
400 text Ann
405 keydown enter
407 keyup enter
440 move 512 276
445 down
447 up
)";

// Design points, y down. Play; location 1; the goals' OK; the panel's start.
constexpr const char* kIntoLocation1 = R"(40 move 512 276
45 down
47 up
120 move 138 552
125 down
127 up
380 move 512 530
385 down
387 up
400 move 512 391
405 down
407 up
)";

// Into location 1, then two lodges from the first page (button at 65,713) on the meadow
// above the camp road; the rating page's tab and its bench; the materials
// page's tab and its first lot (x5 for 300). The second lodge brings a
// new player's first award: its window's OK, then the awards room's.
// Near 80 s of play the level completes with gold; the results window's OK
// at 2600 (showing every line if the reveal were still running) and again
// at 2700.
const std::string kPlayLocation1 = std::string(kIntoLocation1) + R"(# the first lodge
600 move 65 713
605 down
607 up
620 move 300 420
630 move 310 420
635 down
637 up
# the second lodge
700 move 65 713
705 down
707 up
720 move 420 420
730 move 430 420
735 down
737 up
# the bench from the rating page
800 move 185 639
805 down
807 up
830 move 65 713
835 down
837 up
850 move 540 420
860 move 545 420
865 down
867 up
# five materials
950 move 545 639
955 down
957 up
980 move 215 713
985 down
987 up
# the award for two lodges, then the awards room behind it
1300 move 512 465
1305 down
1307 up
1360 move 512 685
1365 down
1367 up
# the results window's OK
2600 move 512 529
2605 down
2607 up
2700 move 512 529
2705 down
2707 up
2750 move 900 700
)";

// Into location 1, then one lodge up on the meadow, where no road reaches
// (cells 16..17 of rows 1..2: the pointer on the lower right one, at 700, 228).
const std::string kLodgeOffTheRoad = std::string(kIntoLocation1) + R"(600 move 65 713
605 down
607 up
620 move 690 228
630 move 700 228
635 down
637 up
650 move 900 700
# once it stands, the suitcase tab, which puts away the guide's note over it
1100 move 185 639
1105 down
1107 up
1120 move 900 700
)";

// The map's faces and the gold cup (0..1 colours).
constexpr app_test::Tint kNormalFace{0x6f / 255.0f, 0xbf / 255.0f, 0x4a / 255.0f};
constexpr app_test::Tint kGoldCup{1.0f, 0.82f, 0.15f};
// The lodges' roofs, where they face the sun.
constexpr app_test::Tint kLodge{203 / 255.0f, 76 / 255.0f, 49 / 255.0f};

class MainRoadLevel : public app_test::SampleLevelsRun {
protected:
    // The input from a file, which wins over the mouse script.
    void Run(const std::string& input, int frames, bool fromTheStart) {
        const std::string inputPath = game / "input.txt";
        test::WriteFile(inputPath, input);
        std::vector<std::string> env{kFrameStep, "PELLORIN_TEST_INPUT=" + inputPath};
        if (!fromTheStart)
            env.push_back(app_test::kDrawEveryTenth);
        SampleLevelsRun::Run("", frames, std::move(env), fromTheStart);
    }
    // Pixels near the colour in a rectangle of the design screen (y up).
    int Count(int x0, int y0, int x1, int y1, app_test::Tint colour) const {
        return app_test::CountNear(shot, x0, y0, x1, y1, colour, 8);
    }
    // Location 1's cup stands at its button's top right (90, 180 + 56).
    int GoldCup() const { return Count(150, 230, 200, 270, kGoldCup); }
    // Location 2's face, round the middle of its button at (250, 300).
    int LocationTwoOpen() const { return Count(286, 328, 310, 344, kNormalFace); }
};

TEST_F(MainRoadLevel, FromTheLogosIntoTheFirstLevelWithTheAwardInFrontOfTheCamp) {
    ASSERT_NO_FATAL_FAILURE(Run(kNameAndPlay, 520, true));
    const char* start[] = {"Logo shown: ", "Loading screen shown", "Main menu shown",
                           "The name entry asks for a player's name", cGameApplication::kMapShownLine};
    size_t at = 0;
    for (const char* line : start) {
        SCOPED_TRACE(line);
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << log;
        at = found;
    }
    EXPECT_EQ(Lines("The game goes from the main menu to the levels map"), 1u) << log;
    EXPECT_EQ(app_test::NoisyLines(log), "") << "the start";
    EXPECT_EQ(GoldCup(), 0) << "no cup before the level is played";
    EXPECT_EQ(LocationTwoOpen(), 0) << "location 2 is closed";

    // The award for two lodges, up at frame 1340, stands in front of the
    // camp: none of the lodges' roofs show through the awards room.
    ASSERT_NO_FATAL_FAILURE(Run(kPlayLocation1, 1340, false));
    EXPECT_EQ(Lines("Construction complete: hotel_button_0"), 2u) << log;
    EXPECT_EQ(Count(250, 300, 460, 400, kLodge), 0) << "the lodges show through the award";

    // The level played on to its medal, the results window, the way back
    // to the map and a restart that finds the cup are the campaign test's
    // location 1 (tests/app/CampaignTest.cpp): a played-in level takes
    // minutes of play, which the Release pass runs.
}

// A lodge placed where no road reaches is built all the same: the parked
// cars cross the meadow to it, and the guests the camp has room for walk
// there and fill it, after the first lodge took its four at the opening.
TEST_F(MainRoadLevel, ALodgeOffEveryRoadIsBuiltByTheParkedCarsAndFills) {
    ASSERT_NO_FATAL_FAILURE(Run(kNameAndPlay, 520, true));
    ASSERT_NO_FATAL_FAILURE(Run(kLodgeOffTheRoad, 1300, false));
    EXPECT_EQ(Lines("Construction complete: hotel_button_0"), 1u) << log;
    size_t at = 0;
    for (const std::string& line : {std::string(cHotelBuilding::kFullLine) + "hotel_button_0 at 8, 3",
                                   std::string("Construction complete: hotel_button_0"),
                                   std::string(cHotelBuilding::kFullLine) + "hotel_button_0 at 16, 1"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << "\"" << line << "\" in its turn\n" << log;
    }
    EXPECT_EQ(app_test::NoisyLines(log), "");
    // Its roof stands on the meadow there (y up 520..600, x 640..720).
    EXPECT_GT(Count(640, 520, 720, 600, kLodge), 200) << "the lodge stands off the road";
}

} // namespace
