// Read-back tests of the device on llvmpipe: clears, the half-pixel rule,
// orientation of textures, render targets and the window's own framebuffer,
// culling, depth, scissor,
// resources made on other threads, and refusal of out-of-range draws.
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gfx/GfxDisplay.h"
#include "platform/gfx/GfxFormat.h"
#include "tests/platform/gfx/GfxTestUtil.h"

using gfxtest::DeviceTest;

namespace {
std::vector<uint32_t> Checker(int w, int h) {
    std::vector<uint32_t> p(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[y * w + x] = 0xFF000000u | (uint32_t(x * 37 + 11) & 0xFF) << 16 | (uint32_t(y * 53 + 7) & 0xFF) << 8 |
                           (uint32_t((x ^ y) * 29) & 0xFF);
    return p;
}
} // namespace

TEST_F(DeviceTest, ClearFillsViewportOnly) {
    ASSERT_EQ(m_device->Clear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), GFX_OK);
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    GfxViewport vp{10, 5, 20, 10, 0.0f, 1.0f};
    ASSERT_EQ(m_device->SetViewport(vp), GFX_OK);
    m_device->Clear(GFXCLEAR_TARGET, 0xFF20C040, 1.0f, 0);
    EXPECT_EQ(Pixel(10, 5), 0xFF20C040u);   // top-left of the viewport
    EXPECT_EQ(Pixel(29, 14), 0xFF20C040u);  // bottom-right
    EXPECT_EQ(Pixel(9, 5), 0xFF000000u);
    EXPECT_EQ(Pixel(30, 14), 0xFF000000u);
    EXPECT_EQ(Pixel(10, 15), 0xFF000000u);
    // A viewport outside the target is refused and the old one stays.
    EXPECT_EQ(m_device->SetViewport(GfxViewport{60, 0, 10, 10, 0, 1}), GFX_ERR_INVALIDCALL);
    EXPECT_EQ(m_device->GetViewport().x, 10u);
}

TEST_F(DeviceTest, TexturedQuadDrawnOneToOneReproducesTexels) {
    const int w = 16, h = 12;
    auto texels = Checker(w, h);
    auto tex = MakeTexture(w, h, texels);
    m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    PlainState();
    m_device->SetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_SELECTARG1);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    m_device->SetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
    m_device->SetTexture(0, tex);
    // Bilinear filtering makes any half-pixel error visible as blended texels.
    m_device->SetSamplerState(0, GFXSAMP_MINFILTER, GFXTEXF_LINEAR);
    m_device->SetSamplerState(0, GFXSAMP_MAGFILTER, GFXTEXF_LINEAR);
    DrawRect(5, 7, 5 + w, 7 + h, 0xFFFFFFFF);
    auto got = Read(5, 7, w, h);
    ASSERT_EQ(got.size(), texels.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], texels[i]) << "texel " << i % w << "," << i / w;
    EXPECT_EQ(Pixel(4, 7), 0xFF000000u);
    EXPECT_EQ(Pixel(5 + w, 7), 0xFF000000u);
    EXPECT_EQ(Pixel(5, 6), 0xFF000000u);
    EXPECT_EQ(Pixel(5, 7 + h), 0xFF000000u);
}

TEST_F(DeviceTest, TriangleWindingAndCulling) {
    PlainState();
    struct Case { uint32_t cull; bool clockwiseDrawn, counterDrawn; } cases[] = {
        {GFXCULL_CCW, true, false}, {GFXCULL_CW, false, true}, {GFXCULL_NONE, true, true},
    };
    for (const Case& c : cases) {
        m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        m_device->SetRenderState(GFXRS_CULLMODE, c.cull);
        DrawRect(0, 0, 10, 10, 0xFFFF0000);           // clockwise on screen
        DrawRect(30, 0, 20, 10, 0xFF00FF00);          // mirrored: counter-clockwise
        EXPECT_EQ(Pixel(5, 5) == 0xFFFF0000u, c.clockwiseDrawn) << c.cull;
        EXPECT_EQ(Pixel(25, 5) == 0xFF00FF00u, c.counterDrawn) << c.cull;
    }
}

