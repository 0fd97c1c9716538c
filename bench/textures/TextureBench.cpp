// Image loading. PNG: the file's bytes to a texture whose pixels are on the
// device, against libpng's own decode of the same file and one glTexImage2D
// of its pixels. DXT and PVRTC: pixels decoded per second (items_per_second).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/HiddenDevice.h"
#include "bench/support/Ratio.h"
#include "engine/core/MemoryStream.h"
#include "engine/image/DxtCodec.h"
#include "engine/core/Log.h"
#include "engine/image/PngReader.h"
#include "engine/image/Pvrtc.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/TextureFromImage.h"
#include "platform/gfx/GfxDevice.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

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

// The baseline: libpng's own decode into a buffer, and one glTexImage2D of
// those pixels into a new texture object.
bool DecodeAndUploadWithLibpng(const std::string& file, std::vector<uint8_t>& pixels, GLuint& name) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return false;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
                 GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    return true;
}

// What a caller pays: the file's bytes (as a resource read hands them over)
// to a texture whose pixels are on the device.
std::unique_ptr<cDirectXTexture> LoadTexture(const std::string& file) {
    cMemoryStream stream(file.data(), static_cast<uint32_t>(file.size()));
    std::unique_ptr<cDirectXTexture> texture(CreateTextureFromImage(stream, 0, true));
    texture->Preload();
    return texture;
}

// The upload of both sides, read back, holds the file's pixels.
bool SameUpload(const std::string& file) {
    std::vector<uint8_t> plain, mine(kSide * kSide * 4), theirs(kSide * kSide * 4);
    GLuint name = 0;
    if (!DecodeAndUploadWithLibpng(file, plain, name))
        return false;
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, theirs.data());
    glDeleteTextures(1, &name);
    auto texture = LoadTexture(file);
    glBindTexture(GL_TEXTURE_2D, 0);
    texture->Bind(0);
    texture->Preload();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mine.data());
    return texture->GetLevelWidth() == kSide && mine == theirs && theirs == plain;
}

void BM_PngLoad_Ratio(benchmark::State& state) {
    cGfxDevice* device = bench::HiddenDevice()->GetDevice();
    device->MakeCurrent();
    const std::string& file = PngFile();
    if (!SameUpload(file)) {
        state.SkipWithError("the two loads disagree");
        return;
    }
    std::vector<uint8_t> pixels;
    bench::RunRatio(
        state, "png: bytes to uploaded texture vs libpng + glTexImage2D", 1.2, 4,
        [&] {
            LoadTexture(file);
            // Textures go at the next scene start; the baseline deletes its own at once.
            device->BeginScene();
            device->EndScene();
        },
        [&] {
            GLuint name = 0;
            DecodeAndUploadWithLibpng(file, pixels, name);
            glDeleteTextures(1, &name);
        });
    device->InvalidateGlState();
}
BENCHMARK(BM_PngLoad_Ratio)->Iterations(31)->Unit(benchmark::kMillisecond);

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
