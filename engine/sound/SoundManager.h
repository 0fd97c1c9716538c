#pragma once
#include <list>

#include "engine/core/Lock.h"
#include "engine/core/Singleton.h"
#include "engine/sound/SoundImpl.h"
#include "engine/sound/SoundResource.h"

class cSoundFormatReader;
class cSoundSource;

// Owns the two channels (effects and music) with their volumes, the sources
// and the OpenAL back end whose thread runs UpdateTask.
//
// Threads: the main thread makes, plays and releases sources and calls the
// volume and activation listeners; the sound thread runs UpdateTask about
// five times a second. The back end's list lock guards both queues and is
// held while sources are updated, added, removed, paused and re-volumed.
// Locks nest as list lock, then a source's lock, then a reader's lock, then
// the volume lock or the voice pool's lock. None of them is ever held while
// the resource manager's lock is taken: sounds from packs are in memory
// (see cSoundResource), and a source is deleted after it has left the
// queues, outside the list lock, because its release takes that lock.
class cSoundManager : public Singletone<cSoundManager> {
public:
    // Seconds of the clock UpdateTask measures its steps with.
    using ClockFunction = double (*)();
    // The clock used by managers made from now on; null restores the default.
    static void SetClock(ClockFunction clock);

    // A new source of the sound on the music channel (streamed) or the
    // effects channel; null for an empty handle or a sound without a reader.
    // The caller gives it back with ReleaseSource.
    cSoundSource* CreateSource(const cSoundHandle& sound, bool streamed);
    // The same for a reader that is no resource. The key names the sound for
    // the player's comparisons.
    cSoundSource* CreateSourceForReader(cSoundFormatReader* reader, const void* soundKey, bool streamed);
    // Deletes the source (it removes itself from its queue).
    void ReleaseSource(cSoundSource* source);
    bool RemoveSource(cSoundSource* source);

    void SetEffectVolume(int percent);
    void SetMusicVolume(int percent);
    float GetChannelVolume(bool music);

    void UpdateTask();
    void OnActivate(bool active);
    void OnSoundVolumeOption(float value);
    void OnMusicVolumeOption(float value);
    float GetSoundVolumeOption();
    float GetMusicVolumeOption();

    // The option value (0..1) as a whole percent, rounded, so that a value
    // saved as "%f" reads back as the percent it was saved from. Values
    // outside 0..1 are clamped; NaN gives the default volume.
    static int VolumePercent(float value);
    static constexpr float kDefaultVolume = 0.7f;

    cSoundImpl& GetImpl() { return m_impl; }
    bool IsDeviceOk() const { return m_impl.IsDeviceOk(); }
    size_t GetSourceCount();

private:
    friend class Singletone<cSoundManager>;
    cSoundManager();
    ~cSoundManager() override;
    void AddSource(cSoundSource* source, bool streamed);
    // Takes the source off its queue; false when it is on none.
    bool Unqueue(cSoundSource* source);

    double m_lastUpdate = 0.0;
    // Lists, in start order: each source keeps its own entry, so taking one
    // off costs the same however many others there are.
    std::list<cSoundSource*> m_effectSources;
    std::list<cSoundSource*> m_musicSources;
    cSoundImpl m_impl;
    cCriticalSection m_volumeLock;
    float m_effectVolume = 1.0f;
    float m_musicVolume = 1.0f;
    float m_lastEffectOption = 0.7f;
    float m_lastMusicOption = 0.7f;
    ClockFunction m_clock = nullptr;
    cDelegatePtr m_activationListener;
    // Guarded by the list lock; sources made while inactive start paused.
    bool m_active = true;
};

// Registers the "sound" resource type, its extensions and the readers.
void RegisterSoundResourceType();
