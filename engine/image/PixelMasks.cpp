#include "engine/image/PixelMasks.h"

cChannelMask::cChannelMask(uint32_t m) : mask(m) {
    if (m == 0)
        return;
    while (((m >> shift) & 1) == 0)
        ++shift;
    // Only the contiguous run from the lowest set bit counts.
    uint32_t v = m >> shift;
    while (v & 1) {
        ++bits;
        v >>= 1;
    }
    mask = bits >= 32 ? 0xFFFFFFFFu : (((1u << bits) - 1) << shift);
}
