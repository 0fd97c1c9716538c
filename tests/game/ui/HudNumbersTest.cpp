/*
 * Pins the minutes-and-seconds text and the clamped 32-bit sum at their edges as well as on
 * ordinary values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Saturating.h"
#include "game/ui/ResourceHud.h"
#include "game/ui/TimeText.h"

namespace {

TEST(HudNumbers, MinutesAndSecondsBelowAnHour) {
    struct sCase {
        float seconds;
        const char* text;
    };
    // Fractions are cut, not rounded, so 3599.9 gives 59:59; from 3600 up, and for NaN, the text
    // is empty, while negatives count as zero.
    const sCase cases[] = {
        {0.0f, "00:00"},     {65.5f, "01:05"},    {247.0f, "04:07"}, {3599.9f, "59:59"},
        {3600.0f, ""},       {1.0e9f, ""},        {std::numeric_limits<float>::infinity(), ""},
        {std::nanf(""), ""}, {-65.0f, "00:00"},   {-std::numeric_limits<float>::infinity(), "00:00"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatTimeText(c.seconds), c.text);
    }
}

TEST(HudNumbers, SumsStopAtTheEndsOfInt32) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    // The true sum lies 999990 past the maximum, so it is held there instead of wrapping.
    EXPECT_EQ(SaturatingAdd(kMax - 10, 1000000), kMax);
    EXPECT_EQ(SaturatingAdd(kMin + 10, -1000000), kMin);
    EXPECT_EQ(SaturatingAdd(250, -300), -50);
}

} // namespace
