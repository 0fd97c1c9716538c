#pragma once
#include <memory>

#include "engine/core/Lock.h"
#include "engine/movie/TheoraStream.h"
#include "engine/movie/VorbisStream.h"

class cStream;

// The streams of one playback over a movie's shared bytes, each with its
// own read position, and the playback's clock. A playback opens only the
// tracks it decodes: the sound thread's playback the audio, the picture's
// playback the video, so no decoder state is ever touched by two threads.
class cMovieTracks {
public:
    enum Tracks { kAudio = 1, kVideo = 2, kBoth = 3 };

    cMovieTracks(cStream& source, cCriticalSection& lock, int tracks);
    // The same, taking the streams given where there are (streams just set
    // up over the same bytes, that nothing has read from since).
    cMovieTracks(cStream& source, cCriticalSection& lock, int tracks, std::unique_ptr<cVorbisStream> audio,
                 std::unique_ptr<cTheoraStream> video);

    // Hands a stream over to another playback; null when there is none.
    std::unique_ptr<cVorbisStream> TakeAudio() { return std::move(m_audio); }
    std::unique_ptr<cTheoraStream> TakeVideo() { return std::move(m_video); }

    cVorbisStream* GetAudio() const { return m_audio.get(); }
    cTheoraStream* GetVideo() const { return m_video.get(); }
    bool HasMoreAudio() const { return m_audio && m_audio->HasMoreAudio(); }
    bool HasMoreVideo() const { return m_video && m_video->HasMoreVideo(); }

    double clock = 0.0;

private:
    std::unique_ptr<cVorbisStream> m_audio;
    std::unique_ptr<cTheoraStream> m_video;
};
