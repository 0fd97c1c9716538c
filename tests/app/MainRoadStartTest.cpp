// The game's start and restart as a player meets them: the logos and the
// loading screen before the menu, the system-pointer option kept across a
// restart, and the texture test that ends the program at once.
#include "tests/app/MainRoad.h"

using namespace app_test;

TEST_F(MainRoad, TheSystemPointerOptionSurvivesARestart) {
    // A new player starts on the system pointer.
    const char* on = R"("system_cursor" value="true")";
    const char* off = R"("system_cursor" value="false")";
    EXPECT_NE(Settings().find(on), std::string::npos) << Settings();
    // Options, then its system-pointer box.
    ASSERT_NO_FATAL_FAILURE(Run("20 move 512 336; 25 down; 27 up; 60 move 352 250; 65 down; 67 up", 90));
    EXPECT_NE(Settings().find(off), std::string::npos) << Settings();
    EXPECT_EQ(NoisyLines(), "") << "the options window";
    ASSERT_NO_FATAL_FAILURE(Run("", 20));
    EXPECT_NE(Settings().find(off), std::string::npos) << Settings();
}

TEST_F(MainRoad, FromTheLogosToTheMenuAndAskedToQuitOnlyOnceTheGameIsLoaded) {
    // The logos, the loading screen, the menu; a close then asks, and Yes
    // ends the run cleanly.
    ASSERT_NO_FATAL_FAILURE(Run("400 close; 430 move 422 452; 435 down; 437 up", 100000, {}, 0,
                                {"PELLORIN_TEST_LOADER_STEP_MS=300"}));
    const size_t loaded = log.find("Loading finished");
    ASSERT_NE(loaded, std::string::npos) << log;
    EXPECT_LT(log.find("Logo shown: "), log.find("Main menu shown")) << log;
    EXPECT_LT(loaded, log.find(kQuitQuestionLine)) << log;
    EXPECT_EQ(Count(kQuitLine), 1u) << log;
    // A normal start, the menu and a quit: no error or warning line.
    EXPECT_EQ(NoisyLines(), "");
}

TEST_F(MainRoad, TheTextureTestLoadsEveryTextureAndEndsWithoutTheGame) {
    ASSERT_NO_FATAL_FAILURE(Run("", 100000, {"-ttest"}));
    EXPECT_TRUE(Logged("Texture test: ")) << log;
    EXPECT_FALSE(Logged("Starting the message loop")) << log;
    EXPECT_FALSE(Logged("Texture test: 0 of")) << log;
}
