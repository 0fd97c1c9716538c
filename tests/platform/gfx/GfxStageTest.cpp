// One row per texture-stage operation and per blend mode, with known colours
// and a small tolerance; texture formats, texture transforms, declarations and lighting.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <epoxy/gl.h>

#include "tests/platform/gfx/GfxTestUtil.h"

using gfxtest::DeviceTest;

namespace {
struct Rgba {
    float r, g, b, a;
};
// Splits a colour with alpha in the top byte, then red, green and blue, into floats from 0 to 1. A
// byte of 0x80 becomes 128/255, about 0.502 and not exactly a half, which the expected values
// below carry along.
Rgba Unpack(uint32_t c) {
    return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}
uint32_t Pack(Rgba c) {
    // Clamping comes before the conversion, so a formula that leaves 0 to 1 saturates as a render
    // target would and cannot spill into the neighbouring byte. Rounding to nearest, not cutting
    // off, makes Pack undo Unpack exactly.
    auto ch = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return ch(c.a) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}
// Alpha goes through the same function as the colours. A row that uses this for its expected value
// must therefore set the matching alpha operation and arguments too.
Rgba PerChannel(Rgba a, Rgba b, const std::function<float(float, float)>& f) {
    return {f(a.r, b.r), f(a.g, b.g), f(a.b, b.b), f(a.a, b.a)};
}

// In each of the four channels these three colours have different values, so an operation that
// reads the wrong argument, or weights by the wrong alpha, gives a visibly different result.
const uint32_t kTex = 0x80406020;     // texture texel (alpha 0.5)
const uint32_t kDiffuse = 0xC0A03070; // vertex colour (alpha 0.75)
const uint32_t kFactor = 0x40204080;  // texture factor (alpha 0.25)
} // namespace

// Fixture for the stage and blend tests. It adds a uniform texture and short ways to set a stage
// or a blend to the device, drawing and readback helpers of DeviceTest.
class StageTest : public DeviceTest {
protected:
    // Draws one pixel-aligned 4x4 quad through the stages set by the caller and returns its colour.
    uint32_t DrawWithStages(const std::function<void()>& stages) {
        // The target is cleared to opaque black first, so a draw that produces nothing reads back
        // as black and not as the previous row's colour.
        m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        PlainState();
        m_device->SetRenderState(GFXRS_TEXTUREFACTOR, kFactor);
        m_device->SetTexture(0, m_texture);
        m_device->SetTexture(1, m_texture);
        // The callback runs after the common state and texture bindings, so what it sets has the
        // last word; it can even unbind a texture bound just above. It must come before DrawRect
        // to have an effect on the draw.
        stages();
        DrawRect(0, 0, 4, 4, kDiffuse);
        return Pixel(2, 2);
    }
    // Sets the operation and both arguments for colour and for alpha, because the two are computed
    // separately. Nothing else of the stage is touched: texture, sampler and coordinate transform
    // stay as the caller left them.
    void Stage(int stage, uint32_t op, uint32_t a1, uint32_t a2, uint32_t aop, uint32_t aa1, uint32_t aa2) {
        m_device->SetTextureStageState(stage, GFXTSS_COLOROP, op);
        m_device->SetTextureStageState(stage, GFXTSS_COLORARG1, a1);
        m_device->SetTextureStageState(stage, GFXTSS_COLORARG2, a2);
        m_device->SetTextureStageState(stage, GFXTSS_ALPHAOP, aop);
        m_device->SetTextureStageState(stage, GFXTSS_ALPHAARG1, aa1);
        m_device->SetTextureStageState(stage, GFXTSS_ALPHAARG2, aa2);
    }
    // Blending on, the source weighted by its alpha and the target by destBlend.
    void BlendBySourceAlpha(uint32_t destBlend) {
        m_device->SetRenderState(GFXRS_ALPHABLENDENABLE, 1);
        // The source factor is fixed here, so a test that needs another one has to set it after
        // this call.
        m_device->SetRenderState(GFXRS_SRCBLEND, GFXBLEND_SRCALPHA);
        m_device->SetRenderState(GFXRS_DESTBLEND, destBlend);
    }
    void SetUp() override {
        DeviceTest::SetUp();
        // All 16 texels are the same, so neither filtering nor the exact texture coordinates can
        // change the sampled colour.
        m_texture = MakeTexture(4, 4, std::vector<uint32_t>(16, kTex));
    }
    std::shared_ptr<cGfxTexture> m_texture;
};

