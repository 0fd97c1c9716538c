#pragma once
#include <cstdint>

#include "engine/core/SharedPtr.h"
#include "engine/sound/SoundFormatReader.h"
#include "engine/core/Stream.h"
#include "engine/core/WindowStream.h"

// A chunk of a RIFF file as the word search finds it.
struct cRiffChunk {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t dataStart = 0;
    uint32_t firstWord = 0; // for "RIFF" the form type
};

// The checked header of a RIFF/WAVE PCM file.
struct cWaveHeader {
    cRiffChunk riff;
    cSoundFormat format;
};

constexpr uint32_t RiffId(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

// Searches word by word from the parent's data start (0 without a parent);
// chunk sizes are not followed, so a chunk is found when it starts a multiple
// of four bytes from there.
bool FindRiffChunk(cStream& stream, const cRiffChunk* parent, uint32_t id, cRiffChunk& out);
// Reads and checks the header from the stream's start. Failures are logged;
// 'why' receives the reason.
bool ReadWaveHeader(cStream& stream, cWaveHeader& out, const char** why = nullptr);

// RIFF/WAVE PCM: positions in cursors are byte offsets in the reader's window.
class cWavFormatReader : public cSoundFormatReader {
public:
    // The probe: a reader owning the stream, or null (the stream is left to
    // the caller) when the stream holds no playable WAVE data.
    static cSoundFormatReader* Probe(cOwnedPtr<cStream>& stream);

    float GetDuration() const override;
    uint64_t GetDataSize() const override { return m_dataSize; }
    void RawSeek(uint32_t offset) override;
    size_t Read(cSoundReadCursor& cursor, void* buffer, size_t bytes) override;
    void Seek(cSoundReadCursor& cursor, uint64_t sample) override;
    uint64_t GetPosition(const cSoundReadCursor& cursor) override;

private:
    explicit cWavFormatReader(cOwnedPtr<cStream> stream);
    bool Init();

    cOwnedPtr<cStream> m_stream;
    cOwnedPtr<cWindowStream> m_window;
    uint32_t m_dataSize = 0;
};
