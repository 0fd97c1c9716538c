// Research as a player meets it in the real program, headless: with the
// points of cheat mode's F7 the player buys a level of the tree on the
// global panel and the route to the far island, which is drawn on the map,
// and a click on a closed location points at the research it lacks;
// in a second run (the same player) the lab fades in, the boathouse's
// blueprint starts with its picture, name and time, and pointing at the
// cafe shows what it brings.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/image/Image.h"
#include "game/ui/ResearchLab.h"
#include "tools/scenec/Drawing.h"
#include "tests/app/SampleGame.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace {

// Design points, y down. The name, cheat mode (the console's word, then
// the message's OK), 100 research points (F7), then Play.
constexpr const char* kNewPlayerWithPoints =
    "40 text Ann; 45 keydown enter; 47 keyup enter; 60 keydown f1; 62 keyup f1; 70 text xpondwick; "
    "75 keydown enter; 77 keyup enter; 95 move 512 452; 97 down; 99 up; 110 keydown f7; 112 keyup f7; "
    "120 move 512 276; 125 down; 127 up";
// On the map: Mira's greeting put away ("Later": it stands over the
// route), the closed location 4, the tree's first button, then the route's
// buy button.
constexpr const char* kBuyLevelAndRoute = "195 move 880 530; 200 down; 202 up; "
                                          "210 move 348 232; 215 down; 217 up; 240 move 64 704; 245 down; 247 up; "
                                          "270 move 669 325; 275 down; 277 up";
// Play, the lab's button on the panel, the boathouse, then the pointer on the cafe.
constexpr const char* kIntoTheLab = "40 move 512 276; 45 down; 47 up; 160 move 420 716; 165 down; 167 up; "
                                    "250 move 227 278; 255 down; 257 up; 270 move 407 270";

constexpr app_test::Tint kArrow{0.95f, 0.25f, 0.2f};
// The boathouse picture's lake, in the middle of its shading (the check
// allows for the rest of it).
constexpr app_test::Tint kLake{0x31 / 255.0f, 0x73 / 255.0f, 0xb0 / 255.0f};
// The popups' tint over the dialog tile.
constexpr app_test::Tint kPopupTint{0.8f, 0.9f, 1.0f};

class ResearchRun : public app_test::SampleLevelsRun {
protected:
    // Pixels of the rectangle (design points, y up) showing the dialog tile under the popups' tint.
    int PopupPixels(int x0, int y0, int x1, int y1) const {
        static const std::set<uint32_t> kDialogTile = app_test::DrawnColours("dialog_tile");
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += app_test::IsTileColour(shot.ArgbAt(static_cast<uint32_t>(x * shot.width / 1024),
                                                        static_cast<uint32_t>((767 - y) * shot.height / 768)),
                                            kDialogTile, kPopupTint);
        return n;
    }
    // Pixels of the design area, as the shot's scale counts them.
    int Area(int width, int height) const {
        return width * height * static_cast<int>(shot.width) / 1024 * static_cast<int>(shot.height) / 768;
    }
};

TEST_F(ResearchRun, TheTreeAndTheRouteArePaidWithResearchPointsAndTheRouteIsDrawn) {
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kNewPlayerWithPoints) + "; " + kBuyLevelAndRoute, 300));
    EXPECT_TRUE(Logged("Research level bought: hotel_button_0 1")) << log;
    // Bought before any location across it is open: nothing but its price holds it back.
    EXPECT_TRUE(Logged(std::string(cResearchLabForm::kResearchDoneLine) + "route_1")) << log;
    // The bridge's planks across the sea between the islands.
    EXPECT_GT(app_test::CountNearAny(shot, 640, 393, 700, 401, app_test::DrawnColours("route"), 8), Area(60, 8) / 2)
        << "the route is drawn";
    // Location 4 needs the sun deck's first level: the arrow stands over its button.
    EXPECT_GT(app_test::CountNear(shot, 277, 112, 283, 130, kArrow, 8), Area(6, 18) / 2) << "the arrow points";

    ASSERT_NO_FATAL_FAILURE(Run(kIntoTheLab, 300));
    EXPECT_TRUE(Logged(std::string(cResearchLabForm::kResearchStartedLine) + "hotel_button_1")) << log;
    // The running research's picture beside its name and time.
    EXPECT_GT(app_test::CountNear(shot, 740, 310, 850, 325, kLake, 14), Area(110, 15) / 2) << "the boathouse runs";
    // The cafe's popup below the running research.
    EXPECT_GT(PopupPixels(560, 120, 650, 270), Area(90, 150) / 2) << "the cafe's popup shows";
}

} // namespace
