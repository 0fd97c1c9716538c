// Small draws gathered into one GL draw: each gathered picture must be the
// one the draws make alone, with their world matrices, their order across
// state changes, their lighting and the texture pixels they were drawn with.
#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "tests/platform/gfx/GfxTestUtil.h"

using gfxtest::DeviceTest;
using gfxtest::QuadVertex;

namespace {

// A size x size quad at the origin (pixel corners, as DrawRect gives them).
struct UnitQuad {
    std::shared_ptr<cGfxVertexBuffer> vb;
    std::shared_ptr<cGfxIndexBuffer> ib;
};

float* Translation(float m[16], float x, float y) {
    const float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
    std::memcpy(m, t, sizeof(t));
    return m;
}

} // namespace

class BatchTest : public DeviceTest {
protected:
    UnitQuad MakeQuad(float size, uint32_t colour) {
        const QuadVertex v[4] = {{-0.5f, -0.5f, 0.5f, colour, 0, 0},
                                 {size - 0.5f, -0.5f, 0.5f, colour, 1, 0},
                                 {size - 0.5f, size - 0.5f, 0.5f, colour, 1, 1},
                                 {-0.5f, size - 0.5f, 0.5f, colour, 0, 1}};
        const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
        UnitQuad q{m_device->CreateVertexBuffer(sizeof(v), 0, gfxtest::kQuadFvf, GFXPOOL_MANAGED),
                   m_device->CreateIndexBuffer(sizeof(idx), 0, GFXFMT_INDEX16, GFXPOOL_MANAGED)};
        void* p = nullptr;
        EXPECT_EQ(q.vb->Lock(0, 0, &p, 0), GFX_OK);
        std::memcpy(p, v, sizeof(v));
        q.vb->Unlock();
        EXPECT_EQ(q.ib->Lock(0, 0, &p, 0), GFX_OK);
        std::memcpy(p, idx, sizeof(idx));
        q.ib->Unlock();
        return q;
    }
    // A cleared target, pixel coordinates, and the texture modulated by
    // the second colour argument given.
    void ModulatedTextureState(const std::shared_ptr<cGfxTexture>& texture, uint32_t colourArg2) {
        m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        PlainState();
        SetPixelProjection(kWidth, kHeight);
        m_device->SetTexture(0, texture);
        m_device->SetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_MODULATE);
        m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
        m_device->SetTextureStageState(0, GFXTSS_COLORARG2, colourArg2);
    }
    // The same, with the alpha of the texture by alphaArg2, blended over the target or not.
    void TintedTextureState(const std::shared_ptr<cGfxTexture>& texture, uint32_t colourArg2, uint32_t alphaArg2,
                            bool blend) {
        ModulatedTextureState(texture, colourArg2);
        m_device->SetTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_MODULATE);
        m_device->SetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
        m_device->SetTextureStageState(0, GFXTSS_ALPHAARG2, alphaArg2);
        m_device->SetRenderState(GFXRS_ALPHABLENDENABLE, blend ? 1 : 0);
        m_device->SetRenderState(GFXRS_SRCBLEND, GFXBLEND_SRCALPHA);
        m_device->SetRenderState(GFXRS_DESTBLEND, GFXBLEND_INVSRCALPHA);
    }
    void DrawQuadAt(const UnitQuad& q, float x, float y) {
        float m[16];
        m_device->SetTransform(GFXTS_WORLD, Translation(m, x, y));
        m_device->SetStreamSource(q.vb, 0, sizeof(QuadVertex));
        m_device->SetIndices(q.ib);
        m_device->SetFVF(gfxtest::kQuadFvf);
        ASSERT_EQ(m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
    }
};

