// Adler-32 of pack-sized buffers against zlib's adler32 of the same bytes;
// BM_Adler32_Ratio takes both in the same rounds.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "bench/support/Ratio.h"
#include "engine/core/StringUtils.h"

namespace {
// Fixed pattern, the same on every call; 31 is odd, so the low byte takes all 256 values before
// repeating: i = 8 gives 255, i = 9 gives 286, kept as 30.
std::vector<unsigned char> Buffer() {
    std::vector<unsigned char> b(1 << 20);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<unsigned char>(i * 31 + 7);
    return b;
}

void BM_Adler32_Ours(benchmark::State& state) {
    auto b = Buffer();
    // The buffer is filled before the loop, so its cost stays untimed; DoNotOptimize keeps the
    // unused checksum from being optimised away.
    for (auto _ : state)
        benchmark::DoNotOptimize(Adler32(b.data(), b.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}
// zlib continues from the sum passed in, and a fresh Adler-32 starts at 1, not 0.
void BM_Adler32_Zlib(benchmark::State& state) {
    auto b = Buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(adler32(1, b.data(), static_cast<uInt>(b.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}
// Both sides read one shared buffer.
void BM_Adler32_Ratio(benchmark::State& state) {
    auto b = Buffer();
    bench::RunRatio(
        state, bench::cRatio("adler-32 of 1 MB vs zlib", bench::kNoTarget, "us"), 4,
        [&] { benchmark::DoNotOptimize(Adler32(b.data(), b.size())); },
        [&] { benchmark::DoNotOptimize(adler32(1, b.data(), static_cast<uInt>(b.size()))); });
}
} // namespace

BENCHMARK(BM_Adler32_Zlib);
BENCHMARK(BM_Adler32_Ours);
// Iterations(31) fixes the count, which the library picks itself for the two above.
BENCHMARK(BM_Adler32_Ratio)->Iterations(31)->Unit(benchmark::kMicrosecond);
