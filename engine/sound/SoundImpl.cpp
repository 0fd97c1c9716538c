/*
 * Opens the OpenAL output, keeps a pool of voices to lend to sounds and runs the manager's task on
 * a thread. The device comes from a head start, whose future is handed over under a mutex, or from
 * a direct open in the constructor. Once a context exists the pool is filled; GetVoice takes a
 * voice out and ReturnVoice puts it back, both under the pool lock. Teardown runs in the order
 * thread, voices, context, device.
 */
#include "engine/sound/SoundImpl.h"

#include <future>
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/sound/SoundFormatReader.h"
#include "engine/sound/SoundManager.h"

namespace {

std::mutex g_optionsMutex;
cSoundDeviceOptions g_options;

// Error lines name the back end's header, as all its reports do.
constexpr const char* kSourceFile = "SoundImpl.h";

struct sOpenedDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

// The device as the options say, with its context (none when the context
// could not be made; the device's error then tells why).
sOpenedDevice OpenDevice(const cSoundDeviceOptions& options) {
    sOpenedDevice opened;
    std::vector<ALCint> attributes;
    opened.device = options.openDevice ? options.openDevice(attributes) : alcOpenDevice(nullptr);
    if (!opened.device)
        return opened;
    if (!attributes.empty() && attributes.back() != 0)
        attributes.push_back(0);
    opened.context = alcCreateContext(opened.device, attributes.empty() ? nullptr : attributes.data());
    return opened;
}

// The context goes first because OpenAL refuses to close a device that still has one. Either
// member may be null after a failed open.
void CloseDevice(const sOpenedDevice& opened) {
    if (opened.context)
        alcDestroyContext(opened.context);
    if (opened.device)
        alcCloseDevice(opened.device);
}

// The head start under way, until a back end or its owner takes it.
std::mutex g_headStartMutex;
std::future<sOpenedDevice> g_headStart;

// Moving the future out leaves the global one invalid, so of two takers only one gets the device.
// The wait for the result happens in the caller, after the lock is released.
std::future<sOpenedDevice> TakeHeadStart() {
    std::lock_guard<std::mutex> lock(g_headStartMutex);
    return std::move(g_headStart);
}

} // namespace

cSoundDeviceHeadStart::cSoundDeviceHeadStart() {
    const cSoundDeviceOptions options = cSoundImpl::GetDeviceOptions();
    std::lock_guard<std::mutex> lock(g_headStartMutex);
    // m_started stays false here, so this object's destructor leaves the device of the earlier
    // head start alone.
    if (g_headStart.valid())
        return;
    try {
        // The async policy forces a real thread; a deferred call would open the device only at
        // get(). The options are captured by value because the constructor may return before the
        // open ends.
        g_headStart = std::async(std::launch::async, [options] { return OpenDevice(options); });
        m_started = true;
    } catch (const std::system_error&) {
        // No thread to spare: the back end opens the device when it is made.
    }
}

cSoundDeviceHeadStart::~cSoundDeviceHeadStart() {
    if (!m_started)
        return;
    std::future<sOpenedDevice> pending = TakeHeadStart();
    // An invalid future means a back end already owns the device. Otherwise get() waits for the
    // open to end, so the device is not left behind.
    if (pending.valid())
        CloseDevice(pending.get());
}

cSoundDeviceOptions cSoundImpl::SetDeviceOptions(const cSoundDeviceOptions& options) {
    std::lock_guard<std::mutex> lock(g_optionsMutex);
    cSoundDeviceOptions previous = g_options;
    g_options = options;
    return previous;
}

cSoundDeviceOptions cSoundImpl::GetDeviceOptions() {
    std::lock_guard<std::mutex> lock(g_optionsMutex);
    return g_options;
}

cSoundImpl::cSoundImpl() {
    const cSoundDeviceOptions options = GetDeviceOptions();
    m_startThread = options.startThread;

    std::future<sOpenedDevice> headStart = TakeHeadStart();
    const sOpenedDevice opened = headStart.valid() ? headStart.get() : OpenDevice(options);
    m_device = opened.device;
    if (!m_device) {
        // Without a device there is nothing to make a context on: the game
        // runs silently and this is the only line that says so.
        cLog::Instance()->Report(cLog::kError, kSourceFile, __LINE__,
                                 "cSoundImpl: Error!! Unable Initialize sound device!");
        return;
    }
    m_deviceOk = true;
    m_context = opened.context;
    CheckAlcError();
    alcMakeContextCurrent(m_context);
    CheckAlcError();

    alListenerf(AL_GAIN, 1.0f);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);

    // Without a context the pool stays empty, so GetVoice returns null even though m_deviceOk is
    // true.
    if (m_context)
        FillVoicePool();
}

cSoundImpl::~cSoundImpl() {
    // The thread must end before the pool and the context it may be using are taken apart.
    Stop();
    {
        cScopedLock lock(m_poolLock);
        // AL calls act on the current context, so the voices are deleted while it still exists.
        // Only voices in the pool are reached: a lent one has to be returned before this point.
        for (cSoundVoice* voice : m_pool)
            DeleteVoice(voice);
        m_pool.clear();
    }
    if (m_device) {
        // Another context may have been made current since; that one is left in place.
        if (alcGetCurrentContext() == m_context)
            alcMakeContextCurrent(nullptr);
        if (m_context)
            alcDestroyContext(m_context);
        alcCloseDevice(m_device);
    }
    m_task.Release();
}

