#pragma once
#include <cstdint>
#include <string>

// Tiny Ogg Theora (+ Vorbis) movies written from numbers, for tests,
// benchmarks and fuzz seeds: four colour bars over a grey band in which a
// white square moves one step per frame, with a sine tone as the sound.
// The sample game's opening movie is drawn the same way: the two hosts
// walking in to their camp by the lake.
namespace moviefix {

struct Yuv {
    uint8_t y, u, v;
};

// The bars, left to right: black, white, red and blue, in studio range.
inline constexpr Yuv kBars[4] = {{16, 128, 128}, {235, 128, 128}, {81, 90, 240}, {41, 240, 110}};
inline constexpr Yuv kBand = {126, 128, 128};
inline constexpr Yuv kMarker = {235, 128, 128};
inline constexpr int kMarkerSide = 16;

enum class Pattern {
    kBars,     // colour bars over a band with the moving square
    kAlphaRamp, // luma 16, 80, 160, 235 in the four bars: an alpha movie
    kStory      // the hosts arrive at the lake camp (the sample movie)
};

struct MovieSpec {
    int width = 128;  // the picture; the coded frame is rounded up to 16
    int height = 96;
    int fps = 10;
    int frames = 20;  // 0: no video stream
    double audioSeconds = 2.0; // 0: no sound stream
    double toneHertz = 440.0;
    int audioRate = 44100;
    // Non-zero: the rate the sound's header claims instead, as a damaged
    // file would (the samples stay encoded at audioRate).
    long claimedAudioRate = 0;
    int channels = 2;
    Pattern pattern = Pattern::kBars;
    int quality = 63; // Theora quality 0..63
    int serial = 7000; // video serial; the sound takes the next number
};

// The left edge of the square in a frame.
int MarkerX(int frame, int width);

// The sample game's opening movie: 4 s of the story pattern with a soft tone.
MovieSpec StoryMovieSpec();
// Where the hosts stand in a story frame: the centre of each figure, in
// pixels of the picture (Mira from the left, Tomas from the right), and the
// tent's middle they walk towards.
struct StoryPlaces {
    int mira, tomas, tent;
};
StoryPlaces StoryPlacesAt(int frame, const MovieSpec& spec);
// The whole file, pages of both streams ordered by time; empty on failure.
std::string MakeMovie(const MovieSpec& spec);

} // namespace moviefix
