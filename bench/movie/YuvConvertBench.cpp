// Colour conversion of one 1024 x 768 movie frame (4:2:0) into 32-bit ARGB:
// the movie player's table-driven conversion against a plain loop that
// computes the same integer formulas per pixel, and against libtheora's own
// decode of that frame (the work the conversion follows every frame).
//
// BM_ConvertOverPlainLoop and BM_ConvertOverTheoraDecode report the median
// ratio of alternating rounds.
#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/Ratio.h"
#include "engine/movie/MovieColor.h"
#include "tools/moviefix/MovieFixtures.h"

namespace {

// Makes a one-frame movie at run time, unpacks its Ogg pages down to the first picture packet and
// decodes that with libtheora. The decoded planes are copied once into tightly packed memory,
// which both conversions read, each writing to an output of its own. The benchmarks share one
// Bench, built on first use. Before the ratio over the plain loop is taken, the two outputs must
// match pixel for pixel.
constexpr uint32_t kWidth = 1024;
// Both sizes are multiples of 16, Theora's macroblock size, so the coded frame carries no padding
// round the picture. Both are even too, so the halved chroma rows and columns fit exactly.
constexpr uint32_t kHeight = 768;

// libtheora set up on the movie's headers, holding its first picture packet.
struct TheoraFrame {
    th_info info{};
    th_comment comment{};
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    std::vector<unsigned char> packetBytes;
    // Points into packetBytes, and the destructor frees the decoder handles, so a TheoraFrame must
    // stay where it was built and not be copied.
    ogg_packet packet{};

    explicit TheoraFrame(const std::string& movie) {
        th_info_init(&info);
        th_comment_init(&comment);
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        // libogg lends the space, the movie is copied in whole, and ogg_sync_wrote then says how
        // much of it is filled. Pages can be taken out only after that.
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(movie.size()));
        std::copy(movie.begin(), movie.end(), buffer);
        ogg_sync_wrote(&sync, static_cast<long>(movie.size()));
        ogg_stream_state stream;
        bool started = false;
        ogg_page page;
        while (packetBytes.empty() && ogg_sync_pageout(&sync, &page) > 0) {
            if (!started) {
                // The stream needs the serial number of its pages, which is known only once the
                // first page is out. Pages with another serial would be refused, so this relies on
                // the movie having a single stream.
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                started = true;
            }
            ogg_stream_pagein(&stream, &page);
            ogg_packet p;
            while (packetBytes.empty() && ogg_stream_packetout(&stream, &p) > 0) {
                // A positive result means a header packet was taken in. Zero marks the first
                // picture packet, which is left undecoded and kept for Decode.
                if (th_decode_headerin(&info, &comment, &setup, &p) > 0)
                    continue;
                // The packet's bytes lie in the stream's own buffer, which ogg_stream_clear frees
                // below, so they are copied and the pointer is turned to the copy.
                packetBytes.assign(p.packet, p.packet + p.bytes);
                packet = p;
                packet.packet = packetBytes.data();
                // Minus one is Ogg's mark for no position, which suits a packet that is decoded
                // over and over.
                packet.granulepos = -1;
            }
        }
        if (started)
            ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
        decoder = setup ? th_decode_alloc(&info, setup) : nullptr;
        // Without a setup header or a picture packet there is nothing to measure, so the program
        // stops here and the destructor never meets a half-built object.
        if (!decoder || packetBytes.empty())
            std::abort();
    }
    ~TheoraFrame() {
        th_decode_free(decoder);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
    }

    void Decode(th_ycbcr_buffer out) {
        // A Theora stream's first picture is a key frame. It needs no earlier frame, so the same
        // packet can be decoded any number of times.
        th_decode_packetin(decoder, &packet, nullptr);
        // Fills in pointers to the decoder's own planes and copies no pixels; they are good only
        // until the next decode.
        th_decode_ycbcr_out(decoder, out);
    }
};

// The baseline: the same arithmetic, straight from the formulas, no tables.
inline uint32_t ClampByte(int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }

