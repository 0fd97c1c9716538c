#pragma once
#include <cstdint>

#include "engine/core/SharedPtr.h"
#include "engine/sound/SoundFormatReader.h"
#include "engine/core/Stream.h"

struct OggVorbis_File;

// vorbisfile callbacks over an engine stream (the datasource is the cStream).
struct cOggStreamCallbacks {
    static size_t Read(void* buffer, size_t size, size_t count, void* stream);
    static int Seek(void* stream, int64_t offset, int whence);
    static int Close(void* stream);
    static long Tell(void* stream);
};

// Ogg Vorbis decoded to 16-bit PCM; positions in cursors are sample indices.
class cOggFormatReader : public cSoundFormatReader {
public:
    // The probe: a reader owning the stream, or null (the stream is left to
    // the caller) when the stream is no Ogg Vorbis that the back end can play.
    static cSoundFormatReader* Probe(cOwnedPtr<cStream>& stream);

    ~cOggFormatReader() override;

    float GetDuration() const override { return m_duration; }
    uint64_t GetDataSize() const override { return m_dataSize; }
    void RawSeek(uint32_t offset) override;
    size_t Read(cSoundReadCursor& cursor, void* buffer, size_t bytes) override;
    void Seek(cSoundReadCursor& cursor, uint64_t sample) override;
    uint64_t GetPosition(const cSoundReadCursor& cursor) override;
    void Rewind(cSoundReadCursor& cursor) override;

private:
    explicit cOggFormatReader(cOwnedPtr<cStream> stream);
    bool Init();

    cOwnedPtr<cStream> m_stream;
    OggVorbis_File* m_file = nullptr;
    bool m_open = false;
    float m_duration = 0.0f;
    uint64_t m_dataSize = 0;
};