TEST_F(DeviceTest, RenderTargetKeepsTopRowAtTopWhenSampled) {
    auto target = m_device->CreateTexture(32, 32, 1, GFXUSAGE_RENDERTARGET, GFXFMT_A8R8G8B8, GFXPOOL_DEFAULT);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(m_device->SetRenderTarget(target), GFX_OK);
    EXPECT_EQ(m_device->GetViewport().width, 32u);
    m_device->Clear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    PlainState();
    DrawRect(0, 0, 32, 8, 0xFFFF0000); // red band along the top
    DrawRect(0, 24, 32, 32, 0xFF0000FF); // blue band along the bottom
    EXPECT_EQ(Pixel(3, 2, target.get()), 0xFFFF0000u);
    EXPECT_EQ(Pixel(3, 30, target.get()), 0xFF0000FFu);

    ASSERT_EQ(m_device->SetRenderTarget(nullptr), GFX_OK);
    EXPECT_EQ(m_device->GetViewport().width, static_cast<uint32_t>(kWidth));
    m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    PlainState();
    m_device->SetTexture(0, target);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    m_device->SetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
    DrawRect(0, 0, 32, 32, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(3, 2), 0xFFFF0000u);
    EXPECT_EQ(Pixel(3, 30), 0xFF0000FFu);
    EXPECT_EQ(Pixel(3, 15), 0xFF000000u);
    // Culling inside a render target follows the same front faces.
    ASSERT_EQ(m_device->SetRenderTarget(target), GFX_OK);
    m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    PlainState();
    m_device->SetRenderState(GFXRS_CULLMODE, GFXCULL_CCW);
    DrawRect(0, 0, 10, 10, 0xFFFF0000);
    DrawRect(30, 0, 20, 10, 0xFF00FF00);
    EXPECT_EQ(Pixel(5, 5, target.get()), 0xFFFF0000u);
    EXPECT_EQ(Pixel(25, 5, target.get()), 0xFF000000u);
}