TEST_F(StageTest, EachOperationMatchesItsFormula) {
    const Rgba t = Unpack(kTex), d = Unpack(kDiffuse), f = Unpack(kFactor);
    auto mul = [](float x, float y) { return x * y; };
    // The weight s belongs to the first argument: s = 1 gives a, s = 0 gives b. For the texture
    // alpha row red is 32 * 0.502 + 160 * 0.498, about 96, between the factor's 0x20 and the
    // diffuse 0xA0.
    auto lerp = [](Rgba a, Rgba b, float s) {
        return Rgba{a.r * s + b.r * (1 - s), a.g * s + b.g * (1 - s), a.b * s + b.b * (1 - s), a.a * s + b.a * (1 - s)};
    };
    struct Row {
        const char* name;
        uint32_t op, a1, a2;
        Rgba expected; // colour from the colour operation, alpha from SELECTARG1 of the same arg1 unless noted
        // Each row spells out its alpha operation and first argument; only alphaArg2 is left to
        // its default in places. A row whose second colour argument is not the diffuse colour must
        // name it here as well when its alpha operation reads it, as subtract does with the
        // texture.
        uint32_t alphaOp = GFXTOP_SELECTARG1, alphaArg1 = 0, alphaArg2 = GFXTA_DIFFUSE;
    };
    // Several rows reach the limits on purpose. Subtract gives red 160 - 64 = 96 but green 48 -
    // 96, held at 0; add gives alpha 128 + 192 = 320, held at 255; modulate2x gives red 2 * 64 *
    // 160 / 255, about 80.
    const Row rows[] = {
        {"selectarg1 texture", GFXTOP_SELECTARG1, GFXTA_TEXTURE, GFXTA_DIFFUSE, t, GFXTOP_SELECTARG1, GFXTA_TEXTURE},
        {"selectarg2 diffuse", GFXTOP_SELECTARG2, GFXTA_TEXTURE, GFXTA_DIFFUSE, d, GFXTOP_SELECTARG2, GFXTA_TEXTURE},
        {"modulate", GFXTOP_MODULATE, GFXTA_TEXTURE, GFXTA_DIFFUSE, PerChannel(t, d, mul), GFXTOP_MODULATE, GFXTA_TEXTURE},
        {"modulate2x", GFXTOP_MODULATE2X, GFXTA_TEXTURE, GFXTA_DIFFUSE,
         PerChannel(t, d, [](float x, float y) { return std::min(1.0f, 2 * x * y); }), GFXTOP_MODULATE2X, GFXTA_TEXTURE},
        {"modulate4x", GFXTOP_MODULATE4X, GFXTA_TEXTURE, GFXTA_DIFFUSE,
         PerChannel(t, d, [](float x, float y) { return std::min(1.0f, 4 * x * y); }), GFXTOP_MODULATE4X, GFXTA_TEXTURE},
        {"add", GFXTOP_ADD, GFXTA_TEXTURE, GFXTA_DIFFUSE,
         PerChannel(t, d, [](float x, float y) { return std::min(1.0f, x + y); }), GFXTOP_ADD, GFXTA_TEXTURE},
        {"addsigned", GFXTOP_ADDSIGNED, GFXTA_TEXTURE, GFXTA_DIFFUSE,
         PerChannel(t, d, [](float x, float y) { return std::clamp(x + y - 0.5f, 0.0f, 1.0f); }), GFXTOP_ADDSIGNED,
         GFXTA_TEXTURE},
        {"subtract", GFXTOP_SUBTRACT, GFXTA_DIFFUSE, GFXTA_TEXTURE,
         PerChannel(d, t, [](float x, float y) { return std::max(0.0f, x - y); }), GFXTOP_SUBTRACT, GFXTA_DIFFUSE,
         GFXTA_TEXTURE},
        {"blend texture alpha", GFXTOP_BLENDTEXTUREALPHA, GFXTA_TFACTOR, GFXTA_DIFFUSE, lerp(f, d, t.a),
         GFXTOP_BLENDTEXTUREALPHA, GFXTA_TFACTOR},
        {"blend diffuse alpha", GFXTOP_BLENDDIFFUSEALPHA, GFXTA_TEXTURE, GFXTA_TFACTOR, lerp(t, f, d.a),
         GFXTOP_BLENDDIFFUSEALPHA, GFXTA_TEXTURE, GFXTA_TFACTOR},
        {"blend factor alpha", GFXTOP_BLENDFACTORALPHA, GFXTA_TEXTURE, GFXTA_DIFFUSE, lerp(t, d, f.a),
         GFXTOP_BLENDFACTORALPHA, GFXTA_TEXTURE},
        {"modulate texture factor", GFXTOP_MODULATE, GFXTA_TEXTURE, GFXTA_TFACTOR, PerChannel(t, f, mul),
         GFXTOP_MODULATE, GFXTA_TEXTURE, GFXTA_TFACTOR},
        {"select factor", GFXTOP_SELECTARG1, GFXTA_TFACTOR, GFXTA_DIFFUSE, f, GFXTOP_SELECTARG1, GFXTA_TFACTOR},
        {"select current (the diffuse on stage 0)", GFXTOP_SELECTARG1, GFXTA_CURRENT, GFXTA_TEXTURE, d,
         GFXTOP_SELECTARG1, GFXTA_CURRENT},
        {"complement", GFXTOP_SELECTARG1, GFXTA_TEXTURE | GFXTA_COMPLEMENT, GFXTA_DIFFUSE,
         Rgba{1 - t.r, 1 - t.g, 1 - t.b, 1 - t.a}, GFXTOP_SELECTARG1, GFXTA_TEXTURE | GFXTA_COMPLEMENT},
        {"alpha replicate", GFXTOP_SELECTARG1, GFXTA_TEXTURE | GFXTA_ALPHAREPLICATE, GFXTA_DIFFUSE,
         Rgba{t.a, t.a, t.a, t.a}, GFXTOP_SELECTARG1, GFXTA_TEXTURE},
    };
    for (const Row& row : rows) {
        // The lambda captures row by reference, which holds because DrawWithStages calls it before
        // returning.
        uint32_t got = DrawWithStages([&] {
            Stage(0, row.op, row.a1, row.a2, row.alphaOp, row.alphaArg1, row.alphaArg2);
        });
        SCOPED_TRACE(row.name);
        // The tolerance of 2 steps per channel absorbs the rounding of 8-bit storage; addsigned,
        // for one, lands halfway between two steps, with red at 64 + 160 - 127.5 = 96.5.
        EXPECT_COLOR_NEAR(got, Pack(row.expected), 2);
    }
}

