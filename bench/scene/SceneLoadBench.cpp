// Loading a scene into objects, as a form is built: the scene resource read
// from its file (text compiled on load, or the binary form a pack holds),
// then objects made from its nodes, some of them geometry with a static or
// an animated mesh of a loaded mesh scene. The baselines do the least the
// same work needs: read the same bytes, walk them once and make a plain
// object per node (name, type, model, matrix, colour, properties,
// children); the text baseline parses with pugixml.
// BM_SceneLoad_PerNodeScaling compares the cost per node of a scene with
// that of one ten times smaller (1,000 / 10,000 / 100,000 nodes).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/scene/PlainScene.h"
#include "bench/support/HiddenDevice.h"
#include "bench/support/Ratio.h"
#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/render/GScene.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "tools/gscene/GSceneBuilder.h"

namespace {

namespace fs = std::filesystem;

// A mesh scene with a static quad and a morphing quad (whose instances keep
// vertices of their own, in a dynamic buffer).
void WriteMeshScene(const fs::path& path) {
    gscenefix::cGSceneBuilder b;
    b.BeginMesh("quad", gscenefix::kFormatXyzDiffuseTex1);
    b.BeginPart({""});
    b.AddQuad(0, 0, 32, 32);
    b.BeginMesh("wave", GFXFVF_XYZ | GFXFVF_NORMAL | GFXFVF_TEX1);
    b.BeginPart({""});
    b.AddQuad(0, 0, 2, 2);
    b.SetKeyTimes({0.0f, 0.5f, 1.0f});
    const std::vector<cVector3> flat = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}};
    const std::vector<cVector3> up = {{0, 0, 1}, {0, 2, 1}, {2, 2, 1}, {2, 0, 1}};
    b.AddMorphChannel(kGSceneMorphPosition, {flat, up, flat});
    b.AddClip("rise", 0.0f, 0.5f, 1.0f, kGSceneClipLoop);
    std::string error;
    if (!b.WriteFile(path.string(), &error))
        std::abort();
}

// Scene text shaped like the game's forms: groups of items, most of them
// geometry (one in eight animated), with places, colours, sort keys, click
// handlers and clip lengths.
std::string SceneText(int nodes) {
    std::string t = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<scene>\n";
    int made = 1;
    for (int form = 0; made < nodes; ++form) {
        t += "\t<object name=\"form" + std::to_string(form) + "\" local=\"1 0 0 0 1 0 0 0 1 " +
             std::to_string(form % 32 * 30) + " " + std::to_string(form / 32 % 24 * 30) + " 0\">\n";
        ++made;
        for (int i = 0; i < 15 && made < nodes; ++i, ++made) {
            const bool animated = i % 8 == 7;
            t += "\t\t<geometry name=\"item" + std::to_string(i) + "\" model=\"bench." +
                 (animated ? "wave" : "quad") + "\" local=\"1 0 0 0 1 0 0 0 1 " + std::to_string(i * 40) + " " +
                 std::to_string(i % 4 * 40) + " 0\" color=\"1 1 " + std::to_string(i % 3) + " 0.75\" sort=\"" +
                 std::to_string(i % 5) + "\"" + (i % 4 == 0 ? " on_click=\"press\"" : "") + ">";
            t += animated ? "<animation name=\"rise\" speed=\"0.5\"/></geometry>\n" : "</geometry>\n";
        }
        t += "\t</object>\n";
    }
    return t + "</scene>\n";
}

std::string ReadFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes(static_cast<size_t>(::lseek(fd, 0, SEEK_END)), '\0');
    if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::close(fd);
    return bytes;
}

// The game folder (a mesh scene and both forms of each scene size), the
// device, the scene manager with the game's object types, and the mesh
// scene kept loaded, as a running game has it.
struct Fixture {
    Fixture() {
        cLog::Instance()->SetEnabled(false);
        bench::HiddenDevice();
        cSceneManager::Instance();
        root = fs::temp_directory_path() / ("pellorin-sceneload-" + std::to_string(::getpid()));
        fs::create_directories(root / "data");
        WriteMeshScene(root / "data" / "bench.gscene");
        fs::current_path(root);
        cResourceManager::Instance()->AddResourceFile("data");
        meshes = cResourcePtr<cGSceneResource>("bench");
        if (!meshes)
            std::abort();
        for (int nodes : {1000, 10000, 100000}) {
            const std::string text = SceneText(nodes);
            std::ofstream(TextPath(nodes), std::ios::binary) << text;
            cMemoryStream stream(text.data(), static_cast<uint32_t>(text.size()));
            cXmlDocument document;
            if (!document.Load(stream))
                std::abort();
            std::vector<uint8_t> binary;
            CompileSceneBinary(document.GetRoot(), "scene", binary);
            std::ofstream(BinaryPath(nodes), std::ios::binary)
                .write(reinterpret_cast<const char*>(binary.data()), static_cast<std::streamsize>(binary.size()));
        }
        holder = std::make_unique<cGameObject>("holder", nullptr);
    }
    ~Fixture() {
        holder.reset();
        meshes.Reset();
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(root, ec);
    }
    fs::path TextPath(int nodes) const { return root / ("scene" + std::to_string(nodes) + ".rscene"); }
    fs::path BinaryPath(int nodes) const { return root / ("scene" + std::to_string(nodes) + ".bin"); }

