#include "engine/scene/DebugColour.h"

#include <cstdint>

void DebugColourFor(const void* address, float out[4]) {
    const auto low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
    const int32_t k = (static_cast<int32_t>(low) >> 3) % 7;
    // Two's complement bits for the negative values, as a 32-bit int has them.
    const auto m = static_cast<uint32_t>(k + 1);
    out[0] = (m & 1u) ? 0.5f : 0.0f;
    out[1] = (m & 2u) ? 0.5f : 0.0f;
    out[2] = (m & 4u) ? 0.5f : 0.0f;
    out[3] = 1.0f;
}
