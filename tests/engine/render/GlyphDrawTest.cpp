// The game's baked fonts drawn on a hidden window's device and read back:
// a glyph shows its own ink and nothing of the glyphs packed around it on
// its page, at the design size and scaled as the screens scale text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/math/Matrix.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/ResourceFont.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/ResourceManager.h"
#include "platform/gfx/GfxDevice.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/fontbake/FontBaker.h"

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 128;
// Drawn where the glyph's texels have no ink: at most this (of 255) over
// black, for the rounding of the filter's weights and of four-bit alpha.
constexpr uint32_t kFaint = 32;
// A texel of the baked coverage at most this is stored as nothing in four
// bits of alpha.
constexpr uint8_t kNoInk = 8;
// How far (in texel rows) the device's sample may lie from where the quad's
// coordinates put it: the rounding of its interpolation.
constexpr float kRowSlack = 0.2f;

struct Quad {
    float x0, x1, bottom, top; // pixels, y up
    float v0, v1; // v0 at the top
};

class GlyphDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_game = new test::TempDir();
        std::string error;
        ASSERT_TRUE(fontbake::WriteFonts(PELLORIN_FONT_DESCRIPTION, PELLORIN_FONT_FOLDER, *s_game / "data", &error))
            << error;
    }
    static void TearDownTestSuite() {
        delete s_game;
        s_game = nullptr;
    }
    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_log = std::make_unique<test::LogCapture>();
        m_device = std::make_unique<test::HiddenDevice>(kWidth, kHeight);
        ASSERT_TRUE(m_device->IsReady());
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(*s_game / "data"));
    }
    void TearDown() override {
        m_log.reset();
        SingletoneBase::DestroyAll();
        m_device.reset();
    }

    // Draws one glyph in white on black, its mesh moved to (left, bottom)
    // pixels and scaled, and reads the frame back (rows top down); quad is
    // where the glyph's quad landed and what it samples.
    std::vector<uint32_t> Draw(cResourceFont* font, char16_t c, float left, float bottom, float scale, Quad& quad) {
        cDirectXGraphics* g = cDirectXGraphics::Instance();
        cGraphicsTextBase& text = cTextRenderer::Instance()->Text();
        cTextMesh mesh;
        mesh.SetFont(font);
        text.BuildText(mesh, {0, 0, 1000, 1000}, std::u16string(1, c), 0);
        std::vector<uint32_t> pixels;
        const auto* v = reinterpret_cast<const cTextVertex*>(mesh.GetVertexBuffer().Lock(0, 0, kLockReadOnly));
        EXPECT_NE(v, nullptr);
        if (!v || mesh.GetBatches().empty())
            return pixels;
        // The one quad is in its page's batch.
        for (const cTextBatch& batch : mesh.GetBatches())
            if (batch.primitiveCount > 0) {
                v += batch.startIndex / 6 * 4;
                break;
            }
        quad = {left + scale * v[0].x, left + scale * v[2].x, bottom + scale * v[0].y, bottom + scale * v[1].y, v[1].v,
                v[0].v};
        mesh.GetVertexBuffer().Unlock();
        g->BeginFrame();
        g->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        test::UsePixelSpace(kWidth, kHeight);
        g->SetWorldMatrix(MatrixScaling(scale, scale, 1.0f) * MatrixTranslation(left, bottom, 0.0f));
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        text.DrawText(mesh, white);
        EXPECT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWidth, kHeight, pixels));
        g->EndFrame();
        return pixels;
    }

    static inline test::TempDir* s_game = nullptr;
    std::unique_ptr<test::LogCapture> m_log;
    std::unique_ptr<test::HiddenDevice> m_device;
};

