/*
 * Clamps float sound to 16-bit values, pairs it into left and right, and appends it to the
 * caller's buffer. Input already at the output rate goes straight through; other rates are first
 * gathered as a stereo block and then interpolated. Phase and last sample live in the converter,
 * so the blocks of one stream must come in order through one object.
 */
#include "engine/movie/PcmConverter.h"

#include <algorithm>
#include <cmath>

cPcmConverter::cPcmConverter(uint32_t channels, uint32_t rate) : m_channels(channels), m_rate(rate) {}

int16_t cPcmConverter::ToSample(float s) {
    const double value = std::floor(static_cast<double>(s) * 32767.0 + 0.5);
    // The negated comparison also catches NaN, which must not reach the cast below.
    if (!(value > -32768.0))
        return -32768;
    if (value > 32767.0)
        return 32767;
    return static_cast<int16_t>(value);
}

void cPcmConverter::Convert(const float* const* planes, size_t frames, std::vector<int16_t>& out) {
    // Resample reads the first and last sample of its block, so an empty block must stop here.
    if (m_channels == 0 || frames == 0)
        return;
    const float* left = planes[0];
    const float* right = m_channels > 1 ? planes[1] : planes[0];
    if (m_rate == kOutputRate) {
        out.reserve(out.size() + frames * 2);
        for (size_t i = 0; i < frames; ++i) {
            out.push_back(ToSample(left[i]));
            out.push_back(ToSample(right[i]));
        }
        return;
    }
    std::vector<int16_t> stereo;
    stereo.reserve(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        stereo.push_back(ToSample(left[i]));
        stereo.push_back(ToSample(right[i]));
    }
    Resample(stereo, out);
}

void cPcmConverter::Resample(const std::vector<int16_t>& stereo, std::vector<int16_t>& out) {
    // A rate below the slowest a movie may have is taken as that one, so a
    // block never becomes more than a few times its size.
    const double step = static_cast<double>(std::max(m_rate, kMinInputRate)) / kOutputRate;
    const size_t frames = stereo.size() / 2;
    // The first block has no predecessor; its own first sample stands in, so the sound does not
    // ramp up from zero.
    if (!m_haveLast) {
        m_last[0] = stereo[0];
        m_last[1] = stereo[1];
        m_haveLast = true;
    }
    // Input index -1 is the previous block's last sample, 0 .. frames - 1 this block's.
    auto sampleAt = [&](ptrdiff_t index, int channel) -> double {
        return index < 0 ? m_last[channel] : stereo[static_cast<size_t>(index) * 2 + channel];
    };
    // At 22050 Hz the step is 0.5: two frames with phase 0 give positions -1, -0.5, 0 and 0.5, and
    // the loop stops at 1.0, leaving phase 0. Stopping before the last sample keeps index + 1
    // inside the block.
    double position = m_phase - 1.0;
    while (position < static_cast<double>(frames) - 1.0) {
        const double base = std::floor(position);
        const double fraction = position - base;
        const auto index = static_cast<ptrdiff_t>(base);
        for (int channel = 0; channel < 2; ++channel) {
            const double a = sampleAt(index, channel);
            const double b = sampleAt(index + 1, channel);
            out.push_back(static_cast<int16_t>(std::lround(a + (b - a) * fraction)));
        }
        position += step;
    }
    m_phase = position - (static_cast<double>(frames) - 1.0);
    m_last[0] = stereo[(frames - 1) * 2];
    m_last[1] = stereo[(frames - 1) * 2 + 1];
}
