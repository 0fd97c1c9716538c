#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/movie/MovieColor.h"
#include "tools/moviefix/MovieFixtures.h"

namespace movietest {

// A frame target in memory: 32-bit ARGB, starting as opaque magenta so an
// untouched pixel shows.
class MemoryTarget : public cFrameTarget {
public:
    MemoryTarget(uint32_t width, uint32_t height, uint32_t fill = 0xFFFF00FFu)
        : width(width), height(height), pixels(size_t(width) * height, fill) {}
    Bits Lock() override {
        ++locks;
        return {reinterpret_cast<uint8_t*>(pixels.data()), static_cast<int32_t>(width * 4), width, height};
    }
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }

    uint32_t width, height;
    std::vector<uint32_t> pixels;
    int locks = 0;
};

inline int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// The sample-sized movie of the fixtures: 20 frames at 10 per second, 128 x 96, 2 s of 440 Hz.
inline const std::string& StandardMovie() {
    static const std::string movie = moviefix::MakeMovie(moviefix::MovieSpec());
    return movie;
}

inline const std::string& AlphaMovie() {
    static const std::string movie = [] {
        moviefix::MovieSpec spec;
        spec.pattern = moviefix::Pattern::kAlphaRamp;
        spec.audioSeconds = 0.0;
        return moviefix::MakeMovie(spec);
    }();
    return movie;
}

} // namespace movietest
