#pragma once
#include <cstdint>

// One video mode request: the configured record is bound to the "video.*"
// settings, the current record is the one last applied.
struct cVideoSettings {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 1024;
    int32_t height = 768;
    int32_t bpp = 32;          // full screen only: 16, 24 or 32
    int32_t syncinterval = 0;  // 0 presents at once, anything else waits for vertical sync
    bool window = false;
    // Full screen: keep the requested aspect with bars (false stretches the
    // picture to the desktop's shape).
    bool widescreen = true;

    bool operator==(const cVideoSettings&) const = default;
};