TEST_F(DeviceTest, ClearingARenderTargetKeepsTheStageTexturesOfTheNextDraw) {
    // Binding a target's framebuffer goes through texture unit 0; the next
    // draw must still sample what stage 0 holds, not the target. The same
    // buffers draw twice, so no released resource makes the device rebind.
    auto target = m_device->CreateTexture(16, 16, 1, GFXUSAGE_RENDERTARGET, GFXFMT_A8R8G8B8, GFXPOOL_DEFAULT);
    auto green = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFF00FF00));
    PlainState();
    m_device->SetTexture(0, green);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    m_device->SetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
    DrawRect(0, 0, 4, 4, 0xFFFFFFFF);
    ASSERT_EQ(Pixel(1, 1), 0xFF00FF00u);
    ASSERT_EQ(m_device->SetRenderTarget(target), GFX_OK);
    m_device->Clear(GFXCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    ASSERT_EQ(m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
    EXPECT_EQ(Pixel(0, 0, target.get()), 0xFF00FF00u);
}

TEST_F(DeviceTest, LockedRenderTargetIsRefused) {
    auto target = m_device->CreateTexture(8, 8, 1, GFXUSAGE_RENDERTARGET, GFXFMT_A8R8G8B8, GFXPOOL_DEFAULT);
    GfxLockedRect r;
    EXPECT_EQ(target->LockRect(0, &r, nullptr, 0), GFX_ERR_INVALIDCALL);
    EXPECT_EQ(r.bits, nullptr);
    auto plain = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
    EXPECT_EQ(m_device->SetRenderTarget(plain), GFX_ERR_INVALIDCALL);
    EXPECT_EQ(m_device->CreateTexture(8, 8, 1, GFXUSAGE_RENDERTARGET, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED), nullptr);
    EXPECT_EQ(m_device->CreateTexture(0, 8, 1, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED), nullptr);
    EXPECT_EQ(m_device->CreateTexture(8, 8, 1, 0, GFXFMT_YUY2, GFXPOOL_MANAGED), nullptr);
}

TEST_F(DeviceTest, DepthTestAndWrite) {
    m_device->Clear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    PlainState();
    m_device->SetRenderState(GFXRS_ZENABLE, 1);
    m_device->SetRenderState(GFXRS_ZFUNC, GFXCMP_LESSEQUAL);
    DrawRect(0, 0, 20, 20, 0xFFFF0000, 0, 0, 1, 1, 0.3f);
    DrawRect(10, 0, 30, 20, 0xFF00FF00, 0, 0, 1, 1, 0.6f); // behind: hidden where they overlap
    EXPECT_EQ(Pixel(15, 5), 0xFFFF0000u);
    EXPECT_EQ(Pixel(25, 5), 0xFF00FF00u);
    m_device->SetRenderState(GFXRS_ZWRITEENABLE, 0);
    DrawRect(0, 30, 20, 40, 0xFF0000FF, 0, 0, 1, 1, 0.2f);
    DrawRect(0, 30, 20, 40, 0xFFFFFF00, 0, 0, 1, 1, 0.4f); // nothing was written, so this passes
    EXPECT_EQ(Pixel(5, 35), 0xFFFFFF00u);
    // A clear of depth to 0 hides everything that follows.
    m_device->Clear(GFXCLEAR_ZBUFFER, 0, 0.0f, 0);
    DrawRect(40, 0, 50, 10, 0xFFFFFFFF, 0, 0, 1, 1, 0.1f);
    EXPECT_EQ(Pixel(45, 5), 0xFF000000u);
}

TEST_F(DeviceTest, ScissorLimitsDrawsAndClears) {
    m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    PlainState();
    m_device->SetRenderState(GFXRS_SCISSORTESTENABLE, 1);
    m_device->SetScissorRect(GfxRect{10, 10, 20, 15});
    DrawRect(0, 0, 64, 48, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(19, 14), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(20, 14), 0xFF000000u);
    EXPECT_EQ(Pixel(19, 15), 0xFF000000u);
    EXPECT_EQ(Pixel(9, 10), 0xFF000000u);
    m_device->SetScissorRect(GfxRect{30, 30, 40, 40});
    m_device->Clear(GFXCLEAR_TARGET, 0xFF123456, 1.0f, 0);
    EXPECT_EQ(Pixel(35, 35), 0xFF123456u);
    EXPECT_EQ(Pixel(15, 12), 0xFFFFFFFFu);
    m_device->SetRenderState(GFXRS_SCISSORTESTENABLE, 0);
    m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(Pixel(15, 12), 0xFF000000u);
}

TEST_F(DeviceTest, ResourcesMadeOnAnotherThreadDrawOnThisOne) {
    std::shared_ptr<cGfxTexture> tex;
    std::thread loader([&] {
        tex = m_device->CreateTexture(2, 2, 1, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED);
        GfxLockedRect r;
        if (tex && tex->LockRect(0, &r, nullptr, 0) == GFX_OK) {
            const uint32_t px[4] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
            std::memcpy(r.bits, px, 8);
            std::memcpy(static_cast<uint8_t*>(r.bits) + r.pitch, px + 2, 8);
            tex->UnlockRect(0);
        }
    });
    loader.join();
    ASSERT_NE(tex, nullptr);
    PlainState();
    m_device->SetTexture(0, tex);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    DrawRect(0, 0, 2, 2, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(1, 1), 0xFFAABBCCu);
    // New pixels after the first upload reach the screen too, and a release
    // on another thread while the device lives is safe.
    GfxLockedRect r;
    ASSERT_EQ(tex->LockRect(0, &r, nullptr, 0), GFX_OK);
    static_cast<uint32_t*>(r.bits)[0] = 0xFFFEDCBA;
    tex->UnlockRect(0);
    uint64_t uploads = m_device->GetStats().textureUploads;
    DrawRect(0, 0, 2, 2, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(0, 0), 0xFFFEDCBAu);
    EXPECT_EQ(m_device->GetStats().textureUploads, uploads + 1);
    m_device->SetTexture(0, nullptr);
    std::thread releaser([t = std::move(tex)]() mutable { t.reset(); });
    releaser.join();
    DrawRect(0, 0, 2, 2, 0xFF00FF00);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_DIFFUSE);
    DrawRect(0, 0, 2, 2, 0xFF00FF00);
    EXPECT_EQ(Pixel(0, 0), 0xFF00FF00u);
}

TEST_F(DeviceTest, TextureTakesItsPixelsOverAndPreloadsThemOnce) {
    const uint32_t px[4] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
    std::vector<uint8_t> wrongSize(12, 1);
    EXPECT_EQ(m_device->CreateTexture(2, 2, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED, std::move(wrongSize)), nullptr);
    EXPECT_EQ(wrongSize.size(), 12u); // a refused level stays with the caller
    std::vector<uint8_t> level(reinterpret_cast<const uint8_t*>(px), reinterpret_cast<const uint8_t*>(px) + 16);
    EXPECT_EQ(m_device->CreateTexture(2, 2, GFXFMT_A8R8G8B8, GFXPOOL_DEFAULT, std::move(level)), nullptr);
    const uint8_t* bytes = level.data();
    std::shared_ptr<cGfxTexture> tex = m_device->CreateTexture(2, 2, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED, std::move(level));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Data(), bytes);

    const uint64_t uploads = m_device->GetStats().textureUploads;
    m_device->PreloadTexture(*tex);
    EXPECT_EQ(m_device->GetStats().textureUploads, uploads + 1);
    PlainState();
    m_device->SetTexture(0, tex);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    DrawRect(0, 0, 2, 2, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(Pixel(1, 1), 0xFFAABBCCu);
    EXPECT_EQ(m_device->GetStats().textureUploads, uploads + 1);
    m_device->SetTexture(0, nullptr);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_DIFFUSE);
}

