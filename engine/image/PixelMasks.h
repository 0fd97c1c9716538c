#pragma once
#include <cstdint>

// A colour channel given as a bit mask inside a stored pixel word (BMP bit
// fields, DDS pixel formats).
struct cChannelMask {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    cChannelMask() = default;
    explicit cChannelMask(uint32_t m);
    // The channel scaled to 0..255; fallback when the mask is empty.
    uint8_t Extract(uint32_t value, uint8_t fallback = 0) const {
        if (bits == 0)
            return fallback;
        const uint32_t v = (value & mask) >> shift;
        if (bits >= 8)
            return static_cast<uint8_t>(v >> (bits - 8));
        const uint32_t max = (1u << bits) - 1;
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};
