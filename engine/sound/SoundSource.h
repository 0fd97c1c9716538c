#pragma once
#include <AL/al.h>

#include <cstdint>
#include <list>

#include "engine/core/Lock.h"
#include "engine/core/SharedPtr.h"
#include "engine/sound/SoundFormatReader.h"
#include "engine/sound/SoundResource.h"

class cSoundManager;
struct cSoundVoice;

// One playing (or stopped) instance of a sound. It streams its PCM through a
// voice borrowed from the back end's pool, one second per buffer, and runs
// its fades on the sound thread's updates. Made and deleted only by the
// sound manager.
class cSoundSource {
public:
    enum State { kNew = 0, kFadingIn = 1, kPlaying = 2, kFadingOut = 4, kStopped = 5 };

    // Every public operation takes the source's own lock.
    void Play(float fadeIn);
    void Stop(float fade);
    void Update(float dt);
    void SetLoop(bool loop);
    void SetVolume(float volume);
    float GetVolume();
    void ApplyGain(float value);
    bool IsPlaying();
    bool IsStopped();
    void Pause();
    void Resume();
    // Seconds played: the samples before the current queue plus the voice's offset.
    float GetPosition();

    State GetState();
    bool IsPaused();
    bool IsMusic() const { return m_music; }
    bool HasVoice();
    int GetQueuedCount();
    float GetCurrentGain();
    cSoundFormatReader* GetReader() const { return m_reader; }
    // Identifies the sound this source plays (the resource, when it came from one).
    const void* GetSoundKey() const { return m_soundKey; }
    cSoundResource* GetResource() const { return m_resource.Get(); }

protected:
    friend class cSoundManager;
    // Holds a reference to the resource for as long as the source lives.
    cSoundSource(cSoundManager* manager, const cSoundHandle& sound, bool music);
    cSoundSource(cSoundManager* manager, cSoundFormatReader* reader, const void* soundKey, bool music);
    virtual ~cSoundSource();

    // The queue ran dry: the sound is over.
    virtual void OnStreamEnded();

private:
    void Start(float fadeIn);
    void AcquireVoice();
    void ReleaseVoice();
    void Refill(bool start);
    void FillBuffer(ALuint buffer);
    void GainDip(bool play);
    void StopLocked(float fade);

    // The voice-level part.
    int32_t m_queued = 0;
    cSoundVoice* m_voice = nullptr;
    float m_currentGain = 1.0f;
    cSoundFormatReader* m_reader = nullptr;
    cOwnedPtr<cSoundReadCursor> m_cursor;
    uint32_t m_samplePosition = 0;

    // The source's own part.
    cCriticalSection m_lock;
    cSoundManager* m_manager = nullptr;
    cSoundHandle m_resource;
    const void* m_soundKey = nullptr;
    State m_state = kNew;
    bool m_paused = false;
    float m_volume = 1.0f;
    bool m_music = false;
    float m_fadeRemaining = 0.0f;
    float m_fadeLength = 0.0f;

    // The manager's: the source's entry in its queue, under the list lock.
    std::list<cSoundSource*>::iterator m_queueEntry;
    bool m_inQueue = false;
};