// Once uploaded, a picture lives in the driver alone; a later lock on the
// drawing thread reads it back, and one on another thread cannot.
TEST_F(DeviceTest, UploadedTextureDropsItsCopyAndLocksByReadingBack) {
    struct Case {
        const char* name;
        uint32_t format;
        int width, height;
    } cases[] = {
        {"A8R8G8B8", GFXFMT_A8R8G8B8, 6, 5},
        {"R5G6B5", GFXFMT_R5G6B5, 3, 4}, // rows of six bytes
        {"DXT1", GFXFMT_DXT1, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t bytes = GfxLevelSize(c.format, c.width, c.height);
        std::vector<uint8_t> level(bytes);
        for (size_t i = 0; i < bytes; ++i)
            level[i] = static_cast<uint8_t>(i * 29 + 7);
        if (c.format == GFXFMT_DXT1) // colour 0 above colour 1 in every block: four opaque colours, no alpha
            for (size_t b = 0; b < bytes; b += 8)
                level[b + 1] = 0xFF, level[b + 3] = 0x00;
        const std::vector<uint8_t> pixels = level;
        auto tex = m_device->CreateTexture(c.width, c.height, c.format, GFXPOOL_MANAGED, std::move(level));
        ASSERT_NE(tex, nullptr);
        EXPECT_TRUE(tex->HasCpuCopy());
        m_device->PreloadTexture(*tex);
        EXPECT_FALSE(tex->HasCpuCopy());
        EXPECT_EQ(tex->Data(), nullptr);

        GfxLockedRect r;
        std::thread other([&] { EXPECT_EQ(tex->LockRect(0, &r, nullptr, 0), GFX_ERR_INVALIDCALL); });
        other.join();
        ASSERT_EQ(tex->LockRect(0, &r, nullptr, 0), GFX_OK);
        ASSERT_NE(r.bits, nullptr);
        EXPECT_EQ(std::memcmp(r.bits, pixels.data(), bytes), 0);
        tex->UnlockRect(0);
        // A texture locked after its upload is locked again: it keeps its copy from now on.
        const uint64_t uploads = m_device->GetStats().textureUploads;
        m_device->PreloadTexture(*tex);
        EXPECT_EQ(m_device->GetStats().textureUploads, uploads + 1);
        EXPECT_TRUE(tex->HasCpuCopy());
    }
    // The read-back leaves what draws see bound: a drawn texture still shows its texels.
    auto texels = Checker(4, 4);
    auto tex = MakeTexture(4, 4, texels);
    PlainState();
    m_device->SetTexture(0, tex);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    DrawRect(0, 0, 4, 4, 0xFFFFFFFF);
    auto other = MakeTexture(2, 2, Checker(2, 2));
    m_device->PreloadTexture(*other);
    GfxLockedRect r;
    ASSERT_EQ(other->LockRect(0, &r, nullptr, 0), GFX_OK);
    other->UnlockRect(0);
    DrawRect(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(Read(0, 0, 4, 4), texels);
    m_device->SetTexture(0, nullptr);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_DIFFUSE);
}

TEST_F(DeviceTest, OutOfRangeDrawsAreRefused) {
    PlainState();
    DrawRect(0, 0, 4, 4, 0xFFFFFFFF); // leaves a 4-vertex stream and a 6-index buffer bound
    const uint64_t draws = m_device->GetStats().drawCalls;
    struct Case { int32_t base; uint32_t start, prims; } cases[] = {
        {0, 0, 3},  // nine indices from a buffer of six
        {0, 4, 1},  // starts past the middle
        {1, 0, 2},  // index 3 + 1 names vertex 4 of 0..3
        {-1, 0, 2}, // index 0 - 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, c.base, 0, 4, c.start, c.prims), GFX_ERR_INVALIDCALL);
    EXPECT_EQ(m_device->DrawPrimitive(GFXPT_TRIANGLELIST, 2, 1), GFX_ERR_INVALIDCALL);
    EXPECT_EQ(m_device->GetStats().drawCalls, draws);
    EXPECT_EQ(m_device->GetStats().rejectedDraws, 5u);
    EXPECT_EQ(m_device->DrawPrimitive(GFXPT_TRIANGLELIST, 1, 1), GFX_OK);
    // Locks outside a buffer are refused too.
    auto vb = m_device->CreateVertexBuffer(64, 0, 0, GFXPOOL_MANAGED);
    void* p = nullptr;
    EXPECT_EQ(vb->Lock(60, 8, &p, 0), GFX_ERR_INVALIDCALL);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(vb->Lock(60, 0, &p, 0), GFX_OK);
    EXPECT_EQ(vb->Lock(0, 4, &p, 0), GFX_ERR_INVALIDCALL); // already locked
}

TEST_F(DeviceTest, ReadLocksShareTheBufferWithDrawsAndChangeNothing) {
    PlainState();
    DrawRect(0, 0, 4, 4, 0xFF00FF00); // leaves its vertex and index buffers bound
    auto vb = m_device->GetStreamSource();
    ASSERT_NE(vb, nullptr);
    const uint64_t uploads = m_device->GetStats().bufferUploads;
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &first, GFXLOCK_READONLY), GFX_OK);
    ASSERT_EQ(vb->Lock(0, 0, &second, GFXLOCK_READONLY), GFX_OK); // readers share
    EXPECT_EQ(first, second);
    void* writer = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &writer, 0), GFX_ERR_INVALIDCALL); // a writer waits for the readers
    EXPECT_EQ(m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
    EXPECT_EQ(vb->Unlock(), GFX_OK);
    EXPECT_EQ(vb->Unlock(), GFX_OK);
    EXPECT_EQ(vb->Unlock(), GFX_ERR_INVALIDCALL);
    EXPECT_EQ(m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
    EXPECT_EQ(m_device->GetStats().bufferUploads, uploads) << "reading is no change";

    // A write lock keeps readers and draws out until it ends, and its end is
    // a change: the next draw shows what was written.
    ASSERT_EQ(vb->Lock(0, 0, &writer, 0), GFX_OK);
    EXPECT_EQ(vb->Lock(0, 0, &first, GFXLOCK_READONLY), GFX_ERR_INVALIDCALL);
    EXPECT_EQ(m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_ERR_INVALIDCALL);
    for (int i = 0; i < 4; ++i)
        static_cast<gfxtest::QuadVertex*>(writer)[i].color = 0xFFFF0000;
    EXPECT_EQ(vb->Unlock(), GFX_OK);
    EXPECT_EQ(m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
    EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);
}

// A buffer written in parts goes to GL in parts: the bytes from the first
// part written to the last, and the draws show every part. A lock over the
// whole buffer, or one that discards, sends it whole; a draw with nothing
// written sends nothing.
TEST_F(DeviceTest, AChangedBufferSendsTheBytesItsWriteLocksCovered) {
    using gfxtest::QuadVertex;
    using gfxtest::kQuadFvf;
    PlainState();
    constexpr uint32_t kQuads = 4, kQuadBytes = 4 * sizeof(QuadVertex), kBytes = kQuads * kQuadBytes;
    auto vb = m_device->CreateVertexBuffer(kBytes, 0, kQuadFvf, GFXPOOL_MANAGED);
    // Quad q covers pixels x 8q .. 8q + 3, y 0 .. 3, as a strip.
    auto fill = [&](uint32_t quad, uint32_t colour) {
        void* p = nullptr;
        ASSERT_EQ(vb->Lock(quad * kQuadBytes, kQuadBytes, &p, 0), GFX_OK);
        const float x0 = 8.0f * quad - 0.5f, x1 = x0 + 4.0f, y0 = -0.5f, y1 = 3.5f;
        const QuadVertex v[4] = {{x0, y0, 0.5f, colour, 0, 0}, {x1, y0, 0.5f, colour, 1, 0},
                                 {x0, y1, 0.5f, colour, 0, 1}, {x1, y1, 0.5f, colour, 1, 1}};
        std::memcpy(p, v, sizeof(v));
        vb->Unlock();
    };
    auto drawAll = [&] {
        for (uint32_t quad = 0; quad < kQuads; ++quad)
            ASSERT_EQ(m_device->DrawPrimitive(GFXPT_TRIANGLESTRIP, quad * 4, 2), GFX_OK);
    };
    for (uint32_t quad = 0; quad < kQuads; ++quad)
        fill(quad, 0xFF808080);
    m_device->SetStreamSource(vb, 0, sizeof(QuadVertex));
    m_device->SetFVF(kQuadFvf);
    uint64_t sent = m_device->GetStats().bufferBytes;
    drawAll();
    EXPECT_EQ(m_device->GetStats().bufferBytes - sent, kBytes) << "the first upload is whole";

    fill(1, 0xFFFF0000);
    fill(3, 0xFF0000FF);
    sent = m_device->GetStats().bufferBytes;
    drawAll();
    EXPECT_EQ(m_device->GetStats().bufferBytes - sent, 3 * kQuadBytes) << "quads 1 to 3";
    const uint32_t want[kQuads] = {0xFF808080, 0xFFFF0000, 0xFF808080, 0xFF0000FF};
    for (uint32_t quad = 0; quad < kQuads; ++quad)
        EXPECT_EQ(Pixel(8 * static_cast<int>(quad) + 1, 1), want[quad]) << quad;

    sent = m_device->GetStats().bufferBytes;
    drawAll();
    EXPECT_EQ(m_device->GetStats().bufferBytes, sent) << "nothing written, nothing sent";

    // A discarding lock of one quad gives up the rest as well: whole.
    void* part = nullptr;
    ASSERT_EQ(vb->Lock(2 * kQuadBytes, kQuadBytes, &part, GFXLOCK_DISCARD), GFX_OK);
    vb->Unlock();
    sent = m_device->GetStats().bufferBytes;
    drawAll();
    EXPECT_EQ(m_device->GetStats().bufferBytes - sent, kBytes) << "a discarding lock goes whole";
    sent = m_device->GetStats().bufferBytes;

    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), GFX_OK);
    static_cast<QuadVertex*>(p)[0].color = 0xFF00FF00;
    static_cast<QuadVertex*>(p)[1].color = 0xFF00FF00;
    static_cast<QuadVertex*>(p)[2].color = 0xFF00FF00;
    static_cast<QuadVertex*>(p)[3].color = 0xFF00FF00;
    vb->Unlock();
    drawAll();
    EXPECT_EQ(m_device->GetStats().bufferBytes - sent, kBytes) << "a whole lock goes whole";
    EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(Pixel(25, 1), 0xFF0000FFu);
}

