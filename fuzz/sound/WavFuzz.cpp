// The RIFF/WAVE reader on arbitrary bytes.
#include "SoundReaderFuzz.h"
#include "WavFormatReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSoundReader(&cWavFormatReader::Probe, data, size);
    return 0;
}
