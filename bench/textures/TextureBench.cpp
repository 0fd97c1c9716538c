// Image decoding speed. PNG: our reader against libpng's own decode of the
// same file into the same kind of buffer, alternating in one loop, so
// "ratio" (ours / baseline) is taken under one load (target: at most 1.2).
// DXT and PVRTC: pixels decoded per second (items_per_second).
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/image/DxtCodec.h"
#include "engine/core/Log.h"
#include "engine/image/PngReader.h"
#include "engine/image/Pvrtc.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr uint32_t kSide = 512;

// A 512 x 512 picture with alpha: smooth gradients with some detail, the kind
// of content game textures have.
const std::string& PngFile() {
    static const std::string bytes = [] {
        cImage image;
        image.Allocate(kSide, kSide, kPixelA8R8G8B8);
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) {
                uint8_t* p = image.Row(y) + x * 4;
                p[0] = static_cast<uint8_t>(x / 2);
                p[1] = static_cast<uint8_t>(y / 2);
                p[2] = static_cast<uint8_t>((x * y) >> 10);
                p[3] = static_cast<uint8_t>(((x / 16 + y / 16) & 1) ? 255 : 128);
            }
        return texfix::WritePng(image, 0);
    }();
    return bytes;
}

bool DecodeWithLibpng(const std::string& file, std::vector<uint8_t>& out) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    out.assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;
}

void BM_PngLoad_Ratio(benchmark::State& state) {
    const std::string& file = PngFile();
    double baseline = 0.0, ours = 0.0;
    std::vector<uint8_t> plain;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool a = DecodeWithLibpng(file, plain);
        const auto t1 = Clock::now();
        cImage image;
        const bool b = ReadPngImage(cByteSpan(reinterpret_cast<const uint8_t*>(file.data()), file.size()), image);
        const auto t2 = Clock::now();
        if (!a || !b || image.pixels != plain) {
            state.SkipWithError("the two decodes disagree");
            break;
        }
        baseline += Seconds(t0, t1);
        ours += Seconds(t1, t2);
    }
    state.counters["ratio"] = baseline > 0.0 ? ours / baseline : 0.0;
    state.counters["libpng_ms"] = baseline * 1e3 / static_cast<double>(state.iterations());
    state.counters["reader_ms"] = ours * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PngLoad_Ratio)->Unit(benchmark::kMillisecond);

// Blocks of random bytes decode like any others: every path of the decoder is taken.
std::vector<uint8_t> RandomBytes(size_t n) {
    std::mt19937 random(1234);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

void BM_DxtDecode(benchmark::State& state) {
    const int format = static_cast<int>(state.range(0));
    cImage blocks;
    blocks.Allocate(kSide, kSide, format);
    blocks.pixels = RandomBytes(blocks.pixels.size());
    cImage out;
    for (auto _ : state) {
        DecodeDxtImage(blocks, out);
        benchmark::DoNotOptimize(out.pixels.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
    state.SetLabel(PixelFormatName(format));
}
BENCHMARK(BM_DxtDecode)->Arg(kPixelDXT1)->Arg(kPixelDXT3)->Arg(kPixelDXT5)->Unit(benchmark::kMillisecond);

void BM_Dxt3Encode(benchmark::State& state) {
    cImage image;
    image.Allocate(kSide, kSide, kPixelA8R8G8B8);
    image.pixels = RandomBytes(image.pixels.size());
    cImage out;
    for (auto _ : state) {
        EncodeDxt3Image(image, out);
        benchmark::DoNotOptimize(out.pixels.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_Dxt3Encode)->Unit(benchmark::kMillisecond);

void BM_PvrtcDecode(benchmark::State& state) {
    const bool twoBit = state.range(0) == 2;
    const std::vector<uint8_t> level = RandomBytes(PvrtcLevelSize(kSide, kSide, twoBit));
    std::vector<uint8_t> rgba(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        DecompressPvrtc(level.data(), level.size(), twoBit, kSide, kSide, true, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
    state.SetLabel(twoBit ? "2 bits per pixel" : "4 bits per pixel");
}
BENCHMARK(BM_PvrtcDecode)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
