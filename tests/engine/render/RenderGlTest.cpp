// The graphics object on a real device (llvmpipe through the offscreen SDL
// driver): frames, letterbox, the half-pixel rule, render targets, state
// caches, device reset and the split of long quad runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "engine/math/MathTypes.h"
#include "engine/core/Singleton.h"

namespace {
// The field order is the memory layout kFvf describes: 12 bytes of position, 4 of colour, 8 of
// texture coordinates, 24 in all. Changing one without the other makes the device read the wrong
// bytes.
struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kFvf = GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1;

// Fixture for tests that draw and read the pixels back. SetUp makes only a window and the graphics
// object; each test creates the device itself, since the desktop and the virtual screen must be
// set first.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_window = GfxCreateHiddenWindow(64, 48);
        ASSERT_NE(m_window, nullptr);
        g = cDirectXGraphics::Instance();
        // The handler only records the mode asked for and leaves the window alone, so a test that
        // needs another window size calls ReplaceWindow.
        g->SetDisplayModeHandler([this](int, int, int w, int h, bool full) { m_lastMode = {w, h, full}; });
    }
    void TearDown() override {
        // The buffer goes before the singletons because the device it draws on belongs to them,
        // and the window goes last because the device was created on it.
        m_buffer.reset();
        SingletoneBase::DestroyAll();
        GfxDestroyWindow(m_window);
    }

    // A window of the given size on a large desktop.
    void CreateWindowed(int w, int h) {
        g->SetDesktop(1920, 1080, GfxRect{0, 0, 1920, 1080});
        g->SetVirtualScreen(GfxRect{0, 0, w, h});
        cVideoSettings s;
        s.width = w;
        s.height = h;
        s.window = true;
        ASSERT_TRUE(g->CreateDevice(s, m_window));
    }
    // Full screen 1024 x 768 on a 1920 x 1080 desktop, with bars, in a
    // window of the desktop's size as a window manager makes it.
    void CreateLetterboxed() {
        // The picture is scaled by 1080 / 768 = 1.40625, so 1024 points become 1440 pixels, and
        // (1920 - 1440) / 2 leaves a bar of 240 pixels on each side. The tests below rely on that
        // 240.
        ReplaceWindow(1920, 1080);
        g->SetDesktop(1920, 1080, GfxRect{0, 0, 1920, 1040});
        g->SetVirtualScreen(GfxRect{0, 0, 1024, 768});
        cVideoSettings s;
        s.window = false;
        s.widescreen = true;
        ASSERT_TRUE(g->CreateDevice(s, m_window));
    }
    cGfxDevice* Device() { return g->GetDevice(); }
    // A hidden window of another size; made before the old one goes, so the
    // GL library stays loaded in between.
    void ReplaceWindow(int w, int h) {
        void* window = GfxCreateHiddenWindow(w, h);
        ASSERT_NE(window, nullptr);
        GfxDestroyWindow(m_window);
        m_window = window;
    }

    // Projection of the virtual screen with y down, and the stage drawing the vertex colour.
    void ScreenSpace(float w, float h) {
        cMatrix p;
        // Bottom is h and top is 0, which turns y downwards; the depth range 0 to 1 holds the 0.5
        // that Quad writes.
        MatrixOrthoOffCenter(p, 0, w, h, 0, 0, 1);
        g->SetProjectionMatrix(p);
        g->SetViewMatrix(cMatrix());
        g->SetWorldMatrix(cMatrix());
        g->SetDepthTest(false);
        cBlendState off;
        g->ApplyBlendState(g->GetBlendState(off));
    }
    // Colour and alpha get the same setup. The second argument is the vertex colour in both, so
    // GFXTOP_SELECTARG1 shows arg1 alone and GFXTOP_SELECTARG2 shows the vertex colour whatever
    // arg1 is.
    void Stage(int op, int arg1) {
        cTextureStageState s;
        s.colorOp = s.alphaOp = op;
        s.colorArg1 = s.alphaArg1 = arg1;
        s.colorArg2 = s.alphaArg2 = GFXTA_DIFFUSE;
        g->SetTextureStage(0, s);
    }
    // Appends the corners clockwise from the top left as seen on a y-down screen. DrawVertices
    // counts four vertices to a quad, so the vector must hold whole quads only.
    void Quad(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, uint32_t c, float v0 = 0,
              float v1 = 1) {
        out.push_back({x0, y0, 0.5f, c, 0, v0});
        out.push_back({x1, y0, 0.5f, c, 1, v0});
        out.push_back({x1, y1, 0.5f, c, 1, v1});
        out.push_back({x0, y1, 0.5f, c, 0, v1});
    }
    // The buffer is kept in the fixture because it stays bound after the call:
    // LongQuadRunsAreDrawnInParts draws from it a second time. Each call replaces the one before.
    void DrawVertices(const std::vector<Vertex>& v) {
        m_buffer = std::make_unique<cDirectXVertexBuffer>(kFvf, nullptr, 0);
        m_buffer->Assign(v.data(), static_cast<uint32_t>(v.size()));
        m_buffer->Bind();
        g->DrawQuads(0, static_cast<uint32_t>(v.size() / 4));
    }
    // One rectangle of one colour on a screen of w x h points.
    void FillRect(float w, float h, float x0, float y0, float x1, float y1, uint32_t c) {
        ScreenSpace(w, h);
        Stage(GFXTOP_SELECTARG1, GFXTA_DIFFUSE);
        std::vector<Vertex> v;
        Quad(v, x0, y0, x1, y1, c);
        DrawVertices(v);
    }
    // Reads the back buffer when no target is given. A failed read marks the test as failed but
    // lets it go on, returning a value that none of the tests expects as a colour.
    uint32_t Pixel(int x, int y, cDirectXTexture* target = nullptr) {
        std::vector<uint32_t> out;
        EXPECT_TRUE(Device()->ReadPixels(target ? target->GetGfxTexture().get() : nullptr, x, y, 1, 1, out));
        return out.empty() ? 0xDEADBEEF : out[0];
    }

    struct Mode { int w = 0, h = 0; bool full = false; };
    void* m_window = nullptr;
    cDirectXGraphics* g = nullptr;
    Mode m_lastMode;
    std::unique_ptr<cDirectXVertexBuffer> m_buffer;
};
} // namespace

