// The RIFF/WAVE reader on arbitrary bytes.
#include "fuzz/sound/SoundReaderFuzz.h"
#include "engine/sound/WavFormatReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSoundReader(&cWavFormatReader::Probe, data, size);
    return 0;
}
