// Screens a player opens from the main menu and the levels map in the real
// program, headless: the rating prompt from the menu's rating button, the
// award room from the map's cabinet, and the analytics reports those clicks
// make, which the log shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/image/Image.h"
#include "game/shell/GameApplication.h"
#include "tools/scenec/Drawing.h"
#include "tests/app/SampleGame.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace {

// Design points, y down. The first player's name.
constexpr const char* kName = "40 text Ann; 45 keydown enter; 47 keyup enter";
// The menu's rating button (824..964 x 110..154, y up).
constexpr const char* kClickRating = "80 move 894 636; 85 down; 87 up";
// The prompt's "Later" (442..582 x 294..338, y up).
constexpr const char* kClickLater = "140 move 512 452; 145 down; 147 up";
// Play, then the map panel's cabinet (876..1016 x 600..644, y up).
constexpr const char* kPlay = "80 move 512 276; 85 down; 87 up";
constexpr const char* kClickCabinet = "170 move 946 146; 175 down; 177 up";

class ScreensRun : public app_test::SampleLevelsRun {
protected:
    void Run(const std::string& input, int frames) {
        SampleLevelsRun::Run(input, frames);
        if (const char* folder = std::getenv("PELLORIN_SCREENS_SHOTS"))
            std::filesystem::copy_file(game / "last_frame.png",
                                       std::string(folder) + "/" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                           std::to_string(++m_shots) + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
    }
    int m_shots = 0;
    // Pixels of the prompt's page (the dialogs' paper tile) left and right
    // of the menu's own column, above the prompt's buttons (y up).
    int PromptPage() const {
        static const std::set<uint32_t> paper = app_test::DrawnColours("dialog_tile");
        int n = 0;
        for (int x0 : {300, 630})
            for (int y = 350; y < 470; ++y)
                for (int x = x0; x < x0 + 95; ++x)
                    n += app_test::IsTileColour(shot.ArgbAt(static_cast<uint32_t>(x * shot.width / 1024),
                                                            static_cast<uint32_t>((767 - y) * shot.height / 768)),
                                                paper, app_test::Tint{1.0f, 1.0f, 1.0f});
        return n * 1024 / static_cast<int>(shot.width) * 768 / static_cast<int>(shot.height);
    }
    static constexpr int kPageArea = 2 * 95 * 120;
};

TEST_F(ScreensRun, TheMenusRatingButtonOpensThePromptAndLaterPutsItAway) {
    ASSERT_NO_FATAL_FAILURE(Run(kName, 120));
    const int before = PromptPage();
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kName) + "; " + kClickRating, 130));
    EXPECT_LT(before, kPageArea / 10) << "no prompt before the click";
    EXPECT_GT(PromptPage(), kPageArea / 2) << "the prompt's page stands over the menu";
    // The click is reported, and the report reaches the log through the tables.
    EXPECT_TRUE(Logged("Analytics event \"main menu\": button = rating")) << log;
    EXPECT_TRUE(Logged("Analytics event \"Rating from main menu shown\"")) << log;

    ASSERT_NO_FATAL_FAILURE(Run(std::string(kName) + "; " + kClickRating + "; " + kClickLater, 190));
    EXPECT_LT(PromptPage(), kPageArea / 10) << "the prompt has gone";
    EXPECT_TRUE(Logged("Analytics event \"ratePrompt_tiped\": button = later")) << log;
    EXPECT_TRUE(Logged("Analytics event \"rating prompt answered\": answer = later")) << log;
}

TEST_F(ScreensRun, TheMapsCabinetOpensTheAwardRoom) {
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kName) + "; " + kPlay, 160));
    ASSERT_TRUE(Logged(cGameApplication::kMapShownLine)) << log;
    EXPECT_FALSE(Logged(cGameApplication::kAwardRoomShownLine));
    EXPECT_TRUE(Logged("Analytics event \"main menu\": button = play")) << log;
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kName) + "; " + kPlay + "; " + kClickCabinet, 220));
    EXPECT_TRUE(Logged(cGameApplication::kAwardRoomShownLine)) << log;
}

} // namespace
