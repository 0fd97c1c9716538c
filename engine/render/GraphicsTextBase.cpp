/*
 * Lays out strings as glyph quads in a mesh's vertex buffer and draws them with one indexed call
 * per font texture. BuildText runs the layout, gives each texture a block of vertices large enough
 * for the whole text, and lets PlaceLines walk a pen along the lines while cQuadWriter fills the
 * blocks. Each quad also gets a rank, its number in text order, which DrawText uses to show only
 * the first glyphs of a mesh. Lines are aligned against the box width during building, and the
 * block as a whole is moved through the world matrix at drawing.
 */
#include "engine/render/GraphicsTextBase.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Lock.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/Material.h"
#include "engine/render/ResourceTexture.h"
#include "engine/render/TextLayout.h"
#include "engine/resources/ResourceManager.h"
#include "engine/text/GlyphFallback.h"
#include "platform/system/SystemThread.h"

namespace {

// Writes glyph quads into the locked vertices, each font texture into its
// own block of blockQuads quads, and counts them per batch.
class cQuadWriter {
public:
    // Where the next quad of one texture goes, and how its texels scale.
    struct Block {
        // Null, with room 0, when the vertex buffer could not be locked.
        cTextVertex* next;
        // Receives the text-order number of each quad. Glyphs on textures 0, 1, 0 leave ranks 0, 2
        // in the first block and 1 in the second.
        uint32_t* rank;
        uint32_t room;
        uint32_t quads;
        float invWidth, invHeight;
        bool present;
    };

    // Keeps a reference to blocks, which must outlive the writer; the caller passes the vector in
    // so that its storage can be reused.
    cQuadWriter(cTextVertex* vertices, uint32_t* ranks, uint32_t blockQuads, const cResourceFont& font,
                std::vector<Block>& blocks)
        : m_scale(font.GetScale()), m_blocks(blocks), m_count(static_cast<uint32_t>(font.GetTextures().size())) {
        const auto& textures = font.GetTextures();
        m_blocks.resize(textures.size());
        for (size_t i = 0; i < textures.size(); ++i) {
            const cDirectXTexture* t = textures[i] ? textures[i]->GetTexture() : nullptr;
            // An empty texture has no size; its quads then sample its only texel.
            const float w = t && t->GetImageWidth() ? static_cast<float>(t->GetImageWidth()) : 1.0f;
            const float h = t && t->GetImageHeight() ? static_cast<float>(t->GetImageHeight()) : 1.0f;
            // With blockQuads 10, texture 2 starts at rank 20 and vertex 80.
            const size_t first = i * blockQuads;
            m_blocks[i] = {vertices ? vertices + first * 4 : nullptr, ranks + first, vertices ? blockQuads : 0, 0,
                           1.0f / w, 1.0f / h, textures[i] != nullptr};
        }
    }

    // Writes the glyph with its lower left corner at (x0, y); false when its
    // texture index names no texture of the font.
    bool Write(const FontGlyph& g, float x0, float y) {
        // The unsigned cast turns a negative index into a huge one, so one comparison catches both
        // ends.
        const uint32_t t = static_cast<uint32_t>(g.texture);
        if (t >= m_count || !m_blocks[t].present)
            return false;
        Block& b = m_blocks[t];
        // Without room the glyph still counts as handled: the pen moves on and no missing texture
        // is reported.
        if (b.room == 0)
            return true;
        const float w = g.Width() * m_scale, h = g.Height() * m_scale;
        const float u0 = static_cast<float>(g.rectLeft) * b.invWidth;
        const float u1 = static_cast<float>(g.rectRight) * b.invWidth;
        const float v0 = static_cast<float>(g.rectTop) * b.invHeight;
        // rectBottom is treated as an inclusive row: 31 in a texture 64 high gives v1 = 32 / 64 =
        // 0.5.
        const float v1 = (static_cast<float>(g.rectBottom) + 1.0f) * b.invHeight;
        // Order is lower left, upper left, upper right, lower right. The shared quad index buffer
        // relies on four vertices per quad in a fixed order, so change neither alone.
        cTextVertex* v = b.next;
        v[0] = {x0, y, 0.0f, u0, v1};
        v[1] = {x0, y + h, 0.0f, u0, v0};
        v[2] = {x0 + w, y + h, 0.0f, u1, v0};
        v[3] = {x0 + w, y, 0.0f, u1, v1};
        b.next += 4;
        *b.rank++ = m_written++;
        --b.room;
        ++b.quads;
        return true;
    }
    uint32_t GetWritten() const { return m_written; }
    uint32_t GetQuads(size_t texture) const { return m_blocks[texture].quads; }

private:
    float m_scale;
    std::vector<Block>& m_blocks;
    uint32_t m_count;
    // Counts over all textures, so ranks rise within every block but may skip numbers there.
    uint32_t m_written = 0;
};

// Where the first NUL is (the text's length without one), four characters
// at a time: every text is scanned once per build.
size_t LengthToNul(std::u16string_view text) {
    const size_t n = text.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // memcpy reads the four units without any alignment demand on the text.
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        // Non-zero exactly when one of the four units is 0: 0x0041 gives 0x0040 & 0xFFBE & 0x8000
        // = 0, while 0 gives 0xFFFF & 0xFFFF & 0x8000. A borrow can mark a further unit only above
        // a real zero, so the loop below finds the first one.
        if ((word - 0x0001000100010001ull) & ~word & 0x8000800080008000ull)
            break;
    }
    for (; i < n; ++i)
        if (text[i] == 0)
            return i;
    return n;
}

