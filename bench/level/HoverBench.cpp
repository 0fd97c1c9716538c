// Hover picking of a level's buildings, once per frame: 60 buildings, each
// a 2 x 2-cell house whose model has 98 triangles, tiled over 10 x 6 sites;
// 64 pointer positions a pass. Ours is what a frame's input pass pays:
// cBuilding::UpdateHover of every building (pick ray into the building's
// space, its models tested box first, then triangles). The baseline is the
// picker a careful engineer would write by hand: each model's box brought
// into the world once (the buildings stand still), each ray's box taken once
// per pass; a building whose world box the ray's box misses is passed by
// with that one test, and only for the others is the ray brought into the
// building's space and run over its triangles until a hit (boxes and
// triangles gathered beforehand into flat arrays, the triangles once per
// model: the buildings of one kind share them, as they share the mesh).
//
// BM_HoverRatio alternates both sides round by round and reports the
// median of the per-round ratios (ours / world boxes first by hand).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/support/HiddenDevice.h"
#include "bench/support/MeshCorners.h"
#include "bench/support/Ratio.h"
#include "engine/core/Singleton.h"
#include "engine/math/MathTypes.h"
#include "engine/render/ModelInstance.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TriangleHit.h"
#include "game/level/Building.h"
#include "tools/gscene/GSceneBuilder.h"

namespace {

constexpr float kCell = 40.0f;
constexpr int kSitesAcross = 10, kSitesDown = 6; // 60 buildings
constexpr int kBumps = 7;                        // 7 x 7 quads: 98 triangles
constexpr float kInset = 4.0f, kSpan = 72.0f;

// A bumpy 72 x 72 roof between z -12 and 0, inset 4 units in its 80-unit site.
std::string MakeHouse() {
    gscenefix::cGSceneBuilder b;
    b.BeginMesh("house");
    const auto at = [](int x, int y) { return static_cast<uint32_t>(y * (kBumps + 1) + x); };
    for (int y = 0; y <= kBumps; ++y)
        for (int x = 0; x <= kBumps; ++x) {
            gscenefix::Vertex v;
            const float z = -12.0f * static_cast<float>((x * 5 + y * 3) % 4) / 3.0f;
            v.position = cVector3(kInset + x * kSpan / kBumps, kInset + y * kSpan / kBumps, z);
            b.AddVertex(v);
        }
    for (int y = 0; y < kBumps; ++y)
        for (int x = 0; x < kBumps; ++x) {
            b.AddTriangle(at(x, y), at(x, y + 1), at(x + 1, y + 1));
            b.AddTriangle(at(x, y), at(x + 1, y + 1), at(x + 1, y));
        }
    std::string error;
    std::string bytes = b.BuildBytes(&error);
    if (bytes.empty()) {
        fprintf(stderr, "house: %s\n", error.c_str());
        std::abort();
    }
    return bytes;
}

struct Level {
    std::string folder;
    cGameObject* level = nullptr;
    std::vector<cBuilding*> buildings;
    std::vector<cGameGeometry*> bodies;
    std::vector<std::vector<cVector3>> corners; // per model, three per triangle
    std::vector<size_t> modelOf;                // per body, its model's corners
    std::map<const cGSceneMesh*, size_t> models;
    std::vector<cBoundBox> worldBoxes;          // per body, its model's box in the world
    std::vector<cRay> rays;

