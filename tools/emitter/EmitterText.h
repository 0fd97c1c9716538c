#pragma once
// The text form the emitter command builds files from. One statement per
// line; "#" starts a comment; words are separated by blanks.
//
//   texture NAME        the particles' texture (none without it)
//   clip NAME           the name the emitter answers clip requests under
//   loop                new emitters of the file loop
//   layer               starts a layer
//   emitter KIND MODE [variant] KEYS...    an emitter controller of the layer
//   particle KIND MODE [variant] KEYS...   a particle controller of the layer
//
// KIND is 0..20 or a name (offset velocity acceleration angle spin
// spin_acceleration acceleration_scale size color emit_rate life offset_x
// offset_y offset_z velocity_x velocity_y velocity_z acceleration_x
// acceleration_y acceleration_z emit_extent); MODE is 0..8 or a name (curve
// curve_pair_persistent curve_pair_fresh event event_pair_persistent
// event_pair_fresh particle_curve particle_curve_pair_persistent
// particle_curve_pair_fresh). KEYS are, per key, its time and its value: one
// number, or x y z for offset, velocity, acceleration and emit_extent, or
// r g b a for color. Keys must pass the checks of their mode, as on loading.
#include <string>

#include "engine/particles/EmitterResource.h"

namespace emitterfix {

// Builds the data (texture named, not looked up); false with "line N: ..." in error.
bool BuildFromText(const std::string& text, cEmitterData& data, std::string* error);
// The file's bytes for a description; false with the reason in error.
bool WriteFromText(const std::string& text, std::string& bytes, std::string* error);
// What a file holds, one line per layer and controller.
std::string Describe(const cEmitterData& data);

const char* KindName(int kind);
const char* ModeName(int mode);

// Descriptions of the sample effects, by name.
struct Sample {
    const char* name;
    const char* text;
};
const Sample* Samples(size_t* count);

} // namespace emitterfix