void cSoundImpl::SetTask(const cDelegatePtr& task) { m_task = task; }

void cSoundImpl::Start() {
    if (m_startThread)
        Resume();
}

void cSoundImpl::RunTask() {
    // The manager calls Start from its own constructor, so a pass can come early; one made while
    // the manager does not report itself created does nothing.
    if (cSoundManager::IsCreated() && m_task)
        m_task->Invoke(0);
}

bool cSoundImpl::Run() {
    RunTask();
    // Waiting on the event instead of sleeping lets Stop end the wait at once.
    m_wake.Wait(kStepMilliseconds);
    return true;
}

void cSoundImpl::OnStop() { m_wake.Set(); }

void cSoundImpl::CheckAlcError() {
    // Reading the error also clears it, so calling this after each step ties a report to that
    // step.
    const ALCenum error = alcGetError(m_device);
    if (error != ALC_NO_ERROR) {
        const ALCchar* text = alcGetString(m_device, error);
        cLog::Instance()->Report(cLog::kError, kSourceFile, __LINE__, "OpenALC error: %s\n", text ? text : "");
    }
}

void cSoundImpl::CheckAlError() {
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        const ALchar* text = alGetString(error);
        cLog::Instance()->Report(cLog::kError, kSourceFile, __LINE__, "OpenAL error 0x%x (%d): %s\n",
                                 static_cast<unsigned>(error), static_cast<int>(error), text ? text : "");
    }
}

cSoundVoice* cSoundImpl::NewVoice() {
    // Drops any error left by earlier calls, so that the check below judges alGenSources alone.
    alGetError();
    auto* voice = new cSoundVoice();
    alGenSources(1, &voice->source);
    if (alGetError() != AL_NO_ERROR) {
        delete voice;
        return nullptr;
    }
    alGenBuffers(cSoundVoice::kBufferCount, voice->buffers);
    if (alGetError() != AL_NO_ERROR) {
        // A voice is whole or not made at all: when the buffers fail, the source is given back
        // too.
        alDeleteSources(1, &voice->source);
        alGetError();
        delete voice;
        return nullptr;
    }
    return voice;
}

void cSoundImpl::DeleteVoice(cSoundVoice* voice) {
    if (!voice)
        return;
    if (alIsSource(voice->source)) {
        // Stopping marks all queued buffers as processed, and only processed buffers can be
        // unqueued. Buffers still attached to a source cannot be deleted, hence the order: stop,
        // unqueue, delete source, delete buffers.
        alSourceStop(voice->source);
        ALint queued = 0;
        alGetSourcei(voice->source, AL_BUFFERS_QUEUED, &queued);
        for (ALint i = 0; i < queued; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(voice->source, 1, &buffer);
        }
        alDeleteSources(1, &voice->source);
    }
    alDeleteBuffers(cSoundVoice::kBufferCount, voice->buffers);
    alGetError();
    delete voice;
}

void cSoundImpl::FillVoicePool() {
    cScopedLock lock(m_poolLock);
    while (m_pool.size() < static_cast<size_t>(kMaxVoices)) {
        cSoundVoice* voice = NewVoice();
        // Running out of sources is no error: if the 201st voice fails, the pool simply holds 200.
        if (!voice)
            break;
        m_pool.push_back(voice);
    }
}

cSoundVoice* cSoundImpl::GetVoice(const cSoundFormatReader* reader) {
    // Checked before the pool is touched, so a rejected reader never takes a voice out.
    if (!reader || !IsPlayableFormat(*reader->GetFormat()))
        return nullptr;
    cSoundVoice* voice = nullptr;
    {
        cScopedLock lock(m_poolLock);
        if (!m_deviceOk || m_pool.empty())
            return nullptr;
        voice = m_pool.back();
        m_pool.pop_back();
    }
    const cSoundFormat& format = *reader->GetFormat();
    // Anything but 2 channels counts as mono and anything but 16 bits as 8, so these choices rely
    // on the format check above.
    if (format.channels == 2)
        voice->format = format.bitsPerSample == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
    else
        voice->format = format.bitsPerSample == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
    voice->frequency = static_cast<int32_t>(format.samplesPerSec);
    alSourcef(voice->source, AL_PITCH, 1.0f);
    alSource3f(voice->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(voice->source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    // A zero position relative to the listener keeps the sound centred wherever the listener is.
    alSourcei(voice->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alGetError();
    // One second of whole sample frames, computed from the format rather
    // than taken from its byte-rate field.
    const size_t frame = static_cast<size_t>(format.channels) * (format.bitsPerSample / 8u);
    const size_t second = static_cast<size_t>(format.samplesPerSec) * frame;
    // For 44100 Hz, 2 channels and 16 bits, a frame is 4 bytes and a second 176400, so the three
    // buffers hold three seconds.
    voice->bufferBytes = static_cast<uint32_t>(second);
    return voice;
}

// Neither this nor GetVoice stops the source or empties its queue; that is left to whoever returns
// the voice. Returning one twice would lend it to two sounds.
void cSoundImpl::ReturnVoice(cSoundVoice* voice) {
    if (!voice)
        return;
    cScopedLock lock(m_poolLock);
    m_pool.push_back(voice);
}

size_t cSoundImpl::GetFreeVoiceCount() {
    cScopedLock lock(m_poolLock);
    return m_pool.size();
}
