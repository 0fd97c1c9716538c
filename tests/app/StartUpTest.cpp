// The program started as a player starts it, headless: the logos, the
// loading screen while its thread builds the first screen, then the first
// screen; the log tells the steps in order; a window closed at any moment
// of that ends the program cleanly.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/app/SampleGame.h"

namespace {

using StartUp = app_test::SampleGame;
using app_test::CountNear;
using app_test::Tint;

// The colours of the scenes' backdrops (data/ui/*.rscene, alpha first there).
const Tint kLoadingBar{0.95f, 0.75f, 0.3f};
const Tint kPublisherBackdrop{0.1f, 0.08f, 0.12f};
const Tint kStudioBackdrop{0.92f, 0.95f, 0.97f};
// The first screen's title text.
const Tint kFirstScreenTitle{1.0f, 0.95f, 0.78f};

// Where each line is found in the log, in the order given; npos for a
// missing one.
std::vector<size_t> Positions(const std::string& log, const std::vector<std::string>& lines) {
    std::vector<size_t> at;
    for (const std::string& line : lines)
        at.push_back(log.find(line));
    return at;
}

// Pixels of the corners' 40 x 40 squares near the colour.
int CornerPixels(const cImage& shot, Tint colour) {
    return CountNear(shot, 0, 0, 40, 40, colour, 6) + CountNear(shot, 984, 728, 1024, 768, colour, 6);
}

// Pixels of the same squares that show the loading screen's picture (256 x
// 256 over the screen: its corners' 10 x 14 pixel blocks).
int LoadingCornerPixels(const cImage& shot) {
    static const std::set<uint32_t> lowerLeft = app_test::PaintedColours("loading_art", 0, 242, 11, 256);
    static const std::set<uint32_t> upperRight = app_test::PaintedColours("loading_art", 245, 0, 256, 15);
    return app_test::CountNearAny(shot, 0, 0, 40, 40, lowerLeft, 6) +
           app_test::CountNearAny(shot, 984, 728, 1024, 768, upperRight, 6);
}

} // namespace

TEST_F(StartUp, LogosThenTheLoadingScreenThenTheFirstScreenWithTheLogLinesInOrder) {
    cImage shot;
    ASSERT_NO_FATAL_FAILURE(Run(shot, {}, 420, true));
    const std::vector<std::string> steps = {
        "Engine is initialized.",      "Logo shown: studio_logo", "Starting the message loop",
        "Logo shown: marrowby_logo",   "Loading screen shown",    "First screen shown: start",
    };
    const std::vector<size_t> at = Positions(log, steps);
    for (size_t i = 0; i < steps.size(); ++i) {
        ASSERT_NE(at[i], std::string::npos) << steps[i] << "\n" << log;
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i]) << steps[i - 1] << " before " << steps[i];
        }
    }
    EXPECT_NE(log.find("Loading finished"), std::string::npos) << log;
    EXPECT_EQ(log.find("Create object failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Model not found"), std::string::npos) << log;

    // The last frame is the first screen's: its title, and nothing of the
    // logos or the loading screen left over it.
    EXPECT_GE(CountNear(shot, 322, 344, 702, 430, kFirstScreenTitle, 12), 400);
    for (Tint gone : {kPublisherBackdrop, kStudioBackdrop})
        EXPECT_EQ(CornerPixels(shot, gone), 0);
    EXPECT_EQ(LoadingCornerPixels(shot), 0);
}

TEST_F(StartUp, ASlowLoaderKeepsTheBarShortOfTheEndAndAClosedWindowEndsItCleanly) {
    // Each of the loader's three steps takes half a minute more: the window
    // is closed while the loading screen shows, long before its end, and
    // the close does not wait for the step.
    cImage shot;
    ASSERT_NO_FATAL_FAILURE(
        Run(shot, {std::string(cGameApplication::kLoaderStepVariable) + "=30000"}, 250, true));
    ASSERT_NE(log.find("Loading screen shown"), std::string::npos) << log;
    EXPECT_EQ(log.find("Loading finished"), std::string::npos) << log;
    EXPECT_EQ(log.find("First screen shown"), std::string::npos) << log;
    EXPECT_GE(LoadingCornerPixels(shot), 2000);

    // The bar (x 312..712 at y 300..324) has not reached its end: at most
    // two of the three steps can be done, so it is at most 0.7 long.
    int rightmost = 0;
    for (int x = 312; x < 712; x += 4)
        if (CountNear(shot, x, 306, x + 1, 318, kLoadingBar, 12) > 0)
            rightmost = x;
    EXPECT_LE(rightmost, 312 + static_cast<int>(400 * 0.7f) + 8);
    EXPECT_NE(log.find("Pellorin Log end"), std::string::npos) << "the log was closed\n" << log;
}

TEST_F(StartUp, ClosingTheWindowAtRandomMomentsOfTheStartEndsCleanly) {
    // Each start takes seconds: a few moments here, many more in the
    // loader's own test (tests/framework/loading). The seed is printed, so
    // a failing moment can be replayed.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    for (int run = 0; run < 3; ++run) {
        const int frames = std::uniform_int_distribution<int>(1, 260)(random);
        const int stepMs = std::uniform_int_distribution<int>(0, 400)(random);
        SCOPED_TRACE(testing::Message() << "closed after " << frames << " frames, steps " << stepMs << " ms");
        cImage shot;
        // Run asks for exit code 0: a sanitizer's report or a leak fails it.
        ASSERT_NO_FATAL_FAILURE(
            Run(shot, {std::string(cGameApplication::kLoaderStepVariable) + "=" + std::to_string(stepMs)}, frames,
                true));
        EXPECT_NE(log.find("Close requested after " + std::to_string(frames) + " frames"), std::string::npos) << log;
        EXPECT_NE(log.find("Pellorin Log end"), std::string::npos) << log;
    }
}
