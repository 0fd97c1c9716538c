#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundfix/SoundFixtures.h"
#include "engine/sound/SoundImpl.h"

namespace soundtest {

constexpr int kRate = 44100;

using soundfix::Tone16;
inline std::string Bytes(const std::vector<int16_t>& samples) { return soundfix::Pcm16Bytes(samples); }

// Levels of a stretch of 16-bit samples.
int Peak(const std::vector<int16_t>& samples, size_t begin, size_t end);
double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end);
// Amplitude of one frequency in a stretch of mono samples at kRate (Goertzel).
double ToneAmplitude(const std::vector<int16_t>& samples, size_t begin, size_t end, double hertz);

// A manager made while this fixture lives renders into a mono 44.1 kHz
// loopback device (or finds no device); its updates are driven by hand on a
// clock that only Step moves, unless the sound thread is asked for, which
// then runs on the real clock.
class LoopbackSound {
public:
    explicit LoopbackSound(bool device = true, bool thread = false);
    ~LoopbackSound();

    // Mixes the next 'frames' samples of the device.
    std::vector<int16_t> Render(size_t frames);
    // Advances the clock by 'seconds' and runs one update of the manager.
    void Step(double seconds);
    // Steps of 0.2 s, each followed by 0.2 s of mixed output; returns all output.
    std::vector<int16_t> Play(double seconds);

    static double Now();

private:
    cSoundDeviceOptions m_previous;
};

} // namespace soundtest