TEST_F(StageTest, CascadeStopsAtTheFirstDisabledStage) {
    const Rgba t = Unpack(kTex), d = Unpack(kDiffuse);
    // Stage 1 modulates stage 0's texture by the diffuse colour.
    uint32_t two = DrawWithStages([&] {
        Stage(0, GFXTOP_SELECTARG1, GFXTA_TEXTURE, GFXTA_DIFFUSE, GFXTOP_SELECTARG1, GFXTA_TEXTURE, GFXTA_DIFFUSE);
        // CURRENT is the result of stage 0, here the texel. Colour is multiplied by the diffuse
        // while alpha is only passed on, so the result keeps alpha 0x80, and red becomes 64 * 160
        // / 255, about 40.
        Stage(1, GFXTOP_MODULATE, GFXTA_CURRENT, GFXTA_DIFFUSE, GFXTOP_SELECTARG1, GFXTA_CURRENT, GFXTA_DIFFUSE);
    });
    EXPECT_COLOR_NEAR(two, Pack(Rgba{t.r * d.r, t.g * d.g, t.b * d.b, t.a}), 2);
    // With stage 1 disabled, stage 2 is never reached.
    uint32_t stopped = DrawWithStages([&] {
        Stage(0, GFXTOP_SELECTARG1, GFXTA_TEXTURE, GFXTA_DIFFUSE, GFXTOP_SELECTARG1, GFXTA_TEXTURE, GFXTA_DIFFUSE);
        Stage(1, GFXTOP_DISABLE, GFXTA_CURRENT, GFXTA_DIFFUSE, GFXTOP_DISABLE, GFXTA_CURRENT, GFXTA_DIFFUSE);
        // Were this stage reached, the result would be the texture factor 0x40204080, far from the
        // texel expected below.
        Stage(2, GFXTOP_SELECTARG1, GFXTA_TFACTOR, GFXTA_DIFFUSE, GFXTOP_SELECTARG1, GFXTA_TFACTOR, GFXTA_DIFFUSE);
    });
    EXPECT_COLOR_NEAR(stopped, kTex, 1);
    // A stage without a texture samples opaque white.
    m_device->SetTexture(0, nullptr);
    uint32_t empty = DrawWithStages([&] {
        // DrawWithStages binds m_texture to stage 0 before it runs the callback, so the texture
        // has to be unbound in here for the draw to go without one.
        m_device->SetTexture(0, nullptr);
        Stage(0, GFXTOP_MODULATE, GFXTA_TEXTURE, GFXTA_DIFFUSE, GFXTOP_MODULATE, GFXTA_TEXTURE, GFXTA_DIFFUSE);
    });
    // White times the diffuse colour is the diffuse colour, in alpha too.
    EXPECT_COLOR_NEAR(empty, kDiffuse, 1);
}

