#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/sound/SoundFormatFactory.h"

// Offers the bytes to one probe and plays whatever it accepts the way sources
// do: whole reads, a looping read, seeks and positions.
void FuzzSoundReader(cSoundFormatFactory::Probe probe, const uint8_t* data, size_t size);
