#include "tools/emitter/EmitterText.h"

namespace emitterfix {

namespace {

// Without a size controller of their own, layers give every particle 100
// units of size on top of the particle's; the samples set it to 0.

// Sparks that rise from a small box, fall back and fade from yellow to red.
const char kSparks[] = R"(# sparks: a looping fountain of sparks
texture spark
clip sparks
loop
layer
emitter emit_rate curve 0 40 2 40
emitter emit_extent curve 0 5 5 0
emitter life curve 0 1.5
emitter size curve 0 0
particle velocity particle_curve_pair_persistent 0 -40 120 0 0 40 160 0
particle acceleration particle_curve 0 0 -200 0
particle size particle_curve 0 6 1 2
particle color particle_curve 0 1 1 0.3 1 1 1 0.2 0 0
)";

// Grey puffs that drift upwards, grow and thin out; two kinds of drift.
const char kSmoke[] = R"(# smoke: slow puffs that grow as they rise
clip smoke
loop
layer
emitter emit_rate curve 0 6 3 6
emitter life curve 0 3
emitter offset_y curve 0 0 3 10
emitter size curve 0 0
particle velocity_y particle_curve 0 20 1 30
particle velocity_x particle_curve variant 0 -6 1 -12
particle velocity_x particle_curve variant 0 6 1 12
particle size particle_curve 0 10 1 40
particle spin particle_curve 0 1
particle color particle_curve 0 0.6 0.6 0.6 0.8 1 0.6 0.6 0.6 0
)";

// One burst of 30 particles in every direction, once.
const char kBurst[] = R"(# burst: thirty particles at once, then nothing
clip burst
layer
emitter emit_rate event 0.01 30 1 0
emitter life curve 0 0.8
emitter size curve 0 0
particle velocity particle_curve_pair_fresh 0 -80 -80 0 0 80 80 0
particle size particle_curve 0 8 1 0
particle color particle_curve 0 1 1 1 1 1 0.4 0.7 1 0
)";

const Sample kSamples[] = {{"sparks", kSparks}, {"smoke", kSmoke}, {"burst", kBurst}};

} // namespace

const Sample* Samples(size_t* count) {
    *count = sizeof(kSamples) / sizeof(kSamples[0]);
    return kSamples;
}

} // namespace emitterfix
