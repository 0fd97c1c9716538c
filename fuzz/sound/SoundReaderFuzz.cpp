#include "fuzz/sound/SoundReaderFuzz.h"

#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/sound/SoundFormatReader.h"
#include "fuzz/FuzzSupport.h"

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

    // One second of PCM per read, as a voice's buffer holds.
    std::vector<uint8_t> buffer(static_cast<size_t>(format.samplesPerSec) * format.blockAlign);
    cOwnedPtr<cSoundReadCursor> cursor = reader.CreateCursor();
    size_t produced = 0;
    for (int i = 0; i < 8 && !cursor->ended; ++i) {
        const size_t got = reader.Read(*cursor, buffer.data(), buffer.size());
        if (got > buffer.size() || got % format.blockAlign != 0)
            __builtin_trap();
        produced += got;
        if (got < buffer.size())
            break;
    }
    (void)produced;

    cOwnedPtr<cSoundReadCursor> looping = reader.CreateCursor();
    looping->loop = true;
    for (int i = 0; i < 3; ++i) {
        const size_t got = reader.Read(*looping, buffer.data(), buffer.size());
        // A loop either fills the buffer or has nothing to loop over.
        if (got != buffer.size() && !looping->ended)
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