TEST_F(StageTest, BlendModes) {
    // The target is opaque and the source about half transparent, so the weights differ between
    // source and target and a swapped factor shows.
    const uint32_t dst = 0xFF2060A0;
    const uint32_t src = 0x80F04010;
    const Rgba s = Unpack(src), dd = Unpack(dst);
    struct Row {
        const char* name;
        bool enable;
        uint32_t srcBlend, dstBlend, op;
        bool separate;
        Rgba expected;
    };
    // Applies one pair of factors to all four channels, alpha included, as blending does while
    // separate alpha factors are off. With the alpha factors red is 240 * 0.502 + 32 * 0.498,
    // about 136, and alpha comes to about 191, below the target's 255.
    auto mix = [&](float fs, float fd) {
        return Rgba{s.r * fs + dd.r * fd, s.g * fs + dd.g * fd, s.b * fs + dd.b * fd, s.a * fs + dd.a * fd};
    };
    Rgba alpha = mix(s.a, 1 - s.a);
    Rgba additive = mix(s.a, 1);
    Rgba separate = alpha;
    // Only alpha differs from the plain alpha row: the source alpha counts in full, so 128 + 255 *
    // 0.498 gives 255 where the shared factors gave 191.
    separate.a = s.a * 1 + dd.a * (1 - s.a);
    // The opaque row still names alpha factors, which must have no effect while blending is off.
    // Reverse subtract takes the source from the target: red 32 - 240 is held at 0, green is 96 -
    // 64 = 32.
    const Row rows[] = {
        {"opaque", false, GFXBLEND_SRCALPHA, GFXBLEND_INVSRCALPHA, GFXBLENDOP_ADD, false, s},
        {"alpha", true, GFXBLEND_SRCALPHA, GFXBLEND_INVSRCALPHA, GFXBLENDOP_ADD, false, alpha},
        {"additive", true, GFXBLEND_SRCALPHA, GFXBLEND_ONE, GFXBLENDOP_ADD, false, additive},
        {"one zero", true, GFXBLEND_ONE, GFXBLEND_ZERO, GFXBLENDOP_ADD, false, s},
        {"multiply", true, GFXBLEND_DESTCOLOR, GFXBLEND_ZERO, GFXBLENDOP_ADD, false,
         Rgba{s.r * dd.r, s.g * dd.g, s.b * dd.b, s.a * dd.a}},
        {"reverse subtract", true, GFXBLEND_ONE, GFXBLEND_ONE, GFXBLENDOP_REVSUBTRACT, false,
         Rgba{std::max(0.f, dd.r - s.r), std::max(0.f, dd.g - s.g), std::max(0.f, dd.b - s.b),
              std::max(0.f, dd.a - s.a)}},
        {"separate alpha (ONE, INVSRCALPHA)", true, GFXBLEND_SRCALPHA, GFXBLEND_INVSRCALPHA, GFXBLENDOP_ADD, true,
         separate},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_device->Clear(GFXCLEAR_TARGET, dst, 1.0f, 0);
        PlainState();
        m_device->SetRenderState(GFXRS_ALPHABLENDENABLE, row.enable);
        m_device->SetRenderState(GFXRS_SRCBLEND, row.srcBlend);
        m_device->SetRenderState(GFXRS_DESTBLEND, row.dstBlend);
        m_device->SetRenderState(GFXRS_BLENDOP, row.op);
        m_device->SetRenderState(GFXRS_SEPARATEALPHABLENDENABLE, row.separate);
        // The separate alpha factors are set for every row, also where the switch above is off.
        // There they must be ignored, or the alpha row would come out with alpha 255.
        m_device->SetRenderState(GFXRS_SRCBLENDALPHA, GFXBLEND_ONE);
        m_device->SetRenderState(GFXRS_DESTBLENDALPHA, GFXBLEND_INVSRCALPHA);
        m_device->SetRenderState(GFXRS_BLENDOPALPHA, GFXBLENDOP_ADD);
        DrawRect(0, 0, 4, 4, src);
        EXPECT_COLOR_NEAR(Pixel(1, 1), Pack(row.expected), 2);
    }
}

TEST_F(StageTest, AlphaTestDiscardsFragments) {
    PlainState();
    m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    m_device->SetRenderState(GFXRS_ALPHATESTENABLE, 1);
    m_device->SetRenderState(GFXRS_ALPHAFUNC, GFXCMP_GREATER);
    // The comparison is strict, so the two rectangles sit on either side of the limit: 0x80 fails
    // against 0x80, 0x81 passes. They cover neighbouring columns, so one clear serves both.
    m_device->SetRenderState(GFXRS_ALPHAREF, 0x80);
    DrawRect(0, 0, 4, 4, 0x80FFFFFF); // not greater: discarded
    DrawRect(4, 0, 8, 4, 0x81FFFFFF);
    // Exact comparison is possible because nothing is blended: the first pixel still holds the
    // clear colour and the second the vertex colour, alpha included.
    EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
    EXPECT_EQ(Pixel(5, 1), 0x81FFFFFFu);
}

