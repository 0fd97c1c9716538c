// Text layout and the text renderer on a hidden window's device, with the
// block-glyph font of tests/support/FontFixture.h: where each glyph's quad
// lands for wrapping, breaks, alignments, cut texts and missing glyphs,
// the font table, and the faults of fonts whose textures are not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/math/MathTypes.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/ResourceTexture.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/ResourceManager.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "tests/support/LogCapture.h"
#include "tests/support/FontFixture.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using test::kFxAdvance;

// The window and back buffer take this size, and DrawTextF's pixel checks rest on it:
// right-aligned text ends at x 64, so changing it moves the expected columns.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A glyph as drawn: x and y are its bottom left corner, w and h run to the opposite corner, and u0
// is the left texture coordinate, which tells which block of the page was used.
struct Quad {
    float x, y, w, h, u0;
};

// Compared exactly, with no tolerance, which works because the fixture's advances and the box
// widths used here put the glyphs on whole numbers.
struct Corner {
    float x, y;
    bool operator==(const Corner&) const = default;
};

// gtest prints corners through this when a comparison fails. It must stay in Corner's own
// namespace to be found there.
std::ostream& operator<<(std::ostream& out, const Corner& c) { return out << "(" << c.x << ", " << c.y << ")"; }

// Each case builds into m_mesh through the singleton's text object, then reads the vertices back,
// so the expectations are on the geometry itself and only one case needs to draw.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        // Started before the resources are opened, so lines logged while the fonts load are kept
        // as well. It gathers through the whole case, which is why a check that a line is absent
        // must come before the step that logs it.
        m_log = std::make_unique<test::LogCapture>();
        m_window = GfxCreateHiddenWindow(kWidth, kHeight);
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(test::CreateWindowedDevice(m_window, kWidth, kHeight, 1024, 768));
        g = cDirectXGraphics::Instance();
        // Two fonts are added beside the fixture's own. "bad" lists one texture, but B asks for
        // index 4 and C for -1; "gone" names a texture that no file provides.
        test::WriteFixtureFont(m_dir / "data", R"(
            <resource name="bad" type="font"><texture name="fx_page0"/>
              <symbol char="65" rect="2 2 8 10" left="1" right="1"/>
              <symbol char="66" rect="2 2 8 10" left="1" right="1" tex_id="4"/>
              <symbol char="67" rect="2 2 8 10" left="1" right="1" tex_id="-1"/></resource>
            <resource name="gone" type="font"><texture name="nowhere"/><symbol char="65" rect="2 2 8 10"/></resource>)");
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
        // Points into the singleton, so it is valid only until TearDown destroys the singletons.
        // The object also has an embedded mesh, separate from m_mesh.
        text = &cTextRenderer::Instance()->Text();
        // Font 0 must be in the table before GetFont(0) below. As the smallest id it is also the
        // one that unknown ids fall back to.
        text->AddFont(0, "fx");
        m_mesh = std::make_unique<cTextMesh>();
        m_mesh->SetFont(text->GetFont(0));
    }
    // The mesh goes first, while the graphics and resource singletons behind its buffer and font
    // still exist, and the window goes last, after the device that uses it. gtest runs this even
    // when SetUp stopped early, hence the check on m_window.
    void TearDown() override {
        m_mesh.reset();
        m_log.reset();
        SingletoneBase::DestroyAll();
        if (m_window)
            GfxDestroyWindow(m_window);
    }

    // Builds the text in a box of the width; flags are the mesh's.
    void Build(const std::u16string& s, int width, int meshFlags = 0, int buildFlags = 0) {
        // Set before the build, because alignment is worked into the vertex positions. The flags
        // replace those of the previous build, so the default 0 brings back left alignment.
        m_mesh->SetFlags(meshFlags);
        text->BuildText(*m_mesh, {0, 0, width, 100}, s, buildFlags);
    }

    // The quads of every batch, batch after batch.
    std::vector<Quad> Quads() {
        std::vector<Quad> quads;
        cDirectXVertexBuffer& buffer = m_mesh->GetVertexBuffer();
        // A mesh without glyphs has nothing to lock, and its answer is simply no quads.
        if (buffer.GetCount() == 0)
            return quads;
        const auto* v = reinterpret_cast<const cTextVertex*>(buffer.Lock(0, 0, kLockReadOnly));
        EXPECT_NE(v, nullptr);
        for (const cTextBatch& batch : m_mesh->GetBatches())
            for (uint32_t q = 0; q < batch.primitiveCount / 2; ++q) {
                // A quad has six indices but four vertices, so a batch's start index is turned
                // into a quad number first. Start index 24 is quad 4, and its vertices begin at
                // 16.
                const cTextVertex* c = v + (batch.startIndex / 6 + q) * 4;
                // Vertices 0 and 2 are opposite corners. For an A at the origin they are (1, 0)
                // and (7, 8), giving a width of 6 and a height of 8.
                quads.push_back({c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y, c[0].u});
            }
        buffer.Unlock();
        return quads;
    }
    // The order is that of the batches, not of the text: glyphs on the first font page come before
    // those on the second, wherever they stand in the string.
    std::vector<Corner> Corners() {
        std::vector<Corner> out;
        for (const Quad& q : Quads())
            out.push_back({q.x, q.y});
        return out;
    }

    // Must stay above m_cwd, whose initialiser needs this path. Members are destroyed in reverse
    // order, so m_cwd ends before the folder object does.
    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    std::unique_ptr<test::LogCapture> m_log;
    void* m_window = nullptr;
    cDirectXGraphics* g = nullptr;
    cGraphicsTextBase* text = nullptr;
    std::unique_ptr<cTextMesh> m_mesh;
};

} // namespace

