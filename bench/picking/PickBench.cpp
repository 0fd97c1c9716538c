// Picking against a 10,000-triangle model: the model handle of a model
// visual (box test, then the walk over the corners its mesh keeps, read
// from the mesh's buffers at the first pick) against a plain loop of the
// same ray-triangle tests over the same triangles, gathered beforehand into
// a flat array of corners. The mesh's corners are read in the warm-up, as
// a game reads them at its first pick of the model.
//
// BM_PickRatio alternates both sides round by round under the same load
// and reports the median of the per-round ratios (ours / plain loop):
//   any_ratio      first-hit test (IntersectsRay); half the rays miss the
//                  surface inside its box, so they test every triangle
//   nearest_ratio  nearest hit point (RayHitPoint), every triangle always
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/support/MeshCorners.h"
#include "bench/support/Ratio.h"
#include "engine/core/Singleton.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/ModelInstance.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/ModelHandle.h"
#include "platform/gfx/GfxDisplay.h"
#include "tools/gscene/GSceneBuilder.h"

namespace {

constexpr int kColumns = 100, kRows = 50; // 2 triangles per cell: 10,000
constexpr float kCell = 4.0f;

// A bumpy height field between 0.2 and 1.0 over the x-y plane.
float Height(int x, int y) { return 0.6f + 0.4f * static_cast<float>((x * 7 + y * 13) % 11 - 5) / 5.0f; }

std::string MakeGrid() {
    gscenefix::cGSceneBuilder b;
    b.BeginMesh("grid");
    for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x <= kColumns; ++x) {
            gscenefix::Vertex v;
            v.position = cVector3(x * kCell, y * kCell, Height(x, y));
            b.AddVertex(v);
        }
    const auto at = [](int x, int y) { return static_cast<uint32_t>(y * (kColumns + 1) + x); };
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            b.AddTriangle(at(x, y), at(x, y + 1), at(x + 1, y + 1));
            b.AddTriangle(at(x, y), at(x + 1, y + 1), at(x + 1, y));
        }
    // The box reaches below the surface, so rays that start there and
    // point away pass the box test and then miss every triangle.
    b.SetBounds(cBoundBox(cVector3(0, 0, 0), cVector3(kColumns * kCell, kRows * kCell, 1.0f)));
    std::string error;
    std::string bytes = b.BuildBytes(&error);
    if (bytes.empty()) {
        fprintf(stderr, "grid: %s\n", error.c_str());
        std::abort();
    }
    return bytes;
}

struct Scene {
    void* window = nullptr;
    std::string folder;
    std::unique_ptr<cModelInstance> model;
    cModelHandle handle;
    std::vector<cVector3> corners; // three per triangle, in the mesh's order
    std::vector<cRay> rays;

    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = GfxCreateHiddenWindow(64, 64);
        cDirectXGraphics* g = cDirectXGraphics::Instance();
        g->SetDesktop(1920, 1080, GfxRect{0, 0, 1920, 1080});
        g->SetDisplayModeHandler([](int, int, int, int, bool) {});
        cVideoSettings s;
        s.width = 64;
        s.height = 64;
        s.window = true;
        g->CreateDevice(s, window);

        char dir[] = "/tmp/pickbenchXXXXXX";
        folder = mkdtemp(dir);
        const std::string bytes = MakeGrid();
        FILE* f = fopen((folder + "/grid.gscene").c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        if (!cResourceManager::Instance()->AddResourceFile(folder))
            std::abort();
        model = std::make_unique<cModelInstance>();
        model->SetModel("grid.grid", true);
        if (!model->GetMesh())
            std::abort();
        handle.Init(model.get());
        Gather();
        MakeRays();
    }
    ~Scene() {
        model.reset();
        SingletoneBase::DestroyAll();
        unlink((folder + "/grid.gscene").c_str());
        rmdir(folder.c_str());
    }

    // The plain loop's data: the triangles' corners read once from the
    // mesh's buffers, so both sides test identical triangles in the same
    // order (read by hand: a fault of our walk makes the sides disagree).
    void Gather() {
        corners = bench::ReadMeshCorners(*model);
        if (corners.size() != 3u * 2 * kColumns * kRows)
            std::abort();
    }

