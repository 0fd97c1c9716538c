// Loads the game does at start-up and on every level, each against a
// baseline that does the least the same work needs:
//  - a mesh scene from its file into the device's buffers, against reading
//    the file and copying its bytes once (the copy the device keeps);
//  - opening a pack of 5,000 entries (every entry a resource known by its
//    name), against reading the header and directory and putting each
//    name's place in a hash map;
//  - the localised texts from their XML into the text table, against
//    pugixml's parse and one walk into a hash map of UTF-16 texts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/HiddenDevice.h"
#include "bench/support/Ratio.h"
#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/render/GScene.h"
#include "engine/resources/ResourceFile.h"
#include "engine/resources/ResourceManager.h"
#include "engine/text/TextLoading.h"
#include "tools/gscene/GSceneBuilder.h"

namespace {

namespace fs = std::filesystem;

// The size comes from seeking to the end. pread takes its own offset, so the file position left
// there does not matter and no seek back is needed. A short read aborts, so a timed run cannot
// count a partial load.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<uint8_t> bytes(static_cast<size_t>(::lseek(fd, 0, SEEK_END)));
    if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::close(fd);
    return bytes;
}

// A folder of its own for the files of one process.
struct TempFolder {
    TempFolder() {
        // Runs on the first call to Folder(), which the mesh and pack benchmarks reach while
        // preparing their files, before anything is timed.
        cLog::Instance()->SetEnabled(false);
        // The process id keeps two benchmark processes running at once out of each other's files.
        root = fs::temp_directory_path() / ("pellorin-loadbench-" + std::to_string(::getpid()));
        fs::create_directories(root);
    }
    ~TempFolder() {
        // The overload taking an error code does not report a failed removal by throwing; an
        // exception leaving a destructor would end the process.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

// Made on the first call and removed at normal process exit. std::abort runs no static
// destructors, so after a failed check the folder stays on disk.
TempFolder& Folder() {
    static TempFolder folder;
    return folder;
}

// --- mesh scene -------------------------------------------------------------

// A level's mesh scene: interface quads, buildings as boxes, animated water
// and flags, each mesh with a textured part.
fs::path MeshScenePath() {
    // The initialiser runs once per process: the first call builds and writes the file, later
    // calls only return its path.
    static const fs::path path = [] {
        gscenefix::cGSceneBuilder b;
        for (int i = 0; i < 40; ++i) {
            b.BeginMesh("panel" + std::to_string(i), gscenefix::kFormatXyzDiffuseTex1);
            b.BeginPart({"panel" + std::to_string(i % 8)});
            for (int q = 0; q < 12; ++q)
                b.AddQuad(q * 10.0f, 0, q * 10.0f + 8, 8);
        }
        for (int i = 0; i < 40; ++i) {
            b.BeginMesh("building" + std::to_string(i), gscenefix::kFormatDeclXyzUv);
            b.BeginPart({"wall" + std::to_string(i % 5)});
            for (int k = 0; k < 6; ++k)
                b.AddBox({k * 2.0f, 0, 0}, {k * 2.0f + 1, 3, 1});
        }
        for (int i = 0; i < 10; ++i) {
            b.BeginMesh("water" + std::to_string(i), GFXFVF_XYZ | GFXFVF_NORMAL | GFXFVF_TEX1);
            b.BeginPart({"water"});
            b.AddQuad(0, 0, 2, 2);
            b.SetKeyTimes({0.0f, 0.5f, 1.0f});
            // One list of corner positions per key time, so three shapes for the three times
            // above. The middle one lifts the quad by 1 in z, and the last equals the first, so
            // the looping clip closes without a jump.
            const std::vector<cVector3> flat = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}};
            const std::vector<cVector3> up = {{0, 0, 1}, {0, 2, 1}, {2, 2, 1}, {2, 0, 1}};
            b.AddMorphChannel(kGSceneMorphPosition, {flat, up, flat});
            b.AddClip("wave", 0.0f, 1.0f, 1.0f, kGSceneClipLoop);
            b.BeginMesh("flag" + std::to_string(i), gscenefix::kFormatXyzTex1);
            b.BeginPart({"flag"});
            b.AddQuad(0, 0, 1, 1, 0, 0, 0, 0.25f, 0.5f);
            // The numbers belong together: cells of 0.25 by 0.5 fit 4 across and 2 down, which
            // gives the 8 frames that the clip below runs through.
            b.SetFrameGrid(0.25f, 0.5f, 8, 4);
            b.AddClip("flutter", 0, 8, 1.0f, kGSceneClipLoop);
        }
        const fs::path p = Folder().root / "level.gscene";
        std::string error;
        if (!b.WriteFile(p.string(), &error))
            std::abort();
        return p;
    }();
    return path;
}

