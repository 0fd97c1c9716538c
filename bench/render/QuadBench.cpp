// 2,000 textured, alpha-blended 32 x 32 quads per frame on llvmpipe: drawn
// through the graphics object and device layer the way sprites are (each
// with its own world matrix, material apply and draw call; the device
// gathers them into one GL draw), against the same quads as a competent
// sprite batcher would draw them straight on GL in the same context: each
// frame every quad's corners taken through its matrix on the CPU into one
// streamed buffer, indices made once, and a single draw. BM_LayerOverRaw
// times both alternately and reports their ratio in wall time to glFinish,
// where the rasteriser's threads hide much of the submitting thread's work;
// BM_LayerOverRawCpu reports the submitting thread's CPU time up to glFlush,
// which is what the device layer itself adds.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Ratio.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "engine/math/MathTypes.h"

namespace {
constexpr int kQuads = 2000;
constexpr int kWidth = 1024, kHeight = 768;

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kFvf = GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1;

struct Scene {
    void* window = nullptr;
    cDirectXGraphics* g = nullptr;
    std::unique_ptr<cDirectXTexture> texture;
    std::unique_ptr<cDirectXVertexBuffer> quads;
    std::vector<cMatrix> worlds;
    std::vector<Vertex> local;   // every quad's corners before its matrix
    std::vector<Vertex> batched; // the raw side's frame, placed
    GLuint rawTexture = 0, rawVertices = 0, rawIndices = 0, rawFbo = 0, rawColor = 0, rawDepth = 0;

    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = GfxCreateHiddenWindow(kWidth, kHeight);
        g = cDirectXGraphics::Instance();
        g->SetDesktop(1920, 1080, GfxRect{0, 0, 1920, 1080});
        g->SetDisplayModeHandler([](int, int, int, int, bool) {});
        cVideoSettings s;
        s.width = kWidth;
        s.height = kHeight;
        s.window = true;
        g->CreateDevice(s, window);
        std::vector<uint32_t> texels(32 * 32);
        for (int i = 0; i < 32 * 32; ++i)
            texels[i] = 0x80000000u | uint32_t(i * 2654435761u >> 8 & 0xFFFFFF);
        texture = std::make_unique<cDirectXTexture>(32, 32, kPixelA8R8G8B8, texels.data(), texels.size() * 4, 128);
        std::vector<Vertex> v;
        for (int i = 0; i < kQuads; ++i) { // every quad at the origin; its world matrix places it
            v.push_back({0, 0, 0.5f, 0xFFFFFFFF, 0, 0});
            v.push_back({32, 0, 0.5f, 0xFFFFFFFF, 1, 0});
            v.push_back({32, 32, 0.5f, 0xFFFFFFFF, 1, 1});
            v.push_back({0, 32, 0.5f, 0xFFFFFFFF, 0, 1});
        }
        quads = std::make_unique<cDirectXVertexBuffer>(kFvf, nullptr, 0);
        quads->Assign(v.data(), static_cast<uint32_t>(v.size()));
        local = v;
        batched.resize(v.size());
        for (int i = 0; i < kQuads; ++i)
            worlds.push_back(MatrixTranslation(static_cast<float>((i * 37) % (kWidth - 32)),
                                               static_cast<float>((i * 53) % (kHeight - 32)), 0));

        // The raw loop's own objects.
        g->GetDevice()->MakeCurrent();
        glGenTextures(1, &rawTexture);
        glBindTexture(GL_TEXTURE_2D, rawTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
        glGenRenderbuffers(1, &rawColor);
        glBindRenderbuffer(GL_RENDERBUFFER, rawColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glGenRenderbuffers(1, &rawDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, rawDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        glGenFramebuffers(1, &rawFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, rawFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rawColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rawDepth);
        glGenBuffers(1, &rawVertices);
        // The quads' indices never change, so they are made once; 8,000
        // corners fit 16-bit indices.
        static_assert(kQuads * 4 <= 65536);
        std::vector<uint16_t> idx;
        for (int i = 0; i < kQuads; ++i)
            for (const int corner : {0, 1, 2, 2, 3, 0})
                idx.push_back(static_cast<uint16_t>(4 * i + corner));
        glGenBuffers(1, &rawIndices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint16_t)), idx.data(),
                     GL_STATIC_DRAW);
        g->GetDevice()->InvalidateGlState();
    }

