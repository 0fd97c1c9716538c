// A recorded frame (what the busy-level benchmark's floor replays) must be
// the frame drawn: clears where they came, each draw's corners where the
// device puts them, its colour as the stage gives it, its texture's pixels
// and its blend.
#include <epoxy/gl.h>

#include "platform/gfx/GfxFrameRecord.h"
#include "tests/platform/gfx/GfxTestUtil.h"

using gfxtest::DeviceTest;

TEST_F(DeviceTest, ARecordedFrameHoldsItsClearsCornersColoursTexturesAndBlends) {
    const auto red = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFFFF0000));
    GfxFrameRecord record;
    m_device->SetFrameRecord(&record);
    m_device->Clear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    PlainState();
    m_device->SetTexture(0, red);
    m_device->SetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_MODULATE);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG2, GFXTA_DIFFUSE);
    DrawRect(8, 4, 24, 12, 0xFF808080);
    // The texture factor instead of the vertex colour, blended.
    m_device->SetTextureStageState(0, GFXTSS_COLORARG2, GFXTA_TFACTOR);
    m_device->SetRenderState(GFXRS_TEXTUREFACTOR, 0x80204060);
    m_device->SetRenderState(GFXRS_ALPHABLENDENABLE, 1);
    m_device->SetRenderState(GFXRS_SRCBLEND, GFXBLEND_SRCALPHA);
    m_device->SetRenderState(GFXRS_DESTBLEND, GFXBLEND_INVSRCALPHA);
    DrawRect(32, 16, 48, 48, 0xFFFFFFFF);
    m_device->SetFrameRecord(nullptr);
    Pixel(0, 0); // the gathered draws are sent

    ASSERT_EQ(record.draws.size(), 3u);
    EXPECT_EQ(record.draws[0].clear, static_cast<uint32_t>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(record.draws[0].vertexCount, 0u);
    ASSERT_EQ(record.textures.size(), 1u);
    EXPECT_EQ(record.textures[0].pixels, std::vector<uint32_t>(4, 0xFFFF0000));
    EXPECT_EQ(record.skipped, 0u);
    const struct {
        float left, top, right, bottom; // pixels of the 64 x 48 target
        uint32_t argb, blend;
    } draws[] = {{8, 4, 24, 12, 0xFF808080, 0}, {32, 16, 48, 48, 0x80204060, 1}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const GfxRecordedDraw& d = record.draws[i + 1];
        EXPECT_EQ(d.clear, 0u);
        EXPECT_EQ(d.texture, 1u);
        EXPECT_EQ(d.colourSource, 0u);
        EXPECT_EQ(d.blend, draws[i].blend);
        ASSERT_EQ(d.vertexCount, 6u);
        // Rows top first: the device's clip space has y downwards.
        EXPECT_NEAR(d.bounds[0], draws[i].left / 32.0f - 1.0f, 1e-4f);
        EXPECT_NEAR(d.bounds[2], draws[i].right / 32.0f - 1.0f, 1e-4f);
        EXPECT_NEAR(d.bounds[1], draws[i].top / 24.0f - 1.0f, 1e-4f);
        EXPECT_NEAR(d.bounds[3], draws[i].bottom / 24.0f - 1.0f, 1e-4f);
        for (uint32_t v = d.firstVertex; v < d.firstVertex + d.vertexCount; ++v)
            EXPECT_EQ(record.vertices[v].argb, draws[i].argb);
    }
    EXPECT_EQ(record.draws[2].blendSrc, static_cast<uint32_t>(GL_SRC_ALPHA));
    EXPECT_EQ(record.draws[2].blendDst, static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));
}
