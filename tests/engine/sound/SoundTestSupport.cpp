/*
 * Level measurements over 16-bit samples, and a fixture that runs the sound manager without audio
 * hardware by mixing through an OpenAL Soft loopback device. The fixture swaps the manager's
 * device options and clock while it lives, so it has to exist before the manager opens its device.
 * Step moves the clock and runs an update, Render pulls mixed samples, and Play alternates the
 * two.
 */
#include "tests/engine/sound/SoundTestSupport.h"

#include <AL/alext.h>

#include <cmath>
#include <algorithm>
#include <cstring>

#include "engine/sound/SoundManager.h"

namespace soundtest {

namespace {
// Shared by all fixtures and not reset between them, so time carries on from one test to the next.
double g_now = 1000.0;

ALCdevice* OpenLoopback(std::vector<ALCint>& attributes) {
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    // Key and value pairs ended by 0. They must agree with Render, whose buffer holds one int16_t
    // per frame.
    attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                  ALC_FREQUENCY, kRate, 0};
    return device;
}

ALCdevice* OpenNothing(std::vector<ALCint>&) { return nullptr; }
} // namespace

// Samples widen to int before abs, so -32768 counts as 32768.
int Peak(const std::vector<int16_t>& samples, size_t begin, size_t end) {
    int peak = 0;
    for (size_t i = begin; i < end && i < samples.size(); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = begin; i < end && i < samples.size(); ++i, ++n)
        sum += static_cast<double>(samples[i]) * samples[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

double ToneAmplitude(const std::vector<int16_t>& samples, size_t begin, size_t end, double hertz) {
    end = std::min(end, samples.size());
    if (end <= begin)
        return 0.0;
    const double w = 2.0 * M_PI * hertz / kRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = begin; i < end; ++i) {
        const double s0 = samples[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A sine of amplitude A over N samples gives a magnitude near A * N / 2, hence the factor 2 /
    // N. Rounding can leave power slightly below zero, which sqrt would turn into NaN.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(end - begin);
}

LoopbackSound::LoopbackSound(bool device, bool thread) {
    cSoundDeviceOptions options;
    options.openDevice = device ? OpenLoopback : OpenNothing;
    options.startThread = thread;
    m_previous = cSoundImpl::SetDeviceOptions(options);
    cSoundManager::SetClock(thread ? nullptr : &LoopbackSound::Now);
}

LoopbackSound::~LoopbackSound() {
    cSoundImpl::SetDeviceOptions(m_previous);
    cSoundManager::SetClock(nullptr);
}

double LoopbackSound::Now() { return g_now; }

std::vector<int16_t> LoopbackSound::Render(size_t frames) {
    // Zero-filled, so without a device the caller still gets 'frames' samples of silence.
    std::vector<int16_t> out(frames);
    ALCdevice* device = cSoundManager::Instance()->GetImpl().GetDevice();
    if (device && frames)
        alcRenderSamplesSOFT(device, out.data(), static_cast<ALCsizei>(frames));
    return out;
}

void LoopbackSound::Step(double seconds) {
    g_now += seconds;
    cSoundManager::Instance()->GetImpl().RunTask();
}

std::vector<int16_t> LoopbackSound::Play(double seconds) {
    std::vector<int16_t> all;
    const size_t stepFrames = kRate / 5;
    // The margin absorbs the rounding error of adding 0.2 repeatedly: 3.6 s gives 18 steps, not
    // 19. A partial step is rounded up, so 0.5 s gives three.
    for (double t = 0.0; t < seconds - 1e-9; t += 0.2) {
        Step(0.2);
        std::vector<int16_t> part = Render(stepFrames);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace soundtest
