// The Ogg Vorbis reader (vorbisfile over an engine stream) on arbitrary bytes.
#include "engine/sound/OggFormatReader.h"
#include "fuzz/sound/SoundReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSoundReader(&cOggFormatReader::Probe, data, size);
    return 0;
}
