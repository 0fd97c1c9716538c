#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SharedPtr.h"
#include "engine/movie/MovieColor.h"
#include "engine/movie/MovieDecoder.h"
#include "engine/movie/OgvResource.h"
#include "engine/movie/Subtitles.h"

// The sound of a playing movie as its picture sees it: whether it still
// plays and how far it has got. The sound thread advances it; the picture
// only reads.
class cMovieAudio {
public:
    virtual ~cMovieAudio() = default;
    virtual bool IsPlaying() = 0;
    virtual float GetPosition() = 0;
};

// One movie playing on a scene object (main thread only): its picture's
// playback and clock, the optional alpha movie (name + "_alpha") decoded
// into the alpha of the same frame, the sound source playing its audio,
// and the subtitle entry of the moment. The picture follows the sound: the
// clock advances by the frame time and jumps forward to the sound's
// position whenever it lags it; a clock ahead of the sound keeps its pace.
class cMovieInstance {
public:
    // Makes the audio of a movie by name; null when it has none.
    using AudioMaker = std::function<std::unique_ptr<cMovieAudio>(const std::string& name)>;

    cMovieInstance();
    ~cMovieInstance();
    cMovieInstance(const cMovieInstance&) = delete;
    cMovieInstance& operator=(const cMovieInstance&) = delete;

    // Plays the movie from its start; withSound: a source plays its audio.
    // An unknown name leaves the instance idle.
    void Open(const std::string& name, bool withSound);
    // Ends the playback; with sound the source and the movie references go,
    // a silent movie keeps them (its last frame stays) until the next Open.
    void Stop();
    void Update(float dt);
    // Raises the clocks and decodes the frame of the moment into the target;
    // true when the target was written.
    void DecodeFrame(cFrameTarget& target);

    bool IsPlaying();
    bool HasVideo() const { return m_video && m_video->GetDecoder(); }
    double GetTime();
    double GetAlphaTime();
    // Seconds of the movie's sound played so far; -1 without a sound.
    float GetSoundPosition() { return m_audio ? m_audio->GetPosition() : -1.0f; }
    cMovieDecoder* GetDecoder() const { return m_video ? m_video->GetDecoder() : nullptr; }
    // The picture's video stream (null without video).
    const cTheoraStream* GetVideoStream() const;

    void SetSubtitles(std::vector<cSubtitleEntry> entries) { m_subtitles = std::move(entries); }
    const std::vector<cSubtitleEntry>& GetSubtitles() const { return m_subtitles; }
    const cSubtitleChoice& GetSubtitle() const { return m_subtitle; }

    // Tests hear the movie through a sound of their own.
    void SetAudioMaker(AudioMaker maker) { m_audioMaker = std::move(maker); }
    static std::unique_ptr<cMovieAudio> MakeSoundSourceAudio(const std::string& name);

private:
    cMovieHandle m_video;
    cMovieHandle m_alpha;
    std::unique_ptr<cMovieAudio> m_audio;
    cOwnedPtr<cMoviePlayback> m_state;
    cOwnedPtr<cMoviePlayback> m_alphaState;
    std::vector<cSubtitleEntry> m_subtitles;
    cSubtitleChoice m_subtitle;
    AudioMaker m_audioMaker;
};
