// The welcome quest as a new player meets it in the real program, headless:
// the camp's two hosts stand on the levels map's panel and Mira's question
// comes up beside her by itself, with two answers; "Yes" runs the quest's
// answer, which tells the island's story in the opening dialog. While that
// dialog is up the map takes no clicks. A click on Mira asks her again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/image/Image.h"
#include "game/shell/GameApplication.h"
#include "game/shell/ScriptedScreenFunctions.h"
#include "tests/app/SampleGame.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace {

// Design points, y down: the name, then Play in the main menu.
constexpr const char* kNameAndPlay = "40 text Ann; 45 keydown enter; 47 keyup enter; 80 move 512 276; 85 down; 87 up";
// Mira stands in the panel's first place (762..798 x 10..88, y up).
constexpr const char* kClickMira = "160 move 780 719; 165 down; 167 up";
// Her bubble's answers, "Yes" and "Later" (y up 216..260).
constexpr const char* kAnswerYes = "200 move 720 530; 205 down; 207 up";
constexpr const char* kAnswerLater = "200 move 880 530; 205 down; 207 up";
// Location 1's button (90..186 x 180..252, y up), once the dialog is up.
constexpr const char* kClickLocation1 = "240 move 138 552; 245 down; 247 up";

class StoryRun : public app_test::SampleLevelsRun {
protected:
    void Run(const std::string& input, int frames) {
        SampleLevelsRun::Run(input, frames);
        if (const char* folder = std::getenv("PELLORIN_STORY_SHOTS"))
            std::filesystem::copy_file(game / "last_frame.png",
                                       std::string(folder) + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                           std::to_string(++m_shots) + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // Pixels of the rectangle (design points, y up) in the dialog paper's
    // colour, within its faint grain (the page lets a little of the map through).
    int PagePixels(int x0, int y0, int x1, int y1) const {
        return app_test::CountNear(shot, x0, y0, x1, y1, kPaper, 12);
    }
    // The middle of Mira's page (580..1020 x 196..416, y up), above its buttons.
    int BubblePage() const { return PagePixels(600, 290, 1000, 390); }
    // His note is shorter and stands lower, above the hosts' names.
    int NotePage() const { return PagePixels(600, 210, 1000, 310); }

    // The two hosts' portraits: Mira (her pink dress) in the panel's first
    // place, Tomas (his blue shirt) in the second; the colours shade from top
    // to bottom, so the match is wide.
    int MiraPixels(int y0, int y1) const { return app_test::CountNear(shot, 766, y0, 794, y1, kMira, 20); }
    int TomasPixels(int y0, int y1) const { return app_test::CountNear(shot, 826, y0, 854, y1, kTomas, 20); }

    static constexpr app_test::Tint kMira{0xD4 / 255.0f, 0x5A / 255.0f, 0x6A / 255.0f};
    static constexpr app_test::Tint kTomas{0x4A / 255.0f, 0x7A / 255.0f, 0xC8 / 255.0f};
    static constexpr app_test::Tint kPaper{0xF5 / 255.0f, 0xE9 / 255.0f, 0xCC / 255.0f};

    int m_shots = 0;
};

TEST_F(StoryRun, MirasQuestionComesUpBesideHerByItself) {
    ASSERT_NO_FATAL_FAILURE(Run(kNameAndPlay, 190));
    ASSERT_TRUE(Logged(cGameApplication::kMapShownLine)) << log;
    // Dress and shirt fill about two fifths of the strip down each figure.
    const int figure = 28 * 60;
    EXPECT_GT(MiraPixels(20, 80), figure / 4) << "the quest put Mira on the panel";
    EXPECT_GT(TomasPixels(20, 80), figure / 4) << "and Tomas beside her";
    const int area = 400 * 100;
    EXPECT_GT(BubblePage(), area / 2) << "her page stands beside the hosts with no click";
    EXPECT_FALSE(Logged("attempt to call")) << log;
}

// "Later" puts the question away; a click on Mira brings it back.
TEST_F(StoryRun, AClickOnMiraAsksAgainAfterLater) {
    const std::string later = std::string(kNameAndPlay) + "; " + kAnswerLater;
    ASSERT_NO_FATAL_FAILURE(Run(later, 260));
    const int area = 400 * 100;
    EXPECT_LT(BubblePage(), area / 10) << "the question has gone";
    ASSERT_NO_FATAL_FAILURE(Run(later + "; 280 move 780 719; 285 down; 287 up", 330));
    EXPECT_GT(BubblePage(), area / 2) << "Mira asks again";
}

TEST_F(StoryRun, AnsweringYesTellsTheStoryAndTheMapWaitsForIt) {
    ASSERT_NO_FATAL_FAILURE(
        Run(std::string(kNameAndPlay) + "; " + kClickMira + "; " + kAnswerYes + "; " + kClickLocation1, 460));
    EXPECT_TRUE(Logged(std::string(kScriptedScreenShownLine) + "intro")) << log;
    EXPECT_FALSE(Logged(cGameApplication::kLevelShownLine)) << "the map took no click under the dialog" << log;
    // The dialog's speaker cards stand in front of the hosts on the panel.
    EXPECT_EQ(TomasPixels(44, 86), 0);
    EXPECT_LT(BubblePage(), 400 * 100 / 10) << "the question has gone";
}

TEST_F(StoryRun, AnsweringLaterTellsNothing) {
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kNameAndPlay) + "; " + kClickMira + "; " + kAnswerLater, 260));
    EXPECT_TRUE(Logged(cGameApplication::kMapShownLine)) << log;
    EXPECT_FALSE(Logged(kScriptedScreenShownLine)) << log;
    EXPECT_LT(BubblePage(), 400 * 100 / 10) << "the question has gone";
}

TEST_F(StoryRun, TomassNoteGoesAwayOnTheNextClick) {
    // Mira's question answered "Later" first, so that only his note is up.
    const std::string later = std::string(kNameAndPlay) + "; " + kAnswerLater;
    ASSERT_NO_FATAL_FAILURE(Run(later + "; 240 move 840 719; 245 down; 247 up", 275));
    EXPECT_GT(NotePage(), 400 * 100 / 2) << "his note stands beside the hosts";
    // A click on the sea beside it.
    ASSERT_NO_FATAL_FAILURE(Run(later + "; 240 move 840 719; 245 down; 247 up; 280 move 520 200; 285 down; 287 up", 320));
    EXPECT_LT(NotePage(), 400 * 100 / 10) << "the note has gone";
    EXPECT_FALSE(Logged(cGameApplication::kLevelShownLine)) << log;
}

} // namespace
