// The sample level "location1" drawn after its start: the meadow and the
// lake, the camp road with its lane, and the three buildings of its file.
#include <cstdlib>
#include <vector>

#include "tests/game/level/support/SceneReadBack.h"
#include "tests/game/level/LevelFormFixture.h"

namespace leveltest {
namespace {

bool Near(uint32_t got, uint32_t want) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 4)
            return false;
    return true;
}

TEST_F(LevelForm, Location1ShowsItsBuildingsAndRoads) {
    cGameLevel* level = Build("location1");
    level->Show();
    manager->Update(0.0f);
    level->UpdateHierarchy(true, true);
    const std::vector<uint32_t> pixels = test::DrawAndReadBack(kWidth, kHeight);
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    // The centre of a cell (row 0 at the top of the field), in the window.
    const auto atCell = [&](float column, float row) {
        const int x = static_cast<int>((40.0f * column + 20.0f) / 2.0f);
        const int yFromTop = static_cast<int>((40.0f * row + 20.0f) / 2.0f);
        return pixels[static_cast<size_t>(yFromTop * kWidth + x)] | 0xFF000000u;
    };
    struct sProbe {
        float column, row;
        uint32_t want;
        const char* what;
    };
    const sProbe probes[] = {
        {12, 2, kGrass, "the meadow"},
        {5, 11, kLake, "the lake's edge"},
        {0, 8, kRoad, "the road's west end"},
        {16, 8, kRoad, "the road across the meadow"},
        {3, 6, kRoad, "the lane up to the office"},
        {3, 3, kOffice, "the office over its 3 x 3 cells"},
        {8.0f, 3.5f, kLodge, "the lodge over its 2 x 2 cells"},
        {14, 4, kBench, "the bench for sale"},
        {12, 9, kGrass, "beside the road"},
    };
    for (const sProbe& p : probes) {
        const uint32_t got = atCell(p.column, p.row);
        EXPECT_TRUE(Near(got, p.want)) << p.what << ": got " << std::hex << got;
    }
}

} // namespace
} // namespace leveltest
