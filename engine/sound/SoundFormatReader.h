#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Lock.h"
#include "engine/core/SharedPtr.h"

// The PCM a reader delivers, with the fields of the classic WAVE format
// header (all little-endian in files).
struct cSoundFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
    std::vector<uint8_t> extra;
};

// One playback's place in a sound. Every source owns one, made by the reader
// it plays from (CreateCursor), so several sources can share one reader.
// Readers that need more per-playback data than a position derive from it
// and hand theirs out through CreateCursor: a movie's decoder returns a
// playback state holding that playback's own Ogg tracks, takes it back in
// Read, restarts it in Rewind, and reports its end through 'ended'.
class cSoundReadCursor {
public:
    virtual ~cSoundReadCursor() = default;

    bool ended = false;
    bool loop = false;
    int64_t position = 0; // in the reader's own unit (bytes for WAV, samples for Ogg)
    // Set when a looping read has rewound and not yet delivered anything since:
    // a second empty pass then ends the sound instead of spinning.
    bool rewoundEmpty = false;
};

// A decoder of one sound. Sources of the same sound share it and call it from
// the main thread and the sound thread; every read and seek runs under the
// reader's own lock.
class cSoundFormatReader {
public:
    cSoundFormatReader() = default;
    virtual ~cSoundFormatReader() = default;
    cSoundFormatReader(const cSoundFormatReader&) = delete;
    cSoundFormatReader& operator=(const cSoundFormatReader&) = delete;

    virtual bool GetErrorFlag() const { return false; }
    virtual float GetDuration() const = 0;
    // Bytes of PCM in the whole sound.
    virtual uint64_t GetDataSize() const = 0;
    const cSoundFormat* GetFormat() const { return &m_format; }

    // A new playback state at the start of the sound.
    virtual cOwnedPtr<cSoundReadCursor> CreateCursor();
    virtual void Rewind(cSoundReadCursor& cursor);
    // Absolute seek of the underlying stream.
    virtual void RawSeek(uint32_t offset) = 0;
    // Up to 'bytes' bytes of PCM from the cursor's position; fewer only at
    // the end of a sound that does not loop (or has nothing to loop over).
    virtual size_t Read(cSoundReadCursor& cursor, void* buffer, size_t bytes) = 0;
    virtual void Seek(cSoundReadCursor& cursor, uint64_t sample) = 0;
    virtual uint64_t GetPosition(const cSoundReadCursor& cursor) = 0;

    int64_t GetDataStart() const { return m_dataStart; }
    uint64_t BytesToSamples(uint64_t bytes) const;
    uint64_t SamplesToBytes(uint64_t samples) const;
    uint64_t GetTotalSamples() const { return BytesToSamples(GetDataSize()); }

protected:
    int64_t m_dataStart = 0;
    cSoundFormat m_format;
    cCriticalSection m_lock;
};

// True for the PCM the back end can play: tag 1, one or two channels, 8 or
// 16 bits, a rate in (0, kMaxSampleRate] and block and byte rates that agree
// with them. Anything else would make the back end size its buffers from
// numbers a file merely claims.
bool IsPlayableFormat(const cSoundFormat& format);
constexpr uint32_t kMaxSampleRate = 384000;