void PlainConvert(const cYuvPicture& p, uint32_t* out) {
    const cYuvPlane& y = p.planes[0];
    const cYuvPlane& u = p.planes[1];
    const cYuvPlane& v = p.planes[2];
    for (uint32_t row = 0; row < kHeight; ++row) {
        const uint8_t* ys = y.data + static_cast<ptrdiff_t>(row) * y.stride;
        // One chroma sample serves a block of 2 x 2 pixels, hence row / 2 here and x / 2 below.
        const uint8_t* us = u.data + static_cast<ptrdiff_t>(row / 2) * u.stride;
        const uint8_t* vs = v.data + static_cast<ptrdiff_t>(row / 2) * v.stride;
        uint32_t* line = out + static_cast<size_t>(row) * kWidth;
        for (uint32_t x = 0; x < kWidth; ++x) {
            // This is 298 * (Y - 16), as 4768 is 298 * 16, with 128 added to round. Y = 16 gives 0
            // and Y = 235 gives 255.
            const int luma = (298 * ys[x] - 4768 + 128) >> 8;
            const int cu = us[x / 2];
            const int cv = vs[x / 2];
            // The constants subtract 128 from the chroma: 52352 is 409 * 128, and likewise below,
            // so neutral chroma leaves plain grey. Each term is shifted on its own. For green with
            // both samples at 129 that gives 0 + 0, where one shift of the sum 308 would give 1
            // and break the exact match.
            const uint32_t r = ClampByte(luma + ((409 * cv - 52352) >> 8));
            const uint32_t g = ClampByte(luma - ((208 * cv - 26624) >> 8) - ((100 * cu - 12800) >> 8));
            const uint32_t b = ClampByte(luma + ((516 * cu - 66048) >> 8));
            line[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
}

struct Bench {
    TheoraFrame theora;
    std::vector<uint8_t> planes[3];
    // Holds pointers into planes, which therefore must not be resized after the constructor.
    cYuvPicture picture;
    std::vector<uint32_t> ours, plain;
    th_ycbcr_buffer decoded;

    Bench() : theora(MakeMovie()), ours(size_t(kWidth) * kHeight), plain(size_t(kWidth) * kHeight) {
        theora.Decode(decoded);
        // The picture is kept as a copy, so the decoder may run between conversions.
        for (int i = 0; i < 3; ++i) {
            const size_t w = static_cast<size_t>(decoded[i].width), h = static_cast<size_t>(decoded[i].height);
            planes[i].resize(w * h);
            // Copies row by row because the decoder's stride may differ from the width. The signed
            // cast keeps the pointer arithmetic right for a negative stride as well.
            for (size_t r = 0; r < h; ++r)
                std::copy_n(decoded[i].data + static_cast<ptrdiff_t>(r) * decoded[i].stride, w, planes[i].data() + r * w);
            picture.planes[i] = {planes[i].data(), static_cast<int32_t>(w), static_cast<uint32_t>(w),
                                 static_cast<uint32_t>(h)};
        }
    }

    static std::string MakeMovie() {
        moviefix::MovieSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.frames = 1;
        // No sound, so the file holds just the one stream that TheoraFrame follows.
        spec.audioSeconds = 0.0;
        spec.quality = 48;
        return moviefix::MakeMovie(spec);
    }

    void Ours() {
        ConvertYuvFrame(picture, {reinterpret_cast<uint8_t*>(ours.data()), kWidth * 4, kWidth, kHeight},
                        eFrameMode::kColourOpaque);
        // Makes the compiler treat the written pixels as read, so it cannot drop the work.
        benchmark::ClobberMemory();
    }
    void Plain() {
        PlainConvert(picture, plain.data());
        benchmark::ClobberMemory();
    }
    void Decode() {
        theora.Decode(decoded);
        benchmark::DoNotOptimize(decoded[0].data);
    }
    bool Agree() {
        Ours();
        Plain();
        // Exact equality, with no tolerance: both sides use integer arithmetic, so a single
        // differing pixel means different formulas.
        return ours == plain;
    }
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

void BM_Convert(benchmark::State& state) {
    Bench& b = TheBench();
    for (auto _ : state)
        b.Ours();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_PlainLoop(benchmark::State& state) {
    Bench& b = TheBench();
    for (auto _ : state)
        b.Plain();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_TheoraDecode(benchmark::State& state) {
    Bench& b = TheBench();
    for (auto _ : state)
        b.Decode();
}

void BM_ConvertOverPlainLoop(benchmark::State& state) {
    Bench& b = TheBench();
    // Checked once before the rounds, so its cost stays out of the times.
    if (!b.Agree()) {
        state.SkipWithError("the conversion and the plain loop disagree");
        return;
    }
    bench::RunRatio(state, "movie YUV to ARGB, 1024 x 768, over a plain loop", 1.2, 10, [&b] { b.Ours(); },
                    [&b] { b.Plain(); });
}

void BM_ConvertOverTheoraDecode(benchmark::State& state) {
    // There is nothing to compare for equality here, as the two sides do different work. A ratio
    // of 0.5 would mean that converting a frame takes half as long as decoding it.
    Bench& b = TheBench();
    bench::RunRatio(state, "movie YUV to ARGB, 1024 x 768, over libtheora's decode", bench::kNoTarget, 10,
                    [&b] { b.Ours(); }, [&b] { b.Decode(); });
}

} // namespace

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TheoraDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertOverPlainLoop)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertOverTheoraDecode)->Iterations(40)->Unit(benchmark::kMillisecond);
