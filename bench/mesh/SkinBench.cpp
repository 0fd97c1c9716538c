// CPU skinning of a 20,000-vertex mesh with four bone influences per vertex:
// the skinned controller's ApplyVertices (locking the instance's own copy
// and the mesh's buffer, walking the per-vertex influence lists) against a
// plain loop of the same weighted sums of transformed positions over the
// same vertex layout, with the influences in flat fixed-size arrays.
//
// BM_SkinRatio alternates both sides round by round and reports the median
// of the per-round ratios (ours / plain loop); the target is 1.3.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/support/HiddenDevice.h"
#include "bench/support/Ratio.h"
#include "engine/core/Singleton.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/GScene.h"
#include "engine/render/MeshAnimController.h"
#include "engine/render/ModelInstance.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/MeshAnimControllers.h"
#include "engine/scene/SkinAnimController.h"
#include "tools/gscene/GSceneBuilder.h"

namespace {

// Builds a skinned mesh in memory, writes it to a temporary .gscene file and loads it through the
// resource manager, so the controller under test works on a loaded model. Scene then poses the
// skeleton once and copies the vertices, influences and skin matrices into flat arrays for the
// plain loop. The benchmarks share one Scene, built on first use and kept until the program exits.
// The ratio benchmark first compares the positions from both sides, so a timing is reported only
// when they did the same work.
constexpr uint32_t kVertices = 20000;
constexpr uint32_t kBones = 16;
// PlainLoop steps its bone and weight pointers by a literal 4, and kWeights holds one value per
// influence, so this count changes together with both.
constexpr uint32_t kInfluences = 4;
constexpr uint32_t kFormat = GFXFVF_XYZ | GFXFVF_NORMAL | GFXFVF_TEX1; // 32 bytes a vertex
// The weights add up to 1, so the blended position is a true weighted average and needs no
// division afterwards.
constexpr float kWeights[kInfluences] = {0.4f, 0.3f, 0.2f, 0.1f};

// Both the mesh and the plain loop's arrays take their influences from here, so they cannot drift
// apart. The step of 5 shares no factor with 16, which gives a vertex four different bones: vertex
// 3 gets 5, 10, 15 and 4.
uint32_t BoneOf(uint32_t vertex, uint32_t k) { return (vertex * 7 + k * 5) % kBones; }

// A chain of 16 joints, each turning a little about its own axis over the
// clip; every vertex hangs on four of them.
std::string MakeSkinnedMesh() {
    gscenefix::cGSceneBuilder b;
    b.BeginMesh("body", kFormat);
    for (uint32_t v = 0; v < kVertices; ++v) {
        gscenefix::Vertex vertex;
        // Spreads the vertices over a grid of 100 columns and 200 rows with a small varying depth:
        // vertex 250 lands at (50, 1, 5).
        vertex.position = cVector3(static_cast<float>(v % 100), static_cast<float>(v / 100) * 0.5f,
                                   static_cast<float>(v % 7));
        b.AddVertex(vertex);
    }
    b.AddTriangle(0, 1, 2);
    b.SetKeyTimes({0.0f, 1.0f});
    std::vector<gscenefix::SkinNode> chain(1);
    gscenefix::SkinNode* at = &chain[0];
    std::vector<gscenefix::SkinChannel> channels;
    for (uint32_t j = 0; j < kBones; ++j) {
        at->id = j;
        at->bone = j;
        at->translation = cVector3(0.0f, 6.0f, 0.5f);
        gscenefix::SkinChannel ch;
        ch.nodeId = j;
        const cVector3 axis(j % 3 == 0 ? 1.0f : 0.0f, j % 3 == 1 ? 1.0f : 0.0f, j % 3 == 2 ? 1.0f : 0.0f);
        // One rotation for each of the two key times set above.
        ch.rotations = {cQuaternion(), QuaternionRotationAxis(axis, 0.4f)};
        channels.push_back(ch);
        if (j + 1 < kBones) {
            // Each node gets a single child, so no children vector grows after its address is
            // taken and the pointer stays valid down the chain.
            at->children.emplace_back();
            at = &at->children.back();
        }
    }
    std::vector<gscenefix::SkinBone> bones(kBones);
    for (uint32_t j = 0; j < kBones; ++j) {
        bones[j].name = std::to_string(j);
        // The offset undoes the joint's rest position, which is the sum of the translations down
        // to it. Joint 2 rests at (0, 18, 1.5), so its offset is (0, -18, -1.5).
        bones[j].offset = MatrixTranslation(0.0f, -6.0f * static_cast<float>(j + 1), -0.5f * static_cast<float>(j + 1));
    }
    // The builder wants the influences listed by bone, the reverse of the per-vertex arrays in
    // Gather. Each of the 16 bones ends up with 5,000 entries.
    for (uint32_t v = 0; v < kVertices; ++v)
        for (uint32_t k = 0; k < kInfluences; ++k)
            bones[BoneOf(v, k)].weights.push_back({v, kWeights[k]});
    b.SetSkin(chain, bones, channels);
    b.AddClip("bend", 0.0f, 1.0f, 1.0f, kGSceneClipLoop);
    std::string error;
    std::string bytes = b.BuildBytes(&error);
    if (bytes.empty()) {
        std::fprintf(stderr, "skinned mesh: %s\n", error.c_str());
        std::abort();
    }
    return bytes;
}

struct Scene {
    std::string folder;
    std::unique_ptr<cModelInstance> model;
    // Belongs to the model and is not freed here; it is of no use once the model is reset.
    cSkinAnimController* skin = nullptr;
    uint32_t stride = 0;
    // The plain loop's data: the same vertices, four bones and weights per
    // vertex, the controller's skin matrices, and an output of the same layout.
    std::vector<uint8_t> source, output;
    std::vector<uint32_t> bones;
    std::vector<float> weights;
    std::vector<cMatrix> matrices;

