#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/SharedPtr.h"
#include "engine/movie/MovieColor.h"
#include "engine/movie/MovieTracks.h"
#include "engine/sound/SoundFormatReader.h"

class cStream;

// One playback of a movie: the sound system's read cursor (when the sound
// thread plays the movie's audio) or a picture's own playback state. Its
// tracks are opened on first use, so a sound source made on the main thread
// costs nothing until the sound thread reads it.
class cMoviePlayback : public cSoundReadCursor {
public:
    cSharedPtr<cMovieTracks> tracks;
    uint64_t bytesDelivered = 0;
    bool opened = false;
    int wanted = cMovieTracks::kAudio;
};

// The decoder of one loaded movie over its byte stream (not owned). It is
// the movie's sound reader, 16-bit stereo PCM at 44100 Hz pulled on the
// sound thread, and it decodes the picture of playbacks the main thread
// owns. Every seek and read on the shared stream runs under m_lock, which
// sits with the sound locks in the lock order.
class cMovieDecoder : public cSoundFormatReader {
public:
    explicit cMovieDecoder(cStream& source);

    bool HasAudio() const { return m_hasAudio; }
    bool HasVideo() const { return m_width > 0; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    double GetFrameRate() const { return m_frameRate; }

    // Sound reader (the sound thread).
    float GetDuration() const override { return 0.0f; }
    uint64_t GetDataSize() const override { return m_size; }
    cOwnedPtr<cSoundReadCursor> CreateCursor() override;
    void Rewind(cSoundReadCursor& cursor) override;
    void RawSeek(uint32_t) override {}
    size_t Read(cSoundReadCursor& cursor, void* buffer, size_t bytes) override;
    // Movies play forward only: the sound system's seek to where it already is does nothing.
    void Seek(cSoundReadCursor&, uint64_t) override {}
    uint64_t GetPosition(const cSoundReadCursor& cursor) override;

    // Picture playbacks (the main thread).
    cOwnedPtr<cMoviePlayback> CreateState(int tracks = cMovieTracks::kVideo);
    bool IsPlaying(cMoviePlayback& state);
    double GetTime(cMoviePlayback& state);
    bool DecodeFrame(cMoviePlayback& state, cFrameTarget& target);
    void RewindClock(cMoviePlayback& state);
    void Stop(cMoviePlayback& state);
    void Advance(cMoviePlayback& state, double dt);
    // Raises the clock to 'time' when it lags behind it.
    void CatchUp(cMoviePlayback& state, double time);

private:
    cMovieTracks* Open(cMoviePlayback& state);

    cStream& m_source;
    uint64_t m_size = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    double m_frameRate = 0.0;
    bool m_hasAudio = false;
    // The streams the first look at the file set up, until the first
    // playback of each track takes them (under m_lock): setting a stream up
    // again (its headers, its decoder's tables) would repeat the same work
    // in the frame the movie starts.
    std::unique_ptr<cMovieTracks> m_fresh;
};