TEST_F(RenderTest, FrameClearsToOpaqueBlackWithBarsAndDrawsInsideThem) {
    CreateLetterboxed();
    EXPECT_TRUE(m_lastMode.full);
    EXPECT_EQ(Device()->GetPresentParams().backBufferWidth, 1920u);
    // This clear goes straight to the device, past the graphics object, and colours the bars as
    // well as the picture. The three black pixels read after BeginFrame show that it wipes both.
    Device()->Clear(GFXCLEAR_TARGET, 0xFFFF00FF, 1.0f, 0); // leftovers of an earlier frame
    g->BeginFrame();
    EXPECT_EQ(Pixel(5, 540), 0xFF000000u);
    EXPECT_EQ(Pixel(960, 540), 0xFF000000u);
    EXPECT_EQ(Pixel(1915, 5), 0xFF000000u);
    FillRect(1024, 768, 0, 0, 1024, 768, 0xFFFFFFFF);
    // The picture covers columns 240 to 240 + 1440 - 1 = 1679, so these checks take the last bar
    // pixel and the first picture pixel on the left, then the same pair on the right.
    EXPECT_EQ(Pixel(239, 540), 0xFF000000u);
    EXPECT_EQ(Pixel(240, 540), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(1679, 1079), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(1680, 540), 0xFF000000u);
    g->EndFrame();
    EXPECT_EQ(Device()->GetStats().presents, 1u);
}