TEST_F(StageTest, TextureFormatsDecodeToTheSameColours) {
    struct Row {
        const char* name;
        uint32_t format;
        std::vector<uint8_t> bytes; // one 4x4 level, rows top first
        uint32_t expected;
    };
    // Repeats one pixel's bytes n times; 16 copies fill a 4x4 level.
    auto repeat = [](std::vector<uint8_t> px, int n) {
        std::vector<uint8_t> out;
        for (int i = 0; i < n; ++i)
            out.insert(out.end(), px.begin(), px.end());
        return out;
    };
    // Bytes are in memory order, lowest first, so 0x80102030 is written 30 20 10 80. Narrow
    // channels widen to the full range: in 0x800F the alpha 8 of 15 becomes 0x88. Formats without
    // alpha must read as opaque, even where the spare byte is 0.
    const Row rows[] = {
        {"A8R8G8B8", GFXFMT_A8R8G8B8, repeat({0x30, 0x20, 0x10, 0x80}, 16), 0x80102030},
        {"X8R8G8B8 reads opaque", GFXFMT_X8R8G8B8, repeat({0x30, 0x20, 0x10, 0x00}, 16), 0xFF102030},
        {"R8G8B8", GFXFMT_R8G8B8, repeat({0x30, 0x20, 0x10}, 16), 0xFF102030},
        {"R5G6B5", GFXFMT_R5G6B5, repeat({0x00, 0xF8}, 16), 0xFFFF0000},         // pure red
        {"A1R5G5B5", GFXFMT_A1R5G5B5, repeat({0xE0, 0x83}, 16), 0xFF00FF00},     // opaque green
        {"A4R4G4B4", GFXFMT_A4R4G4B4, repeat({0x0F, 0x80}, 16), 0x880000FF},     // half-alpha blue
        {"L8", GFXFMT_L8, repeat({0x40}, 16), 0xFF404040},
        // One DXT1 block: both end colours pure blue (0x001F), every index 0.
        {"DXT1", GFXFMT_DXT1, {0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0}, 0xFF0000FF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto tex = m_device->CreateTexture(4, 4, 1, 0, row.format, GFXPOOL_MANAGED);
        ASSERT_NE(tex, nullptr);
        GfxLockedRect r;
        ASSERT_EQ(tex->LockRect(0, &r, nullptr, 0), GFX_OK);
        // The whole level is copied in one go, which works only if rows follow each other without
        // padding. R8G8B8 has 4 rows of 12 bytes, 48 in all; a 4x4 DXT1 level is a single row of
        // one 8-byte block, hence the factor 1.
        ASSERT_EQ(static_cast<size_t>(r.pitch) * (row.format == GFXFMT_DXT1 ? 1 : 4), row.bytes.size());
        std::memcpy(r.bits, row.bytes.data(), row.bytes.size());
        tex->UnlockRect(0);
        m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        PlainState();
        m_device->SetTexture(0, tex);
        m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
        m_device->SetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
        // White vertices leave the texel as it is even where a stage multiplies by the vertex
        // colour, so the pixel shows the decoded texel alone.
        DrawRect(0, 0, 4, 4, 0xFFFFFFFF);
        EXPECT_COLOR_NEAR(Pixel(2, 2), row.expected, 1);
    }
}

TEST_F(StageTest, TwoComponentTextureMatrixTakesTranslationFromTheThirdRow) {
    auto tex = MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00});
    PlainState();
    m_device->SetTexture(0, tex);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    m_device->SetTextureStageState(0, GFXTSS_TEXTURETRANSFORMFLAGS, GFXTTFF_COUNT2);
    // Two-component coordinates are multiplied as a row (u, v, 1), which makes the third row the
    // translation. The first pixel's u of 0.25 moves to 0.75, the green texel; the second goes
    // from 0.75 to 1.25 and comes back round to red.
    const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 1, 0, 7, 7, 0, 1}; // the fourth row is ignored
    m_device->SetTransform(GFXTS_TEXTURE0, shift);
    DrawRect(0, 0, 2, 1, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(Pixel(1, 0), 0xFFFF0000u); // wrapped
    // The matrix stays set and only the flag changes, so red at the first pixel shows that the
    // flag alone turns the transform off.
    m_device->SetTextureStageState(0, GFXTSS_TEXTURETRANSFORMFLAGS, GFXTTFF_DISABLE);
    DrawRect(0, 0, 2, 1, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
}

TEST_F(StageTest, ClampAddressingAndTexCoordIndex) {
    auto tex = MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00});
    PlainState();
    m_device->SetTexture(0, tex);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    m_device->SetSamplerState(0, GFXSAMP_ADDRESSU, GFXTADDRESS_CLAMP);
    DrawRect(0, 0, 4, 1, 0xFFFFFFFF, 0, 0, 2, 1); // u runs to 2: clamped to the last texel
    EXPECT_EQ(Pixel(3, 0), 0xFF00FF00u);
    m_device->SetSamplerState(0, GFXSAMP_ADDRESSU, GFXTADDRESS_WRAP);
    DrawRect(0, 0, 4, 1, 0xFFFFFFFF, 0, 0, 2, 1);
    // Over four pixels u from 0 to 2 puts 1.25 at the centre of pixel 2. Wrapped, that is 0.25 and
    // the red texel; still clamped, it would be green.
    EXPECT_EQ(Pixel(2, 0), 0xFFFF0000u);
}