TEST_F(BatchTest, DrawsThatDifferOnlyInTheirWorldMatrixReachGlAsOne) {
    m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    PlainState();
    SetPixelProjection(kWidth, kHeight);
    const UnitQuad red = MakeQuad(6, 0xFFFF0000), green = MakeQuad(6, 0xFF00FF00);
    const GfxStats before = m_device->GetStats();
    DrawQuadAt(red, 2, 2);
    DrawQuadAt(green, 20, 10); // another buffer, the same state
    DrawQuadAt(red, 40, 30);
    EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);
    EXPECT_EQ(Pixel(22, 12), 0xFF00FF00u);
    EXPECT_EQ(Pixel(42, 32), 0xFFFF0000u);
    EXPECT_EQ(Pixel(12, 4), 0xFF000000u);
    EXPECT_EQ(Pixel(46, 36), 0xFF000000u); // just past the last quad
    const GfxStats& after = m_device->GetStats();
    EXPECT_EQ(after.drawCalls - before.drawCalls, 3u);
    EXPECT_EQ(after.batchedDraws - before.batchedDraws, 3u);
    EXPECT_EQ(after.glDraws - before.glDraws, 1u);
    // The gathered vertices and indices go to GL from the batch's memory, and are counted as given.
    EXPECT_EQ(after.batchUploads - before.batchUploads, 2u);
    EXPECT_EQ(after.batchBytes - before.batchBytes, 12 * sizeof(QuadVertex) + 18 * sizeof(uint32_t));
    EXPECT_EQ(after.bufferUploads - before.bufferUploads, 0u) << "no buffer object was written";
}

TEST_F(BatchTest, AChangeBetweenOverlappingDrawsKeepsTheirOrder) {
    const auto texture = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    const auto otherTexture = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    const struct {
        const char* what;
        std::function<void(cGfxDevice&)> change;
        uint64_t glDraws;
    } rows[] = {
        {"nothing", [](cGfxDevice&) {}, 1},
        {"the same value again", [](cGfxDevice& d) { d.SetRenderState(GFXRS_ZENABLE, 0); }, 1},
        {"a render state", [](cGfxDevice& d) { d.SetRenderState(GFXRS_TEXTUREFACTOR, 0xFF123456); }, 2},
        {"the texture", [&](cGfxDevice& d) { d.SetTexture(0, otherTexture); }, 2},
        {"a sampler state", [](cGfxDevice& d) { d.SetSamplerState(0, GFXSAMP_MAGFILTER, GFXTEXF_LINEAR); }, 2},
        {"the view", [](cGfxDevice& d) {
             float m[16];
             d.SetTransform(GFXTS_VIEW, Translation(m, 0, 0.0f));
             d.SetTransform(GFXTS_VIEW, Translation(m, 1, 0));
         }, 2},
    };
    const UnitQuad red = MakeQuad(8, 0xFFFF0000), green = MakeQuad(8, 0xFF00FF00);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ModulatedTextureState(texture, GFXTA_DIFFUSE);
        m_device->SetRenderState(GFXRS_ZENABLE, 0);
        const GfxStats before = m_device->GetStats();
        DrawQuadAt(red, 10, 10);
        row.change(*m_device);
        DrawQuadAt(green, 14, 10); // over the red one's right half
        EXPECT_EQ(Pixel(12, 12), 0xFFFF0000u);
        EXPECT_EQ(Pixel(17, 12), 0xFF00FF00u); // green on top
        EXPECT_EQ(m_device->GetStats().glDraws - before.glDraws, row.glDraws);
    }
}

