#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Event.h"
#include "engine/core/Lock.h"
#include "engine/core/Thread.h"

class cSoundFormatReader;

// One OpenAL source with its three streaming buffers, lent to a playing sound.
struct cSoundVoice {
    static constexpr int kBufferCount = 3;
    int32_t bufferCount = kBufferCount;
    int32_t format = 0;
    int32_t frequency = 0;
    ALuint source = 0;
    ALuint buffers[kBufferCount] = {};
    // One second of whole sample frames: what each refill reads. The PCM
    // passes through a staging block of the refilling thread on its way
    // into the AL buffer (which keeps its own copy), so a voice holds none.
    uint32_t bufferBytes = 0;
};

// How the back end reaches its output. The game uses the default device; tests
// open the loopback device, render its mix themselves and drive the updates
// without the thread.
struct cSoundDeviceOptions {
    // Opens the device and fills the context attributes (zero-terminated
    // pairs, or left empty for none); null means the default output device.
    ALCdevice* (*openDevice)(std::vector<ALCint>& contextAttributes) = nullptr;
    // False keeps the sound thread suspended; the owner then calls RunTask itself.
    bool startThread = true;
};

// The output device opened ahead of the back end, on a thread of its own:
// making the device's context sets up the mixer's buffers, tens of
// milliseconds that can pass while the window and its GL context are made.
// It opens as the device options say when it starts. The next back end made
// takes the device over (waiting for the open to end); one that no back end
// took is closed when this object goes. One head start at a time: a second
// one while the first is under way does nothing.
class cSoundDeviceHeadStart {
public:
    cSoundDeviceHeadStart();
    ~cSoundDeviceHeadStart();
    cSoundDeviceHeadStart(const cSoundDeviceHeadStart&) = delete;
    cSoundDeviceHeadStart& operator=(const cSoundDeviceHeadStart&) = delete;

    // False when no thread could be started: the back end then opens the
    // device itself, as without a head start.
    bool IsStarted() const { return m_started; }

private:
    bool m_started = false;
};

// The OpenAL back end: device, context, listener, the voice pool and the sound
// thread that runs the manager's update task about five times a second.
// The AL context is current for the whole process; both the main thread and
// the sound thread make AL calls, each under the lock of the source it
// serves. The lock order is the manager's (cSoundManager).
class cSoundImpl : public cThread {
public:
    static constexpr int kMaxVoices = 256;
    static constexpr int kStepMilliseconds = 200;

    // Options read by the next construction; the previous ones are returned.
    static cSoundDeviceOptions SetDeviceOptions(const cSoundDeviceOptions& options);
    static cSoundDeviceOptions GetDeviceOptions();

    cSoundImpl();
    ~cSoundImpl() override;

    bool IsDeviceOk() const { return m_deviceOk; }
    ALCdevice* GetDevice() const { return m_device; }

    void SetTask(const cDelegatePtr& task);
    // Resumes the thread unless the options keep it suspended.
    void Start();
    // One pass of the task, as the thread runs it.
    void RunTask();

    cSoundVoice* GetVoice(const cSoundFormatReader* reader);
    void ReturnVoice(cSoundVoice* voice);
    size_t GetFreeVoiceCount();

    void EnterListLock() { m_listLock.Enter(); }
    void LeaveListLock() { m_listLock.Leave(); }
    cCriticalSection& GetListLock() { return m_listLock; }

    // Log lines for a failed AL call.
    static void CheckAlError();

protected:
    bool Run() override;
    void OnStop() override;

private:
    void CheckAlcError();
    static cSoundVoice* NewVoice();
    static void DeleteVoice(cSoundVoice* voice);
    void FillVoicePool();

    bool m_deviceOk = false;
    bool m_startThread = true;
    cDelegatePtr m_task;
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    cCriticalSection m_listLock;
    cCriticalSection m_poolLock;
    std::vector<cSoundVoice*> m_pool;
    cEvent m_wake{false, false};
};
