#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Sound files for tests, benchmarks and fuzz seeds, written from numbers
// rather than committed as opaque blobs.
namespace soundfix {

// Interleaved signed 16-bit samples of a sine, the same on every channel.
std::vector<int16_t> Tone16(int rate, int channels, double seconds, double hertz, double amplitude);
// Little-endian bytes of 16-bit samples.
std::string Pcm16Bytes(const std::vector<int16_t>& samples);

// What a WAVE file says about itself. The defaults are consistent; tests
// override single fields to make broken headers.
struct WavLayout {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int64_t blockAlign = -1;     // -1: channels * bits / 8
    int64_t avgBytesPerSec = -1; // -1: rate * block align
    uint32_t fmtSize = 16;       // 18 adds a zero extra-size field
    bool listChunk = false;      // an INFO list between "fmt " and "data"
    int64_t dataSize = -1;       // -1: the PCM's size
    int64_t riffSize = -1;       // -1: the file's size - 8
    const char* riffId = "RIFF";
    const char* formType = "WAVE";
};
std::string MakeWav(const WavLayout& layout, const std::string& pcm);

// Ogg Vorbis of interleaved 16-bit samples, encoded with libvorbisenc at a
// VBR quality (-0.1 .. 1.0); empty on failure. A fixed serial number gives
// the same bytes for the same input; links of a chained file need their own.
std::string EncodeOgg(const std::vector<int16_t>& samples, int channels, int rate, float quality, int serial = 1234);

} // namespace soundfix
