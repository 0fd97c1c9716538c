#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Turns a movie's decoded sound into the one format the movie's reader
// delivers: 16-bit stereo at 44100 samples per second. Mono is doubled,
// channels past the second are dropped, and other rates are resampled by
// linear interpolation that carries its phase from one block to the next.
class cPcmConverter {
public:
    static constexpr uint32_t kOutputRate = 44100;
    static constexpr uint32_t kOutputBlock = 4; // bytes per stereo sample
    // The rates a movie's sound may have: those sound cards play. Slower
    // ones would have each frame read become thousands written.
    static constexpr uint32_t kMinInputRate = 8000;
    static constexpr uint32_t kMaxInputRate = 192000;

    cPcmConverter(uint32_t channels, uint32_t rate);

    // Appends the stereo samples of 'frames' input frames (channel-major
    // planes of floats, as the Vorbis decoder gives them) to 'out'.
    void Convert(const float* const* planes, size_t frames, std::vector<int16_t>& out);

    // floor(s x 32767 + 0.5), clamped to the 16-bit range.
    static int16_t ToSample(float s);

private:
    void Resample(const std::vector<int16_t>& stereo, std::vector<int16_t>& out);

    uint32_t m_channels;
    uint32_t m_rate;
    // Where the next output sample lies, in input samples counted from the
    // last sample of the previous block (which is kept in m_last).
    double m_phase = 0.0;
    int16_t m_last[2] = {0, 0};
    bool m_haveLast = false;
};