// Whether a filtered sample at texel row v of the page may take ink of the
// glyph: the two rows a bilinear sample there blends (or a row beyond, when
// v is within kRowSlack of the next pair), anywhere across the
// glyph's rectangle (its side edges fall on whole pixels as the rasteriser
// rounds them; what lies beside a quad is checked as outside it).
bool InkNear(const cImage& page, const FontGlyph& glyph, float v) {
    const int y = static_cast<int>(std::floor(v - 0.5f - kRowSlack));
    const int last = static_cast<int>(std::floor(v - 0.5f + kRowSlack)) + 1;
    for (int dy = 0; y + dy <= last; ++dy) {
        const int ty = std::clamp(y + dy, 0, static_cast<int>(page.height) - 1);
        for (int tx = std::max(glyph.rectLeft - 1, 0); tx <= std::min(glyph.rectRight, static_cast<int>(page.width) - 1);
             ++tx)
            if (page.Row(static_cast<uint32_t>(ty))[4 * tx + 3] > kNoInk)
                return true;
    }
    return false;
}

} // namespace

// A full stop and a capital I of each of the game's fonts, drawn at
// the design size, smaller and larger, on whole and half pixels: each shows
// its own ink, and no pixel is lit where the page has none of the glyph's
// ink under it, inside its quad or outside. A page whose filtered samples
// landed below their rows drew the stop as a comma and gave the I a tail.
TEST_F(GlyphDrawTest, AGlyphShowsItsOwnInkAndNothingOfItsNeighbours) {
    std::string error;
    std::vector<std::pair<fontbake::cFontRequest, fontbake::cBakedFont>> fonts;
    ASSERT_TRUE(fontbake::BakeDescribedFonts(PELLORIN_FONT_DESCRIPTION, PELLORIN_FONT_FOLDER, fonts, &error)) << error;
    ASSERT_FALSE(fonts.empty());
    for (const auto& [request, baked] : fonts) {
        SCOPED_TRACE(request.name);
        cResourcePtr<cResourceFont> font(request.name);
        ASSERT_TRUE(font);
        for (char16_t c : {u'.', u'I'}) {
            const FontGlyph* glyph = baked.data.glyphs.Find(c);
            ASSERT_NE(glyph, nullptr);
            const cImage& page = baked.pages[static_cast<size_t>(glyph->texture)];
            for (float scale : {1.0f, 0.75f, 1.25f, 1.5f})
                for (float offset : {0.0f, 0.5f}) {
                    SCOPED_TRACE(testing::Message() << "'" << static_cast<char>(c) << "' at scale " << scale
                                                    << ", offset " << offset);
                    Quad q{};
                    const std::vector<uint32_t> pixels = Draw(font.Get(), c, 20.0f + offset, 20.0f + offset, scale, q);
                    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
                    uint32_t brightest = 0;
                    std::string stray;
                    for (int row = 0; row < kHeight; ++row)
                        for (int x = 0; x < kWidth; ++x) {
                            const uint32_t lit = pixels[static_cast<size_t>(row) * kWidth + x] & 0xFF;
                            brightest = std::max(brightest, lit);
                            // The pixel's centre in the drawing's pixels: the device
                            // samples at whole positions, as Direct3D does.
                            const float px = static_cast<float>(x);
                            const float py = static_cast<float>(kHeight - row);
                            // Within a pixel of the quad, at the nearest point of it.
                            const bool near = px > q.x0 - 1.0f && px < q.x1 + 1.0f && py > q.bottom - 1.0f &&
                                              py < q.top + 1.0f;
                            bool ink = false;
                            if (near) {
                                const float qy = std::clamp(py, q.bottom, q.top);
                                const float v = q.v1 + (qy - q.bottom) / (q.top - q.bottom) * (q.v0 - q.v1);
                                ink = InkNear(page, *glyph, v * static_cast<float>(page.height));
                            }
                            if (!ink && lit > kFaint && stray.size() < 400)
                                stray += " (" + std::to_string(x) + ", " + std::to_string(row) + ")=" +
                                         std::to_string(lit);
                        }
                    EXPECT_GT(brightest, 90u) << "the glyph is drawn";
                    EXPECT_EQ(stray, "") << "lit with no ink of the glyph under it";
                }
        }
    }
    EXPECT_FALSE(m_log->Contains("missing"));
}