// In "AB CD" A takes 0 to 8, B 8 to 16 and the blank 16 to 20, so C's quad starts at 20 + 1 = 21.
// The last line is at y 0 and each line above it is 8 higher, whatever the box's height.
TEST_F(TextLayoutTest, GlyphsLandWhereWrappingBreaksAndAlignmentPutThem) {
    // Letters advance 8 (left 1, width 6, right 1), a blank 4, a dot 2; lines are 8 high, y up.
    struct Case {
        const char* what;
        std::u16string text;
        // At width 40, "AB " leaves 20 and CD needs 16, so it fits. At width 36 only 16 are left,
        // which is not more than CD's 16, so CD wraps.
        int width;
        // AB is 16 wide. In a box of 40, right alignment starts it at 24 and centring at 12, and
        // the left space of 1 makes the quads begin at 25 and 13. The overwide word, centred as
        // width 0 in a box of 20, starts at 10.
        int meshFlags;
        // kShortText keeps the first line and adds three dots, each advancing 2. "AB CD" ends at
        // 36, so the dots stand at 36, 38 and 40, the last one outside the box of 40.
        int buildFlags;
        bool skipWrap;
        // Swaps left and right only. The centred case gives the same corners with it on or off.
        bool invert;
        std::vector<Corner> corners;
    } cases[] = {
        {"fits on one line", u"AB CD", 100, 0, 0, false, false, {{1, 0}, {9, 0}, {21, 0}, {29, 0}}},
        {"wraps at the box width, the blank at the wrap dropped", u"AB CD EF", 40, 0, 0, false, false,
         {{1, 8}, {9, 8}, {21, 8}, {29, 8}, {1, 0}, {9, 0}}},
        {"a word must be narrower than what is left", u"AB CD EF", 36, 0, 0, false, false,
         {{1, 16}, {9, 16}, {1, 8}, {9, 8}, {1, 0}, {9, 0}}},
        {"a word wider than the box stands alone, centred as width 0", u"ABCDE FG", 20, cTextMesh::kAlignCentre, 0,
         false, false, {{11, 16}, {19, 16}, {27, 16}, {35, 16}, {43, 16}, {3, 0}, {11, 0}}},
        {"CR LF gives an empty line between", u"AB\r\nCD", 100, 0, 0, false, false,
         {{1, 16}, {9, 16}, {1, 0}, {9, 0}}},
        {"LF alone", u"AB\nCD", 100, 0, 0, false, false, {{1, 8}, {9, 8}, {1, 0}, {9, 0}}},
        {"tabs and blanks are one space token", u"A\t B", 100, 0, 0, false, false, {{1, 0}, {17, 0}}},
        {"left", u"AB", 40, 0, 0, false, false, {{1, 0}, {9, 0}}},
        {"right", u"AB", 40, cTextMesh::kAlignRight, 0, false, false, {{25, 0}, {33, 0}}},
        {"centre", u"AB", 40, cTextMesh::kAlignCentre, 0, false, false, {{13, 0}, {21, 0}}},
        {"vertical bits leave lines alone", u"AB", 40, cTextMesh::kAlignMiddle, 0, false, false, {{1, 0}, {9, 0}}},
        {"right, inverted: flush left", u"AB", 40, cTextMesh::kAlignRight, 0, false, true, {{1, 0}, {9, 0}}},
        {"left, inverted: flush right", u"AB", 40, 0, 0, false, true, {{25, 0}, {33, 0}}},
        {"centre, inverted: still centred", u"AB", 40, cTextMesh::kAlignCentre, 0, false, true, {{13, 0}, {21, 0}}},
        {"skip_wrap keeps a paragraph on one line", u"AB CD EF", 10, 0, 0, true, false,
         {{1, 0}, {9, 0}, {21, 0}, {29, 0}, {41, 0}, {49, 0}}},
        {"skip_wrap still breaks at line feeds", u"AB\nC", 10, 0, 0, true, false, {{1, 8}, {9, 8}, {1, 0}}},
        {"missing glyphs leave no gap", u"A~B", 100, 0, 0, false, false, {{1, 0}, {9, 0}}},
        {"short text: the first paragraph and an ellipsis", u"AB\nCD", 100, 0, cGraphicsTextBase::kShortText, false,
         false, {{1, 0}, {9, 0}, {16, 0}, {18, 0}, {20, 0}}},
        {"short text cut where it wraps", u"AB CD EF", 40, 0, cGraphicsTextBase::kShortText, false, false,
         {{1, 0}, {9, 0}, {21, 0}, {29, 0}, {36, 0}, {38, 0}, {40, 0}}},
        {"the text ends at a NUL", std::u16string(u"AB\0CD", 5), 100, 0, 0, false, false, {{1, 0}, {9, 0}}},
        {"empty text", u"", 100, 0, 0, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both switches live on the shared text object rather than on the mesh, so each case sets
        // them, or it would inherit those of the case before.
        text->SetSkipWrap(c.skipWrap);
        text->SetInvertHorizontal(c.invert);
        Build(c.text, c.width, c.meshFlags, c.buildFlags);
        EXPECT_EQ(Corners(), c.corners);
        for (const Quad& q : Quads()) {
            EXPECT_FLOAT_EQ(q.h, test::kFxHeight);
            // Letters are 6 wide and the dots of the ellipsis 2.
            EXPECT_TRUE(q.w == test::kFxGlyphWidth || q.w == 2.0f) << q.w;
        }
    }
    text->SetSkipWrap(false);
    text->SetInvertHorizontal(false);
    Build(u"", 100);
    // Corners() would also be empty for batches that hold no quads, so the vertex count and the
    // batch list are checked directly.
    EXPECT_EQ(m_mesh->GetVertexCount(), 0u);
    EXPECT_TRUE(m_mesh->GetBatches().empty());
}

TEST_F(TextLayoutTest, BoundsLineHeightAndTheTextureCoordinatesOfEachGlyph) {
    Build(u"AB CD EF", 36);
    const cBoundBox& b = m_mesh->GetBounds();
    EXPECT_FLOAT_EQ(m_mesh->GetLineHeight(), 8.0f);
    // The bounds follow the pen, not the quads: they begin at 0 although the first quad begins at
    // 1, after A's left space.
    EXPECT_FLOAT_EQ(b.min.x, 0.0f);
    EXPECT_FLOAT_EQ(b.max.x, 2.0f * kFxAdvance + test::kFxSpace); // "AB " ends its line
    EXPECT_FLOAT_EQ(b.max.y, 2 * 8.0f + 8.0f); // two line heights and the first glyph's height
    EXPECT_FLOAT_EQ(b.min.y, 0.0f);

    Build(u"AB", 40, cTextMesh::kAlignRight);
    // 40 - 16 = 24, again one less than the first quad's x of 25.
    EXPECT_FLOAT_EQ(m_mesh->GetBounds().min.x, 24.0f);
    EXPECT_FLOAT_EQ(m_mesh->GetBounds().max.x, 40.0f);

    // The quad spans the rectangle across and one row past its bottom down.
    Build(u"A", 40);
    cDirectXVertexBuffer& buffer = m_mesh->GetVertexBuffer();
    const auto* v = reinterpret_cast<const cTextVertex*>(buffer.Lock(0, 0, kLockReadOnly));
    ASSERT_NE(v, nullptr);
    const float page = test::kFxPage0;
    // The order is bottom left, top left, top right, bottom right. The glyph's rectangle is 2..8
    // by 2..10, and since y goes up while v goes down, the bottom corners carry the larger v, 11.
    const cTextVertex expected[4] = {
        {1, 0, 0, 2 / page, 11 / page}, {1, 8, 0, 2 / page, 2 / page}, {7, 8, 0, 8 / page, 2 / page}, {7, 0, 0, 8 / page, 11 / page}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(v[i].y, expected[i].y);
        EXPECT_FLOAT_EQ(v[i].z, 0.0f);
        EXPECT_FLOAT_EQ(v[i].u, expected[i].u);
        EXPECT_FLOAT_EQ(v[i].v, expected[i].v);
    }
    buffer.Unlock();
}

TEST_F(TextLayoutTest, GlyphsAreBatchedByFontTextureInTextOrder) {
    Build(u"A1B2", 100);
    // Each of the two pages has a block of four quads; empty batches go.
    EXPECT_EQ(m_mesh->GetVertexCount(), 2u * 4 * 4);
    // Letters are on page 0 and digits on page 1. Each page reserves room for all four characters,
    // as the split is not known by length alone, so half of each block stays unused here.
    const std::vector<cTextBatch>& batches = m_mesh->GetBatches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].startIndex, 0u);
    EXPECT_EQ(batches[0].primitiveCount, 4u);
    EXPECT_EQ(batches[0].texture.Get()->GetName(), "fx_page0");
    // The second block starts after four reserved quads of six indices, not after the two quads
    // that page 0 really uses.
    EXPECT_EQ(batches[1].startIndex, 4u * 6);
    // Two glyphs of two triangles each.
    EXPECT_EQ(batches[1].primitiveCount, 4u);
    EXPECT_EQ(batches[1].texture.Get()->GetName(), "fx_page1");
    // Digits advance 5 with no left space: A 0..8, 1 at 8, B at 13 + 1, 2 at 21.
    EXPECT_EQ(Corners(), (std::vector<Corner>{{1, 0}, {14, 0}, {8, 0}, {21, 0}}));
    EXPECT_EQ(m_mesh->GetGlyphCount(), 4u);
    // A rank is the glyph's place in the text, indexed by quad. Quad 0 is A with rank 0, quad 1 is
    // B with rank 2, and quad 4, the first of page 1's block, is the 1 with rank 1.
    EXPECT_EQ(m_mesh->GetQuadRanks()[0], 0u);
    EXPECT_EQ(m_mesh->GetQuadRanks()[1], 2u);
    EXPECT_EQ(m_mesh->GetQuadRanks()[4], 1u);

    Build(u"AB", 100);
    ASSERT_EQ(m_mesh->GetBatches().size(), 1u);
    EXPECT_EQ(m_mesh->GetBatches()[0].texture.Get()->GetName(), "fx_page0");
}

