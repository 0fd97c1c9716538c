// The main menu as a user meets it in the real program, headless: the first
// start asks for a name, typed and entered through SDL's event queue; the
// next start does not ask; quit and cancel ask before the program ends; the
// console's word comes from the settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/PngReader.h"
#include "tests/app/SampleGame.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace {

// Places on the design screen (1024 x 768, y down, as the input script
// takes them): the menu's quit button and the Yes of the Yes/No box.
constexpr const char* kClickQuitThenYes = "5 move 512 456; 10 down; 12 up; 40 move 422 452; 45 down; 47 up";
constexpr const char* kAskedLine = "The name entry asks for a player's name";
constexpr const char* kQuitLine = "The player quits";

class MainMenuRun : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::MakeSampleGameFolder(game.Path(), true, &error)) << error;
    }

    // Runs the program in the per-user folder with the input script until it
    // quits or the frames are over; keeps its log and its last frame.
    void Run(const test::TempDir& xdg, const std::string& input, int frames) {
        app_test::RunSampleGame(game, xdg, {"PELLORIN_TEST_MOUSE=" + input, "ALSOFT_DRIVERS=null"}, frames, false, log,
                                shot);
    }
    bool Logged(const std::string& line) const { return log.find(line) != std::string::npos; }

    // Dark pixels (the welcome line's ink) in the welcome line's box.
    int WelcomeInk() const {
        int n = 0;
        for (int y = 528; y < 580; ++y)
            for (int x = 407; x < 617; ++x) {
                const uint32_t argb = shot.ArgbAt(static_cast<uint32_t>(x * shot.width / 1024),
                                                  static_cast<uint32_t>((767 - y) * shot.height / 768));
                n += ((argb >> 16) & 0xFF) < 80 && ((argb >> 8) & 0xFF) < 80 && (argb & 0xFF) < 80;
            }
        return n;
    }

    test::TempDir game;
    std::string log;
    cImage shot;
};

TEST_F(MainMenuRun, FirstStartAsksForANameAndTheNextStartWelcomesThePlayer) {
    test::TempDir unnamed;
    ASSERT_NO_FATAL_FAILURE(Run(unnamed, "", 30));
    EXPECT_TRUE(Logged("Main menu shown")) << log;
    EXPECT_TRUE(Logged(kAskedLine)) << log;
    const int inkWithoutName = WelcomeInk();

    test::TempDir xdg;
    ASSERT_NO_FATAL_FAILURE(Run(xdg, "40 text Mia; 45 keydown enter; 47 keyup enter", 90));
    EXPECT_TRUE(Logged(kAskedLine)) << log;
    EXPECT_TRUE(Logged("select profile Mia")) << log;
    EXPECT_TRUE(std::filesystem::exists(xdg / "Marrowby games/Pellorin/profiles.data"));
    const int inkNamed = WelcomeInk();
    EXPECT_GT(inkNamed, inkWithoutName + 20) << "the welcome line names the player";

    ASSERT_NO_FATAL_FAILURE(Run(xdg, "", 30));
    EXPECT_FALSE(Logged(kAskedLine)) << log;
    EXPECT_TRUE(Logged("select profile Mia")) << log;
    EXPECT_NEAR(WelcomeInk(), inkNamed, inkNamed / 10) << "the same welcome line";
}

TEST_F(MainMenuRun, QuitAsksAndYesEndsTheProgram) {
    test::TempDir xdg;
    ASSERT_NO_FATAL_FAILURE(Run(xdg, "40 text Ola; 45 keydown enter; 47 keyup enter", 60));
    // Far more frames than the clicks need: only the Yes ends the run early.
    ASSERT_NO_FATAL_FAILURE(Run(xdg, kClickQuitThenYes, 100000));
    EXPECT_TRUE(Logged(kQuitLine)) << log;
}

TEST_F(MainMenuRun, CancelAtTheNameEntryOffersToQuit) {
    test::TempDir xdg;
    // Escape going up cancels; Enter answers the quit question with Yes.
    ASSERT_NO_FATAL_FAILURE(Run(xdg, "40 keydown escape; 42 keyup escape; 60 keydown enter; 62 keyup enter", 100000));
    EXPECT_TRUE(Logged(kQuitLine)) << log;
    EXPECT_FALSE(Logged("select profile")) << log;
}

