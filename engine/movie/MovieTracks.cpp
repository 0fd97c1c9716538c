#include "engine/movie/MovieTracks.h"

cMovieTracks::cMovieTracks(cStream& source, cCriticalSection& lock, int tracks) {
    if (tracks & kAudio) {
        m_audio = std::make_unique<cVorbisStream>(source, lock);
        if (!m_audio->IsValid())
            m_audio.reset();
    }
    if (tracks & kVideo) {
        m_video = std::make_unique<cTheoraStream>(source, lock);
        if (!m_video->IsValid())
            m_video.reset();
    }
}
