/*
 * Serves sound reads and picture frames from one movie byte stream by giving each playback its own
 * tracks and clock. Methods that need the tracks get them through Open, which builds them on the
 * first call and returns the same ones until Rewind drops them. The streams set up by the
 * constructor go to the first playback that wants each track, and later playbacks set up their
 * own. Sound progress is counted in delivered bytes, while a picture follows the clock of its
 * tracks.
 */
#include "engine/movie/MovieDecoder.h"

#include <algorithm>

#include "engine/core/Stream.h"

cMovieDecoder::cMovieDecoder(cStream& source) : m_source(source) {
    {
        cScopedLock lock(m_lock);
        m_size = m_source.GetSize();
    }
    // The format is fixed, not read from the file: 2 channels of 16 bits make a block of 4 bytes,
    // and 44100 blocks a second make 176400 bytes. Read and GetPosition divide by blockAlign, so
    // it must not be zero.
    m_format.formatTag = 1;
    m_format.channels = 2;
    m_format.samplesPerSec = 44100;
    m_format.avgBytesPerSec = 176400;
    m_format.blockAlign = 4;
    m_format.bitsPerSample = 16;
    // One look at the file finds the tracks and the picture size.
    m_fresh = std::make_unique<cMovieTracks>(m_source, m_lock, cMovieTracks::kBoth);
    m_hasAudio = m_fresh->GetAudio() != nullptr;
    if (const cTheoraStream* video = m_fresh->GetVideo()) {
        m_width = video->GetWidth();
        m_height = video->GetHeight();
        m_frameRate = video->GetFrameRate();
    }
}

// The flag, not the pointer, records that opening was done, so it happens once per playback. The
// sound thread and the main thread can both get here, so streams leave m_fresh under the lock. An
// audio playback (wanted 1) masks to 0 against kVideo (2) and leaves the video stream for the
// picture.
cMovieTracks* cMovieDecoder::Open(cMoviePlayback& state) {
    if (!state.opened) {
        state.opened = true;
        std::unique_ptr<cVorbisStream> audio;
        std::unique_ptr<cTheoraStream> video;
        {
            cScopedLock lock(m_lock);
            if (m_fresh && (state.wanted & cMovieTracks::kAudio))
                audio = m_fresh->TakeAudio();
            if (m_fresh && (state.wanted & cMovieTracks::kVideo))
                video = m_fresh->TakeVideo();
        }
        state.tracks = cSharedPtr<cMovieTracks>(
            new cMovieTracks(m_source, m_lock, state.wanted, std::move(audio), std::move(video)));
    }
    return state.tracks.Get();
}

cOwnedPtr<cSoundReadCursor> cMovieDecoder::CreateCursor() {
    auto* playback = new cMoviePlayback();
    playback->wanted = cMovieTracks::kAudio;
    return cOwnedPtr<cSoundReadCursor>(playback);
}

// The cursor must be one this decoder made, as the cast is unchecked. Clearing 'opened' along with
// the tracks matters: left set, Open would return null and every later Read would deliver nothing.
void cMovieDecoder::Rewind(cSoundReadCursor& cursor) {
    auto& playback = static_cast<cMoviePlayback&>(cursor);
    cSoundFormatReader::Rewind(playback);
    playback.tracks.Reset();
    playback.opened = false;
    playback.bytesDelivered = 0;
}

// Position is in blocks, so 176400 delivered bytes give 44100, one second. A movie without audio
// reads 0 bytes and reports its end at once.
size_t cMovieDecoder::Read(cSoundReadCursor& cursor, void* buffer, size_t bytes) {
    auto& playback = static_cast<cMoviePlayback&>(cursor);
    cMovieTracks* tracks = Open(playback);
    cVorbisStream* audio = tracks ? tracks->GetAudio() : nullptr;
    size_t got = 0;
    if (audio && buffer)
        got = audio->Read(static_cast<uint8_t*>(buffer), bytes);
    playback.bytesDelivered += got;
    playback.position = static_cast<int64_t>(playback.bytesDelivered / m_format.blockAlign);
    playback.ended = !audio || !audio->HasMoreAudio();
    return got;
}

uint64_t cMovieDecoder::GetPosition(const cSoundReadCursor& cursor) {
    return static_cast<const cMoviePlayback&>(cursor).bytesDelivered / m_format.blockAlign;
}

// Opens the tracks here, so the set-up is not left to the first frame, whereas a cursor from
// CreateCursor waits for its first Read.
cOwnedPtr<cMoviePlayback> cMovieDecoder::CreateState(int tracks) {
    auto* playback = new cMoviePlayback();
    playback->wanted = tracks;
    Open(*playback);
    return cOwnedPtr<cMoviePlayback>(playback);
}

bool cMovieDecoder::IsPlaying(cMoviePlayback& state) {
    cMovieTracks* tracks = Open(state);
    return tracks && (tracks->HasMoreAudio() || tracks->HasMoreVideo());
}

double cMovieDecoder::GetTime(cMoviePlayback& state) {
    cMovieTracks* tracks = Open(state);
    return tracks ? tracks->clock : 0.0;
}

bool cMovieDecoder::DecodeFrame(cMoviePlayback& state, cFrameTarget& target) {
    cMovieTracks* tracks = Open(state);
    cTheoraStream* video = tracks ? tracks->GetVideo() : nullptr;
    return video ? video->Decode(tracks->clock, target) : false;
}

void cMovieDecoder::RewindClock(cMoviePlayback& state) {
    if (cMovieTracks* tracks = Open(state))
        tracks->clock = 0.0;
}

// The tracks stay in place after their streams are stopped, so later calls do not open the movie
// again.
void cMovieDecoder::Stop(cMoviePlayback& state) {
    cMovieTracks* tracks = Open(state);
    if (!tracks)
        return;
    if (tracks->GetAudio())
        tracks->GetAudio()->StopAudio();
    if (tracks->GetVideo())
        tracks->GetVideo()->StopVideo();
}

void cMovieDecoder::Advance(cMoviePlayback& state, double dt) {
    if (cMovieTracks* tracks = Open(state))
        tracks->clock += dt;
}

void cMovieDecoder::CatchUp(cMoviePlayback& state, double time) {
    if (cMovieTracks* tracks = Open(state))
        tracks->clock = std::max(tracks->clock, time);
}