TEST_F(DeviceTest, ResetResizesTheBackBuffer) {
    GfxPresentParams pp = m_device->GetPresentParams();
    pp.backBufferWidth = 100;
    pp.backBufferHeight = 30;
    ASSERT_EQ(m_device->Reset(pp), GFX_OK);
    EXPECT_EQ(m_device->GetViewport().width, 100u);
    EXPECT_EQ(Pixel(99, 29), 0xFF000000u); // a reset leaves the new buffer black
    PlainState();
    DrawRect(90, 20, 100, 30, 0xFF00FFFF);
    EXPECT_EQ(Pixel(99, 29), 0xFF00FFFFu);
    std::vector<uint32_t> out;
    EXPECT_FALSE(m_device->ReadPixels(nullptr, 95, 25, 10, 10, out));
    EXPECT_EQ(m_device->Present(), GFX_OK);
    // A reset to the same size after drawing clears again; two resets in a
    // row keep the cleared buffer (and its depth) as it is.
    ASSERT_EQ(m_device->Reset(pp), GFX_OK);
    EXPECT_EQ(Pixel(99, 29), 0xFF000000u);
    ASSERT_EQ(m_device->Reset(pp), GFX_OK);
    EXPECT_EQ(Pixel(99, 29), 0xFF000000u);
    EXPECT_EQ(m_device->GetViewport().width, 100u);
    PlainState();
    m_device->SetRenderState(GFXRS_ZENABLE, 1);
    DrawRect(90, 20, 100, 30, 0xFF00FFFF);
    EXPECT_EQ(Pixel(99, 29), 0xFF00FFFFu); // depth still passes the nearest draw
    pp.backBufferWidth = 0;
    EXPECT_EQ(m_device->Reset(pp), GFX_ERR_INVALIDCALL);
}