// Looks for null entries only; a resource whose GetTexture is null passes, and cQuadWriter then
// takes its size as 1 x 1.
bool AnyTextureMissing(const cResourceFont& font) {
    for (const cResourceTexture* t : font.GetTextures())
        if (!t)
            return true;
    return false;
}

// Leaves the mesh valid but with nothing to draw; the batches were already cleared by BuildText.
void EmptyText(cTextMesh& mesh) {
    mesh.SetGlyphCount(0);
    mesh.GetVertexBuffer().Resize(0);
    mesh.GetVertexBuffer().MarkContentsWritten();
    mesh.SetBounds(cBoundBox(cVector3(), cVector3()));
}

// Where a line starts in the box: bit 0 right, else bit 1 centre, else
// left; the inverted switch swaps right and left.
float LineStart(int32_t flags, bool invert, float boxWidth, float lineWidth) {
    // Right wins if both bits are set. In a box 200 wide, a line of 50 starts at 150 for right, 75
    // for centre and 0 for left; a line wider than the box gets a negative start for right or
    // centre.
    if (flags & cTextMesh::kAlignRight)
        return invert ? 0.0f : boxWidth - lineWidth;
    if (flags & cTextMesh::kAlignCentre)
        return (boxWidth - lineWidth) * 0.5f;
    return invert ? boxWidth - lineWidth : 0.0f;
}

// One batch per font texture, each starting at its texture's block.
void PrepareBatches(std::vector<cTextBatch>& batches, const std::vector<cResourceTexture*>& textures,
                    uint32_t blockQuads) {
    batches.resize(textures.size());
    for (size_t i = 0; i < textures.size(); ++i) {
        // Six indices and four vertices per quad: with blockQuads 10, texture 1 starts at index
        // 60, which belongs to vertex 40.
        batches[i].startIndex = static_cast<uint32_t>(i) * blockQuads * 6;
        batches[i].texture.Set(textures[i]);
    }
}

struct cPlaced {
    float minX = 0.0f; // the leftmost line start
    float maxX = 0.0f; // the pen's furthest line end, at least 0
    bool missingTexture = false;
};