    // One frame through the engine: per quad a world matrix, the material's
    // blend, texture, sampler and stage, and a draw.
    void LayerFrame() {
        LayerSubmit();
        glFinish(); // the frame is done on the GPU, as in the raw loop
    }
    void LayerSubmit() {
        g->BeginFrame();
        cMatrix p;
        MatrixOrthoOffCenter(p, 0, kWidth, kHeight, 0, 0, 1);
        g->SetProjectionMatrix(p);
        g->SetViewMatrix(cMatrix());
        g->SetDepthTest(false);
        cBlendState alpha;
        alpha.enabled = true;
        const cBlendState* blend = g->GetBlendState(alpha);
        cSamplerState point;
        const cSamplerState* sampler = g->GetSamplerState(point);
        cTextureStageState stage;
        stage.colorOp = stage.alphaOp = GFXTOP_MODULATE;
        stage.colorArg2 = stage.alphaArg2 = GFXTA_TFACTOR;
        quads->Bind();
        g->GetQuadIndexBuffer().Bind();
        for (int i = 0; i < kQuads; ++i) {
            g->SetWorldMatrix(worlds[i]);
            g->ApplyBlendState(blend);
            g->SetTexture(0, texture.get());
            g->ApplySamplerState(0, sampler);
            g->SetTextureStage(0, stage);
            g->DrawIndexed(4 * i, 4, 0, 2);
        }
        g->GetDevice()->EndScene();
    }

    // Every quad's corners through its world matrix (any affine one, as a
    // sprite may turn or scale), into the frame's buffer.
    void PlaceQuads() {
        for (int i = 0; i < kQuads; ++i) {
            const float* m = worlds[i].Data();
            for (int c = 4 * i; c < 4 * i + 4; ++c) {
                const Vertex& a = local[c];
                Vertex& b = batched[c];
                b = a;
                b.x = a.x * m[0] + a.y * m[4] + a.z * m[8] + m[12];
                b.y = a.x * m[1] + a.y * m[5] + a.z * m[9] + m[13];
                b.z = a.x * m[2] + a.y * m[6] + a.z * m[10] + m[14];
            }
        }
    }

    // The same frame through GL directly: states once, the placed quads
    // streamed into a fresh store of the one buffer (so no draw in flight
    // holds it up), and one draw.
    void RawFrame() {
        RawSubmit();
        glFinish();
    }
    void RawSubmit() {
        glBindFramebuffer(GL_FRAMEBUFFER, rawFbo);
        glUseProgram(0); // fixed function: the device may have left one of its programs bound
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE); // the device turns it for the window
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE0);
        glBindSampler(0, 0);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, rawTexture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        for (int u = 1; u < 8; ++u) {
            glActiveTexture(GL_TEXTURE0 + u);
            glDisable(GL_TEXTURE_2D);
        }
        glActiveTexture(GL_TEXTURE0);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        // The device's clip space for a target of its own, so both pictures
        // match pixel for pixel: depth 0..1, pixel centres at whole
        // positions (half a pixel over) and rows stored top first.
        cMatrix p;
        MatrixOrthoOffCenter(p, 0, kWidth, kHeight, 0, 0, 1);
        float clip[16];
        std::memcpy(clip, p.Data(), sizeof(clip));
        for (int row = 0; row < 4; ++row)
            clip[4 * row + 1] = -clip[4 * row + 1];
        clip[12] += 1.0f / kWidth;
        clip[13] += 1.0f / kHeight;
        glLoadMatrixf(clip);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        PlaceQuads();
        glBindBuffer(GL_ARRAY_BUFFER, rawVertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batched.size() * sizeof(Vertex)), batched.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndices);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), reinterpret_cast<void*>(0));
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), reinterpret_cast<void*>(12));
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), reinterpret_cast<void*>(16));
        glDrawElements(GL_TRIANGLES, 6 * kQuads, GL_UNSIGNED_SHORT, nullptr);
        g->GetDevice()->InvalidateGlState();
    }
};

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The submitting thread's CPU time for reps frames, each up to glFlush; the
// rasteriser finishes each frame untimed, so no frame waits on the last.
template <class Submit>
double CpuToFlush(Submit&& submit, int reps) {
    double total = 0.0;
    for (int i = 0; i < reps; ++i) {
        glFinish();
        const double t0 = ThreadSeconds();
        submit();
        glFlush();
        total += ThreadSeconds() - t0;
    }
    glFinish();
    return total / reps;
}

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_QuadsThroughLayer(benchmark::State& state) {
    Scene& s = TheScene();

    cGfxDevice* d = s.g->GetDevice();
    s.LayerFrame(); // warm-up: uploads and shader variants
    std::vector<uint32_t> px;
    d->ReadPixels(nullptr, 16, 16, 1, 1, px);
    if (px.empty() || (px[0] & 0x00FFFFFF) == 0) {
        state.SkipWithError("the layer drew nothing");
        return;
    }
    d->ResetStats();
    for (auto _ : state)
        s.LayerFrame();
    const double frames = static_cast<double>(state.iterations());
    state.counters["draw_calls_per_frame"] = static_cast<double>(d->GetStats().drawCalls) / frames;
    // The quads share every state but their world matrices: the device gathers them.
    state.counters["gl_draws_per_frame"] = static_cast<double>(d->GetStats().glDraws) / frames;
    state.counters["state_changes_per_frame"] = static_cast<double>(d->GetStats().StateChanges()) / frames;
}

