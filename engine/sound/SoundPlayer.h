#pragma once
#include <list>

#include "engine/core/Singleton.h"
#include "engine/sound/SoundResource.h"

class cSoundSource;

// What game code calls to play effects and music by sound handle. It keeps
// the sources it started and gives them back to the manager once finished.
// Main thread only.
class cSoundPlayer : public Singletone<cSoundPlayer> {
public:
    static constexpr float kDefaultMusicFade = 1.1f;
    // Music always comes in over one second, whatever the caller asks.
    static constexpr float kMusicFadeIn = 1.0f;

    // Effects sounding at once: as many as the back end has voices, past
    // which a new one could not be heard anyway.
    static constexpr size_t kMaxEffects = 256;

    // Nothing happens for an empty handle or a sound without a reader, nor
    // while kMaxEffects effects play (the first such drop is logged).
    void PlayEffect(const cSoundHandle& sound, bool loop = false, float fadeIn = 0.0f, float volume = 1.0f);
    // Stops the current music at once and fades the new track in; a track
    // that is already playing (or fading) is left alone.
    void PlayMusic(const cSoundHandle& sound, float ignoredFade, float volume, bool loop);
    void FadeOutMusic(float seconds);
    void StopEffect(const cSoundHandle& sound, float fadeOut);
    bool IsEffectPlaying(const cSoundHandle& sound) const;
    // Gives finished effects back, and music stopped on purpose. Once a frame.
    void ReleaseFinished();

    float GetDefaultMusicFade() const { return m_defaultMusicFade; }
    size_t GetEffectCount() const { return m_effects.size(); }
    size_t GetMusicCount() const { return m_music.size(); }
    // The newest music source, or null.
    cSoundSource* GetCurrentMusic() const { return m_music.empty() ? nullptr : m_music.back().source; }

private:
    friend class Singletone<cSoundPlayer>;
    cSoundPlayer();
    ~cSoundPlayer() override;

    struct MusicEntry {
        cSoundSource* source = nullptr;
        bool releasePending = false;
    };

    std::list<cSoundSource*> m_effects;
    std::list<MusicEntry> m_music;
    float m_defaultMusicFade = kDefaultMusicFade;
    bool m_dropLogged = false;
};

// The music track by handle: looping, full volume.
void PlayMusic(const cSoundHandle& sound);
void FadeOutMusic(float seconds);