    fs::path root;
    cResourcePtr<cGSceneResource> meshes;
    std::unique_ptr<cGameObject> holder;
};

Fixture& TheFixture() {
    static Fixture f;
    return f;
}

// Ours: the resource loads from its file and a tree of objects is built
// from its root; the tree and the resource go again at the end.
size_t LoadOurs(const Fixture& f, const fs::path& path, bool text) {
    cResourceSource source = text ? cResourceSource(path.string(), false)
                                  : cResourceSource(cSharedPtr<cStream>(new cFileStream(path.string())), "");
    cSceneResource scene("scene", source);
    if (!scene.Load() || !scene.GetRoot())
        std::abort();
    std::unique_ptr<cGameObject> built(CreateObjectFromNode(scene.GetRoot(), f.holder.get()));
    benchmark::DoNotOptimize(built.get());
    return scene.GetData()->nodes.size();
}

size_t LoadPlain(const fs::path& path, bool text) {
    const std::string bytes = ReadFile(path);
    std::unique_ptr<plainscene::cObject> built =
        text ? plainscene::FromText(bytes) : plainscene::FromBinary(bytes);
    benchmark::DoNotOptimize(built.get());
    return built ? 1 : 0;
}

void BM_SceneLoad_Ratio(benchmark::State& state) {
    Fixture& f = TheFixture();
    const int nodes = static_cast<int>(state.range(0));
    const bool text = state.range(1) != 0;
    const fs::path path = text ? f.TextPath(nodes) : f.BinaryPath(nodes);
    const std::string name = std::string("scene load from ") + (text ? "text" : "binary") + ": " +
                             bench::Count(nodes) + (nodes > 10000 ? " nodes (stress)" : " nodes") +
                             " into objects vs plain walk";
    bench::cRatio ratio(name, bench::kNoTarget);
    // Loads are long and allocate little that lasts: two warm alternations.
    bench::cRatio::Warm([&] { LoadOurs(f, path, text); }, [&] { LoadPlain(path, text); }, 1, 2);
    for (auto _ : state)
        ratio.Round([&] { LoadOurs(f, path, text); }, [&] { LoadPlain(path, text); }, 1);
    ratio.Report(state);
    state.counters["ours_us_per_node"] = state.counters["ours_ms"] * 1e3 / nodes;
    state.counters["base_us_per_node"] = state.counters["base_ms"] * 1e3 / nodes;
}
BENCHMARK(BM_SceneLoad_Ratio)
    ->ArgNames({"nodes", "text"})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// What a node costs in a scene ten times larger, with the smaller scene's
// cost per node as the baseline: 1 means a load grows in step with the
// scene. A large scene whose load would take minutes (the smaller one
// taking over a second) is not run; the skip says what was measured.
void BM_SceneLoad_PerNodeScaling(benchmark::State& state) {
    Fixture& f = TheFixture();
    const int small = static_cast<int>(state.range(0)), large = small * 10;
    auto perNode = [&](int nodes) {
        return bench::TimeOf([&] { LoadOurs(f, f.BinaryPath(nodes), false); }) / nodes;
    };
    const std::string name = "scene load from binary: cost per node, " + bench::Count(large) + " vs " +
                             bench::Count(small) + " nodes";
    const double first = perNode(small);
    if (first * small > 1.0) {
        const std::string why = "not run: one load of " + bench::Count(small) + " nodes takes " +
                                std::to_string(first * small) + " s (" + std::to_string(first * 1e6) + " us per node)";
        bench::AppendSkipped(name, why);
        state.SkipWithError(why.c_str());
        return;
    }
    bench::cRatio ratio(name, bench::kNoTarget, "us");
    perNode(large);
    for (auto _ : state)
        ratio.Add(perNode(large), perNode(small));
    ratio.Report(state);
}
BENCHMARK(BM_SceneLoad_PerNodeScaling)->ArgNames({"smaller"})->Arg(1000)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
