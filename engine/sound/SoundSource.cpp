/*
 * Plays one sound through an OpenAL source borrowed from the manager, keeping a queue of
 * one-second buffers filled with PCM from a reader. Play takes a voice, fills its buffers and
 * starts it; Update must then be called regularly, because it both moves the fades and refills the
 * buffers that have been played. When the reader has nothing more to give, the queue runs empty
 * and the source stops itself and returns the voice. The private helpers expect m_lock to be held,
 * and since ApplyGain takes it again beneath them, the lock must be re-entrant.
 */
#include "engine/sound/SoundSource.h"

#include <algorithm>

#include "engine/sound/SoundImpl.h"
#include "engine/sound/SoundManager.h"

namespace {
constexpr float kMinFade = 0.0001f;
} // namespace

cSoundSource::cSoundSource(cSoundManager* manager, cSoundFormatReader* reader, const void* soundKey, bool music)
    : m_reader(reader), m_manager(manager), m_soundKey(soundKey), m_music(music) {
    if (m_reader)
        m_cursor = m_reader->CreateCursor();
}

// An empty handle gives a null reader, and the source then has no cursor and nothing to play. The
// resource's address serves as the sound key.
cSoundSource::cSoundSource(cSoundManager* manager, const cSoundHandle& sound, bool music)
    : cSoundSource(manager, sound ? sound->GetReader() : nullptr, sound.Get(), music) {
    m_resource = sound;
}

cSoundSource::~cSoundSource() {
    {
        cScopedLock lock(m_lock);
        ReleaseVoice();
    }
    // m_lock is free again by now. The sound thread takes the list lock first and a source's lock
    // inside it, so calling the manager with m_lock held could deadlock.
    if (m_manager)
        m_manager->RemoveSource(this);
    // The cursor goes before the resource: the reader that made it belongs to the resource, which
    // may die with this reference.
    m_cursor.Reset();
    m_resource.Reset();
}

void cSoundSource::Play(float fadeIn) {
    cScopedLock lock(m_lock);
    StopLocked(0.0f);
    if (m_reader && m_cursor)
        m_reader->Rewind(*m_cursor);
    // Reset only after the stop, because releasing the old voice adds its played samples to this
    // count.
    m_samplePosition = 0;
    Start(fadeIn);
}

// The order matters. ApplyGain does nothing without a voice, and GainDip restores the gain that
// ApplyGain stored, so the voice is taken first and played last, with its buffers already queued.
void cSoundSource::Start(float fadeIn) {
    AcquireVoice();
    Refill(true);
    if (fadeIn > kMinFade) {
        ApplyGain(0.0f);
        m_fadeRemaining = m_fadeLength = fadeIn;
        m_state = kFadingIn;
    } else {
        ApplyGain(m_volume);
        m_state = kPlaying;
    }
    if (m_paused) {
        // Started while the application is inactive: the voice stays silent
        // until Resume plays it.
        return;
    }
    GainDip(true);
}

void cSoundSource::Stop(float fade) {
    cScopedLock lock(m_lock);
    StopLocked(fade);
}

// A source that is already fading out keeps its running fade, but a fade of zero cuts it short. A
// new or stopped source has nothing to fade and falls through to the end, where a new one becomes
// stopped.
void cSoundSource::StopLocked(float fade) {
    if (fade > kMinFade) {
        if (m_state == kPlaying) {
            m_state = kFadingOut;
            m_fadeRemaining = m_fadeLength = fade;
            return;
        }
        if (m_state == kFadingIn) {
            // The level goes down from where the fade-in had brought it.
            const float reached = m_fadeLength > 0.0f ? 1.0f - m_fadeRemaining / m_fadeLength : 1.0f;
            m_state = kFadingOut;
            // With 0.5 s left of a 2 s fade-in, reached is 0.75. A 4 s fade-out then starts with 3
            // s remaining, which is 3/4 of the volume, so the level carries on without a jump.
            m_fadeRemaining = fade * reached;
            m_fadeLength = fade;
            return;
        }
        if (m_state == kFadingOut)
            return;
    }
    if (m_state != kStopped) {
        m_state = kStopped;
        GainDip(false);
        ReleaseVoice();
    }
}

void cSoundSource::OnStreamEnded() { StopLocked(0.0f); }

