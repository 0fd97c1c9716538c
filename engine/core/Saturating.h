#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

// a + b held within the int32 range: money, points and stocks never wrap
// round, whatever a file, a script or a debug key adds.
inline int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