TEST_F(RenderTest, ScissorFollowsTheLetterbox) {
    CreateLetterboxed();
    g->BeginFrame();
    ScreenSpace(1024, 768);
    Stage(GFXTOP_SELECTARG1, GFXTA_DIFFUSE);
    g->SetScissorRect(0, 0, 100, 100); // ignored: the scissor test is off
    g->SetScissorTest(true);
    // The same rect as before, now accepted. It is moved by the bar but not scaled: 100 units stay
    // 100 pixels, so columns 240 to 339 and rows 0 to 99 are drawn. A scaled rect would also
    // colour the pixel at 340, 50.
    g->SetScissorRect(0, 0, 100, 100);
    std::vector<Vertex> v;
    Quad(v, 0, 0, 1024, 768, 0xFFFFFFFF);
    DrawVertices(v);
    EXPECT_EQ(Pixel(240, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(339, 99), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(340, 50), 0xFF000000u);
    EXPECT_EQ(Pixel(250, 100), 0xFF000000u);
    EXPECT_EQ(Pixel(100, 50), 0xFF000000u);
    g->EndFrame();
}

// A draw limit keeps the back buffer's draws inside its rows, cuts a scissor
// rect asked for meanwhile, and leaves that rect in force once lifted;
// render targets are drawn whole under it.
TEST_F(RenderTest, ADrawLimitCutsTheBackBufferButNotATarget) {
    CreateLetterboxed(); // the picture starts 240 pixels in
    g->BeginFrame();
    // Rows 100 to 599 may be drawn. The white fill covers the whole virtual screen, yet only those
    // rows take it; the red one, with a scissor from 500 to 768, reaches rows 500 to 599.
    const GfxRect limit{0, 100, 1024, 600};
    g->SetDrawLimit(&limit);
    FillRect(1024, 768, 0, 0, 1024, 768, 0xFFFFFFFF);
    g->SetScissorTest(true);
    g->SetScissorRect(0, 500, 1024, 768);
    FillRect(1024, 768, 0, 0, 1024, 768, 0xFFFF0000);
    EXPECT_EQ(Pixel(250, 499), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(250, 500), 0xFFFF0000u);
    EXPECT_EQ(Pixel(250, 599), 0xFFFF0000u);
    EXPECT_EQ(Pixel(250, 600), 0xFF000000u) << "the scissor rect is cut to the limit";
    // With a null argument the graphics object supplies the target itself, from its pool. The
    // limit is still set here, and rows 10 and 700, both outside 100 to 599, must still turn blue.
    ASSERT_TRUE(g->PushRenderTarget(nullptr));
    cDirectXTexture* target = g->GetRenderTarget();
    ASSERT_NE(target, nullptr);
    g->SetScissorTest(false);
    FillRect(1024, 768, 0, 0, 1024, 768, 0xFF0000FF);
    EXPECT_EQ(Pixel(10, 10, target), 0xFF0000FFu);
    EXPECT_EQ(Pixel(10, 700, target), 0xFF0000FFu);
    EXPECT_EQ(g->PopRenderTarget(), target);
    // The rect is asked for while the limit still cuts it, and the limit is lifted without asking
    // again. Green at row 767 shows that the full rect was remembered, not the cut one.
    g->SetScissorTest(true);
    g->SetScissorRect(0, 500, 1024, 768);
    g->SetDrawLimit(nullptr);
    FillRect(1024, 768, 0, 0, 1024, 768, 0xFF00FF00);
    EXPECT_FALSE(g->HasDrawLimit());
    // Row 99 lay outside the limit during the first two fills and outside the scissor rect during
    // the last, so it stays black. Rows 100 and 499 keep the white of the first fill, and 500 and
    // 767 take the green of the last.
    struct Row {
        int y;
        uint32_t colour;
    } rows[] = {{99, 0xFF000000}, {100, 0xFFFFFFFF}, {499, 0xFFFFFFFF}, {500, 0xFF00FF00}, {767, 0xFF00FF00}};
    for (const Row& row : rows) {
        EXPECT_EQ(Pixel(250, row.y), row.colour) << "row " << row.y;
        EXPECT_EQ(Pixel(239, row.y), 0xFF000000u) << "the bar beside row " << row.y;
    }
    g->SetScissorTest(false);
    g->EndFrame();
}

TEST_F(RenderTest, TexturedQuadDrawnOneToOneReproducesTexels) {
    CreateWindowed(64, 48);
    const int w = 16, h = 12;
    std::vector<uint32_t> texels(w * h);
    // The multiplication scatters the index over the colour bits so that neighbouring texels
    // differ, and any blending between them shows up. For i = 1 the product is 0x9E3779B1, shifted
    // to 0x9E3779, giving the texel 0xFF9E3779.
    for (int i = 0; i < w * h; ++i)
        texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8 & 0xFFFFFF);
    cDirectXTexture tex(w, h, kPixelA8R8G8B8, texels.data(), texels.size() * 4, w * 4);
    ASSERT_FALSE(tex.IsEmpty());
    g->BeginFrame();
    ScreenSpace(64, 48);
    g->SetHalfPixelOffset(true); // the Direct3D way to put texel centres on pixel centres
    g->SetTexture(0, &tex);
    cSamplerState linear;
    linear.filter = 1; // bilinear: a half-pixel error would blend neighbours
    g->ApplySamplerState(0, g->GetSamplerState(linear));
    Stage(GFXTOP_SELECTARG1, GFXTA_TEXTURE);
    std::vector<Vertex> v;
    // Texture coordinates 0 to 1 run over exactly 16 x 12 pixels, one texel to a pixel. Only then
    // can the pixels read back equal the source array.
    Quad(v, 5, 7, 5 + w, 7 + h, 0xFFFFFFFF);
    DrawVertices(v);
    std::vector<uint32_t> got;
    ASSERT_TRUE(Device()->ReadPixels(nullptr, 5, 7, w, h, got));
    EXPECT_EQ(got, texels);
    EXPECT_EQ(Pixel(4, 7), 0xFF000000u);
    g->SetHalfPixelOffset(true); // a second call shifts nothing more
    // One call switches the offset off after two that switched it on. Were the shifts added up,
    // half a pixel would remain and the device's projection would differ from the one the graphics
    // object reports.
    g->SetHalfPixelOffset(false);
    cMatrix projection;
    Device()->GetTransform(GFXTS_PROJECTION, projection.Data());
    EXPECT_EQ(projection, g->GetEffectiveProjection());
    g->EndFrame();
}