void cSoundSource::Update(float dt) {
    cScopedLock lock(m_lock);
    // A paused source neither fades nor refills; the fade time that is left waits for Resume.
    if (m_paused)
        return;
    switch (m_state) {
    case kFadingIn:
        if (m_fadeRemaining > 0.0f) {
            m_fadeRemaining -= dt;
            // At volume 0.8 with 0.5 s left of a 2 s fade, the value is 0.8 * 1.5 / 2 = 0.6. The
            // first update that finds no time left sets the exact volume and kPlaying.
            ApplyGain(std::clamp(m_volume * (m_fadeLength - m_fadeRemaining) / m_fadeLength, 0.0f, 1.0f));
        } else {
            ApplyGain(m_volume);
            m_state = kPlaying;
            m_fadeRemaining = 0.0f;
        }
        if (m_reader) {
            const uint64_t total = m_reader->GetTotalSamples();
            if (total != 0)
                m_samplePosition = static_cast<uint32_t>(m_samplePosition % total);
        }
        Refill(false);
        break;
    case kPlaying:
        Refill(false);
        break;
    case kFadingOut:
        if (m_fadeRemaining > 0.0f) {
            m_fadeRemaining -= dt;
            ApplyGain(std::clamp(m_volume * m_fadeRemaining / m_fadeLength, 0.0f, 1.0f));
            Refill(false);
        } else {
            m_fadeRemaining = 0.0f;
            // The update that uses up the fade brings the gain to 0; the one after it comes here
            // and stops the source.
            StopLocked(0.0f);
        }
        break;
    default:
        break;
    }
}

// The flag lives in the cursor and counts from the next read on; buffers already queued are not
// changed.
void cSoundSource::SetLoop(bool loop) {
    cScopedLock lock(m_lock);
    if (m_cursor)
        m_cursor->loop = loop;
}

void cSoundSource::SetVolume(float volume) {
    cScopedLock lock(m_lock);
    m_volume = volume;
    // During a fade only the stored volume changes, and the next update scales it by the fade's
    // progress. Setting the gain here would make the level jump.
    if (m_state != kFadingIn && m_state != kFadingOut)
        ApplyGain(m_volume);
}

float cSoundSource::GetVolume() {
    cScopedLock lock(m_lock);
    return m_volume;
}

void cSoundSource::ApplyGain(float value) {
    cScopedLock lock(m_lock);
    // Music and effects have separate channel volumes: a channel at 0.5 and a value of 0.8 give a
    // gain of 0.4.
    const float channel = m_manager ? m_manager->GetChannelVolume(m_music) : 1.0f;
    const float gain = channel * value;
    if (m_voice) {
        m_currentGain = gain;
        alSourcef(m_voice->source, AL_GAIN, gain);
    }
}

bool cSoundSource::IsPlaying() {
    cScopedLock lock(m_lock);
    return m_state == kFadingIn || m_state == kPlaying || m_state == kFadingOut;
}

bool cSoundSource::IsStopped() {
    cScopedLock lock(m_lock);
    return m_state == kStopped;
}

cSoundSource::State cSoundSource::GetState() {
    cScopedLock lock(m_lock);
    return m_state;
}

bool cSoundSource::IsPaused() {
    cScopedLock lock(m_lock);
    return m_paused;
}

bool cSoundSource::HasVoice() {
    cScopedLock lock(m_lock);
    return m_voice != nullptr;
}

int cSoundSource::GetQueuedCount() {
    cScopedLock lock(m_lock);
    return m_queued;
}

float cSoundSource::GetCurrentGain() {
    cScopedLock lock(m_lock);
    return m_currentGain;
}

void cSoundSource::Pause() {
    cScopedLock lock(m_lock);
    if (m_paused)
        return;
    GainDip(false);
    m_paused = true;
}

void cSoundSource::Resume() {
    cScopedLock lock(m_lock);
    if (!m_paused)
        return;
    if (m_state == kFadingIn || m_state == kPlaying || m_state == kFadingOut)
        GainDip(true);
    m_paused = false;
}

float cSoundSource::GetPosition() {
    cScopedLock lock(m_lock);
    if (!m_reader || m_reader->GetFormat()->samplesPerSec == 0)
        return 0.0f;
    uint64_t samples = m_samplePosition;
    if (m_voice) {
        ALint offset = 0;
        alGetSourcei(m_voice->source, AL_SAMPLE_OFFSET, &offset);
        // The offset includes played buffers that are still queued. At 44100 Hz, 44100 samples
        // counted earlier plus an offset of 22050 make 1.5 s.
        samples += static_cast<uint64_t>(std::max(offset, 0));
    }
    return static_cast<float>(static_cast<double>(samples) / m_reader->GetFormat()->samplesPerSec);
}

