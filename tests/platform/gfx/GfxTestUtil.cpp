/*
 * Gives each rendering test its own device on a hidden 64 by 48 window, plus the steps to draw
 * quads and read pixels back. A test that wants plain colours calls PlainState first, which also
 * sets the projection for the current target, then DrawRect, then Pixel or Read. DrawRect leaves
 * its buffers bound on the device, so a test can repeat the draw or fetch the buffer afterwards.
 */
#include "tests/platform/gfx/GfxTestUtil.h"

#include <cstdlib>
#include <cstring>

#include "platform/gfx/GfxDisplay.h"

namespace gfxtest {

void DeviceTest::SetUp() {
    m_window = GfxCreateHiddenWindow(kWidth, kHeight);
    ASSERT_NE(m_window, nullptr);
    GfxPresentParams pp;
    pp.backBufferWidth = kWidth;
    pp.backBufferHeight = kHeight;
    pp.deviceWindow = m_window;
    std::string error;
    m_device = cGfxDevice::Create(pp, &error);
    ASSERT_NE(m_device, nullptr) << error;
}

void DeviceTest::TearDown() {
    // The device was created on this window, so it goes first, while the window still exists.
    m_device.reset();
    GfxDestroyWindow(m_window);
}

// The translation sits in the last four values. On a 64 x 48 target, x = 32 gives 32 * 2/64 - 1 =
// 0, the centre, and y = 48 gives -2 + 1 = -1, the bottom edge.
void DeviceTest::SetPixelProjection(float width, float height) {
    // Off-centre orthographic projection, left 0, right width, top 0, bottom height, depth 0..1.
    const float m[16] = {2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m_device->SetTransform(GFXTS_PROJECTION, m);
    m_device->SetTransform(GFXTS_VIEW, identity);
    m_device->SetTransform(GFXTS_WORLD, identity);
}

void DeviceTest::DrawRect(float x0, float y0, float x1, float y1, uint32_t color, float u0, float v0, float u1,
                          float v1, float z) {
    // Direct3D's rule: a pixel-exact quad has its corners half a pixel up and left.
    const QuadVertex v[4] = {
        {x0 - 0.5f, y0 - 0.5f, z, color, u0, v0},
        {x1 - 0.5f, y0 - 0.5f, z, color, u1, v0},
        {x1 - 0.5f, y1 - 0.5f, z, color, u1, v1},
        {x0 - 0.5f, y1 - 0.5f, z, color, u0, v1},
    };
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    auto vb = m_device->CreateVertexBuffer(sizeof(v), 0, kQuadFvf, GFXPOOL_MANAGED);
    auto ib = m_device->CreateIndexBuffer(sizeof(idx), 0, GFXFMT_INDEX16, GFXPOOL_MANAGED);
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), GFX_OK);
    std::memcpy(p, v, sizeof(v));
    vb->Unlock();
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), GFX_OK);
    std::memcpy(p, idx, sizeof(idx));
    ib->Unlock();
    // The stride has to agree with kQuadFvf: three floats of position, a colour and two floats of
    // texture coordinates.
    m_device->SetStreamSource(vb, 0, sizeof(QuadVertex));
    m_device->SetIndices(ib);
    m_device->SetFVF(kQuadFvf);
    ASSERT_EQ(m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
}

std::shared_ptr<cGfxTexture> DeviceTest::MakeTexture(int width, int height, const std::vector<uint32_t>& argb,
                                                     uint32_t usage, uint32_t pool) {
    auto t = m_device->CreateTexture(width, height, 1, usage, GFXFMT_A8R8G8B8, pool);
    // A render target is handed back without using argb, and a failed creation comes back as null
    // for the caller to check.
    if (!t || t->IsRenderTarget())
        return t;
    GfxLockedRect r;
    EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), GFX_OK);
    // Copied row by row because the pitch may be larger than width * 4 bytes; argb must hold width
    // * height values.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch, argb.data() + y * width, width * 4u);
    t->UnlockRect(0);
    return t;
}

std::vector<uint32_t> DeviceTest::Read(int x, int y, int w, int h, const cGfxTexture* target) {
    std::vector<uint32_t> out;
    EXPECT_TRUE(m_device->ReadPixels(target, x, y, w, h, out));
    return out;
}

uint32_t DeviceTest::Pixel(int x, int y, const cGfxTexture* target) {
    auto v = Read(x, y, 1, 1, target);
    // When nothing was read, a fixed value is returned instead of indexing an empty vector.
    return v.empty() ? 0xDEADBEEF : v[0];
}

void DeviceTest::PlainState() {
    m_device->SetRenderState(GFXRS_LIGHTING, 0);
    m_device->SetRenderState(GFXRS_ZENABLE, 0);
    m_device->SetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_SELECTARG1);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_DIFFUSE);
    m_device->SetTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_SELECTARG1);
    m_device->SetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_DIFFUSE);
    // The size is that of the target bound now, so a test that switches targets needs a new
    // projection.
    SetPixelProjection(static_cast<float>(m_device->GetTargetWidth()), static_cast<float>(m_device->GetTargetHeight()));
}

// For 0xFF00FF00 and 0xFF10FA00 the channels differ by 0, 16, 5 and 0, so the result is 16. The
// casts to int keep a negative difference from wrapping.
int ColorDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 32; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

} // namespace gfxtest