// The back buffer that is the window's own framebuffer (rows bottom-up)
// and the offscreen one Present copies from (once the window no longer has
// the back buffer's size) show the same picture, read back top row first,
// also after the window's picture was presented.
TEST_F(DeviceTest, WindowAndOffscreenBackBuffersShowTheSamePicture) {
    const std::vector<uint32_t> texels = Checker(16, 12);
    const auto texture = MakeTexture(16, 12, texels);
    auto drawScene = [&] {
        m_device->SetViewport(GfxViewport{0, 0, kWidth, kHeight, 0.0f, 1.0f});
        m_device->Clear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF404040, 1.0f, 0);
        PlainState();
        m_device->SetRenderState(GFXRS_ZENABLE, 1);
        // Bilinear filtering shows a half-pixel error as blended texels.
        m_device->SetTexture(0, texture);
        m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
        m_device->SetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
        m_device->SetSamplerState(0, GFXSAMP_MINFILTER, GFXTEXF_LINEAR);
        m_device->SetSamplerState(0, GFXSAMP_MAGFILTER, GFXTEXF_LINEAR);
        DrawRect(3, 5, 19, 17, 0xFFFFFFFF);
        m_device->SetTexture(0, nullptr);
        PlainState();
        m_device->SetRenderState(GFXRS_ZENABLE, 1);
        DrawRect(40, 2, 30, 12, 0xFF00FF00); // counter-clockwise: culled
        DrawRect(44, 2, 54, 12, 0xFFFF0000);
        DrawRect(30, 20, 50, 30, 0xFF0000FF, 0, 0, 1, 1, 0.2f);
        DrawRect(35, 25, 55, 35, 0xFFFFFF00, 0, 0, 1, 1, 0.6f); // behind the blue one where they overlap
        m_device->SetViewport(GfxViewport{6, 30, 20, 14, 0.0f, 1.0f});
        SetPixelProjection(20, 14);
        DrawRect(2, 1, 12, 6, 0xFF00FFFF);
        m_device->SetViewport(GfxViewport{0, 0, kWidth, kHeight, 0.0f, 1.0f});
        PlainState();
        m_device->SetRenderState(GFXRS_SCISSORTESTENABLE, 1);
        m_device->SetScissorRect(GfxRect{56, 3, 62, 40});
        DrawRect(0, 0, kWidth, kHeight, 0xFFFF00FF);
        m_device->SetScissorRect(GfxRect{57, 20, 60, 25});
        m_device->Clear(GFXCLEAR_TARGET, 0xFF102030, 1.0f, 0);
        m_device->SetRenderState(GFXRS_SCISSORTESTENABLE, 0);
        return Read(0, 0, kWidth, kHeight);
    };
    ASSERT_TRUE(m_device->DrawsIntoWindow());
    const std::vector<uint32_t> window = drawScene();
    ASSERT_EQ(window.size(), static_cast<size_t>(kWidth * kHeight));
    auto at = [&](int x, int y) { return window[static_cast<size_t>(y * kWidth + x)]; };
    EXPECT_EQ(at(3, 5), texels[0]);
    EXPECT_EQ(at(18, 16), texels.back());
    EXPECT_EQ(at(35, 7), 0xFF404040u);
    EXPECT_EQ(at(47, 7), 0xFFFF0000u);
    EXPECT_EQ(at(40, 27), 0xFF0000FFu);
    EXPECT_EQ(at(52, 32), 0xFFFFFF00u);
    EXPECT_EQ(at(8, 31), 0xFF00FFFFu);
    EXPECT_EQ(at(17, 35), 0xFF00FFFFu);
    EXPECT_EQ(at(18, 36), 0xFF404040u);
    EXPECT_EQ(at(56, 3), 0xFFFF00FFu);
    EXPECT_EQ(at(58, 22), 0xFF102030u);
    EXPECT_EQ(at(61, 39), 0xFFFF00FFu);
    EXPECT_EQ(at(61, 40), 0xFF404040u);
    ASSERT_EQ(m_device->Present(), GFX_OK);
    EXPECT_EQ(Read(0, 0, kWidth, kHeight), window);

    // The window system gives the window another size: the frames after
    // the next present are scaled into it.
    GfxSetDisplayMode(m_window, 0, 0, kWidth + 16, kHeight + 8, false);
    ASSERT_EQ(m_device->Present(), GFX_OK);
    ASSERT_FALSE(m_device->DrawsIntoWindow());
    const std::vector<uint32_t> offscreen = drawScene();
    ASSERT_EQ(offscreen.size(), window.size());
    for (size_t i = 0; i < window.size(); ++i)
        ASSERT_EQ(offscreen[i], window[i]) << "pixel " << i % kWidth << "," << i / kWidth;
}