// Writes the glyphs of every line; line k of n lies at y = (n - 1 - k) x
// the line height. With replacement, characters the font lacks are drawn
// as their glyph fall-back.
cPlaced PlaceLines(const cTextLayout& layout, std::u16string_view text, const cResourceFont& font, int32_t flags,
                   bool invert, float boxWidth, float lineHeight, cQuadWriter& writer) {
    const auto& lines = layout.Lines();
    const auto& tokens = layout.Tokens();
    const auto& glyphs = layout.Glyphs();
    const bool replace = (flags & cTextMesh::kReplaceMissing) != 0;
    const float scale = font.GetScale();
    const size_t n = lines.size();
    cPlaced placed;
    for (size_t k = 0; k < n; ++k) {
        const cTextLayout::Line& line = lines[k];
        // Three lines of height 20 lie at y 40, 20 and 0.
        const float y = static_cast<float>(n - 1 - k) * lineHeight;
        float pen = LineStart(flags, invert, boxWidth, line.width);
        // The first line sets minX outright; otherwise its initial 0 would hide that all lines
        // start further right.
        placed.minX = k == 0 ? pen : std::min(placed.minX, pen);
        // Draws one glyph at the pen and advances it by left, the scaled width and right. A null
        // glyph or one without a texture leaves the pen where it is.
        auto draw = [&](const FontGlyph* g) {
            if (!g)
                return;
            const float x0 = pen + g->left;
            if (!writer.Write(*g, x0, y)) {
                placed.missingTexture = true;
                return;
            }
            pen = x0 + g->Width() * scale + g->right;
        };
        for (uint32_t t = line.first; t < line.end; ++t) {
            const cTextLayout::Token& token = tokens[t];
            // Blanks only move the pen and use up no quad.
            if (token.kind == cTextLayout::eToken::kSpace) {
                pen += token.width;
                continue;
            }
            for (uint32_t i = token.start; i < token.start + token.length; ++i) {
                // glyphs is indexed by character position, so text must be the same view the
                // layout ran on.
                const FontGlyph* g = glyphs[i] ? &glyphs[i]->glyph : nullptr;
                if (!g && replace)
                    g = font.FindGlyph(GetGlyphFallback(text[i], font));
                draw(g);
            }
        }
        // These characters are not in the text, so they are looked up in the font directly and
        // take quads of their own.
        if (line.ellipsis)
            for (char16_t c : cTextLayout::kEllipsisText)
                draw(font.FindGlyph(c));
        placed.maxX = std::max(placed.maxX, pen);
    }
    return placed;
}

} // namespace

cGraphicsTextBase::cGraphicsTextBase() : m_material(std::make_unique<cMaterial>(nullptr)) {
    m_material->SetBlendMode(1);
}

// Defined here because the unique_ptr needs the complete cMaterial, which the header only
// declares.
cGraphicsTextBase::~cGraphicsTextBase() = default;

// --- the font table -------------------------------------------------------------

void cGraphicsTextBase::AddFont(int id, const std::string& fontName) {
    cResourceManager* manager = cResourceManager::Instance();
    // Held across the lookup and the copy, so the registry cannot change between them for anyone
    // who takes the same lock.
    cScopedLock lock(manager->GetLock());
    const auto& fonts = ResourceRegistry<cResourceFont>::GetMap();
    auto it = fonts.find(fontName);
    if (it != fonts.end())
        m_fonts[id] = it->second;
}

// Changes the font resource itself, so every id and mesh sharing that font is affected.
void cGraphicsTextBase::SetFontFiltering(int id, bool noFilter) {
    auto it = m_fonts.find(id);
    if (it != m_fonts.end() && it->second)
        it->second->SetFiltering(!noFilter);
}

cResourceFont* cGraphicsTextBase::GetFont(int id) {
    auto it = m_fonts.find(id);
    if (it != m_fonts.end())
        return it->second;
    LOG_MSG("Font : %i , wasn't found\n", id);
    return m_fonts.empty() ? nullptr : m_fonts.begin()->second;
}

// Unlike GetFont, an unknown id gets no substitute font here, just false.
bool cGraphicsTextBase::HasGlyph(int id, uint32_t character) {
    auto it = m_fonts.find(id);
    return it != m_fonts.end() && it->second && it->second->HasGlyph(character);
}

void cGraphicsTextBase::SetFont(int id) {
    auto it = m_fonts.find(id);
    // An unknown id takes the font of id -1 if there is one, else GetFont's fallback; the log line
    // then names -1.
    m_mesh.SetFont(it != m_fonts.end() ? it->second : GetFont(-1));
}

// --- building ---------------------------------------------------------------------