TEST_F(StageTest, DeclarationDrawsLikeTheMatchingFvf) {
    // The same layout as position, diffuse and one texture coordinate pair: 12 + 4 + 8 bytes, the
    // stride of 24 checked below. It has to match what DrawRect leaves in the vertex buffer, since
    // the indexed draw reads those bytes again.
    const GfxVertexElement elements[] = {
        {0, 0, GFXDECLTYPE_FLOAT3, 0, GFXDECLUSAGE_POSITION, 0},
        {0, 12, GFXDECLTYPE_D3DCOLOR, 0, GFXDECLUSAGE_COLOR, 0},
        {0, 16, GFXDECLTYPE_FLOAT2, 0, GFXDECLUSAGE_TEXCOORD, 0},
        GFXDECL_END,
    };
    auto decl = m_device->CreateVertexDeclaration(elements);
    ASSERT_NE(decl, nullptr);
    EXPECT_EQ(decl->GetStride(), 24u);
    PlainState();
    m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawRect(0, 0, 4, 4, 0xFF336699); // leaves the buffers bound with the FVF
    // Wipes the colour just drawn by DrawRect, so the pixel read at the end can come only from the
    // draw through the declaration.
    m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    m_device->SetVertexDeclaration(decl);
    // Draws the 4 vertices and 2 triangles that DrawRect left behind, counting on its quad
    // starting at vertex 0 and index 0.
    ASSERT_EQ(m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
    EXPECT_EQ(Pixel(2, 2), 0xFF336699u);
    // One element of an unknown type makes the creation fail as a whole, with null and no partial
    // declaration.
    const GfxVertexElement bad[] = {{0, 0, 99, 0, GFXDECLUSAGE_POSITION, 0}, GFXDECL_END};
    EXPECT_EQ(m_device->CreateVertexDeclaration(bad), nullptr);
}

TEST_F(StageTest, DirectionalLightAndMaterial) {
    // The members must follow the order the FVF prescribes: position, normal, diffuse. All are 4
    // bytes wide, so there is no padding and sizeof(V), 28, serves as the stride.
    struct V { float x, y, z, nx, ny, nz; uint32_t c; };
    const uint32_t fvf = GFXFVF_XYZ | GFXFVF_NORMAL | GFXFVF_DIFFUSE;
    const V v[4] = {{-0.5f, -0.5f, 0.5f, 0, 0, -1, 0xFF00FF00}, {7.5f, -0.5f, 0.5f, 0, 0, -1, 0xFF00FF00},
                    {7.5f, 7.5f, 0.5f, 0, 0, -1, 0xFF00FF00}, {-0.5f, 7.5f, 0.5f, 0, 0, -1, 0xFF00FF00}};
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    auto vb = m_device->CreateVertexBuffer(sizeof(v), 0, fvf, GFXPOOL_MANAGED);
    auto ib = m_device->CreateIndexBuffer(sizeof(idx), 0, GFXFMT_INDEX16, GFXPOOL_MANAGED);
    void* p;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, v, sizeof(v));
    vb->Unlock();
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, idx, sizeof(idx));
    ib->Unlock();
    PlainState();
    m_device->SetRenderState(GFXRS_LIGHTING, 1);
    GfxLight light;
    light.type = GFXLIGHT_DIRECTIONAL;
    light.diffuse = {1, 1, 1, 1};
    // The normals are (0, 0, -1), straight against this direction, so the cosine is 1 and the full
    // diffuse colour arrives. Reversing either vector alone would leave the diffuse part black.
    light.direction = {0, 0, 1}; // away from the viewer, onto the quad's front
    m_device->SetLight(0, light);
    m_device->LightEnable(0, true);
    GfxMaterial material;
    material.diffuse = {1, 0, 0, 1};
    m_device->SetMaterial(material);
    m_device->SetStreamSource(vb, 0, sizeof(V));
    m_device->SetIndices(ib);
    m_device->SetFVF(fvf);
    // The material is red and the vertices green, so under white light the pixel tells directly
    // which of the two the lighting took as its diffuse colour.
    struct Row { uint32_t source; uint32_t expected; } rows[] = {
        {GFXMCS_MATERIAL, 0xFFFF0000}, // the material's red
        {GFXMCS_COLOR1, 0xFF00FF00},   // the vertex colour's green
    };
    for (const Row& row : rows) {
        m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        m_device->SetRenderState(GFXRS_DIFFUSEMATERIALSOURCE, row.source);
        ASSERT_EQ(m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
        EXPECT_COLOR_NEAR(Pixel(3, 3), row.expected, 2);
    }
    // With the one light off, the diffuse red must vanish. What remains is the global ambient 0x40
    // times the material's white ambient, an even grey.
    m_device->LightEnable(0, false);
    m_device->SetRenderState(GFXRS_DIFFUSEMATERIALSOURCE, GFXMCS_MATERIAL);
    m_device->SetRenderState(GFXRS_AMBIENT, 0xFF404040);
    material.ambient = {1, 1, 1, 1};
    m_device->SetMaterial(material);
    m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    EXPECT_COLOR_NEAR(Pixel(3, 3), 0xFF404040, 2); // ambient only
}