// Draws alternating between two states, as a panel's icons and their
// labels do: a draw goes back to the earlier state's GL draw only when
// nothing drawn since may cover its pixels, so every pixel is the one the
// draws make in their order.
TEST_F(BatchTest, DrawsAlternatingBetweenTwoStatesJoinTheirOwnWhereNothingLaterCoversThem) {
    const auto red = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFFFF0000));
    const auto green = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFF00FF00));
    const auto blue = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFF0000FF));
    const std::shared_ptr<cGfxTexture>* const textures[] = {&red, &green, &blue};
    struct Probe {
        int x, y;
        uint32_t argb;
    };
    const struct {
        const char* what;
        std::vector<std::array<int, 3>> draws; // texture, left and top edges of an 8 x 8 quad
        uint64_t glDraws;
        std::vector<Probe> probes;
    } rows[] = {
        {"side by side", {{0, 2, 10}, {1, 12, 10}, {0, 22, 10}, {1, 32, 10}, {0, 42, 10}}, 2,
         {{4, 12, 0xFFFF0000}, {14, 12, 0xFF00FF00}, {24, 12, 0xFFFF0000}, {34, 12, 0xFF00FF00}, {44, 12, 0xFFFF0000}}},
        {"the third over the second", {{0, 10, 10}, {1, 14, 10}, {0, 18, 10}}, 3,
         {{12, 12, 0xFFFF0000}, {16, 12, 0xFF00FF00}, {20, 12, 0xFFFF0000}, {24, 12, 0xFFFF0000}}},
        {"a pixel apart", {{0, 2, 10}, {1, 10, 10}, {0, 18, 10}}, 3,
         {{9, 12, 0xFFFF0000}, {10, 12, 0xFF00FF00}, {17, 12, 0xFF00FF00}, {18, 12, 0xFFFF0000}}},
        {"a third state in between", {{0, 2, 10}, {1, 12, 10}, {2, 22, 10}, {0, 32, 10}}, 4,
         {{4, 12, 0xFFFF0000}, {14, 12, 0xFF00FF00}, {24, 12, 0xFF0000FF}, {34, 12, 0xFFFF0000}}},
        {"the first state's again after the third", {{0, 2, 10}, {1, 12, 10}, {2, 22, 10}, {1, 32, 10}, {2, 42, 10}}, 3,
         {{14, 12, 0xFF00FF00}, {24, 12, 0xFF0000FF}, {34, 12, 0xFF00FF00}, {44, 12, 0xFF0000FF}}},
        {"one below the other", {{0, 10, 2}, {1, 10, 12}, {0, 10, 22}}, 2,
         {{12, 4, 0xFFFF0000}, {12, 14, 0xFF00FF00}, {12, 24, 0xFFFF0000}}},
        {"the third below the second, over it", {{0, 10, 2}, {1, 10, 12}, {0, 10, 16}}, 3,
         {{12, 13, 0xFF00FF00}, {12, 17, 0xFFFF0000}, {12, 21, 0xFFFF0000}}},
    };
    const UnitQuad quad = MakeQuad(8, 0xFFFFFFFF);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ModulatedTextureState(red, GFXTA_DIFFUSE);
        const GfxStats before = m_device->GetStats();
        for (const auto& [texture, x, y] : row.draws) {
            m_device->SetTexture(0, *textures[texture]);
            DrawQuadAt(quad, static_cast<float>(x), static_cast<float>(y));
        }
        for (const Probe& probe : row.probes)
            EXPECT_EQ(Pixel(probe.x, probe.y), probe.argb) << "at " << probe.x << ", " << probe.y;
        EXPECT_EQ(m_device->GetStats().glDraws - before.glDraws, row.glDraws);
    }
}