TEST_F(RenderTest, PushedRenderTargetComesBackTheRightWayUp) {
    CreateWindowed(64, 48);
    g->BeginFrame();
    ASSERT_TRUE(g->PushRenderTarget(nullptr));
    cDirectXTexture* target = g->GetRenderTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetLevelWidth(), 64u);
    // The clear gives the rows between the two bands a known colour; the black expected at row 24
    // on the screen comes from here.
    g->Clear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ScreenSpace(64, 48);
    Stage(GFXTOP_SELECTARG1, GFXTA_DIFFUSE);
    std::vector<Vertex> bands;
    Quad(bands, 0, 0, 64, 8, 0xFFFF0000);   // red along the top
    Quad(bands, 0, 40, 64, 48, 0xFF0000FF); // blue along the bottom
    DrawVertices(bands);
    EXPECT_EQ(g->PopRenderTarget(), target);
    EXPECT_EQ(g->GetRenderTarget(), nullptr);
    ScreenSpace(64, 48);
    g->SetTexture(0, target);
    Stage(GFXTOP_SELECTARG1, GFXTA_TEXTURE);
    std::vector<Vertex> screen;
    Quad(screen, 0, 0, 64, 48, 0xFFFFFFFF);
    DrawVertices(screen);
    // GL counts rows from the bottom, so a target can easily come back upside down. Red near the
    // top and blue near the bottom rule that out; a symmetric picture would not.
    EXPECT_EQ(Pixel(10, 2), 0xFFFF0000u);
    EXPECT_EQ(Pixel(10, 45), 0xFF0000FFu);
    EXPECT_EQ(Pixel(10, 24), 0xFF000000u);
    g->EndFrame();
}