    Scene() {
        bench::HiddenDevice(64, 64);
        // Installed before the model is made, because the cast below needs the model's controller
        // to be the skinned kind.
        cMeshAnimController::SetFactory(&CreateMeshAnimController);
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a string literal.
        char dir[] = "/tmp/skinbenchXXXXXX";
        folder = mkdtemp(dir);
        const std::string bytes = MakeSkinnedMesh();
        FILE* f = std::fopen((folder + "/skin.gscene").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        if (!cResourceManager::Instance()->AddResourceFile(folder))
            std::abort();
        model = std::make_unique<cModelInstance>();
        model->SetModel("skin.body", true);
        skin = dynamic_cast<cSkinAnimController*>(model->GetController());
        // The instance must have vertices of its own: Disagreement reads the controller's result
        // from the model, while Gather reads the unskinned source from the mesh.
        if (!skin || !model->HasOwnVertices())
            std::abort();
        cMeshAnimPlayParams params;
        params.clip = "bend";
        params.fadeIn = 0.0f;
        skin->Play(0, params);
        skin->Update(0.5f); // a posed skeleton: every skin matrix turned
        // Has to follow Update, since the matrices are copied as they stand. Taken earlier, they
        // would belong to another pose and the two sides would disagree.
        Gather();
    }
    ~Scene() {
        // The model goes first, while the factory and the singletons still exist. The file is
        // removed before its folder because rmdir takes only an empty one.
        model.reset();
        cMeshAnimController::SetFactory(nullptr);
        SingletoneBase::DestroyAll();
        unlink((folder + "/skin.gscene").c_str());
        rmdir(folder.c_str());
    }

    void Gather() {
        const cGSceneMesh* mesh = model->GetMesh();
        stride = mesh->GetVertexBuffer()->GetStride();
        const uint8_t* v = mesh->LockVertices(kLockReadOnly);
        source.assign(v, v + size_t(kVertices) * stride);
        mesh->UnlockVertices();
        // The plain loop writes just the 12 position bytes of a vertex; starting from a full copy
        // leaves the remaining bytes of each vertex filled in.
        output = source;
        for (uint32_t v2 = 0; v2 < kVertices; ++v2)
            for (uint32_t k = 0; k < kInfluences; ++k) {
                // Influence k of vertex v ends up at index v * 4 + k in both arrays, the order in
                // which PlainLoop walks them.
                bones.push_back(BoneOf(v2, k));
                weights.push_back(kWeights[k]);
            }
        for (uint32_t j = 0; j < kBones; ++j)
            matrices.push_back(skin->GetSkinMatrix(j));
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void Ours(Scene& s) {
    // Each round skins a new pose, as a playing clip does every frame.
    s.skin->RequestVertexWrite();
    // Update is called only in the constructor, and PlainLoop keeps using the matrices copied
    // then. Advancing the clip here would call for a fresh copy of them.
    s.skin->ApplyVertices(nullptr);
}

void PlainLoop(Scene& s) {
    const uint8_t* in = s.source.data();
    uint8_t* out = s.output.data();
    const uint32_t* bone = s.bones.data();
    const float* weight = s.weights.data();
    const cMatrix* m = s.matrices.data();
    for (uint32_t v = 0; v < kVertices; ++v, in += s.stride, out += s.stride, bone += 4, weight += 4) {
        float p[3];
        // The buffer is raw bytes, so memcpy reads the floats without relying on alignment or
        // breaking the aliasing rules.
        std::memcpy(p, in, sizeof(p));
        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (uint32_t k = 0; k < kInfluences; ++k) {
            const cMatrix& b = m[bone[k]];
            // Positions are row vectors: they multiply the matrix from the left, and the
            // translation sits in the fourth row.
            float x = p[0] * b.m11 + p[1] * b.m21 + p[2] * b.m31 + b.m41;
            float y = p[0] * b.m12 + p[1] * b.m22 + p[2] * b.m32 + b.m42;
            float z = p[0] * b.m13 + p[1] * b.m23 + p[2] * b.m33 + b.m43;
            const float w = p[0] * b.m14 + p[1] * b.m24 + p[2] * b.m34 + b.m44;
            // With rotations and translations alone w is 1 and the division is skipped; it matters
            // only for a matrix with a projective part.
            if (w != 1.0f) {
                const float inv = 1.0f / w;
                x *= inv;
                y *= inv;
                z *= inv;
            }
            sum[0] += weight[k] * x;
            sum[1] += weight[k] * y;
            sum[2] += weight[k] * z;
        }
        std::memcpy(out, sum, sizeof(sum));
    }
    benchmark::DoNotOptimize(s.output.data());
}

// The largest difference between the two sides' positions.
float Disagreement(Scene& s) {
    // Both sides run first, so the two buffers hold fresh results whichever benchmark ran before.
    Ours(s);
    PlainLoop(s);
    const uint8_t* ours = s.model->LockVertices(kLockReadOnly);
    float worst = 0.0f;
    for (uint32_t v = 0; v < kVertices; ++v) {
        float a[3], b[3];
        std::memcpy(a, ours + size_t(v) * s.stride, sizeof(a));
        std::memcpy(b, s.output.data() + size_t(v) * s.stride, sizeof(b));
        for (int i = 0; i < 3; ++i)
            worst = std::max(worst, std::fabs(a[i] - b[i]));
    }
    s.model->UnlockVertices();
    return worst;
}

void BM_Skin(benchmark::State& state, void (*side)(Scene&)) {
    Scene& s = TheScene();
    for (auto _ : state)
        side(s);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kVertices));
}
BENCHMARK_CAPTURE(BM_Skin, ours, &Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Skin, plain_loop, &PlainLoop)->Unit(benchmark::kMicrosecond);

void BM_SkinRatio(benchmark::State& state) {
    Scene& s = TheScene();
    // A small tolerance is allowed because the two sides may round their float sums differently.
    // The check runs before any timing.
    if (Disagreement(s) > 1e-3f) {
        state.SkipWithError("the two sides disagree");
        return;
    }
    bench::RunRatio(state,
                    bench::cRatio("CPU skinning: " + bench::Count(kVertices) + " vertices x 4 bones vs plain loop", 1.3,
                                  "us"),
                    20, [&] { Ours(s); }, [&] { PlainLoop(s); });
    state.counters["vertices"] = kVertices;
}
BENCHMARK(BM_SkinRatio)->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace
