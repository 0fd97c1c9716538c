#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/sound/SoundFormatFactory.h"

class cSoundFormatReader;

// Offers the bytes to one probe and plays whatever it accepts (PlaySoundReader).
void FuzzSoundReader(cSoundFormatFactory::Probe probe, const uint8_t* data, size_t size);

// Plays the reader the way sources do: whole reads, a looping read, seeks
// and positions, checking what each answers.
void PlaySoundReader(cSoundFormatReader& reader);