TEST_F(RenderTest, UnchangedStateBlocksAreNotSentAgain) {
    CreateWindowed(64, 48);
    g->BeginFrame();
    cGfxDevice* d = Device();
    cBlendState additive;
    additive.enabled = true;
    additive.destBlend = GFXBLEND_ONE;
    const cBlendState* add = g->GetBlendState(additive);
    cSamplerState s;
    s.filter = 2;
    const cSamplerState* trilinear = g->GetSamplerState(s);
    cTextureStageState stage;
    stage.colorOp = stage.alphaOp = GFXTOP_MODULATE;
    stage.colorArg2 = stage.alphaArg2 = GFXTA_TFACTOR;
    g->SetTextureFactor(1, 0.5f, 0.25f, 1);
    // Every call is made twice, with the counters reset before each: the first count is what
    // reaches the device, the second must be zero. The rows depend on the state left by earlier
    // lines, so moving or adding one can change the counts.
    struct Row {
        const char* name;
        std::function<void()> call;
        uint64_t firstCalls, secondCalls;
    } rows[] = {
        {"additive blend (destination factor and the separate-alpha switch)", [&] { g->ApplyBlendState(add); }, 2, 0},
        {"depth test off", [&] { g->SetDepthTest(false); }, 2, 0},
        {"scissor test on", [&] { g->SetScissorTest(true); }, 1, 0},
        {"sampler block on stage 1", [&] { g->ApplySamplerState(1, trilinear); }, 5, 0},
        {"sampler block on stage 2", [&] { g->ApplySamplerState(2, trilinear); }, 5, 0},
        {"stage block with a new texture factor", [&] { g->SetTextureStage(1, stage); }, 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        d->ResetStats();
        row.call();
        EXPECT_EQ(d->GetStats().StateChanges(), row.firstCalls);
        d->ResetStats();
        row.call();
        EXPECT_EQ(d->GetStats().StateChanges(), row.secondCalls);
    }
    // The default block (ONE / INVSRCALPHA for alpha) and additive blocks made
    // from it blend alpha separately.
    EXPECT_EQ(d->GetRenderState(GFXRS_SEPARATEALPHABLENDENABLE), 1u);
    EXPECT_EQ(d->GetRenderState(GFXRS_SRCBLENDALPHA), static_cast<uint32_t>(GFXBLEND_ONE));
    EXPECT_FALSE(g->GetDepthTest());
    // Blending off and on again sends the enable, every factor and the separate-alpha switch.
    cBlendState off;
    g->ApplyBlendState(g->GetBlendState(off));
    d->ResetStats();
    g->ApplyBlendState(add);
    // The same block took two changes in the first row of the table. Passing through the disabled
    // block makes the graphics object send all of it again, eight states.
    EXPECT_EQ(d->GetStats().renderStates, 8u);
    g->EndFrame();
}

TEST_F(RenderTest, StageUnbindingAndLitTextureFactor) {
    CreateWindowed(64, 48);
    g->BeginFrame();
    cGfxDevice* d = Device();
    g->SetTexture(0, nullptr);
    // Stage 0 keeps its operation when its texture is taken away, whereas stage 3 below is
    // switched off for both colour and alpha.
    EXPECT_EQ(d->GetTextureStageState(0, GFXTSS_COLOROP), static_cast<uint32_t>(GFXTOP_MODULATE));
    cTextureStageState on;
    on.colorOp = on.alphaOp = GFXTOP_MODULATE;
    g->SetTextureStage(3, on);
    g->SetTexture(3, nullptr);
    EXPECT_EQ(d->GetTextureStageState(3, GFXTSS_COLOROP), static_cast<uint32_t>(GFXTOP_DISABLE));
    EXPECT_EQ(d->GetTextureStageState(3, GFXTSS_ALPHAOP), static_cast<uint32_t>(GFXTOP_DISABLE));
    // Lit, the texture factor travels as the material and stage 0 takes the lit colour.
    g->SetLighting(true);
    g->SetTextureFactor(0.5f, 0.25f, 1.0f, 1.0f);
    cTextureStageState tf;
    tf.colorOp = tf.alphaOp = GFXTOP_MODULATE;
    tf.colorArg2 = tf.alphaArg2 = GFXTA_TFACTOR;
    g->SetTextureStage(0, tf);
    EXPECT_EQ(d->GetRenderState(GFXRS_DIFFUSEMATERIALSOURCE), static_cast<uint32_t>(GFXMCS_MATERIAL));
    EXPECT_FLOAT_EQ(d->GetMaterial().diffuse.g, 0.25f);
    EXPECT_EQ(d->GetTextureStageState(0, GFXTSS_COLORARG2), static_cast<uint32_t>(GFXTA_DIFFUSE));
    // The swap from texture factor to vertex colour is also made in the block the graphics object
    // remembers, so its record agrees with what the device was given.
    EXPECT_EQ(g->GetTextureStage(0).colorArg2, GFXTA_DIFFUSE);
    std::vector<Vertex> v;
    Quad(v, 0, 0, 4, 4, 0xFFFFFFFF);
    DrawVertices(v);
    // The vertices carry a colour of their own, so drawing them turns the material source back
    // from the material to the vertex colour.
    EXPECT_EQ(d->GetRenderState(GFXRS_DIFFUSEMATERIALSOURCE), static_cast<uint32_t>(GFXMCS_COLOR1));
    g->EndFrame();
}

TEST_F(RenderTest, ResetTellsEveryResourceInOrderAndBuffersKeepTheirContents) {
    CreateWindowed(64, 48);
    // Registers itself on construction and logs each call under its name. The log is declared
    // before the recorders and so outlives them.
    struct Recorder : cDeviceResource {
        Recorder(std::vector<std::string>* log, const char* name) : log(log), name(name) { RegisterDeviceResource(this); }
        void OnLostDevice() override { log->push_back(std::string("lost ") + name); }
        void OnResetDevice() override { log->push_back(std::string("reset ") + name); }
        std::vector<std::string>* log;
        const char* name;
    };
    std::vector<std::string> log;
    Recorder a(&log, "a"), b(&log, "b");
    cDirectXVertexBuffer dynamic(kFvf, nullptr, 0);
    dynamic.SetDynamic(true);
    std::vector<Vertex> v;
    Quad(v, 1, 2, 3, 4, 0x12345678);
    dynamic.Assign(v.data(), 4);
    cDirectXIndexBuffer indices;
    const uint16_t idx[3] = {7, 8, 9};
    indices.SetData(idx, 3);
    // The target is left pushed on purpose: the reset must empty the stack, yet keep the texture
    // in the pool and give it the new size.
    g->PushRenderTarget(nullptr);
    Recorder c(&log, "c");

    cVideoSettings bigger;
    bigger.width = 96;
    bigger.height = 72;
    bigger.window = true;
    g->SetVirtualScreen(GfxRect{0, 0, 96, 72});
    ASSERT_TRUE(g->Reset(bigger));
    // Every resource hears of the loss before any hears of the reset, and both rounds run in the
    // order of registration, although c joined after the buffers and the pushed target.
    EXPECT_EQ(log, (std::vector<std::string>{"lost a", "lost b", "lost c", "reset a", "reset b", "reset c"}));
    EXPECT_EQ(Device()->GetPresentParams().backBufferWidth, 96u);
    EXPECT_EQ(g->GetRenderTargetStackSize(), 0u);
    ASSERT_EQ(g->GetRenderTargetPool().size(), 1u);
    EXPECT_EQ(g->GetRenderTargetPool()[0]->GetLevelWidth(), 96u); // pool targets follow the new size
    // The device side of the dynamic buffer is reported lost, but the lock below still finds the
    // four vertices, so their bytes must survive outside the device's storage.
    EXPECT_TRUE(dynamic.IsContentsLost());
    const uint8_t* kept = dynamic.Lock(0, 4, kLockReadOnly);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::memcmp(kept, v.data(), 4 * sizeof(Vertex)), 0);
    dynamic.Unlock();
    const uint16_t* keptIdx = indices.Lock(0, 0, kLockReadOnly);
    ASSERT_NE(keptIdx, nullptr);
    EXPECT_EQ(keptIdx[2], 9);
    indices.Unlock();
    g->BeginFrame();
    // This corner lies wholly outside the old 64 x 48 area, so the green pixel proves that the
    // viewport and back buffer really grew.
    FillRect(96, 72, 90, 60, 96, 72, 0xFF00FF00);
    EXPECT_EQ(Pixel(95, 71), 0xFF00FF00u);
    g->EndFrame();
}