// The voice starts or pauses while its gain is 0, and m_currentGain is put back afterwards, so the
// switch itself is silent.
void cSoundSource::GainDip(bool play) {
    if (!m_voice)
        return;
    alSourcef(m_voice->source, AL_GAIN, 0.0f);
    if (play)
        alSourcePlay(m_voice->source);
    else
        alSourcePause(m_voice->source);
    alSourcef(m_voice->source, AL_GAIN, m_currentGain);
}

void cSoundSource::AcquireVoice() {
    ReleaseVoice();
    m_queued = 0;
    m_voice = m_manager ? m_manager->GetImpl().GetVoice(m_reader) : nullptr;
}

void cSoundSource::ReleaseVoice() {
    if (!m_voice)
        return;
    const ALuint source = m_voice->source;
    ALint state = AL_STOPPED;
    ALint processed = 0;
    ALint offset = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    // The offset of a source that is still under way counts from the start
    // of its queue, processed buffers included; a source that has run out
    // reports 0, and each processed buffer then counts as one second.
    if (state == AL_PLAYING || state == AL_PAUSED)
        m_samplePosition += static_cast<uint32_t>(std::max(offset, 0));
    else
        m_samplePosition += static_cast<uint32_t>(m_voice->frequency) * static_cast<uint32_t>(std::max(processed, 0));
    // The offset had to be read before this, since stopping resets it. The source must be stopped
    // before its queue can be detached, and detaching frees the buffers for the voice's next user.
    alSourceStop(source);
    alSourceRewind(source);
    alSourcei(source, AL_BUFFER, 0);
    // Drops any error left by the calls above, so that a later check does not report it.
    alGetError();
    if (m_manager)
        m_manager->GetImpl().ReturnVoice(m_voice);
    m_voice = nullptr;
    m_queued = 0;
}

void cSoundSource::Refill(bool start) {
    if (!m_voice) {
        OnStreamEnded();
        return;
    }
    const ALuint source = m_voice->source;
    if (start) {
        if (m_reader && m_cursor)
            m_reader->Seek(*m_cursor, m_samplePosition);
        for (ALuint buffer : m_voice->buffers)
            FillBuffer(buffer);
        return;
    }
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // More played buffers than the voice owns cannot be a real count, so nothing is unqueued on
    // the strength of it.
    if (processed > cSoundVoice::kBufferCount)
        return;
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        // Buffers leave the queue in the order they were played and rejoin its end with new data.
        // Their second moves from the voice's offset into m_samplePosition, which keeps
        // GetPosition steady.
        alSourceUnqueueBuffers(source, 1, &buffer);
        FillBuffer(buffer);
        m_samplePosition += static_cast<uint32_t>(m_voice->frequency);
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
        GainDip(true); // a starved stream restarts
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    m_queued = queued;
    // By default this releases the voice, so nothing after it may use m_voice.
    if (m_queued < 1)
        OnStreamEnded();
}

void cSoundSource::FillBuffer(ALuint buffer) {
    int index = -1;
    for (int i = 0; i < cSoundVoice::kBufferCount; ++i)
        if (m_voice->buffers[i] == buffer)
            index = i;
    if (index < 0 || !m_reader || !m_cursor)
        return;
    // Refills run on the main thread and the sound thread, each with a
    // block of its own that grows to the largest second it has read.
    thread_local std::vector<uint8_t> memory;
    if (memory.size() < m_voice->bufferBytes)
        memory.resize(m_voice->bufferBytes);
    const size_t got = m_reader->Read(*m_cursor, memory.data(), m_voice->bufferBytes);
    // An empty read leaves the buffer off the queue. The queue then shrinks until Refill finds it
    // empty and ends the sound.
    if (got == 0)
        return;
    // Clears any older error, so the checks below see only what these calls raise.
    alGetError();
    alBufferData(buffer, m_voice->format, memory.data(), static_cast<ALsizei>(got), m_voice->frequency);
    cSoundImpl::CheckAlError();
    alSourceQueueBuffers(m_voice->source, 1, &buffer);
    cSoundImpl::CheckAlError();
    ++m_queued;
}
