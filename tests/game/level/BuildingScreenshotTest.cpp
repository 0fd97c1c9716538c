// Three buildings on the offscreen device, the middle one under the
// pointer: only it shows its glow around its body.
#include <vector>

#include "tests/game/level/support/SceneReadBack.h"
#include "tests/game/level/LevelFixture.h"

namespace {

using BuildingPicture = LevelFixture;

// Channels are signed so that Near can take a difference below zero before std::abs.
struct sRgb {
    int r, g, b;
};
sRgb Channels(uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF)};
}
// Allows 4 steps either way in each channel: for the body's red, 0x30 or 48, anything from 44 to
// 52 passes.
bool Near(sRgb got, sRgb want) {
    return std::abs(got.r - want.r) <= 4 && std::abs(got.g - want.g) <= 4 && std::abs(got.b - want.b) <= 4;
}

TEST_F(BuildingPicture, ThreeBuildingsWithTheHoveredOneGlowing) {
    // Bodies at x 4..76, 84..156, 164..236; the glow reaches 4 units past a body.
    Create("hotel_button_0", 0, 20);
    Create("hotel_button_0", 80, 20);
    Create("hotel_button_0", 160, 20);
    PointAt(120, 60);
    Step();
    level->UpdateHierarchy(true, true);
    const std::vector<uint32_t> pixels = test::DrawAndReadBack(kWidth, kHeight);
    // Stops the test on a short read-back, since the lookup below indexes the pixels without a
    // bounds check.
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    // Scene y counts upwards while the rows are stored from the top, so y 18 is found in row
    // kHeight - 19.
    const auto at = [&](int x, int y) { return Channels(pixels[static_cast<size_t>((kHeight - 1 - y) * kWidth + x)]); };

    const sRgb body{0x30, 0x60, 0xC0}, glow{0xFF, 0xE0, 0x40}, black{0, 0, 0};
    struct sProbe {
        int x, y;
        sRgb want;
        const char* what;
    };
    // The black probes at y 18 and x 2 lie where an outer house's glow would show if it had one: y
    // 18 is the height at which the hovered house shows its own.
    const sProbe probes[] = {
        {120, 60, body, "the hovered house"},
        {80, 60, glow, "the hovered house's glow, left of its body"},
        {160, 60, glow, "the hovered house's glow, right of its body"},
        {120, 18, glow, "the hovered house's glow, below its body"},
        {40, 60, body, "the left house"},
        {200, 60, body, "the right house"},
        {40, 18, black, "no glow below the left house"},
        {200, 18, black, "no glow below the right house"},
        {2, 60, black, "no glow left of the left house"},
        {120, 110, black, "above the houses"},
    };
    for (const sProbe& p : probes) {
        const sRgb got = at(p.x, p.y);
        EXPECT_TRUE(Near(got, p.want)) << p.what << ": got " << got.r << ", " << got.g << ", " << got.b;
    }
}

} // namespace
