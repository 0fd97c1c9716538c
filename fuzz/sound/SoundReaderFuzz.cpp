#include "fuzz/sound/SoundReaderFuzz.h"

#include <algorithm>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/sound/SoundFormatReader.h"
#include "fuzz/FuzzSupport.h"

// libvorbisfile keeps the list of serial numbers it read from a stream
// whose headers then fail (8 bytes per failed open), where nothing outside
// it can free them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

void FuzzSoundReader(cSoundFormatFactory::Probe probe, const uint8_t* data, size_t size) {
    QuietFuzzLog();
    cOwnedPtr<cStream> stream(new cMemoryStream(data, static_cast<uint32_t>(size)));
    cOwnedPtr<cSoundFormatReader> reader(probe(stream));
    if (!reader) {
        if (!stream) // a refusing probe must hand the stream back
            __builtin_trap();
        return;
    }
    PlaySoundReader(*reader);
}

void PlaySoundReader(cSoundFormatReader& reader) {
    const cSoundFormat& format = *reader.GetFormat();
    if (!IsPlayableFormat(format))
        __builtin_trap();
    (void)reader.GetDuration();
    const uint64_t total = reader.GetTotalSamples();

    // One second of PCM per read, as a voice's buffer holds; at least the
    // 4096 bytes the seeks below read.
    const size_t second = static_cast<size_t>(format.samplesPerSec) * format.blockAlign;
    std::vector<uint8_t> buffer(std::max<size_t>(second, 4096));
    cOwnedPtr<cSoundReadCursor> cursor = reader.CreateCursor();
    size_t produced = 0;
    for (int i = 0; i < 8 && !cursor->ended; ++i) {
        const size_t got = reader.Read(*cursor, buffer.data(), second);
        if (got > second || got % format.blockAlign != 0)
            __builtin_trap();
        produced += got;
        if (got < second)
            break;
    }
    (void)produced;

    cOwnedPtr<cSoundReadCursor> looping = reader.CreateCursor();
    looping->loop = true;
    for (int i = 0; i < 3; ++i) {
        const size_t got = reader.Read(*looping, buffer.data(), second);
        // A loop either fills the buffer or has nothing to loop over.
        if (got != second && !looping->ended)
            __builtin_trap();
        if (looping->ended)
            break;
    }

    const uint64_t targets[] = {0, total / 2, total, total + 1000};
    for (uint64_t sample : targets) {
        reader.Seek(*cursor, sample);
        (void)reader.GetPosition(*cursor);
        (void)reader.Read(*cursor, buffer.data(), 4096 - 4096 % format.blockAlign);
    }
    reader.Rewind(*cursor);
    (void)reader.Read(*cursor, buffer.data(), format.blockAlign);
}