TEST_F(MainMenuRun, TheConsoleTakesTheWordOfTheSettingsFileAndKeepsItOutOfTheLog) {
    test::TempDir xdg;
    ASSERT_NO_FATAL_FAILURE(Run(xdg, "40 text Ola; 45 keydown enter; 47 keyup enter", 60));
    const std::string settingsPath = xdg / "Marrowby games/Pellorin/Pellorin.xml";
    std::string settings = test::ReadFile(settingsPath);
    const size_t word = settings.find(R"("cheats.word" value="pondwick")");
    ASSERT_NE(word, std::string::npos) << settings;
    settings.replace(settings.find("pondwick", word), 8, "lakeside");
    test::WriteFile(settingsPath, settings);
    ASSERT_NO_FATAL_FAILURE(Run(xdg, "20 keydown f1; 22 keyup f1; 30 text xlakeside; 35 keydown enter; 37 keyup enter", 60));
    EXPECT_TRUE(Logged("window title \"Cheat mode\"")) << log;
    EXPECT_FALSE(Logged("lakeside")) << log;
}

// A settings file the game cannot read is kept aside at the end of the run
// and logged; the player gets no message about it, then or at a later start.
TEST_F(MainMenuRun, UnreadableSettingsAreKeptAsideWithoutAMessage) {
    constexpr const char* kToldLine = "Message to the player:";
    const struct {
        const char* what;
        std::string bytes; // empty: a pipe in its place
    } cases[] = {
        {"damaged", "<config><config><item id="},
        {"larger than settings can be", std::string(2 * 1024 * 1024, ' ')},
        {"a pipe", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir xdg;
        ASSERT_NO_FATAL_FAILURE(Run(xdg, "40 text Ola; 45 keydown enter; 47 keyup enter", 60));
        const std::string settingsPath = xdg / "Marrowby games/Pellorin/Pellorin.xml";
        std::optional<test::Fifo> pipe;
        if (c.bytes.empty()) {
            std::filesystem::remove(settingsPath);
            pipe.emplace(settingsPath);
        } else {
            test::WriteFile(settingsPath, c.bytes);
        }

        ASSERT_NO_FATAL_FAILURE(Run(xdg, "", 30));
        EXPECT_TRUE(Logged("kept as")) << log;
        EXPECT_FALSE(Logged(kToldLine)) << log;
        if (pipe) {
            EXPECT_FALSE(pipe->Released()) << "the game waited on the pipe";
            EXPECT_EQ(std::filesystem::status(settingsPath + ".bad").type(), std::filesystem::file_type::fifo);
        } else {
            EXPECT_EQ(test::ReadFile(settingsPath + ".bad"), c.bytes);
        }
        ASSERT_NO_FATAL_FAILURE(Run(xdg, "", 30));
        EXPECT_FALSE(Logged(kToldLine)) << log;
        EXPECT_FALSE(std::filesystem::exists(xdg / "Marrowby games/Pellorin/settings.damaged"));
    }
}

// The name entry's figure box (ticked: a gentleman) and emblem arrows
// decide what the menu shows beside the player's name.
TEST_F(MainMenuRun, TheNewPlayersFigureAndEmblemShowInTheMenu) {
    // The portraits' shirt and dress, and the emblem's shield, at the middle
    // of their top-to-bottom shading (the checks allow for the rest of it).
    constexpr app_test::Tint kMale{0.26f, 0.45f, 0.75f}, kFemale{0.82f, 0.34f, 0.4f};
    constexpr app_test::Tint kEmblem1{0.8f * 0.89f, 0.25f * 0.89f, 0.2f * 0.89f},
        kEmblem2{0.2f * 0.89f, 0.6f * 0.89f, 0.3f * 0.89f};
    const struct {
        const char* input;
        app_test::Tint figure, otherFigure, emblem;
    } cases[] = {
        {"20 text Ned; 45 keydown enter; 47 keyup enter", kMale, kFemale, kEmblem1},
        // Untick the box, step the emblem once, then enter the name.
        {"20 text Eve; 25 move 352 408; 27 down; 29 up; 31 move 700 410; 33 down; 35 up; 45 keydown enter; "
         "47 keyup enter",
         kFemale, kMale, kEmblem2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        test::TempDir xdg;
        ASSERT_NO_FATAL_FAILURE(Run(xdg, c.input, 150));
        // Where the two figures' bodies overlap (his shirt, her dress), and
        // the emblem's shield round its star.
        const int body = app_test::CountNear(shot, 112, 300, 148, 340, c.figure, 20);
        EXPECT_GT(body, 36 * 40 * 9 / 16 / 2) << log;
        EXPECT_EQ(app_test::CountNear(shot, 112, 300, 148, 340, c.otherFigure, 20), 0);
        EXPECT_GT(app_test::CountNear(shot, 110, 535, 150, 575, c.emblem, 24), 40 * 40 * 9 / 16 / 3);
    }
}

} // namespace