// Draws of one texture tinted by different texture factors: where the stage
// reads the factor and no vertex colour, the factor travels in the gathered
// vertices' colour and the draws stay one GL draw, each in its own tint.
TEST_F(BatchTest, DrawsTintedOnlyByTheTextureFactorReachGlAsOne) {
    struct PlainVertex {
        float x, y, z, u, v;
    };
    const uint32_t plainFvf = GFXFVF_XYZ | GFXFVF_TEX1;
    const PlainVertex pv[4] = {{-0.5f, -0.5f, 0.5f, 0, 0}, {7.5f, -0.5f, 0.5f, 1, 0}, {7.5f, 7.5f, 0.5f, 1, 1},
                               {-0.5f, 7.5f, 0.5f, 0, 1}};
    UnitQuad plain = MakeQuad(8, 0xFFFFFFFF);
    plain.vb = m_device->CreateVertexBuffer(sizeof(pv), 0, plainFvf, GFXPOOL_MANAGED);
    void* p = nullptr;
    ASSERT_EQ(plain.vb->Lock(0, 0, &p, 0), GFX_OK);
    std::memcpy(p, pv, sizeof(pv));
    plain.vb->Unlock();
    const UnitQuad coloured = MakeQuad(8, 0xFF00FF00); // a vertex colour the stage does not read
    const auto texture = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    const struct {
        const char* what;
        bool vertexColour;
        uint32_t alphaArg2; // what the alpha takes beside the texture
        bool blend;
        uint32_t firstTint;
        uint64_t glDraws;
        uint32_t firstPixel;
    } rows[] = {
        {"a format without a colour", false, GFXTA_TFACTOR, false, 0xFFFF0000, 1, 0xFFFF0000},
        {"a vertex colour the stage leaves", true, GFXTA_TFACTOR, false, 0xFFFF0000, 1, 0xFFFF0000},
        {"a half-transparent tint, blended", false, GFXTA_TFACTOR, true, 0x80FF0000, 1, 0xBF800000},
        {"a stage that reads the vertex colour too", true, GFXTA_DIFFUSE, false, 0xFFFF0000, 2, 0xFFFF0000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TintedTextureState(texture, GFXTA_TFACTOR, row.alphaArg2, row.blend);
        const UnitQuad& quad = row.vertexColour ? coloured : plain;
        const uint32_t fvf = row.vertexColour ? gfxtest::kQuadFvf : plainFvf;
        const uint32_t stride = row.vertexColour ? sizeof(QuadVertex) : sizeof(PlainVertex);
        const GfxStats before = m_device->GetStats();
        float m[16];
        const uint32_t tints[2] = {row.firstTint, 0xFF0000FF};
        for (int i = 0; i < 2; ++i) {
            m_device->SetRenderState(GFXRS_TEXTUREFACTOR, tints[i]);
            m_device->SetTransform(GFXTS_WORLD, Translation(m, 10.0f + 4.0f * i, 10));
            m_device->SetStreamSource(quad.vb, 0, stride);
            m_device->SetIndices(quad.ib);
            m_device->SetFVF(fvf);
            ASSERT_EQ(m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
        }
        // The factor set after the draws is no tint of theirs.
        m_device->SetRenderState(GFXRS_TEXTUREFACTOR, 0xFF00FF00);
        EXPECT_COLOR_NEAR(Pixel(12, 12), row.firstPixel, 1);
        EXPECT_EQ(Pixel(17, 12), 0xFF0000FFu); // the second on top
        EXPECT_EQ(Pixel(23, 12), 0xFF000000u);
        EXPECT_EQ(m_device->GetStats().glDraws - before.glDraws, row.glDraws);
        // The stages read the factor again afterwards.
        m_device->SetTransform(GFXTS_WORLD, Translation(m, 0, 0));
        DrawRect(30, 30, 34, 34, 0xFFFFFFFF);
        EXPECT_EQ(Pixel(31, 31), 0xFF00FF00u);
    }
}

// A draw sent alone (a strip is never gathered) of vertices without colours
// takes a texture-factor tint as its one vertex colour: the picture is the
// tint's, blended by the tint's alpha, and everything after it sees the
// stages and the colourless vertices' white as they were.
TEST_F(BatchTest, TintedDrawsSentAloneLookAsTheTintAndLeaveTheStatesAsTheyWere) {
    struct PlainVertex {
        float x, y, z, u, v;
    };
    const uint32_t plainFvf = GFXFVF_XYZ | GFXFVF_TEX1;
    const PlainVertex strip[4] = {{-0.5f, -0.5f, 0.5f, 0, 0}, {7.5f, -0.5f, 0.5f, 1, 0}, {-0.5f, 7.5f, 0.5f, 0, 1},
                                  {7.5f, 7.5f, 0.5f, 1, 1}};
    const auto vb = m_device->CreateVertexBuffer(sizeof(strip), 0, plainFvf, GFXPOOL_MANAGED);
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), GFX_OK);
    std::memcpy(p, strip, sizeof(strip));
    vb->Unlock();
    const auto texture = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    const struct {
        const char* what;
        uint32_t colourArg2, alphaArg2;
        bool blend;
        uint32_t tint;
        uint32_t pixel;
    } rows[] = {
        {"an opaque tint", GFXTA_TFACTOR, GFXTA_TFACTOR, false, 0xFFFF0000, 0xFFFF0000},
        {"a half-transparent tint, blended", GFXTA_TFACTOR, GFXTA_TFACTOR, true, 0x80FF0000, 0xBF800000},
        {"a half-transparent tint the alpha does not read, blended", GFXTA_TFACTOR, GFXTA_DIFFUSE, true, 0x80FF0000,
         0xFFFF0000},
        {"a stage that reads the missing colour too", GFXTA_DIFFUSE, GFXTA_TFACTOR, true, 0x80FF0000, 0xBF808080},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TintedTextureState(texture, row.colourArg2, row.alphaArg2, row.blend);
        m_device->SetRenderState(GFXRS_TEXTUREFACTOR, row.tint);
        float m[16];
        m_device->SetTransform(GFXTS_WORLD, Translation(m, 10, 10));
        m_device->SetStreamSource(vb, 0, sizeof(PlainVertex));
        m_device->SetFVF(plainFvf);
        const GfxStats before = m_device->GetStats();
        ASSERT_EQ(m_device->DrawPrimitive(GFXPT_TRIANGLESTRIP, 0, 2), GFX_OK);
        EXPECT_EQ(m_device->GetStats().glDraws - before.glDraws, 1u);
        // Colourless vertices again, the stage reading their colour alone: white.
        m_device->SetRenderState(GFXRS_ALPHABLENDENABLE, 0);
        m_device->SetTextureStageState(0, GFXTSS_COLORARG2, GFXTA_DIFFUSE);
        m_device->SetTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_DIFFUSE);
        m_device->SetTransform(GFXTS_WORLD, Translation(m, 30, 10));
        ASSERT_EQ(m_device->DrawPrimitive(GFXPT_TRIANGLESTRIP, 0, 2), GFX_OK);
        EXPECT_COLOR_NEAR(Pixel(13, 13), row.pixel, 1);
        EXPECT_EQ(Pixel(33, 13), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(23, 13), 0xFF000000u);
        // The stages read the factor again afterwards.
        m_device->SetTextureStageState(0, GFXTSS_COLORARG2, GFXTA_TFACTOR);
        m_device->SetRenderState(GFXRS_TEXTUREFACTOR, 0xFF00FF00);
        m_device->SetTransform(GFXTS_WORLD, Translation(m, 0, 0));
        DrawRect(30, 30, 34, 34, 0xFFFFFFFF);
        EXPECT_EQ(Pixel(31, 31), 0xFF00FF00u);
    }
}