void cGraphicsTextBase::BuildText(cTextMesh& mesh, const cTextBox& box, std::u16string_view text, int flags) {
    // Cleared before any early return, so a mesh that fails to build never draws its old batches.
    mesh.GetBatches().clear();
    cResourceFont* font = mesh.GetFont();
    if (!font)
        return;
    text = text.substr(0, LengthToNul(text));
    if (text.empty()) {
        EmptyText(mesh);
        return;
    }
    if (AnyTextureMissing(*font)) {
        LOG_ERR("font texture missing in font: %s", font->GetName().c_str());
        EmptyText(mesh);
        return;
    }
    const float boxWidth = static_cast<float>(box.x1) - static_cast<float>(box.x0);
    // Must precede PlaceLines and the bounds, which read the line height back from the mesh.
    mesh.SetLineHeight(font->GetScale() * static_cast<float>(font->GetHeight()));

    // One layout per thread, as building may run on several threads; its storage can be reused
    // between texts.
    thread_local cTextLayout layout;
    layout.Run(*font, text, {boxWidth, m_skipWrap, (flags & kShortText) != 0});

    const auto& textures = font->GetTextures();
    // Which texture a glyph uses is known only when it is placed, so each block must be able to
    // hold all drawn characters, any ellipsis included.
    const uint32_t blockQuads = std::max(static_cast<uint32_t>(text.size()), layout.GetDrawnCharacterBound());
    // Multiplied in 64 bits so that a long text cannot wrap past the limit; two textures and 100
    // quads need 800 vertices. Passing the check also makes the casts to uint32_t below exact.
    const uint64_t total = static_cast<uint64_t>(textures.size()) * blockQuads * 4;
    if (total > kMaxVertices) {
        LOG_ERR("text of %u characters is too long for font %s", static_cast<unsigned>(text.size()),
                font->GetName().c_str());
        EmptyText(mesh);
        return;
    }
    cDirectXVertexBuffer& buffer = mesh.GetVertexBuffer();
    buffer.Resize(static_cast<uint32_t>(total));
    auto* vertices = reinterpret_cast<cTextVertex*>(buffer.Lock(0, static_cast<uint32_t>(total), kLockDiscard));
    std::vector<cTextBatch>& batches = mesh.GetBatches();
    PrepareBatches(batches, textures, blockQuads);
    std::vector<uint32_t>& ranks = mesh.GetQuadRanks();
    ranks.resize(total / 4);
    thread_local std::vector<cQuadWriter::Block> blocks;
    cQuadWriter writer(vertices, ranks.data(), blockQuads, *font, blocks);

    // Alignment and glyph replacement come from the mesh's own flags, whereas kShortText was read
    // from the flags argument.
    const cPlaced placed = PlaceLines(layout, text, *font, mesh.GetFlags(), m_invertHorizontal, boxWidth,
                                      mesh.GetLineHeight(), writer);
    if (placed.missingTexture)
        LOG_ERR("font texture missing in font: %s", font->GetName().c_str());
    // The highest line's base plus one glyph height: three lines of 20 with glyphs of 16 reach 56.
    const float top = static_cast<float>(layout.Lines().size() - 1) * mesh.GetLineHeight() +
                      font->GetGlyphHeight() * font->GetScale();
    mesh.SetBounds(cBoundBox(cVector3(placed.minX, 0.0f, 0.0f), cVector3(placed.maxX, top, 0.0f)));
    mesh.SetGlyphCount(writer.GetWritten());
    // Batch i still matches texture i here, so the counts must be set before empty batches are
    // erased. Afterwards startIndex alone ties a batch to its block, and the count keeps the
    // block's unused vertices from being drawn.
    for (size_t i = 0; i < batches.size(); ++i)
        batches[i].primitiveCount = 2 * writer.GetQuads(i);
    std::erase_if(batches, [](const cTextBatch& b) { return b.primitiveCount == 0; });
    buffer.Unlock();
    buffer.MarkContentsWritten();
}

// --- drawing ----------------------------------------------------------------------