TEST_F(TextLayoutTest, MissingCharactersAreReplacedOnlyWhenTheMeshAsks) {
    struct Case {
        const char* what;
        std::u16string text;
        // 0x40 lets an accented letter be drawn as its base letter, 0x80 lets an unknown character
        // be drawn as a question mark, and 0xC0 allows both.
        int meshFlags;
        std::vector<float> u0; // which blocks of page 0 were drawn
    } cases[] = {
        {"e acute without replacement", u"\u00E9", 0, {}},
        {"e acute as e", u"\u00E9", 0x40, {test::kFxSmallELeft / 64.0f}},
        {"omega as question mark", u"\u03A9", 0x80, {test::kFxQuestionLeft / 64.0f}},
        {"a letter the font has stays", u"e", 0xC0, {test::kFxSmallELeft / 64.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.text, 100, c.meshFlags);
        std::vector<float> u0;
        for (const Quad& q : Quads())
            u0.push_back(q.u0);
        // Float equality holds because dividing whole texel positions by 64 is exact.
        EXPECT_EQ(u0, c.u0);
    }
    // The replaced glyph moves the pen like the glyph drawn.
    Build(u"\u00E9A", 100, 0xC0);
    EXPECT_EQ(Corners(), (std::vector<Corner>{{1, 0}, {9, 0}}));
}

TEST_F(TextLayoutTest, TheFontTableFallsBackToTheSmallestIdWithALogLine) {
    cGraphicsTextBase& t = *text;
    cResourceFont* fx = ResourceRegistry<cResourceFont>::GetMap().at("fx");
    cResourceFont* bad = ResourceRegistry<cResourceFont>::GetMap().at("bad");
    t.AddFont(5, "bad");
    // A name without a font is accepted here; the miss is reported only when GetFont(7) looks it
    // up.
    t.AddFont(7, "no such font");
    EXPECT_EQ(t.GetFont(5), bad);
    EXPECT_FALSE(m_log->Contains("wasn't found"));
    EXPECT_EQ(t.GetFont(7), fx);
    EXPECT_TRUE(m_log->Contains("Font : 7 , wasn't found"));
    EXPECT_TRUE(t.HasGlyph(0, 'A'));
    EXPECT_FALSE(t.HasGlyph(0, '~'));
    // HasGlyph does not take the fallback: GetFont(7) gives fx, which has an A, yet font 7 itself
    // has none.
    EXPECT_FALSE(t.HasGlyph(7, 'A'));

    t.SetFontFiltering(0, true);
    EXPECT_FALSE(fx->IsFiltering());
    t.SetFontFiltering(0, false);
    EXPECT_TRUE(fx->IsFiltering());

    // The embedded mesh takes the first font for an unknown id; each font holds a reference.
    const int before = fx->GetRefCount();
    t.SetFont(9);
    // The line carries -1 and not the 9 that was asked for.
    EXPECT_TRUE(m_log->Contains("Font : -1 , wasn't found"));
    EXPECT_EQ(t.GetMesh().GetFont(), fx);
    // The added reference is the embedded mesh's. It goes away again when SetFont(5) moves that
    // mesh to "bad", so the count returns to its start.
    EXPECT_EQ(fx->GetRefCount(), before + 1);
    t.SetFont(5);
    EXPECT_EQ(t.GetMesh().GetFont(), bad);
    EXPECT_EQ(fx->GetRefCount(), before);
}

TEST_F(TextLayoutTest, AnEmptyFontTableHasNoFontAndBuildsNothing) {
    // Made on its own, without AddFont, so there is no smallest id to fall back to and the lookup
    // gives null.
    cGraphicsTextBase empty;
    EXPECT_EQ(empty.GetFont(0), nullptr);
    EXPECT_TRUE(m_log->Contains("Font : 0 , wasn't found"));
    cTextMesh mesh;
    // Neither the table nor the mesh has a font here; the build must leave the mesh empty and
    // return.
    empty.BuildText(mesh, {0, 0, 100, 100}, u"AB", 0);
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_TRUE(mesh.GetBatches().empty());
}

TEST_F(TextLayoutTest, GlyphsOfMissingTexturesAreSkippedWithTheMissingTextureLine) {
    // A glyph naming a texture past the font's list is skipped, once logged.
    m_mesh->SetFont(ResourceRegistry<cResourceFont>::GetMap().at("bad"));
    Build(u"ABCA", 100);
    // The second A lands at 9, right after the first, so the skipped B and C do not move the pen.
    EXPECT_EQ(Corners(), (std::vector<Corner>{{1, 0}, {9, 0}}));
    EXPECT_EQ(std::count_if(m_log->lines.begin(), m_log->lines.end(),
                            [](const std::string& l) { return l.find("font texture missing in font: bad") != std::string::npos; }),
              1);

    // A font whose texture was not found builds nothing at all.
    m_mesh->SetFont(ResourceRegistry<cResourceFont>::GetMap().at("gone"));
    Build(u"A", 100);
    EXPECT_EQ(m_mesh->GetVertexCount(), 0u);
    EXPECT_TRUE(m_log->Contains("font texture missing in font: gone"));

    // A text too long for one mesh is refused.
    m_mesh->SetFont(ResourceRegistry<cResourceFont>::GetMap().at("fx"));
    // fx has two pages, and each reserves four vertices per character, so a character costs eight.
    // The limit divided by 8, plus one, is therefore the first length that no longer fits.
    Build(std::u16string(cGraphicsTextBase::kMaxVertices / 8 + 1, u'A'), 100);
    EXPECT_EQ(m_mesh->GetVertexCount(), 0u);
    EXPECT_TRUE(m_log->Contains("is too long for font fx"));
}

TEST_F(TextLayoutTest, DrawTextFFormatsIntoTheBoxAndLeavesDepthWritingAsItWas) {
    g->BeginFrame();
    // Pixel space and an identity world matrix make layout units equal window pixels, which the
    // columns checked below depend on.
    test::UsePixelSpace(kWidth, kHeight);
    g->SetWorldMatrix(cMatrix());
    // Switched on beforehand, so that the check after the draw shows the state was kept.
    g->SetDepthWrite(true);
    text->SetFont(0);
    text->SetBox({0, 0, kWidth, kHeight});
    const float colour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // The digit advances 5 and the letter 8, so the line is 13 wide and starts at 64 - 13 = 51.
    // The A's pen is at 56 and its quad at 57.
    text->DrawTextF(cTextMesh::kAlignRight | cTextMesh::kAlignTop, colour, "%d%s", 4, "A");
    EXPECT_TRUE(g->GetDepthWrite());
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWidth, kHeight, pixels));
    g->EndFrame();
    // "4A" is 13 wide and 8 high, in the top right corner: the digit at
    // x 51..55, the letter at 57..63, rows 0..8 from the top.
    auto at = [&](int x, int row) { return pixels[static_cast<size_t>(row) * kWidth + x] & 0xFFFFFF; };
    // The first two probes lie inside the digit and the letter. The others lie below the line,
    // left of it and in the opposite corner, where the target must still be black.
    EXPECT_EQ(at(53, 4), 0xFF0000u);
    EXPECT_EQ(at(60, 4), 0xFF0000u);
    EXPECT_EQ(at(53, 12), 0u);
    EXPECT_EQ(at(30, 4), 0u);
    EXPECT_EQ(at(3, 44), 0u);
}