TEST_F(RenderTest, GrowingBuffersKeepWhatTheyHeld) {
    CreateWindowed(64, 48);
    cDirectXIndexBuffer ib;
    std::vector<uint16_t> first(50), second(100);
    for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint16_t>(i);
    for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint16_t>(1000 + i);
    ib.Append(first.data(), 50);
    ib.Append(second.data(), 100); // grows past the first capacity
    // A count of 0 stands for everything from the offset on; the checks below read up to element
    // 149. The values tell the two parts apart: 0 to 49 from the first, 1000 to 1099 from the
    // second.
    const uint16_t* p = ib.Lock(0, 0, kLockReadOnly);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[49], 49);
    EXPECT_EQ(p[50], 1000);
    EXPECT_EQ(p[149], 1099);
    ib.Unlock();
    // The offset equals the element count, so nothing is left to lock and the result is null
    // rather than a pointer into spare capacity.
    EXPECT_EQ(ib.Lock(150, 1, 0), nullptr);
    // Read in place: the grown storage from the element asked for, none past
    // the count, and none while a writer holds the buffer.
    const auto* peeked = reinterpret_cast<const uint16_t*>(ib.PeekElements(50));
    ASSERT_NE(peeked, nullptr);
    EXPECT_EQ(peeked[0], 1000);
    EXPECT_EQ(peeked[99], 1099);
    EXPECT_EQ(ib.PeekElements(150), nullptr);
    uint16_t* written = ib.Lock(10, 0, 0);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(ib.PeekElements(0), nullptr);
    // The lock began at element 10, so index 40 here is element 50, the one the next peek starts
    // from.
    written[40] = 7;
    ib.Unlock();
    peeked = reinterpret_cast<const uint16_t*>(ib.PeekElements(50));
    ASSERT_NE(peeked, nullptr);
    EXPECT_EQ(peeked[0], 7);
}