// A tint carried into a format with no colour opens a gap in every vertex:
// whatever follows the gap (normals, one or two sets of texture
// coordinates) must still reach the stage, so a two-texel texture shows
// its left and right halves where they belong, under each draw's own tint.
TEST_F(BatchTest, TintedDrawsOfFormatsWithoutAColourKeepEveryElement) {
    const auto texture = MakeTexture(2, 1, {0xFFFF0000, 0xFF0000FF});
    const struct {
        const char* what;
        uint32_t fvf;
        bool normal;
        int uvSets;
    } rows[] = {
        {"a position and coordinates", GFXFVF_XYZ | GFXFVF_TEX1, false, 1},
        {"a position, a normal and coordinates", GFXFVF_XYZ | GFXFVF_NORMAL | GFXFVF_TEX1, true, 1},
        {"a position and two sets of coordinates", GFXFVF_XYZ | GFXFVF_TEX2, false, 2},
        {"a position, a normal and two sets", GFXFVF_XYZ | GFXFVF_NORMAL | GFXFVF_TEX2, true, 2},
    };
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    const auto ib = m_device->CreateIndexBuffer(sizeof(idx), 0, GFXFMT_INDEX16, GFXPOOL_MANAGED);
    void* p = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), GFX_OK);
    std::memcpy(p, idx, sizeof(idx));
    ib->Unlock();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // An 8 x 8 quad whose first coordinates run across the texture; the
        // second set points at its right texel only, which no stage reads.
        const float corners[4][4] = {{-0.5f, -0.5f, 0, 0}, {7.5f, -0.5f, 1, 0}, {7.5f, 7.5f, 1, 1}, {-0.5f, 7.5f, 0, 1}};
        std::vector<float> vertices;
        for (const auto& c : corners) {
            vertices.insert(vertices.end(), {c[0], c[1], 0.5f});
            if (row.normal)
                vertices.insert(vertices.end(), {0.0f, 0.0f, -1.0f});
            vertices.insert(vertices.end(), {c[2], c[3]});
            if (row.uvSets == 2)
                vertices.insert(vertices.end(), {0.75f, 0.5f});
        }
        const uint32_t stride = static_cast<uint32_t>(vertices.size() / 4 * sizeof(float));
        const auto vb = m_device->CreateVertexBuffer(static_cast<uint32_t>(vertices.size() * sizeof(float)), 0,
                                                     row.fvf, GFXPOOL_MANAGED);
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), GFX_OK);
        std::memcpy(p, vertices.data(), vertices.size() * sizeof(float));
        vb->Unlock();
        ModulatedTextureState(texture, GFXTA_TFACTOR);
        m_device->SetTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_MODULATE);
        m_device->SetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
        m_device->SetTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_TFACTOR);
        const GfxStats before = m_device->GetStats();
        const uint32_t tints[2] = {0xFFFFFFFF, 0xFF808080};
        float m[16];
        for (int i = 0; i < 2; ++i) {
            m_device->SetRenderState(GFXRS_TEXTUREFACTOR, tints[i]);
            m_device->SetTransform(GFXTS_WORLD, Translation(m, 10.0f + 20.0f * i, 10));
            m_device->SetStreamSource(vb, 0, stride);
            m_device->SetIndices(ib);
            m_device->SetFVF(row.fvf);
            ASSERT_EQ(m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
        }
        EXPECT_EQ(Pixel(11, 12), 0xFFFF0000u);
        EXPECT_EQ(Pixel(16, 12), 0xFF0000FFu);
        EXPECT_COLOR_NEAR(Pixel(31, 12), 0xFF800000u, 1);
        EXPECT_COLOR_NEAR(Pixel(36, 12), 0xFF000080u, 1);
        EXPECT_EQ(m_device->GetStats().glDraws - before.glDraws, 1u);
    }
}

