// Pack reading and writing against the plain library calls they stand on:
//  - every entry of a compressed pack read through the resource sources,
//    against zlib's uncompress of the same blobs already in memory;
//  - every entry of a stored pack, against reading the pack file with read();
//  - writing a compressed pack from a folder, against compress2 of the same
//    bytes in memory.
// Each "Ratio" benchmark runs ours and the baseline in alternating rounds
// under the same load and reports ours / baseline as "ratio".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceFile.h"
#include "engine/resources/ResourceManager.h"
#include "engine/core/Singleton.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 48;
constexpr size_t kFileBytes = 128 * 1024;

// Text-like bytes: words of a small vocabulary in a pseudo-random order,
// which zlib shrinks to about a third, as it does the game's XML and scripts.
std::string FileContent(int index) {
    static const char* const kWords[] = {"hotel", "road", "tourist", "lift", "snow", "money", "worker",
                                         "<item", "value=", "\"12\"", "/>", "\n", "cafe", "slope"};
    std::string s;
    s.reserve(kFileBytes);
    uint32_t x = 2463534242u + static_cast<uint32_t>(index) * 7919u;
    while (s.size() < kFileBytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s += kWords[x % std::size(kWords)];
        s += ' ';
        s += static_cast<char>('a' + (x >> 8) % 26);
    }
    s.resize(kFileBytes);
    return s;
}

// A game folder with data/ and its packs, made once per process.
struct Fixture {
    Fixture() {
        cLog::Instance()->SetEnabled(false);
        root = fs::temp_directory_path() / ("pellorin-packbench-" + std::to_string(::getpid()));
        fs::create_directories(root / "data");
        for (int i = 0; i < kFiles; ++i) {
            contents.push_back(FileContent(i));
            std::ofstream(root / "data" / ("file" + std::to_string(i) + ".txt"), std::ios::binary) << contents.back();
        }
        fs::current_path(root);
        cResourceManager* m = cResourceManager::Instance();
        m->AddResourceFile("data");
        m->SavePack("data", "zipped.pack", 0);
        m->SavePack("data", "stored.pack", 2);
        m->AddResourceFile("zipped.pack");
        m->AddResourceFile("stored.pack");
        // The blobs of the compressed pack, in memory, for the baseline.
        for (const cResource* r : m->GetResourceFile("zipped.pack")->GetResources()) {
            cResourceSource source = r->GetSource();
            cMemoryStream blob;
            blob.CopyFrom(*source.GetStream(), cStream::kAll);
            blobs.emplace_back(blob.GetData(), blob.GetData() + blob.GetSize());
        }
    }
    ~Fixture() {
        SingletoneBase::DestroyAll();
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(root, ec);
    }

    fs::path root;
    std::vector<std::string> contents;
    std::vector<std::vector<uint8_t>> blobs;
};

Fixture& TheFixture() {
    static Fixture f;
    return f;
}

size_t ReadEntries(const std::string& pack) {
    size_t total = 0;
    for (const cResource* r : cResourceManager::Instance()->GetResourceFile(pack)->GetResources()) {
        cMemoryStream out;
        r->GetSource().ReadTo(out);
        total += out.GetSize();
        benchmark::DoNotOptimize(out.GetData());
    }
    return total;
}

size_t UncompressBlobs(const std::vector<std::vector<uint8_t>>& blobs) {
    size_t total = 0;
    for (const auto& b : blobs) {
        uint32_t size = 0;
        std::memcpy(&size, b.data(), 4);
        std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
        uLongf len = size;
        uncompress(out.get(), &len, b.data() + 4, b.size() - 4);
        total += len;
        benchmark::DoNotOptimize(out.get());
    }
    return total;
}

size_t ReadWholeFile(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    std::unique_ptr<char[]> buffer(new char[size]);
    size_t done = 0;
    while (done < static_cast<size_t>(size)) {
        const ssize_t n = ::read(fd, buffer.get() + done, size - done);
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.get());
    return done;
}

size_t WritePack() {
    cResourceManager::Instance()->SavePack("data", "written.pack", 0);
    return kFiles * kFileBytes;
}

size_t Compress2All(const std::vector<std::string>& contents) {
    size_t total = 0;
    std::vector<uint8_t> out(compressBound(kFileBytes));
    for (const std::string& c : contents) {
        uLongf len = out.size();
        compress2(out.data(), &len, reinterpret_cast<const Bytef*>(c.data()), c.size(), Z_DEFAULT_COMPRESSION);
        total += len;
    }
    benchmark::DoNotOptimize(out.data());
    return total;
}

template <class Ours, class Base>
void Ratio(benchmark::State& state, Ours ours, Base base) {
    double tOurs = 0.0, tBase = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        base();
        const auto t1 = Clock::now();
        ours();
        const auto t2 = Clock::now();
        tBase += std::chrono::duration<double>(t1 - t0).count();
        tOurs += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = tBase > 0.0 ? tOurs / tBase : 0.0;
    state.counters["ours_ms"] = tOurs * 1e3 / static_cast<double>(state.iterations());
    state.counters["base_ms"] = tBase * 1e3 / static_cast<double>(state.iterations());
}

void BM_CompressedPackRead_Ratio(benchmark::State& state) {
    Fixture& f = TheFixture();
    Ratio(state, [] { ReadEntries("zipped.pack"); }, [&] { UncompressBlobs(f.blobs); });
}

void BM_StoredPackRead_Ratio(benchmark::State& state) {
    TheFixture();
    Ratio(state, [] { ReadEntries("stored.pack"); }, [] { ReadWholeFile("stored.pack"); });
}

void BM_PackWrite_Ratio(benchmark::State& state) {
    Fixture& f = TheFixture();
    Ratio(state, [] { WritePack(); }, [&] { Compress2All(f.contents); });
}

} // namespace

BENCHMARK(BM_CompressedPackRead_Ratio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredPackRead_Ratio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackWrite_Ratio)->Unit(benchmark::kMillisecond);
