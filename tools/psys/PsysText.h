#pragma once
// The text form the psys command builds particle-system files from. One
// statement per line; "#" starts a comment; words are separated by blanks.
// Fields left out stay 0.
//
//   count N                     particles per burst
//   interval S                  seconds between bursts
//   window START LENGTH         the emission window, seconds of mode time
//   life S SPREAD               life and its relative spread
//   speed V SPREAD              speed (times 10) and its relative spread
//   size L SPREAD               quad edge and its relative spread
//   spin_period N SPREAD        half-turn factor (an integer) and its spread
//   spin_scale F                factor of the half-turn time
//   angle RADIANS SPREAD        start angle and its relative spread
//   polar RADIANS SPREAD        launch angle from +y and its absolute spread
//   azimuth RADIANS SPREAD      launch angle around y and its absolute spread
//   gravity X Y Z               acceleration per unit of speed
//   grow S                      seconds a new particle grows in
//   shrink S                    seconds a dying particle shrinks out
//   texture NAME                the particles' texture
//   key TIME R G B A            a colour key (time a fraction of the life)
//   mode NAME SECONDS [loop]    a named mode
#include <string>

#include "engine/particles/ParticleResource.h"

namespace psysfix {

// The definition; false with "line N: ..." in error.
bool BuildFromText(const std::string& text, cParticleSystemDef& def, std::string* error);
// The file's bytes for a description; false with the reason in error.
bool WriteFromText(const std::string& text, std::string& bytes, std::string* error);
// The file's bytes of a definition; empty when it cannot be written.
std::string WriteDef(const cParticleSystemDef& def);
// What a definition holds, in the text form above (reads back to the same
// definition apart from the unused words).
std::string Describe(const cParticleSystemDef& def);

// Descriptions of the sample effects, by name.
struct Sample {
    const char* name;
    const char* text;
};
const Sample* Samples(size_t* count);

} // namespace psysfix