// The resource is local, so each call loads from the file again and its release at the end falls
// inside the timed part.
void LoadMeshSceneOurs(const fs::path& path) {
    cGSceneResource meshes("level", cResourceSource(path.string(), false));
    if (!meshes.Load() || !meshes.GetScene())
        std::abort();
    benchmark::DoNotOptimize(meshes.GetScene());
}

// Two buffers on purpose: ReadFile's vector stands for reading the file, the second for the copy
// that is kept. Reading straight into the kept buffer would drop the copy from the baseline.
void LoadMeshScenePlain(const fs::path& path) {
    const std::vector<uint8_t> bytes = ReadFile(path);
    std::unique_ptr<uint8_t[]> kept(new uint8_t[bytes.size()]);
    std::memcpy(kept.get(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(kept.get());
}

void BM_MeshSceneLoad_Ratio(benchmark::State& state) {
    // Called for its effect: the device has to exist before the first load fills its buffers, and
    // making it here keeps that cost out of the timing.
    bench::HiddenDevice();
    const fs::path path = MeshScenePath();
    bench::RunRatio(state, "mesh scene load vs read and copy", bench::kNoTarget, 50,
                    [&] { LoadMeshSceneOurs(path); }, [&] { LoadMeshScenePlain(path); });
    state.counters["KB"] = static_cast<double>(fs::file_size(path)) / 1024.0;
}
BENCHMARK(BM_MeshSceneLoad_Ratio)->Iterations(31)->Unit(benchmark::kMillisecond);

// --- pack of 5,000 entries ----------------------------------------------------

constexpr int kPackEntries = 5000;

fs::path PackPath() {
    static const fs::path path = [] {
        const fs::path folder = Folder().root / "many";
        fs::create_directories(folder);
        for (int i = 0; i < kPackEntries; ++i)
            std::ofstream(folder / ("entry" + std::to_string(i) + ".txt"), std::ios::binary)
                << "<item id=\"" << i << "\"/>\n";
        // Written from a resource file of its own, which takes its names
        // back when it goes: the pack's entries then register as the only ones.
        const fs::path previous = fs::current_path();
        // "many" and "many.pack" below are relative names, so the working directory has to be the
        // temporary folder while they are used. The inner block closes the stream and then the
        // resource file before the directory is put back.
        fs::current_path(Folder().root);
        {
            cResourceFile files("many");
            cFileStream out("many.pack", kCreateAlways, kAccessRead | kAccessWrite, kShareRead);
            if (!files.SavePack(out, 2))
                std::abort();
        }
        fs::current_path(previous);
        return Folder().root / "many.pack";
    }();
    return path;
}

struct sPlace {
    uint32_t offset, size, type;
};

// memcpy lets p be unaligned, which it often is after strings of arbitrary length. The bytes are
// taken in host order, so the result is little-endian on a little-endian machine.
uint32_t Le32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The header block's string tables (a stored pack's header is plain).
std::vector<std::string> ReadStrings(const uint8_t*& p) {
    // A table is a count, then for each string its length and its bytes without a terminator. p is
    // a reference and ends just past the table, so calls can follow one another: a table holding
    // only "ab" moves it by 4 + 4 + 2 = 10 bytes.
    std::vector<std::string> out(Le32(p));
    p += 4;
    for (std::string& s : out) {
        const uint32_t n = Le32(p);
        s.assign(reinterpret_cast<const char*>(p + 4), n);
        p += 4 + n;
    }
    return out;
}

size_t OpenPackPlain(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    uint8_t head[4096];
    // Only an empty or failed read aborts here, since a pack shorter than the buffer rightly gives
    // fewer bytes.
    if (::pread(fd, head, sizeof head, 0) <= 0)
        std::abort();
    // The method's length is at byte 4 and its text at byte 8, followed by the header's size and
    // the header. With a method of 5 characters, the size is at 13 and the header starts at 17.
    const uint32_t methodLength = Le32(head + 4);
    const uint32_t headerAt = 8 + methodLength + 4, headerSize = Le32(head + 8 + methodLength);
    // The header block, the count and the directory in one read.
    std::vector<uint8_t> block(headerSize + 4);
    if (::pread(fd, block.data(), block.size(), headerAt) != static_cast<ssize_t>(block.size()))
        std::abort();
    const uint32_t count = Le32(block.data() + headerSize);
    // Directory entries have a fixed 20 bytes, so 5,000 of them take 100,000 bytes, fetched in one
    // read from just behind the count.
    std::vector<uint8_t> directory(static_cast<size_t>(count) * 20);
    if (::pread(fd, directory.data(), directory.size(), headerAt + headerSize + 4) !=
        static_cast<ssize_t>(directory.size()))
        std::abort();
    ::close(fd);
    const uint8_t* p = block.data();
    // The three tables lie one behind the other with no index, so the names are reached only by
    // reading through the two before them, in this order.
    ReadStrings(p);
    const std::vector<std::string> types = ReadStrings(p);
    const std::vector<std::string> names = ReadStrings(p);
    std::unordered_map<std::string, sPlace> places;
    places.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = directory.data() + i * 20;
        // The word at byte 12 is an index into the names; the first three words are copied in
        // sPlace's field order. emplace keeps the first entry if a name comes twice.
        places.emplace(names[Le32(e + 12)], sPlace{Le32(e), Le32(e + 4), Le32(e + 8)});
    }
    benchmark::DoNotOptimize(places.size());
    return places.size();
}

