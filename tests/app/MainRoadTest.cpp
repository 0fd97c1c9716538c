// The game's main road through the main menu as a player meets it: the
// credits, the award room, the quit question on the window's close button, and play
// handing over under the transition veil.
#include "tests/app/MainRoad.h"

using namespace app_test;

TEST_F(MainRoad, TheCreditsOpenOverTheMenuAndAnyClickOrEscapeClosesThem) {
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kClickCredits) + "; 40 move 900 700", 80));
    EXPECT_TRUE(Logged("Credits shown")) << log;
    EXPECT_EQ(NoisyLines(), "");
    ASSERT_GT(shot.width, 0u);
    // The credits' panel covers the middle of the screen where the menu's
    // backdrop showed.
    const int withCredits = Brightness(400, 300, 620, 360);
    for (const char* closer :
         {"60 move 900 700; 65 down; 67 up", "60 move 900 700; 65 keydown escape; 67 keyup escape"}) {
        SCOPED_TRACE(closer);
        ASSERT_NO_FATAL_FAILURE(Run(std::string(kClickCredits) + "; " + closer, 120));
        EXPECT_EQ(Count("Credits shown"), 1u) << log;
        // Escape closes the credits alone: the menu does not ask to quit.
        EXPECT_EQ(Count(kQuitQuestionLine), 0u) << log;
        const int closed = Brightness(400, 300, 620, 360);
        EXPECT_GT(std::abs(withCredits - closed), 10) << withCredits << " vs " << closed;
    }
}

TEST_F(MainRoad, EscapeClosesTheAwardRoomOverTheMenuAsItsOkDoes) {
    const std::string clickAwards = "20 move 893 576; 25 down; 27 up";
    ASSERT_NO_FATAL_FAILURE(Run(clickAwards + "; 40 move 900 700", 80));
    EXPECT_TRUE(Logged("Award room shown")) << log;
    ASSERT_GT(shot.width, 0u);
    const int withRoom = Brightness(400, 300, 620, 360);
    ASSERT_NO_FATAL_FAILURE(Run(clickAwards + "; 40 move 900 700; 60 keydown escape; 62 keyup escape", 120));
    EXPECT_EQ(Count("Award room shown"), 1u) << log;
    EXPECT_EQ(Count(kQuitQuestionLine), 0u) << log;
    const int closed = Brightness(400, 300, 620, 360);
    EXPECT_GT(std::abs(withRoom - closed), 10) << withRoom << " vs " << closed;
    EXPECT_EQ(NoisyLines(), "");
}

TEST_F(MainRoad, ClosingTheWindowAsksAndOnlyYesQuits) {
    // Close, answer No, close again, answer Yes: far more frames than that
    // take, so only the Yes ends the run.
    ASSERT_NO_FATAL_FAILURE(Run("20 close; 50 move 602 452; 55 down; 57 up; "
                                "90 close; 120 move 422 452; 125 down; 127 up",
                                100000));
    EXPECT_EQ(Count(kQuitQuestionLine), 2u) << log;
    EXPECT_EQ(Count(kQuitLine), 1u) << log;
    EXPECT_EQ(NoisyLines(), "");
}

TEST_F(MainRoad, PlaySavesTheProfileAndShowsTheLevelsMap) {
    ASSERT_NO_FATAL_FAILURE(Run("20 move 512 276; 25 down; 27 up", 60));
    const size_t play = log.find("The game goes from the main menu to the levels map");
    ASSERT_NE(play, std::string::npos) << log;
    // Saved by play itself, before the run's close saves once more.
    const size_t saved = log.find("Progress saved for Ola");
    EXPECT_LT(saved, play) << log;
    EXPECT_LT(play, log.find("Close requested")) << log;
    // The levels map takes the menu's place.
    EXPECT_NE(log.find("Levels map shown"), std::string::npos) << log;
    EXPECT_EQ(NoisyLines(), "");
}
