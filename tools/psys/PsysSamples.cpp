#include "tools/psys/PsysText.h"

namespace psysfix {

namespace {

// Sizes and speeds are in the design screen's pixels: the scene camera
// looks along +z at a 1024 by 768 screen, y up.

// Golden sparkles that rise from a point, drift and fall back, fading out.
const char kSparkle[] = R"(# sparkle: a gentle fountain of golden sparkles
texture sparkle
count 2
interval 0.08
window 0 100
life 1.6 0.3
speed 9 0.3
size 14 0.4
spin_period 1 0.5
spin_scale 2
angle 0 1
polar 0.35 0.3
azimuth 0 3.14159
gravity 0 -0.35 0
grow 0.15
shrink 0.5
key 0 1 0.95 0.6 1
key 0.5 1 0.8 0.3 0.9
key 1 1 0.5 0.1 0
mode play 4 loop
mode once 2
)";

// A short puff: one burst that spreads in every direction and fades.
const char kPuff[] = R"(# puff: twenty particles at once, then nothing
count 20
interval 0.01
window 0 0.01
life 0.8 0.2
speed 6 0.5
size 10 0.3
polar 1.57 1.57
azimuth 0 3.14159
shrink 0.4
key 0 1 1 1 1
key 1 0.7 0.8 1 0
mode play 1
)";

const Sample kSamples[] = {{"sparkle", kSparkle}, {"puff", kPuff}};

} // namespace

const Sample* Samples(size_t* count) {
    *count = sizeof(kSamples) / sizeof(kSamples[0]);
    return kSamples;
}

} // namespace psysfix