TEST_F(BatchTest, LitDrawsGatheredMatchTheSameDrawSentAlone) {
    // A quad sheared and scaled unevenly, so that its normal turns and
    // changes length (nothing normalises it): the light on it must come out
    // as when GL turns the normal itself. A triangle strip is sent alone;
    // the same quad as a list is gathered.
    struct V {
        float x, y, z, nx, ny, nz;
    };
    const uint32_t fvf = GFXFVF_XYZ | GFXFVF_NORMAL;
    const V v[6] = {{0, 0, 0, 0, 0, -1}, {8, 0, 0, 0, 0, -1}, {0, 8, 0, 0, 0, -1},
                    {8, 8, 0, 0, 0, -1}, {0, 8, 0, 0, 0, -1}, {8, 0, 0, 0, 0, -1}};
    auto vb = m_device->CreateVertexBuffer(sizeof(v), 0, fvf, GFXPOOL_MANAGED);
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), GFX_OK);
    std::memcpy(p, v, sizeof(v));
    vb->Unlock();
    PlainState();
    SetPixelProjection(kWidth, kHeight);
    m_device->SetRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
    m_device->SetRenderState(GFXRS_LIGHTING, 1);
    GfxLight light;
    light.type = GFXLIGHT_DIRECTIONAL;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0, 0, 1};
    m_device->SetLight(0, light);
    m_device->LightEnable(0, true);
    GfxMaterial material;
    material.diffuse = {1, 1, 1, 1};
    m_device->SetMaterial(material);
    m_device->SetStreamSource(vb, 0, sizeof(V));
    m_device->SetFVF(fvf);
    // Depth stays inside 0..1 over the quad.
    const float turned[16] = {2, 0, 0.02f, 0, 0, 1.6f, 0.08f, 0, 0, -0.5f, 1.2f, 0, 0, 0, 0, 1};
    auto drawAt = [&](float x, float y, bool alone) {
        float world[16];
        std::memcpy(world, turned, sizeof(world));
        world[12] = x;
        world[13] = y;
        m_device->SetTransform(GFXTS_WORLD, world);
        if (alone)
            ASSERT_EQ(m_device->DrawPrimitive(GFXPT_TRIANGLESTRIP, 0, 2), GFX_OK);
        else
            ASSERT_EQ(m_device->DrawPrimitive(GFXPT_TRIANGLELIST, 0, 2), GFX_OK);
    };
    m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const GfxStats before = m_device->GetStats();
    drawAt(4, 4, true);
    drawAt(30, 4, false);
    drawAt(4, 26, false);
    const uint32_t alone = Pixel(12, 8);
    EXPECT_GT(alone & 0xFF, 0x10u) << std::hex << alone; // lit, not white and not dark
    EXPECT_LT(alone & 0xFF, 0xF0u) << std::hex << alone;
    EXPECT_COLOR_NEAR(Pixel(38, 8), alone, 1);
    EXPECT_COLOR_NEAR(Pixel(12, 30), alone, 1);
    EXPECT_EQ(m_device->GetStats().batchedDraws - before.batchedDraws, 2u);
}

