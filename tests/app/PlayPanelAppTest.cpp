// The game panel over the first level as a player uses it, headless:
// a build button puts the level into build mode, a page tab takes it out
// again, and buying a delivery of materials on the materials tab runs its
// clocks. The last frame is kept
// as PELLORIN_APP_SHOT (a PNG) when that names a file, to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/image/Image.h"
#include "game/shell/GameApplication.h"
#include "tests/app/SampleGame.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

// Input in design points, y down. The first run makes the player; the
// second goes from the menu to location 1, past its goals window and its
// start prompt.
constexpr const char* kNameAndPlay = "40 text Ann; 45 keydown enter; 47 keyup enter; 80 move 512 276; 85 down; 87 up";
constexpr const char* kIntoTheLevel = "40 move 512 276; 45 down; 47 up; 120 move 138 552; 125 down; 127 up; "
                                      "380 move 512 530; 385 down; 387 up; 400 move 512 391; 405 down; 407 up";
// The first hotel's build button on the first tab.
constexpr const char* kPressHotel = "420 move 65 713; 425 down; 427 up; 430 move 512 300";
// The materials tab (which leaves build mode), then its first button ("x5 / 300").
constexpr const char* kBuyMaterials = "440 move 545 639; 445 down; 447 up; 460 move 215 713; 465 down; 467 up";

// The delivery clock's colour and the road across location 1.
constexpr app_test::Tint kClock{0.3f, 0.6f, 0.9f};

class PlayPanelRun : public app_test::SampleLevelsRun {
protected:
    void SetUp() override {
        SampleLevelsRun::SetUp();
        // The first delivery takes a minute here: its clocks show some
        // progress after the frames of the run (a second or two, more on a
        // loaded machine) and are still short of half full.
        const std::string script = game / "data/level/level_helpers.lua"; // the camp's offers
        std::string text = test::ReadFile(script);
        const std::string row = "material_config(0, 5, 300, 10.0)";
        ASSERT_NE(text.find(row), std::string::npos);
        text.replace(text.find(row), row.size(), "material_config(0, 5, 300, 60.0)");
        test::WriteFile(script, text);
        ASSERT_NO_FATAL_FAILURE(Run(kNameAndPlay, 100));
    }
    void Run(const std::string& input, int frames) {
        SampleLevelsRun::Run(input, frames);
        if (const char* keep = std::getenv("PELLORIN_APP_SHOT"))
            test::WriteFile(keep, texfix::WritePng(shot));
    }
    int Count(int x0, int y0, int x1, int y1, app_test::Tint colour) const {
        return app_test::CountNear(shot, x0, y0, x1, y1, colour, 10);
    }
    // The camp road's pieces across the meadow, its middle 15 points.
    int Road() const {
        static const std::set<uint32_t> road = app_test::PaintedColours("road", 0, 0, 256, 256);
        return app_test::CountNearAny(shot, 100, 293, 900, 308, road, 10);
    }
};

TEST_F(PlayPanelRun, ABuildButtonPutsTheLevelInBuildMode) {
    // The level answers the panel's "on_build" with its build view of the
    // field: a see-through tint under the roads, which stay in sight.
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kIntoTheLevel) + "; " + kPressHotel, 460));
    ASSERT_NE(log.find(std::string(cGameApplication::kLevelShownLine) + "location1"), std::string::npos) << log;
    EXPECT_GT(Road(), 0) << "the road shows through the build view";
}

TEST_F(PlayPanelRun, ATabLeavesBuildModeAndBuyingMaterialsRunsTheDeliveryClocks) {
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kIntoTheLevel) + "; " + kPressHotel + "; " + kBuyMaterials, 540));
    EXPECT_GT(Road(), 800 * 15 / 2) << "the tab took the build view away";
    // The clocks stand where the page's hidden buttons were, under the
    // page's big counter and along the foot of the materials tab: each runs,
    // none is full.
    const struct {
        const char* where;
        int x, y, width, height;
    } clocks[] = {
        {"the buttons' place", 175, 49, 380, 12},
        {"under the counter", 40, 47, 130, 6},
        {"on the tab", 498, 115, 94, 4},
    };
    for (const auto& clock : clocks) {
        SCOPED_TRACE(clock.where);
        const int filled = Count(clock.x, clock.y, clock.x + clock.width, clock.y + clock.height, kClock);
        EXPECT_GT(filled, 0);
        EXPECT_LT(filled, clock.width * clock.height / 2);
    }
    // Nothing of them between the buttons and the tabs, nor in the middle
    // of the panel's right half.
    EXPECT_EQ(Count(0, 101, 1024, 112, kClock), 0) << "under the tabs";
    EXPECT_EQ(Count(580, 10, 1024, 100, kClock), 0) << "mid-panel";
}

} // namespace
