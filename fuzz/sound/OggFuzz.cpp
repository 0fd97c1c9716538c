// The Ogg Vorbis reader (vorbisfile over an engine stream) on arbitrary bytes.
#include "engine/sound/OggFormatReader.h"
#include "fuzz/sound/OggMutator.h"
#include "fuzz/sound/SoundReaderFuzz.h"

// Page CRCs refuse nearly every plain mutation.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return MutateOgg(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSoundReader(&cOggFormatReader::Probe, data, size);
    return 0;
}