// The raw side's picture against the layer's, pixel by pixel: a baseline
// that draws less, or elsewhere, would measure other work. Both are drawn
// from the same cleared frame; a pixel may differ by rounding only. Empty
// when they match, else what differs.
std::string PictureDifference(Scene& s) {
    cGfxDevice* d = s.g->GetDevice();
    s.LayerFrame();
    std::vector<uint32_t> layer;
    if (!d->ReadPixels(nullptr, 0, 0, kWidth, kHeight, layer))
        return "the layer's picture cannot be read";
    s.RawFrame();
    std::vector<uint32_t> raw(static_cast<size_t>(kWidth) * kHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.rawFbo);
    glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, raw.data());
    d->InvalidateGlState();
    size_t covered = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        const uint32_t a = layer[i], b = raw[i];
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2) {
                char text[120];
                std::snprintf(text, sizeof text, "pixel %zu, %zu: the layer's %08X, the raw loop's %08X", i % kWidth,
                              i / kWidth, a, b);
                return text;
            }
        covered += (a & 0x00FFFFFF) != 0;
    }
    return covered > 0 ? "" : "neither side drew anything";
}

void BM_QuadsRawGl(benchmark::State& state) {
    Scene& s = TheScene();
    const std::string difference = PictureDifference(s);
    if (!difference.empty()) {
        state.SkipWithError(("the raw loop's picture is not the layer's: " + difference).c_str());
        return;
    }
    for (auto _ : state)
        s.RawFrame();
}

void BM_LayerOverRaw(benchmark::State& state) {
    Scene& s = TheScene();
    bench::RunRatio(state, "2,000 quads: device layer vs raw GL", bench::kNoTarget, 2, [&] { s.LayerFrame(); },
                    [&] { s.RawFrame(); });
}

void BM_LayerOverRawCpu(benchmark::State& state) {
    Scene& s = TheScene();
    constexpr int kReps = 2;
    const auto layer = [&] { s.LayerSubmit(); };
    const auto raw = [&] { s.RawSubmit(); };
    bench::cRatio::Warm([&] { s.LayerFrame(); }, [&] { s.RawFrame(); }, kReps);
    bench::cRatio ratio("2,000 quads: device layer vs raw GL, thread CPU to glFlush", bench::kNoTarget);
    bool rawFirst = true;
    for (auto _ : state) {
        double o = 0.0, b = 0.0;
        if (rawFirst) {
            b = CpuToFlush(raw, kReps);
            o = CpuToFlush(layer, kReps);
        } else {
            o = CpuToFlush(layer, kReps);
            b = CpuToFlush(raw, kReps);
        }
        rawFirst = !rawFirst;
        ratio.Add(o, b);
    }
    ratio.Report(state);
}
} // namespace

BENCHMARK(BM_QuadsRawGl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadsThroughLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerOverRaw)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerOverRawCpu)->Iterations(31)->Unit(benchmark::kMillisecond);
