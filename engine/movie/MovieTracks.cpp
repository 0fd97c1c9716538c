/*
 * Gathers the streams of one playback, using those handed in and setting up the rest over the
 * source. A stream that is not valid is dropped, so a null pointer is how callers learn that a
 * track is absent.
 */
#include "engine/movie/MovieTracks.h"

cMovieTracks::cMovieTracks(cStream& source, cCriticalSection& lock, int tracks)
    : cMovieTracks(source, lock, tracks, nullptr, nullptr) {}

cMovieTracks::cMovieTracks(cStream& source, cCriticalSection& lock, int tracks, std::unique_ptr<cVorbisStream> audio,
                           std::unique_ptr<cTheoraStream> video) {
    if (tracks & kAudio) {
        m_audio = audio ? std::move(audio) : std::make_unique<cVorbisStream>(source, lock);
        if (!m_audio->IsValid())
            m_audio.reset();
    }
    if (tracks & kVideo) {
        m_video = video ? std::move(video) : std::make_unique<cTheoraStream>(source, lock);
        if (!m_video->IsValid())
            m_video.reset();
    }
}