TEST_F(RenderTest, BuffersMadeBeforeTheDeviceGetStorageWhenItComes) {
    // Position takes bytes 0 to 11 and colour bytes 12 to 15, with no texture coordinates. The
    // count of 3 passed with this array includes the end marker.
    const GfxVertexElement elements[] = {{0, 0, GFXDECLTYPE_FLOAT3, 0, GFXDECLUSAGE_POSITION, 0},
                                         {0, 12, GFXDECLTYPE_D3DCOLOR, 0, GFXDECLUSAGE_COLOR, 0}, GFXDECL_END};
    struct Case {
        const char* what;
        std::unique_ptr<cDirectXVertexBuffer> vertices;
        uint32_t colour;
    } cases[] = {
        {"vertex format", std::make_unique<cDirectXVertexBuffer>(kFvf, nullptr, 0), 0xFF00FF00},
        {"declaration", std::make_unique<cDirectXVertexBuffer>(cDirectXVertexBuffer::kDeclarationFvf, elements, 3),
         0xFF0000FF},
    };
    cDirectXIndexBuffer indices;
    indices.Create(6);
    for (Case& c : cases)
        c.vertices->Resize(4); // a capacity and a count, and no device yet
    CreateWindowed(64, 48);
    // The capacity has not changed since the call made without a device, so an early return on
    // equal capacity alone would leave the buffer without storage and the lock below would fail.
    indices.Create(6); // the same capacity again
    indices.Resize(6);
    uint16_t* idx = indices.Lock(0, 0, kLockNone);
    ASSERT_NE(idx, nullptr);
    const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    std::memcpy(idx, quad, sizeof(quad));
    indices.Unlock();

    g->BeginFrame();
    ScreenSpace(64, 48);
    Stage(GFXTOP_SELECTARG2, GFXTA_DIFFUSE);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vertex> v;
        Quad(v, 0, 0, 8, 8, c.colour);
        // Both buffers were sized before the device existed, so a valid pointer here shows that
        // storage was made later. Each vertex is placed by the buffer's own stride, while only the
        // 16 shared bytes are copied.
        uint8_t* p = c.vertices->Lock(0, 4, kLockNone);
        ASSERT_NE(p, nullptr);
        for (size_t i = 0; i < v.size(); ++i) // position and colour lead both layouts
            std::memcpy(p + i * c.vertices->GetStride(), &v[i], 16);
        c.vertices->Unlock();
        c.vertices->Bind();
        indices.Bind();
        g->DrawIndexed(0, 4, 0, 2);
        // Both cases draw over the same spot in different colours, so the second cannot pass on
        // pixels left by the first.
        EXPECT_EQ(Pixel(4, 4), c.colour);
    }
    g->EndFrame();
}