// Blending a source "over" the target by its alpha is left to GL only where
// some pixel may have alpha below 1; every row here has such a pixel but
// the first, and must come out blended.
TEST_F(StageTest, OverBlendingIsLeftOutOnlyWhereEveryPixelIsOpaque) {
    const uint32_t dst = 0xFF2060A0;
    const uint32_t opaque = 0xFFF04010;
    const Rgba dd = Unpack(dst);
    // The reference result, worked out with no shortcut for opaque pixels. Alpha is weighted like
    // the colours, hence s.a * s.a: 0x80F04010 over the target gives about 0xBF885058. With alpha
    // 1 the target drops out and the source comes back unchanged.
    auto over = [&](uint32_t src) {
        const Rgba s = Unpack(src);
        return Pack(Rgba{s.r * s.a + dd.r * (1 - s.a), s.g * s.a + dd.g * (1 - s.a), s.b * s.a + dd.b * (1 - s.a),
                         s.a * s.a + dd.a * (1 - s.a)});
    };
    struct Row {
        const char* name;
        std::vector<uint32_t> texels; // 2 x 1
        uint32_t colour, factor, alphaArg2, address, border;
        float u1;                     // the quad's u runs 0 .. u1 over 2 pixels
        int x;                        // the pixel looked at
        uint32_t source;              // what the stage gives there
    };
    // After the first row, each one brings in alpha below 1 from a single place: vertex colour,
    // one texel, texture factor or border colour. Overlooking any of these would store the source
    // unblended. In the texel row pixel 0 is still opaque, so one transparent texel is enough to
    // need blending for the whole draw.
    const Row rows[] = {
        {"all opaque", {opaque, opaque}, 0xFFFFFFFF, 0xFFFFFFFF, GFXTA_DIFFUSE, GFXTADDRESS_CLAMP, 0, 1.0f, 0, opaque},
        {"vertex colour half", {opaque, opaque}, 0x80FFFFFF, 0xFFFFFFFF, GFXTA_DIFFUSE, GFXTADDRESS_CLAMP, 0, 1.0f, 0,
         0x80F04010},
        {"one texel half", {opaque, 0x80F04010}, 0xFFFFFFFF, 0xFFFFFFFF, GFXTA_DIFFUSE, GFXTADDRESS_CLAMP, 0, 1.0f, 1,
         0x80F04010},
        {"factor quarter", {opaque, opaque}, 0xFFFFFFFF, 0x40FFFFFF, GFXTA_TFACTOR, GFXTADDRESS_CLAMP, 0, 1.0f, 0,
         0x40F04010},
        {"transparent border", {opaque, opaque}, 0xFFFFFFFF, 0xFFFFFFFF, GFXTA_DIFFUSE, GFXTADDRESS_BORDER, 0x00000000,
         2.0f, 1, 0x00000000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto texture = MakeTexture(2, 1, row.texels);
        m_device->Clear(GFXCLEAR_TARGET, dst, 1.0f, 0);
        PlainState();
        m_device->SetTexture(0, texture);
        m_device->SetRenderState(GFXRS_TEXTUREFACTOR, row.factor);
        // The second argument serves colour and alpha alike. The vertex colours and factors in the
        // rows are all white in red, green and blue, so only alpha is changed by the
        // multiplication.
        Stage(0, GFXTOP_MODULATE, GFXTA_TEXTURE, row.alphaArg2, GFXTOP_MODULATE, GFXTA_TEXTURE, row.alphaArg2);
        m_device->SetSamplerState(0, GFXSAMP_ADDRESSU, row.address);
        m_device->SetSamplerState(0, GFXSAMP_BORDERCOLOR, row.border);
        BlendBySourceAlpha(GFXBLEND_INVSRCALPHA);
        // With u1 = 2 the two pixel centres have u 0.5 and 1.5. The second lies outside the
        // texture and takes the border colour, whose alpha of 0 must leave the target as it was.
        DrawRect(0, 0, 2, 1, row.colour, 0, 0, row.u1, 1);
        EXPECT_COLOR_NEAR(Pixel(row.x, 0), over(row.source), 2);
    }
}

TEST_F(StageTest, ATextureMadeTransparentAfterItsUploadBlendsAgain) {
    const uint32_t dst = 0xFF2060A0;
    auto texture = MakeTexture(1, 1, {0xFFF04010});
    // Sets the full state again for each draw, so the only thing that differs between the two
    // calls is the texture's content.
    auto draw = [&] {
        m_device->Clear(GFXCLEAR_TARGET, dst, 1.0f, 0);
        PlainState();
        m_device->SetTexture(0, texture);
        Stage(0, GFXTOP_SELECTARG1, GFXTA_TEXTURE, GFXTA_DIFFUSE, GFXTOP_SELECTARG1, GFXTA_TEXTURE, GFXTA_DIFFUSE);
        BlendBySourceAlpha(GFXBLEND_INVSRCALPHA);
        DrawRect(0, 0, 2, 2, 0xFFFFFFFF);
        return Pixel(1, 1);
    };
    // The first draw goes out while every texel is opaque. It has to come before the lock, so that
    // anything concluded about the texture's alpha is already in place when the texel changes.
    EXPECT_COLOR_NEAR(draw(), 0xFFF04010u, 1);
    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), GFX_OK);
    // The same colour with alpha 0. Blended, it leaves exactly the target; if the texture still
    // counted as opaque, the pixel would turn into this value.
    const uint32_t clear = 0x00F04010;
    std::memcpy(locked.bits, &clear, sizeof(clear));
    ASSERT_EQ(texture->UnlockRect(0), GFX_OK);
    EXPECT_COLOR_NEAR(draw(), dst, 1);
}

