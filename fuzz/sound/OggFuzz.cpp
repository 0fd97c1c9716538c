// The Ogg Vorbis reader (vorbisfile over an engine stream) on arbitrary bytes.
#include "OggFormatReader.h"
#include "SoundReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSoundReader(&cOggFormatReader::Probe, data, size);
    return 0;
}
