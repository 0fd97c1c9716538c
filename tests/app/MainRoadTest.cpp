// The game's main road as a player meets it in the real program, headless,
// driven by an input file: the main menu's credits, the quit question on
// the window's close button, play handing over under the transition veil,
// the system-pointer option kept across a restart, and the maintenance
// switches that end the program at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/PngReader.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace {

// Points of the design screen (1024 x 768, y down, as the input script
// takes them): the menu's buttons, the Yes/No box's answers and the
// options window's system-pointer box.
constexpr const char* kName = "40 text Ola; 45 keydown enter; 47 keyup enter";
constexpr const char* kClickCredits = "20 move 130 576; 25 down; 27 up";
constexpr const char* kQuitQuestionLine = "The game asks whether to quit";
constexpr const char* kQuitLine = "The player quits";

class MainRoad : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::MakeSampleGameFolder(game.Path(), true, &error)) << error;
        // A player, so that the menu does not ask for a name.
        ASSERT_NO_FATAL_FAILURE(Run(kName, 60));
    }

    // Runs the program with the input file until it quits or the frames are
    // over; keeps its log and its last frame.
    void Run(const std::string& input, int frames, std::vector<std::string> args = {}, int exitCode = 0,
             std::vector<std::string> env = {"PELLORIN_TEST_SKIP_LOADING=1"}) {
        const std::string inputPath = game / "input.txt";
        test::WriteFile(inputPath, input);
        const std::string shotPath = game / "last_frame.png";
        std::filesystem::remove(shotPath);
        env.push_back("PELLORIN_TEST_CLOSE_AFTER_FRAMES=" + std::to_string(frames));
        env.push_back("PELLORIN_TEST_SCREENSHOT=" + shotPath);
        env.push_back("PELLORIN_TEST_INPUT=" + inputPath);
        ASSERT_EQ(test::RunProgram(PELLORIN_BINARY, game.Path(), xdg.Path(), args, env), exitCode);
        const std::string logPath = xdg / "Marrowby games/Pellorin/Pellorin_0.txt";
        log = test::ReadFile(logPath);
        std::filesystem::remove(logPath);
        shot = cImage();
        const std::string bytes = test::ReadFile(shotPath);
        if (!bytes.empty())
            ASSERT_TRUE(ReadPngImage(cByteSpan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), shot));
    }
    size_t Count(const std::string& line) const {
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    }
    bool Logged(const std::string& line) const { return Count(line) > 0; }
    // The mean brightness (0..255) of a rectangle of the design screen (y down).
    int Brightness(int x0, int y0, int x1, int y1) const {
        long sum = 0, n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                const uint32_t argb = shot.ArgbAt(static_cast<uint32_t>(x * shot.width / 1024),
                                                  static_cast<uint32_t>(y * shot.height / 768));
                sum += ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF);
            }
        return n ? static_cast<int>(sum / (3 * n)) : 0;
    }
    std::string Settings() const { return test::ReadFile(xdg / "Marrowby games/Pellorin/Pellorin.xml"); }

    test::TempDir game;
    test::TempDir xdg;
    std::string log;
    cImage shot;
};

TEST_F(MainRoad, TheCreditsOpenOverTheMenuAndAnyClickClosesThem) {
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kClickCredits) + "; 40 move 900 700", 80));
    EXPECT_TRUE(Logged("Credits shown")) << log;
    ASSERT_GT(shot.width, 0u);
    // The credits' panel covers the middle of the screen where the menu's
    // backdrop showed.
    const int withCredits = Brightness(400, 300, 620, 360);
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kClickCredits) + "; 60 move 900 700; 65 down; 67 up", 120));
    EXPECT_EQ(Count("Credits shown"), 1u) << log;
    const int closed = Brightness(400, 300, 620, 360);
    EXPECT_GT(std::abs(withCredits - closed), 10) << withCredits << " vs " << closed;
}

TEST_F(MainRoad, ClosingTheWindowAsksAndOnlyYesQuits) {
    // Close, answer No, close again, answer Yes: far more frames than that
    // take, so only the Yes ends the run.
    ASSERT_NO_FATAL_FAILURE(Run("20 close; 50 move 602 452; 55 down; 57 up; "
                                "90 close; 120 move 422 452; 125 down; 127 up",
                                100000));
    EXPECT_EQ(Count(kQuitQuestionLine), 2u) << log;
    EXPECT_EQ(Count(kQuitLine), 1u) << log;
}

TEST_F(MainRoad, PlaySavesTheProfileAndHandsOverUnderTheVeil) {
    ASSERT_NO_FATAL_FAILURE(Run("20 move 512 276; 25 down; 27 up", 60));
    const size_t play = log.find("The game goes from the main menu to the levels map");
    ASSERT_NE(play, std::string::npos) << log;
    // Saved by play itself, before the run's close saves once more.
    const size_t saved = log.find("Progress saved for Ola");
    EXPECT_LT(saved, play) << log;
    EXPECT_LT(play, log.find("Close requested")) << log;
    // The menu has gone; the veil closed once it had.
    ASSERT_GT(shot.width, 0u);
    EXPECT_LT(Brightness(402, 150, 622, 500), 40);
}

TEST_F(MainRoad, TheSystemPointerOptionSurvivesARestart) {
    // A new player starts on the system pointer.
    const char* on = R"("system_cursor" value="true")";
    const char* off = R"("system_cursor" value="false")";
    EXPECT_NE(Settings().find(on), std::string::npos) << Settings();
    // Options, then its system-pointer box.
    ASSERT_NO_FATAL_FAILURE(Run("20 move 512 336; 25 down; 27 up; 60 move 352 250; 65 down; 67 up", 90));
    EXPECT_NE(Settings().find(off), std::string::npos) << Settings();
    ASSERT_NO_FATAL_FAILURE(Run("", 20));
    EXPECT_NE(Settings().find(off), std::string::npos) << Settings();
    // And back on, kept the same way.
    ASSERT_NO_FATAL_FAILURE(Run("20 move 512 336; 25 down; 27 up; 60 move 352 250; 65 down; 67 up", 90));
    ASSERT_NO_FATAL_FAILURE(Run("", 20));
    EXPECT_NE(Settings().find(on), std::string::npos) << Settings();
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
}

TEST_F(MainRoad, TheTextureTestLoadsEveryTextureAndEndsWithoutTheGame) {
    ASSERT_NO_FATAL_FAILURE(Run("", 100000, {"-ttest"}));
    EXPECT_TRUE(Logged("Texture test: ")) << log;
    EXPECT_FALSE(Logged("Starting the message loop")) << log;
    EXPECT_FALSE(Logged("Texture test: 0 of")) << log;
}

} // namespace