TEST_F(BatchTest, ATextureChangedAfterADrawIsSeenOnlyByLaterDraws) {
    auto texture = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFFFF0000));
    m_device->Clear(GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    PlainState();
    SetPixelProjection(kWidth, kHeight);
    m_device->SetTexture(0, texture);
    m_device->SetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_SELECTARG1);
    m_device->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    const UnitQuad quad = MakeQuad(6, 0xFFFFFFFF);
    DrawQuadAt(quad, 2, 2);
    GfxLockedRect r;
    ASSERT_EQ(texture->LockRect(0, &r, nullptr, 0), GFX_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const uint32_t blue = 0xFF0000FF;
            std::memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4, &blue, 4);
        }
    texture->UnlockRect(0);
    DrawQuadAt(quad, 20, 2);
    EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);
    EXPECT_EQ(Pixel(22, 4), 0xFF0000FFu);
}

TEST_F(BatchTest, LargeMeshesStripsAndProjectiveWorldsAreSentAlone) {
    PlainState();
    SetPixelProjection(kWidth, kHeight);
    // 1,200 vertices: more than a gathered draw may copy.
    std::vector<QuadVertex> many(1200, QuadVertex{0, 0, 0.5f, 0xFFFFFFFF, 0, 0});
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = QuadVertex{static_cast<float>(i % 3 == 1 ? 6 : 0), static_cast<float>(i % 3 == 2 ? 6 : 0), 0.5f,
                             0xFFFFFFFF, 0, 0};
    auto vb = m_device->CreateVertexBuffer(static_cast<uint32_t>(many.size() * sizeof(QuadVertex)), 0,
                                           gfxtest::kQuadFvf, GFXPOOL_MANAGED);
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), GFX_OK);
    std::memcpy(p, many.data(), many.size() * sizeof(QuadVertex));
    vb->Unlock();
    m_device->SetStreamSource(vb, 0, sizeof(QuadVertex));
    m_device->SetFVF(gfxtest::kQuadFvf);
    const float projective[16] = {1, 0, 0, 0.001f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const struct {
        const char* what;
        uint32_t type, primitives;
        const float* world;
    } rows[] = {
        {"1,200 vertices", GFXPT_TRIANGLELIST, 400, identity},
        {"a strip", GFXPT_TRIANGLESTRIP, 2, identity},
        {"a projective world", GFXPT_TRIANGLELIST, 1, projective},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        m_device->SetTransform(GFXTS_WORLD, row.world);
        const GfxStats before = m_device->GetStats();
        ASSERT_EQ(m_device->DrawPrimitive(row.type, 0, row.primitives), GFX_OK);
        EXPECT_EQ(m_device->GetStats().batchedDraws, before.batchedDraws);
        EXPECT_EQ(m_device->GetStats().glDraws - before.glDraws, 1u);
    }
}