void BM_PackOpen_Ratio(benchmark::State& state) {
    const fs::path path = PackPath();
    bench::RunRatio(
        state, "open a pack of 5,000 entries vs header and directory into a hash map", bench::kNoTarget, 6,
        [&] {
            // The constructor does the opening, and the size check proves that every entry was
            // registered. The pack is destroyed at the end of each run, so the next one registers
            // its names afresh.
            cResourceFile pack(path.string());
            if (pack.GetResources().size() != kPackEntries)
                std::abort();
        },
        [&] { OpenPackPlain(path); });
}
BENCHMARK(BM_PackOpen_Ratio)->Iterations(31)->Unit(benchmark::kMillisecond);

// --- localised texts ------------------------------------------------------------

// The phrase table of a casual game: 30 groups of 10 subgroups of 10
// phrases, some with line breaks.
const std::string& TextsXml() {
    static const std::string xml = [] {
        static const char* const kWords[] = {"Build", "a", "hotel", "by", "the", "lake", "and", "keep", "your",
                                             "guests", "happy", "this", "season", "more", "rooms", "open"};
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<group>\n\t<texts name=\"texts\">\n"
                        "\t\t<set name=\"common\">\n";
        // A fixed start value makes the text the same in every process, so results can be compared
        // between runs.
        uint32_t x = 12345;
        for (int g = 0; g < 30; ++g) {
            t += "\t\t\t<group name=\"group" + std::to_string(g) + "\">\n";
            for (int s = 0; s < 10; ++s) {
                t += "\t\t\t\t<group name=\"sub" + std::to_string(s) + "\">\n";
                for (int p = 0; p < 10; ++p) {
                    t += "\t\t\t\t\t<phrase name=\"phrase" + std::to_string(p) + "\" text=\"";
                    for (int w = 0; w < 8; ++w) {
                        x = x * 1103515245u + 12345u;
                        // Uses bits 16 to 19, because the lowest bits of such a generator repeat
                        // after very short periods.
                        t += kWords[(x >> 16) % 16];
                        // Writes a backslash and an n, not a line feed, after the fourth word of
                        // phrases 0, 3, 6 and 9 of each subgroup. Both loaders therefore meet the
                        // escape in 1,200 of the 3,000 phrases.
                        t += w == 3 && p % 3 == 0 ? "\\n" : " ";
                    }
                    // The two-byte é puts a character outside ASCII into every phrase, so the
                    // UTF-8 decoding is always exercised.
                    t += "caf\xC3\xA9\"/>\n";
                }
                t += "\t\t\t\t</group>\n";
            }
            t += "\t\t\t</group>\n";
        }
        return t + "\t\t</set>\n\t</texts>\n</group>\n";
    }();
    return xml;
}