// An opaque source is given to GL unblended only where blending would give it
// back, colour and alpha alike: the interface blends "over" with the target's
// alpha gathered on its own (source alpha by one). Every row's pixel is
// checked against the blend's formula on a target whose alpha is a half.
TEST_F(StageTest, AnOpaqueSourceGoesUnblendedOnlyWhereTheBlendWouldGiveItBack) {
    // With source alpha 1, SRCALPHA is 1 and INVSRCALPHA is 0, so "over" gives back the source.
    // The target's alpha of 0x80 makes it visible whether alpha was replaced or kept, which a
    // target alpha of 0xFF would hide.
    const uint32_t dst = 0x802060A0, src = 0xFFF04010;
    const Rgba s = Unpack(src), d = Unpack(dst);
    // Turns a blend factor into its number for this one source. It knows just the four factors the
    // rows use; a new row with another factor fails the test here until a case is added.
    auto factor = [&](uint32_t f) {
        switch (f) {
        case GFXBLEND_ZERO: return 0.0f;
        case GFXBLEND_ONE: return 1.0f;
        case GFXBLEND_SRCALPHA: return s.a;
        case GFXBLEND_INVSRCALPHA: return 1.0f - s.a;
        default: ADD_FAILURE() << "no factor " << f; return 0.0f;
        }
    };
    struct Row {
        const char* name;
        uint32_t srcBlend, dstBlend;
        bool separate;
        uint32_t srcAlpha, dstAlpha;
        bool blended; // what GL is left with
    };
    // Additive has target factor 1, so the target still counts. In the last row the colours equal
    // the source but alpha has factors 0 and 1 and must stay 0x80, so alpha alone is reason enough
    // to keep blending on.
    const Row rows[] = {
        {"over", GFXBLEND_SRCALPHA, GFXBLEND_INVSRCALPHA, false, 0, 0, false},
        {"over, target alpha gathered", GFXBLEND_SRCALPHA, GFXBLEND_INVSRCALPHA, true, GFXBLEND_ONE,
         GFXBLEND_INVSRCALPHA, false},
        {"premultiplied", GFXBLEND_ONE, GFXBLEND_INVSRCALPHA, false, 0, 0, false},
        {"additive", GFXBLEND_SRCALPHA, GFXBLEND_ONE, false, 0, 0, true},
        {"target keeps its alpha", GFXBLEND_SRCALPHA, GFXBLEND_INVSRCALPHA, true, GFXBLEND_ZERO, GFXBLEND_ONE, true},
    };
    // A render target of its own, in a format that stores alpha, since the checks depend on the
    // target's alpha being kept and read back.
    auto target = m_device->CreateTexture(4, 4, 1, GFXUSAGE_RENDERTARGET, GFXFMT_A8R8G8B8, GFXPOOL_DEFAULT);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(m_device->SetRenderTarget(target), GFX_OK);
    auto texture = MakeTexture(1, 1, {src});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_device->Clear(GFXCLEAR_TARGET, dst, 1.0f, 0);
        PlainState();
        m_device->SetTexture(0, texture);
        Stage(0, GFXTOP_SELECTARG1, GFXTA_TEXTURE, GFXTA_DIFFUSE, GFXTOP_SELECTARG1, GFXTA_TEXTURE, GFXTA_DIFFUSE);
        BlendBySourceAlpha(row.dstBlend);
        // Follows BlendBySourceAlpha, which has just set the source factor to SRCALPHA; the other
        // way round the premultiplied row would lose its ONE.
        m_device->SetRenderState(GFXRS_SRCBLEND, row.srcBlend);
        m_device->SetRenderState(GFXRS_SEPARATEALPHABLENDENABLE, row.separate);
        m_device->SetRenderState(GFXRS_SRCBLENDALPHA, row.srcAlpha);
        m_device->SetRenderState(GFXRS_DESTBLENDALPHA, row.dstAlpha);
        DrawRect(0, 0, 4, 4, 0xFFFFFFFF);
        const float fs = factor(row.srcBlend), fd = factor(row.dstBlend);
        // The separate factors are looked up only where the row switches them on. The other rows
        // hold 0 as a filler there, which is not meant to go through factor().
        const float as = row.separate ? factor(row.srcAlpha) : fs, ad = row.separate ? factor(row.dstAlpha) : fd;
        const Rgba expected{s.r * fs + d.r * fd, s.g * fs + d.g * fd, s.b * fs + d.b * fd, s.a * as + d.a * ad};
        EXPECT_COLOR_NEAR(Pixel(1, 1, target.get()), Pack(expected), 2);
        // Must follow the Pixel call: draws are gathered and reach GL at the latest on readback,
        // and only then does the GL blend switch reflect this row's draw.
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, row.blended);
    }
    m_device->SetRenderState(GFXRS_SEPARATEALPHABLENDENABLE, 0);
    // Null leads back to the default target, so the device is not left drawing into this test's
    // texture.
    ASSERT_EQ(m_device->SetRenderTarget(nullptr), GFX_OK);
}

// Additive blending of an opaque source still adds the target.
TEST_F(StageTest, OpaqueSourcesStillBlendWhenTheBlendIsNotOver) {
    auto texture = MakeTexture(1, 1, {0xFF404040});
    m_device->Clear(GFXCLEAR_TARGET, 0xFF202020, 1.0f, 0);
    PlainState();
    m_device->SetTexture(0, texture);
    Stage(0, GFXTOP_SELECTARG1, GFXTA_TEXTURE, GFXTA_DIFFUSE, GFXTOP_SELECTARG1, GFXTA_TEXTURE, GFXTA_DIFFUSE);
    BlendBySourceAlpha(GFXBLEND_ONE);
    DrawRect(0, 0, 2, 2, 0xFFFFFFFF);
    // 0x40 + 0x20 = 0x60 per colour, and alpha 1 + 1 is held at 1. Leaving the blend out because
    // the source is opaque would give 0x40.
    EXPECT_COLOR_NEAR(Pixel(1, 1), 0xFF606060u, 1);
}