TEST_F(DeviceTest, LargeRenderTargetGrowsTheSharedDepthBuffer) {
    auto big = m_device->CreateTexture(128, 96, 1, GFXUSAGE_RENDERTARGET, GFXFMT_A8R8G8B8, GFXPOOL_DEFAULT);
    ASSERT_EQ(m_device->SetRenderTarget(big), GFX_OK);
    m_device->Clear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    PlainState();
    m_device->SetRenderState(GFXRS_ZENABLE, 1);
    DrawRect(100, 80, 128, 96, 0xFF00FF00, 0, 0, 1, 1, 0.5f);
    DrawRect(100, 80, 128, 96, 0xFFFF0000, 0, 0, 1, 1, 0.7f); // behind, beyond the back buffer's size
    EXPECT_EQ(Pixel(120, 90, big.get()), 0xFF00FF00u);
}

TEST_F(DeviceTest, EventQueryCompletes) {
    auto q = m_device->CreateQuery(GFXQUERYTYPE_EVENT);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetData(nullptr, 0, GFXGETDATA_FLUSH), GFX_OK); // never issued
    PlainState();
    DrawRect(0, 0, 64, 48, 0xFFFFFFFF);
    q->Issue(GFXISSUE_END);
    // A software rasteriser on a busy machine may take a while; the query
    // must answer "not yet" until then and OK in the end.
    GfxResult r = GFX_FALSE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (r == GFX_FALSE && std::chrono::steady_clock::now() < deadline) {
        r = q->GetData(nullptr, 0, GFXGETDATA_FLUSH);
        if (r == GFX_FALSE)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(r, GFX_OK);
    EXPECT_EQ(m_device->CreateQuery(99), nullptr);

    // Waiting asleep answers the same: done once the drawing before it is.
    EXPECT_EQ(q->Wait(0), GFX_OK); // answered, nothing left to wait for
    DrawRect(0, 0, 64, 48, 0xFF00FF00);
    q->Issue(GFXISSUE_END);
    EXPECT_EQ(q->Wait(30'000'000'000ull), GFX_OK);
    EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(q->GetData(nullptr, 0, 0), GFX_OK);
}

// The texture pixels the driver holds go down as textures go, and the most
// it held at once stays: a reset of the counts keeps what is still held.
TEST_F(DeviceTest, StatsKeepTheTexturePixelsTheDriverHoldsAndTheMostItHeld) {
    m_device->ResetStats();
    const uint64_t before = m_device->GetStats().textureBytesHeld;
    PlainState();
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    auto small = MakeTexture(4, 4, Checker(4, 4));
    auto large = MakeTexture(16, 8, Checker(16, 8));
    for (const auto& tex : {small, large}) {
        m_device->SetTexture(0, tex);
        DrawRect(0, 0, 4, 4, 0xFFFFFFFF);
    }
    m_device->SetTexture(0, nullptr);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_DIFFUSE);
    m_device->DrawGathered(); // the draws reach GL, and with them their textures
    const GfxStats& s = m_device->GetStats();
    EXPECT_EQ(s.textureBytesHeld, before + (16 + 128) * 4u);
    EXPECT_EQ(s.textureBytesPeak, s.textureBytesHeld);
    large.reset();
    // Deletions reach GL when the device next sends its draws.
    DrawRect(0, 0, 4, 4, 0xFF00FF00);
    EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(s.textureBytesHeld, before + 16 * 4u);
    EXPECT_EQ(s.textureBytesPeak, before + (16 + 128) * 4u);
    EXPECT_EQ(s.textureBytes, (16 + 128) * 4u) << "every level given, deleted or not";
    m_device->ResetStats();
    EXPECT_EQ(s.textureBytesHeld, before + 16 * 4u);
    small.reset();
    DrawRect(0, 0, 4, 4, 0xFF00FF00);
    EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(s.textureBytesHeld, before);
}

TEST_F(DeviceTest, StatsCountEveryCallThatReachesTheDevice) {
    m_device->ResetStats();
    m_device->SetRenderState(GFXRS_ZENABLE, 0);
    m_device->SetRenderState(GFXRS_ZENABLE, 0);
    m_device->SetSamplerState(0, GFXSAMP_ADDRESSU, GFXTADDRESS_CLAMP);
    m_device->SetTextureStageState(1, GFXTSS_COLOROP, GFXTOP_DISABLE);
    const GfxStats& s = m_device->GetStats();
    EXPECT_EQ(s.renderStates, 2u);
    EXPECT_EQ(s.samplerStates, 1u);
    EXPECT_EQ(s.stageStates, 1u);
    EXPECT_EQ(s.StateChanges(), 4u);
    EXPECT_EQ(m_device->GetRenderState(GFXRS_ZENABLE), 0u);
    EXPECT_EQ(m_device->GetRenderState(GFXRS_CULLMODE), static_cast<uint32_t>(GFXCULL_CCW));
    EXPECT_EQ(m_device->SetRenderState(GFXRS_COUNT, 1), GFX_ERR_INVALIDCALL);
}