// The table's size counts the 30 top groups, not the phrases, unlike the flat map of
// LoadTextsPlain with its 3,000 entries.
void LoadTextsOurs(const std::string& xml) {
    cMemoryStream stream(xml.data(), static_cast<uint32_t>(xml.size()));
    cXmlDocument document("");
    cTextTable table;
    // The game names the sets it wants; "common" is always among them.
    if (!document.Load(stream) || !LoadTextSets(document.GetRoot(), "common", table) || table.size() != 30)
        std::abort();
    benchmark::DoNotOptimize(table.size());
}

// "\n" (backslash, n) becomes a line feed; UTF-8 becomes UTF-16.
std::u16string PlainText(const char* utf8) {
    std::u16string out;
    // The loop has no step of its own, so each branch must advance p. Following bytes are tested
    // for zero in order before use, which keeps a sequence cut short from carrying p past the
    // terminator.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        // Has to come before the ASCII branch, which would otherwise copy the backslash as it is.
        if (p[0] == '\\' && p[1] == 'n') {
            out += u'\n';
            p += 2;
        } else if (p[0] < 0x80) {
            out += static_cast<char16_t>(*p++);
        } else if ((p[0] & 0xE0) == 0xC0 && p[1]) {
            // For é, bytes C3 A9: 0x03 << 6 is 0xC0, and with 0x29 that gives 0xE9.
            out += static_cast<char16_t>((p[0] & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if ((p[0] & 0xF0) == 0xE0 && p[1] && p[2]) {
            out += static_cast<char16_t>((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            p += 3;
        } else {
            // Any other byte is dropped singly, so a four-byte character leaves nothing in the
            // result and no surrogate pairs are made.
            ++p;
        }
    }
    return out;
}

void LoadTextsPlain(const std::string& xml) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size()))
        std::abort();
    std::unordered_map<std::string, std::u16string> table;
    std::string key;
    for (pugi::xml_node set : doc.child("group").child("texts").children())
        for (pugi::xml_node group : set.children("group"))
            for (pugi::xml_node sub : group.children("group"))
                for (pugi::xml_node phrase : sub.children("phrase")) {
                    // Builds keys such as "group3/sub7/phrase2". The names repeat between groups,
                    // so all three parts are needed to keep them distinct; reusing one string
                    // saves an allocation per phrase.
                    key.assign(group.attribute("name").value()) += '/';
                    key.append(sub.attribute("name").value()) += '/';
                    key.append(phrase.attribute("name").value());
                    table[key] = PlainText(phrase.attribute("text").value());
                }
    // 30 x 10 x 10 distinct keys. A missing element gives pugixml's empty node and simply no
    // iterations, so this check is what catches a walk that found too little.
    if (table.size() != 3000)
        std::abort();
}

void BM_TextsLoad_Ratio(benchmark::State& state) {
    const std::string& xml = TextsXml();
    bench::RunRatio(state, "localised texts from XML (3,000 phrases) vs pugixml into a hash map", bench::kNoTarget, 4,
                    [&] { LoadTextsOurs(xml); }, [&] { LoadTextsPlain(xml); });
    state.counters["KB"] = static_cast<double>(xml.size()) / 1024.0;
}
BENCHMARK(BM_TextsLoad_Ratio)->Iterations(31)->Unit(benchmark::kMillisecond);

} // namespace