TEST_F(RenderTest, LongQuadRunsAreDrawnInParts) {
    CreateWindowed(64, 48);
    g->BeginFrame();
    ScreenSpace(64, 48);
    Stage(GFXTOP_SELECTARG1, GFXTA_DIFFUSE);
    // 16-bit indices reach 65536 vertices, or 16384 quads. These 20000 quads have 80000 vertices
    // and must be split into 16384 and 3616, which makes two draw calls. The coloured quads are
    // the first of each part and the very last.
    const uint32_t quads = 20000;
    std::vector<Vertex> v;
    v.reserve(quads * 4);
    for (uint32_t i = 0; i < quads; ++i) {
        // Only three quads have an area; each marks where its part of the run went.
        if (i == 0)
            Quad(v, 0, 0, 4, 4, 0xFFFF0000);
        else if (i == 16384)
            Quad(v, 10, 0, 14, 4, 0xFF00FF00);
        else if (i == quads - 1)
            Quad(v, 20, 0, 24, 4, 0xFF0000FF);
        else
            Quad(v, 0, 0, 0, 0, 0xFFFFFFFF);
    }
    const uint64_t before = Device()->GetStats().drawCalls;
    DrawVertices(v);
    EXPECT_EQ(Device()->GetStats().drawCalls, before + 2);
    EXPECT_EQ(Device()->GetStats().rejectedDraws, 0u);
    EXPECT_EQ(Pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(Pixel(12, 2), 0xFF00FF00u);
    EXPECT_EQ(Pixel(22, 2), 0xFF0000FFu);
    // The same run through DrawIndexed with the quad buffer bound splits the same way.
    g->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    g->GetQuadIndexBuffer().Bind();
    g->DrawIndexed(0, quads * 4, 0, quads * 2);
    EXPECT_EQ(Pixel(22, 2), 0xFF0000FFu);
    EXPECT_EQ(Device()->GetStats().rejectedDraws, 0u);
    // Two runs of 20000 quads at two triangles each give 80000. A split run must count its
    // triangles once, not once per part.
    EXPECT_EQ(g->GetFrameTriangles(), 4 * quads);
    g->EndFrame();
}

TEST_F(RenderTest, WindowSizeChangeBetweenFramesIsSurvived) {
    CreateWindowed(64, 48);
    // The window changes behind the graphics object's back, between EndFrame and the next
    // readiness check. Each of the three frames must still be cleared and presented; the pixel
    // read is the corner of the original size.
    for (int frame = 0; frame < 3; ++frame) {
        if (frame == 1)
            GfxSetDisplayMode(m_window, 0, 0, 200, 120, false); // the user drags the window bigger
        if (frame == 2)
            GfxSetDisplayMode(m_window, 0, 0, 64, 48, true);
        ASSERT_TRUE(g->IsDeviceReady());
        g->BeginFrame();
        EXPECT_EQ(Pixel(63, 47), 0xFF000000u);
        g->EndFrame();
    }
    EXPECT_EQ(Device()->GetStats().presents, 3u);
}

TEST_F(RenderTest, FullScreenFillsTheWindowItGotNotTheDesktop) {
    // Without a window manager a window switched to full screen keeps its
    // size: here the mode change reaches no window at all. The picture of the
    // 1024 x 768 design screen must fill that window, centred, not a desktop
    // the window does not cover.
    struct Case {
        const char* what;
        int windowW, windowH;
        bool widescreen;
        uint32_t viewportW, viewportH;
        int barX, barY;
    } cases[] = {
        {"4:3 window, aspect kept", 1024, 768, true, 1024, 768, 0, 0},
        {"16:9 window, aspect kept", 1280, 720, true, 960, 720, 160, 0},
        {"16:9 window, stretched", 1280, 720, false, 1280, 720, 0, 0},
        {"window taller than 4:3", 800, 800, true, 800, 600, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new graphics object. The old one goes before its window is
        // replaced, and g must be fetched again because it pointed to the destroyed one.
        SingletoneBase::DestroyAll();
        ReplaceWindow(c.windowW, c.windowH);
        g = cDirectXGraphics::Instance();
        g->SetDisplayModeHandler([](int, int, int, int, bool) {});
        g->SetDesktop(1920, 1080, GfxRect{0, 0, 1920, 1080});
        g->SetVirtualScreen(GfxRect{0, 0, 1024, 768});
        cVideoSettings s;
        s.window = false;
        s.widescreen = c.widescreen;
        ASSERT_TRUE(g->CreateDevice(s, m_window));
        EXPECT_EQ(Device()->GetPresentParams().backBufferWidth, static_cast<uint32_t>(c.windowW));
        EXPECT_EQ(Device()->GetPresentParams().backBufferHeight, static_cast<uint32_t>(c.windowH));
        EXPECT_EQ(g->GetMainViewport().width, c.viewportW);
        EXPECT_EQ(g->GetMainViewport().height, c.viewportH);
        EXPECT_EQ(g->GetLetterboxX(), c.barX);
        EXPECT_EQ(g->GetLetterboxY(), c.barY);

        g->BeginFrame();
        FillRect(1024, 768, 0, 0, 1024, 768, 0xFFFFFFFF);
        const int right = c.barX + static_cast<int>(c.viewportW) - 1;
        const int bottom = c.barY + static_cast<int>(c.viewportH) - 1;
        EXPECT_EQ(Pixel(c.barX, c.barY), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(right, bottom), 0xFFFFFFFFu);
        // Bars are looked at only where they exist; with no bar these coordinates would fall
        // outside the window.
        if (c.barX > 0) {
            EXPECT_EQ(Pixel(c.barX - 1, c.windowH / 2), 0xFF000000u);
            EXPECT_EQ(Pixel(right + 1, c.windowH / 2), 0xFF000000u);
        }
        if (c.barY > 0) {
            EXPECT_EQ(Pixel(c.windowW / 2, c.barY - 1), 0xFF000000u);
            EXPECT_EQ(Pixel(c.windowW / 2, bottom + 1), 0xFF000000u);
        }
        g->EndFrame();
        // The buffer is released while its device still exists, since the next round begins by
        // destroying all singletons.
        m_buffer.reset();
    }
}

TEST_F(RenderTest, WindowedAndFullScreenFramesAreBlackAtTheConfiguredSize) {
    g->SetDisplayModeHandler(nullptr); // the window itself changes mode
    g->SetDesktop(1280, 1024, GfxRect{0, 0, 1280, 1000});
    g->SetVirtualScreen(GfxRect{0, 0, 1024, 768});
    cVideoSettings windowed;
    windowed.width = 800;
    windowed.height = 600;
    windowed.window = true;
    ASSERT_TRUE(g->CreateDevice(windowed, m_window));
    // A hidden window is not resized by a switch to full screen: the
    // picture fills the 800 x 600 it keeps.
    struct Step { bool window; uint32_t width, height; } steps[] = {
        {true, 800, 600}, {false, 800, 600}, {true, 800, 600},
    };
    for (const Step& step : steps) {
        cVideoSettings s = windowed;
        s.window = step.window;
        ASSERT_TRUE(g->Reset(s));
        EXPECT_EQ(Device()->GetPresentParams().backBufferWidth, step.width);
        EXPECT_EQ(Device()->GetPresentParams().backBufferHeight, step.height);
        // White over everything makes the check meaningful: the whole middle row, edge to edge,
        // can be black only if BeginFrame cleared it.
        Device()->Clear(GFXCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        g->BeginFrame();
        std::vector<uint32_t> row;
        ASSERT_TRUE(Device()->ReadPixels(nullptr, 0, step.height / 2, step.width, 1, row));
        for (uint32_t px : row)
            ASSERT_EQ(px, 0xFF000000u);
        g->EndFrame();
    }
}