    // Vertical rays over the grid at scattered places: half from above
    // through the surface, half from under it pointing away.
    void MakeRays() {
        for (int i = 0; i < 256; ++i) {
            const float x = static_cast<float>((i * 7919) % 3989) / 3989.0f * kColumns * kCell;
            const float y = static_cast<float>((i * 104729) % 1997) / 1997.0f * kRows * kCell;
            if (i % 2)
                rays.push_back(cRay({x, y, -5.0f}, {0, 0, 10.0f}));
            else
                rays.push_back(cRay({x, y, 0.1f}, {0, 0, -1.0f}));
        }
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Each pass runs every ray once and answers something that depends on all
// of them, so nothing is left out.
double OursAny(const Scene& s) {
    int hits = 0;
    for (const cRay& ray : s.rays)
        hits += s.handle.IntersectsRay(ray);
    return hits;
}

double PlainAny(const Scene& s) {
    int hits = 0;
    const cVector3* c = s.corners.data();
    const size_t n = s.corners.size();
    for (const cRay& ray : s.rays) {
        for (size_t i = 0; i < n; i += 3)
            if (RayHitsTriangle(ray, c[i], c[i + 1], c[i + 2])) {
                ++hits;
                break;
            }
    }
    return hits;
}

double OursNearest(const Scene& s) {
    double sum = 0.0;
    cVector3 point;
    for (const cRay& ray : s.rays)
        if (s.handle.RayHitPoint(ray, point))
            sum += point.z;
    return sum;
}

double PlainNearest(const Scene& s) {
    double sum = 0.0;
    const cVector3* c = s.corners.data();
    const size_t n = s.corners.size();
    for (const cRay& ray : s.rays) {
        float best = 100000.0f;
        bool hit = false;
        for (size_t i = 0; i < n; i += 3) {
            float d = 0.0f;
            if (RayTriangleDistance(ray, c[i], c[i + 1], c[i + 2], d)) {
                hit = true;
                best = std::min(best, d);
            }
        }
        if (hit)
            sum += (ray.origin + Vec3Normalized(ray.direction) * best).z;
    }
    return sum;
}

using Pass = double (*)(const Scene&);

double Seconds(Pass pass, const Scene& s) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(pass(s));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Pick(benchmark::State& state, Pass pass) {
    Scene& s = TheScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(pass(s));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.rays.size()));
}
BENCHMARK_CAPTURE(BM_Pick, any_ours, &OursAny)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pick, any_plain_loop, &PlainAny)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pick, nearest_ours, &OursNearest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pick, nearest_plain_loop, &PlainNearest)->Unit(benchmark::kMillisecond);

// Both sides answer alike before anything is timed; then each round times
// both queries on both sides, which side goes first swapped every round.
void BM_PickRatio(benchmark::State& state) {
    Scene& s = TheScene();
    if (OursAny(s) != PlainAny(s) || OursAny(s) != static_cast<double>(s.rays.size() / 2) ||
        OursNearest(s) != PlainNearest(s)) {
        state.SkipWithError("the two sides disagree");
        return;
    }
    const Pass ours[2] = {&OursAny, &OursNearest}, plain[2] = {&PlainAny, &PlainNearest};
    const std::string triangles = bench::Count(static_cast<long long>(s.corners.size() / 3));
    bench::cRatio ratios[2] = {{"picking, first hit: " + triangles + " triangles vs plain loop", 1.3},
                               {"picking, nearest hit: " + triangles + " triangles vs plain loop", 1.3}};
    bool oursFirst = true;
    for (auto _ : state) {
        for (int q = 0; q < 2; ++q) {
            const double first = Seconds(oursFirst ? ours[q] : plain[q], s);
            const double second = Seconds(oursFirst ? plain[q] : ours[q], s);
            ratios[q].Add(oursFirst ? first : second, oursFirst ? second : first);
        }
        oursFirst = !oursFirst;
    }
    ratios[0].Report(state, "any_");
    ratios[1].Report(state, "nearest_");
    state.counters["triangles"] = static_cast<double>(s.corners.size() / 3);
}
BENCHMARK(BM_PickRatio)->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace
