// Pack reading and writing against the least the same work needs, on
// game-like content: many small text entries (XML, scripts), already
// compressed media (pictures, sounds) and a few large texts.
//  - Reading: every entry looked up by name in random order, loaded into its
//    buffer and given back, as a resource handle does; the baseline finds
//    the entry's place in a hash map and reads it with one pread (and, in a
//    compressed pack, uncompresses it).
//  - Writing: a compressed pack from the folder, saved through a temporary
//    file with the two syncs; the baseline reads the same files, compress2es
//    them and writes the blobs the same safe way.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/Ratio.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/Singleton.h"
#include "engine/resources/DataResource.h"
#include "engine/resources/ResourceFile.h"
#include "engine/resources/ResourceManager.h"

namespace {

namespace fs = std::filesystem;

struct sEntryPlace {
    uint32_t offset;
    uint32_t size;
};

// Text-like bytes: words of a small vocabulary in a pseudo-random order,
// which zlib shrinks to about a third, as it does the game's XML and scripts.
std::string TextContent(uint32_t seed, size_t bytes) {
    static const char* const kWords[] = {"hotel", "road", "tourist", "lift", "snow", "money", "worker",
                                         "<item", "value=", "\"12\"", "/>", "\n", "cafe", "slope"};
    std::string s;
    s.reserve(bytes + 16);
    uint32_t x = 2463534242u + seed * 7919u;
    while (s.size() < bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s += kWords[x % std::size(kWords)];
        s += ' ';
        s += static_cast<char>('a' + (x >> 8) % 26);
    }
    s.resize(bytes);
    return s;
}

// Bytes as compressed pictures and sounds are: nothing left to shrink.
std::string MediaContent(uint32_t seed, size_t bytes) {
    std::mt19937 random(seed);
    std::string s(bytes, '\0');
    for (char& c : s)
        c = static_cast<char>(random());
    return s;
}

// The files of one folder: name (without extension, as the pack names
// them) and bytes.
std::vector<std::pair<std::string, std::string>> GameLikeFiles(const std::string& prefix) {
    std::vector<std::pair<std::string, std::string>> files;
    std::mt19937 random(77);
    for (uint32_t i = 0; i < 400; ++i)
        files.emplace_back(prefix + "text" + std::to_string(i) + ".txt", TextContent(i, 500 + random() % 5500));
    for (uint32_t i = 0; i < 40; ++i)
        files.emplace_back(prefix + "media" + std::to_string(i) + ".png", MediaContent(i, 16384 + random() % 240000));
    for (uint32_t i = 0; i < 8; ++i)
        files.emplace_back(prefix + "large" + std::to_string(i) + ".lua", TextContent(1000 + i, 128 * 1024));
    return files;
}

std::string BaseName(const std::string& file) { return file.substr(0, file.rfind('.')); }

// A game folder with the content twice (as "z" and "s" names, so both packs'
// resources can be found by name at once) and the packs, made once per process.
struct Fixture {
    Fixture() {
        cLog::Instance()->SetEnabled(false);
        root = fs::temp_directory_path() / ("pellorin-packbench-" + std::to_string(::getpid()));
        for (const char* prefix : {"z", "s"}) {
            fs::create_directories(root / prefix);
            for (const auto& [file, bytes] : GameLikeFiles(prefix)) {
                std::ofstream(root / prefix / file, std::ios::binary) << bytes;
                if (*prefix == 'z') {
                    names.push_back(BaseName(file));
                    sources.push_back((root / prefix / file).string());
                    totalBytes += bytes.size();
                }
            }
        }
        fs::current_path(root);
        cResourceManager* m = cResourceManager::Instance();
        m->AddResourceFile("z");
        m->AddResourceFile("s");
        m->SavePack("z", "zipped.pack", 0);
        m->SavePack("s", "stored.pack", 2);
        // Opened after the folders, the packs' resources take the names over.
        m->AddResourceFile("zipped.pack");
        m->AddResourceFile("stored.pack");
        for (const char* pack : {"zipped.pack", "stored.pack"}) {
            auto& places = pack[0] == 'z' ? zippedPlaces : storedPlaces;
            for (const cResource* r : m->GetResourceFile(pack)->GetResources()) {
                cResourceSource source = r->GetSource();
                places[r->GetName()] = {source.GetStream()->GetBaseOffset(), source.GetSize()};
            }
        }
        std::mt19937 random(5);
        order.resize(names.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
    }
    ~Fixture() {
        SingletoneBase::DestroyAll();
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(root, ec);
    }

    fs::path root;
    // The "z" names; the "s" names are the same with "s" first.
    std::vector<std::string> names;
    std::vector<std::string> sources;
    std::vector<size_t> order;
    size_t totalBytes = 0;
    std::unordered_map<std::string, sEntryPlace> zippedPlaces, storedPlaces;
};

Fixture& TheFixture() {
    static Fixture f;
    return f;
}

std::string PackName(char pack, const std::string& zName) { return pack + zName.substr(1); }

// Every entry by name, loaded and given back, as a resource handle does.
size_t ReadThroughResources(const Fixture& f, char pack) {
    size_t total = 0;
    for (size_t i : f.order) {
        cDataResource* r = ResourceRegistry<cDataResource>::Find(PackName(pack, f.names[i]));
        if (!r)
            std::abort();
        total += r->GetData().GetSize();
        benchmark::DoNotOptimize(r->GetData().GetData());
        r->Release();
    }
    return total;
}

bool PreadAll(int fd, uint8_t* out, size_t size, off_t at) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size - done, at + static_cast<off_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The baseline: the entry's place from a hash map, its bytes with one pread.
size_t ReadStoredPlain(const Fixture& f, int fd) {
    size_t total = 0;
    for (size_t i : f.order) {
        const sEntryPlace& place = f.storedPlaces.at(PackName('s', f.names[i]));
        std::unique_ptr<uint8_t[]> data(new uint8_t[place.size]);
        if (!PreadAll(fd, data.get(), place.size, place.offset))
            std::abort();
        total += place.size;
        benchmark::DoNotOptimize(data.get());
    }
    return total;
}

// The same with the blob uncompressed after its read.
size_t ReadZippedPlain(const Fixture& f, int fd) {
    size_t total = 0;
    std::vector<uint8_t> blob;
    for (size_t i : f.order) {
        const sEntryPlace& place = f.zippedPlaces.at(f.names[i]);
        blob.resize(place.size);
        if (!PreadAll(fd, blob.data(), place.size, place.offset))
            std::abort();
        uint32_t size = 0;
        std::memcpy(&size, blob.data(), 4);
        std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
        uLongf len = size;
        if (uncompress(out.get(), &len, blob.data() + 4, blob.size() - 4) != Z_OK)
            std::abort();
        total += len;
        benchmark::DoNotOptimize(out.get());
    }
    return total;
}

struct cOpenFile {
    explicit cOpenFile(const char* path) : fd(::open(path, O_RDONLY | O_CLOEXEC)) {}
    ~cOpenFile() { ::close(fd); }
    int fd;
};

void BM_StoredPackRead_Ratio(benchmark::State& state) {
    Fixture& f = TheFixture();
    cOpenFile pack("stored.pack");
    bench::RunRatio(state, "stored pack: read 448 entries by name vs pread", 1.5, 10,
                    [&] { ReadThroughResources(f, 's'); }, [&] { ReadStoredPlain(f, pack.fd); });
    state.counters["entries"] = static_cast<double>(f.names.size());
}

void BM_CompressedPackRead_Ratio(benchmark::State& state) {
    Fixture& f = TheFixture();
    cOpenFile pack("zipped.pack");
    bench::RunRatio(state, "compressed pack: read 448 entries by name vs pread+zlib", bench::kNoTarget, 2,
                    [&] { ReadThroughResources(f, 'z'); }, [&] { ReadZippedPlain(f, pack.fd); });
}

// The baseline's pack: the files read, compressed one by one and written
// through a temporary file with the checksum of what was written after
// them, with a sync of the file and of the folder after the rename.
void WritePlain(const Fixture& f) {
    std::vector<uint8_t> out;
    std::vector<char> in;
    uLong sum = adler32(0, nullptr, 0);
    const char* temp = "plain.pack.tmp";
    const int fd = ::open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (const std::string& path : f.sources) {
        const int src = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        in.resize(static_cast<size_t>(::lseek(src, 0, SEEK_END)));
        if (!PreadAll(src, reinterpret_cast<uint8_t*>(in.data()), in.size(), 0))
            std::abort();
        ::close(src);
        uLongf len = compressBound(in.size());
        out.resize(len + 4);
        compress2(out.data() + 4, &len, reinterpret_cast<const Bytef*>(in.data()), in.size(), Z_DEFAULT_COMPRESSION);
        if (::write(fd, out.data(), len + 4) != static_cast<ssize_t>(len + 4))
            std::abort();
        sum = adler32(sum, out.data(), static_cast<uInt>(len + 4));
    }
    const uint32_t checksum = static_cast<uint32_t>(sum);
    if (::write(fd, &checksum, 4) != 4)
        std::abort();
    ::fsync(fd);
    ::close(fd);
    ::rename(temp, "plain.pack");
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folder);
    ::close(folder);
}

void BM_PackWrite_Ratio(benchmark::State& state) {
    Fixture& f = TheFixture();
    bench::RunRatio(state, "pack write: compressed, synced vs compress2+write", 1.2, 1,
                    [] { cResourceManager::Instance()->SavePack("z", "written.pack", 0); }, [&] { WritePlain(f); });
    state.counters["MB"] = static_cast<double>(f.totalBytes) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_StoredPackRead_Ratio)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressedPackRead_Ratio)->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackWrite_Ratio)->Iterations(11)->Unit(benchmark::kMillisecond);
