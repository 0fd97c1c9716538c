// The build-mode overlay of a 128 x 128 grid (65,536 vertices) on the
// offscreen device while a 3 x 3 ghost moves a cell per frame: build mode
// clears the flags, the footprint test flags the ghost's cells and the
// tiles are worked out again (identical on both sides); then the vertices
// go to the device's buffer.
//
// Ours sends the vertex range the changed cells span; the baseline sends
// all 65,536 vertices, as a rebuild that uploads its whole vertex vector
// does (ours then finds nothing left to send). Two figures:
//   upload  the rebuild and the upload into the device's buffer alone
//   frame   the whole frame drawn on llvmpipe, where drawing the 32,768
//           triangles dominates; the device gives GL the bytes the locks
//           covered, so the ranged side's copy to GL is small too. Each
//           frame is finished on the rasteriser before the next starts, and
//           the sides take turns frame by frame (the first of each pair
//           turning round by round), so a drift in the machine's load
//           falls on both sides alike; a round's ratio is the median of its
//           pairs', so a frame another process interrupted does not move it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/level/GridSupport.h"
#include "bench/support/HiddenDevice.h"
#include "bench/support/Ratio.h"
#include "engine/math/Matrix.h"
#include "engine/scene/GameCamera.h"
#include "game/level/GridOverlay.h"
#include "platform/gfx/GfxDevice.h"

namespace {

constexpr int kSide = 128;

struct cOverlayScene {
    cDirectXGraphics* graphics = bench::HiddenDevice(256, 256);
    cGameCamera* camera = nullptr;
    std::unique_ptr<gridbench::cBenchGrid> bench;
    int frame = 0;

    cOverlayScene() {
        cSceneManager* manager = cSceneManager::Instance();
        camera = dynamic_cast<cGameCamera*>(manager->GetCamera());
        if (!camera)
            std::abort();
        const float side = gridbench::kCell * kSide;
        camera->GetGraphicsCamera().SetOrtho(0, 0, side, side, 1, 2000);
        camera->SetOffset(MatrixTranslation(0, 0, -1800));
        camera->UpdateCameraMatrix();
        bench = std::make_unique<gridbench::cBenchGrid>(kSide, kSide, camera);
        bench->grid->SetBuildMode(true);
        Frame(false);
    }
    // The ghost's next position, the rebuild and the upload.
    void Rebuild(bool wholeUpload) {
        cMapGrid& grid = *bench->grid;
        const int32_t x = frame % (kSide - 3), y = (frame / (kSide - 3)) % (kSide - 3);
        ++frame;
        grid.SetBuildMode(true);
        grid.CanPlace({x, y, x + 3, y + 3}, kPadLand);
        if (wholeUpload)
            grid.GetOverlay()->UploadAll();
        else
            grid.GetOverlay()->Upload();
    }
    void Frame(bool wholeUpload) {
        Rebuild(wholeUpload);
        cSceneManager::Instance()->Update(0.0f);
        graphics->BeginFrame();
        cSceneManager::Instance()->Render();
        graphics->EndFrame();
    }
};

void BM_Overlay(benchmark::State& state) {
    const bool drawn = state.range(0) != 0;
    cOverlayScene scene;
    cGridOverlay* overlay = scene.bench->grid->GetOverlay();
    // The ranged upload sends the rows from the previous footprint to the
    // new one, far less than the whole buffer; the whole upload all of it.
    const uint64_t before = overlay->GetUploadedVertices();
    scene.Frame(false);
    const uint64_t ranged = overlay->GetUploadedVertices() - before;
    scene.Frame(true);
    const uint64_t whole = overlay->GetUploadedVertices() - before - ranged;
    if (ranged == 0 || ranged >= 65536 / 8 || whole != 65536) {
        state.SkipWithError("the uploads are not what they should be");
        return;
    }
    state.counters["ranged_vertices"] = static_cast<double>(ranged);
    if (drawn) {
        cGfxDevice* device = cDirectXGraphics::GetGfxDevice();
        const auto rangedFrame = [&] {
            scene.Frame(false);
            device->Finish();
        };
        const auto wholeFrame = [&] {
            scene.Frame(true);
            device->Finish();
        };
        constexpr int kPairs = 64;
        bench::cRatio ratio("overlay 128 x 128, frame drawn: changed-range vs whole upload", 1.0);
        bench::cRatio::Warm(rangedFrame, wholeFrame, 8);
        int round = 0;
        std::vector<double> ours(kPairs), base(kPairs);
        for (auto _ : state) {
            for (int i = 0; i < kPairs; ++i)
                if ((i + round) % 2 == 0) {
                    base[i] = bench::TimeOf(wholeFrame);
                    ours[i] = bench::TimeOf(rangedFrame);
                } else {
                    ours[i] = bench::TimeOf(rangedFrame);
                    base[i] = bench::TimeOf(wholeFrame);
                }
            ++round;
            ratio.AddPairs(ours, base);
        }
        ratio.Report(state);
    } else
        bench::RunRatio(state, "overlay 128 x 128, rebuild and upload: changed range vs whole", 1.0, 20,
                        [&] { scene.Rebuild(false); }, [&] { scene.Rebuild(true); });
}
BENCHMARK(BM_Overlay)->Arg(0)->Arg(1)->Iterations(25)->Unit(benchmark::kMillisecond);

} // namespace