void cGraphicsTextBase::MoveToAlignment(const cTextMesh& mesh) const {
    // Without alignment bits the world matrix stays untouched, even with the inverted switch on.
    const int32_t align = mesh.GetFlags() & cTextMesh::kAlignMask;
    if (align == 0)
        return;
    // Works with m_box, while BuildText used the box it was given; the two must agree for the text
    // to land where it was laid out.
    const cBoundBox& b = mesh.GetBounds();
    const float x0 = static_cast<float>(m_box.x0), x1 = static_cast<float>(m_box.x1);
    const float y1 = static_cast<float>(m_box.y1);
    float dx = 0.0f, dy = 0.0f;
    switch (align & cTextMesh::kHorizontalMask) {
    // The swap mirrors LineStart: inverted right-aligned lines already start at 0. A box from 100
    // to 300 gives lines ending at 200, so dx is 100.
    case cTextMesh::kAlignRight: dx = m_invertHorizontal ? 0.0f : x1 - b.max.x; break;
    case cTextMesh::kAlignCentre: dx = (x1 - x0 - (b.max.x - b.min.x)) * 0.5f - b.min.x; break;
    default: dx = m_invertHorizontal ? x1 - b.max.x : 0.0f; break;
    }
    switch (align & cTextMesh::kVerticalMask) {
    // A box top of 100 and a block 56 high give dy 44.
    case cTextMesh::kAlignTop: dy = y1 - (b.max.y - b.min.y); break;
    case cTextMesh::kAlignMiddle:
        // Subtracted in 64 bits because extreme corners could overflow int32_t; the integer
        // halving keeps the box's middle on a whole pixel.
        dy = static_cast<float>((static_cast<int64_t>(m_box.y1) - m_box.y0) / 2) - b.max.y * 0.5f;
        break;
    default: break;
    }
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    // The moved matrix stays set after DrawText, so callers set the world matrix again before the
    // next aligned text, or the offsets add up.
    g->SetWorldMatrix(MatrixTranslation(dx, dy, 0.0f) * g->GetWorldMatrix());
}

void cGraphicsTextBase::DrawText(cTextMesh& mesh, const float colour[4]) {
    ASSERT_MAIN_THREAD();
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    // Saved because depth writing is off for the text and must return to the caller's setting at
    // the end.
    const bool depthWrite = g->GetDepthWrite();
    g->SetDepthWrite(false);
    const cResourceFont* font = mesh.GetFont();
    const int filter = font && !font->IsFiltering() ? 0 : 3;
    // The material is touched only when the filter differs from the last one set here; -1 at the
    // start makes the first draw set it.
    if (filter != m_materialFilter) {
        m_material->SetFilter(filter);
        m_materialFilter = filter;
    }
    mesh.GetVertexBuffer().Bind();
    g->GetQuadIndexBuffer().Bind();
    MoveToAlignment(mesh);
    g->SetTextureFactor(colour[0], colour[1], colour[2], colour[3]);
    // Textures left on the higher stages by earlier draws must not mix with the font texture on
    // stage 0.
    for (int stage = 1; stage < 8; ++stage)
        UnbindTexture(stage);
    const uint32_t vertexCount = mesh.GetVertexCount();
    const std::vector<uint32_t>& ranks = mesh.GetQuadRanks();
    for (const cTextBatch& batch : mesh.GetBatches()) {
        // A batch's glyphs come in text order: the first ones are shown.
        uint32_t quads = batch.primitiveCount / 2;
        // Quad position of the batch's block, which is also its place in ranks.
        const size_t first = batch.startIndex / 6;
        // Ranks rise within a batch, so the search counts those below the limit: ranks 0, 2, 5
        // with 3 glyphs shown give 2 quads.
        if (mesh.GetDrawnGlyphs() != cTextMesh::kAllGlyphs && first + quads <= ranks.size())
            quads = static_cast<uint32_t>(std::lower_bound(ranks.begin() + first, ranks.begin() + first + quads,
                                                           mesh.GetDrawnGlyphs()) -
                                          (ranks.begin() + first));
        if (quads == 0)
            continue;
        // The batch holds the texture resource; the stage borrows its texture.
        m_material->SetStageTexture(0, batch.texture.Get() ? batch.texture.Get()->GetTexture() : nullptr);
        m_material->Apply();
        g->DrawIndexed(0, vertexCount, batch.startIndex, quads * 2);
    }
    // The material only borrowed the pointer, so it must not keep it once the mesh may release the
    // texture.
    m_material->SetStageTexture(0, nullptr);
    g->SetDepthWrite(depthWrite);
}

void cGraphicsTextBase::DrawTextF(int flags, const float colour[4], const char* format, ...) {
    char narrow[4096];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 4095 bytes, which is still enough: 999 UTF-16 units take at most
    // 2997 bytes of UTF-8.
    std::vsnprintf(narrow, sizeof narrow, format, args);
    va_end(args);
    wstring16 text = ToWide(narrow);
    if (text.size() > 999)
        text.resize(999);
    // The flags go both ways: the mesh carries the alignment for building and drawing, the
    // argument carries kShortText.
    m_mesh.SetFlags(flags);
    BuildText(m_mesh, m_box, text, flags);
    DrawText(m_mesh, colour);
}