    Level() {
        bench::HiddenDevice(64, 64);
        char dir[] = "/tmp/hoverbenchXXXXXX";
        folder = mkdtemp(dir);
        const std::string bytes = MakeHouse();
        FILE* f = fopen((folder + "/h.gscene").c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        if (!cResourceManager::Instance()->AddResourceFile(folder))
            std::abort();
        cSceneManager* manager = cSceneManager::Instance();
        cMapObject::SetCellSize(kCell, kCell);
        level = new cGameObject("level", manager->GetRoot());
        for (int y = 0; y < kSitesDown; ++y)
            for (int x = 0; x < kSitesAcross; ++x)
                AddBuilding(x * 2 * kCell, y * 2 * kCell);
        level->UpdateHierarchy(true, false);
        for (cGameGeometry* body : bodies)
            Gather(body);
        MakeRays();
    }
    ~Level() {
        SingletoneBase::DestroyAll();
        unlink((folder + "/h.gscene").c_str());
        rmdir(folder.c_str());
    }

    // As a kind's scene builds it: the model on a child of the building.
    void AddBuilding(float x, float y) {
        auto* building = new cBuilding("house", level);
        auto* body = new cGameGeometry("body", building);
        body->SetModel("h.house");
        if (!body->GetModelVisual().GetModel()->GetMesh())
            std::abort();
        building->OnCreated();
        building->GetTransform().SetLocalMatrix(MatrixTranslation(x, y, 0));
        buildings.push_back(building);
        bodies.push_back(body);
    }

    void Gather(cGameGeometry* body) {
        cModelInstance& model = *body->GetModelVisual().GetModel();
        const auto [known, added] = models.emplace(model.GetMesh(), corners.size());
        if (added) {
            corners.push_back(bench::ReadMeshCorners(model));
            if (corners.back().size() != 3u * 2 * kBumps * kBumps)
                std::abort();
        }
        modelOf.push_back(known->second);
        cBoundBox box;
        for (const cVector3& p : corners[known->second])
            box.AddPoint(p);
        box.Transform(body->GetTransform().GetWorldMatrix());
        worldBoxes.push_back(box);
    }

    // Straight into the screen at scattered points of the 800 x 480 map:
    // most land on a roof, some in the gaps between them.
    void MakeRays() {
        for (int i = 0; i < 64; ++i) {
            const float x = static_cast<float>((i * 7919) % 3989) / 3989.0f * kSitesAcross * 2 * kCell;
            const float y = static_cast<float>((i * 104729) % 1997) / 1997.0f * kSitesDown * 2 * kCell;
            rays.push_back(cRay(cVector3(x, y, -1000.0f), cVector3(0, 0, 2000.0f)));
        }
    }
};

Level& TheLevel() {
    static Level level;
    return level;
}

// Each pass answers how many (ray, building) pairs hit, so nothing is left out.
double OursPass(Level& s) {
    cSceneManager* manager = cSceneManager::Instance();
    int hovered = 0;
    for (const cRay& ray : s.rays) {
        manager->SetPickRay(ray);
        for (cBuilding* building : s.buildings) {
            building->UpdateHover();
            hovered += building->IsHovered();
        }
    }
    return hovered;
}

double BoxFirstPass(Level& s) {
    int hovered = 0;
    for (const cRay& world : s.rays) {
        const cBoundBox reach(world.origin, world.origin + world.direction);
        for (size_t b = 0; b < s.bodies.size(); ++b) {
            const cBoundBox& box = s.worldBoxes[b];
            if (reach.max.x < box.min.x || reach.min.x > box.max.x || reach.max.y < box.min.y ||
                reach.min.y > box.max.y || reach.max.z < box.min.z || reach.min.z > box.max.z)
                continue;
            const cMatrix& inverse = s.bodies[b]->GetTransform().GetInverseWorld();
            const cVector3 origin = inverse.TransformCoord(world.origin);
            const cRay ray(origin, inverse.TransformCoord(world.origin + world.direction) - origin);
            const std::vector<cVector3>& triangles = s.corners[s.modelOf[b]];
            const cVector3* c = triangles.data();
            const size_t n = triangles.size();
            for (size_t i = 0; i < n; i += 3)
                if (RayHitsTriangle(ray, c[i], c[i + 1], c[i + 2])) {
                    ++hovered;
                    break;
                }
        }
    }
    return hovered;
}

void BM_HoverRatio(benchmark::State& state) {
    Level& s = TheLevel();
    const double ours = OursPass(s), base = BoxFirstPass(s);
    if (ours != base || ours < s.rays.size() / 2) {
        state.SkipWithError("the two sides disagree, or too few rays hit a roof");
        return;
    }
    state.counters["hits"] = ours;
    // 16 passes a round, about 0.8 ms a side: a round of a few passes lasts
    // no longer than one preemption by another process, so its ratio, and
    // the quartiles of the rounds, showed those rather than the picking.
    bench::RunRatio(
        state,
        bench::cRatio("hover picking: 60 buildings x 98 triangles, ours vs world boxes first by hand", 1.3, "us"), 16,
        [&] { benchmark::DoNotOptimize(OursPass(s)); }, [&] { benchmark::DoNotOptimize(BoxFirstPass(s)); });
}
BENCHMARK(BM_HoverRatio)->Iterations(60)->Unit(benchmark::kMicrosecond);

} // namespace
