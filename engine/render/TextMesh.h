#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/BoundBox.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/ResourceFont.h"

// A vertex of built text: position and one texture coordinate pair.
struct cTextVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(cTextVertex) == 20, "text vertices are 20 bytes");

// The quads of one font texture: a run of the shared quad index buffer.
struct cTextBatch {
    uint32_t startIndex = 0; // six indices per quad
    uint32_t primitiveCount = 0; // two per glyph
    cTextureRef texture; // one reference held
};

// Text built for drawing (cGraphicsTextBase::BuildText): one quad per glyph
// in one vertex buffer, grouped by font texture, with the font it was
// built with and the bounds of the block. The vertex buffer is dynamic, so
// a device reset flags its contents as lost and the owner builds it again.
class cTextMesh {
public:
    // Bits of the flags.
    enum : int32_t {
        kAlignRight = 1,
        kAlignCentre = 2,
        kHorizontalMask = 3,
        kAlignTop = 4,
        kAlignMiddle = 12,
        kVerticalMask = 12,
        kAlignMask = 15,
        kReplaceMissing = 0xC0, // either bit asks for it
    };

    static constexpr uint32_t kAllGlyphs = 0xFFFFFFFFu;

    cTextMesh();
    ~cTextMesh();
    cTextMesh(const cTextMesh&) = delete;
    cTextMesh& operator=(const cTextMesh&) = delete;

    // The new font gains a reference before the old one loses its.
    void SetFont(cResourceFont* font);
    cResourceFont* GetFont() const { return m_font; }

    cDirectXVertexBuffer& GetVertexBuffer() { return m_vertices; }
    const cDirectXVertexBuffer& GetVertexBuffer() const { return m_vertices; }
    uint32_t GetVertexCount() const { return m_vertices.GetCount(); }
    std::vector<cTextBatch>& GetBatches() { return m_batches; }
    const std::vector<cTextBatch>& GetBatches() const { return m_batches; }

    const cBoundBox& GetBounds() const { return m_bounds; }
    void SetBounds(const cBoundBox& bounds) { m_bounds = bounds; }
    float GetLineHeight() const { return m_lineHeight; }
    void SetLineHeight(float height) { m_lineHeight = height; }
    int32_t GetFlags() const { return m_flags; }
    void SetFlags(int32_t flags) { m_flags = flags; }
    bool ReplacesMissing() const { return (m_flags & kReplaceMissing) != 0; }
    // Glyph quads written by the last build.
    uint32_t GetGlyphCount() const { return m_glyphCount; }
    void SetGlyphCount(uint32_t count) { m_glyphCount = count; }
    // Per quad slot of the vertex buffer, the glyph's place in the text, so
    // a partly shown text shows its first glyphs whatever their texture.
    std::vector<uint32_t>& GetQuadRanks() { return m_quadRanks; }
    const std::vector<uint32_t>& GetQuadRanks() const { return m_quadRanks; }
    // Drawing shows only the first count glyphs of the text (a text that is
    // still appearing); kAllGlyphs shows everything.
    void SetDrawnGlyphs(uint32_t count) { m_drawnGlyphs = count; }
    uint32_t GetDrawnGlyphs() const { return m_drawnGlyphs; }

private:
    cResourceFont* m_font = nullptr; // one reference held
    cDirectXVertexBuffer m_vertices;
    std::vector<cTextBatch> m_batches;
    cBoundBox m_bounds;
    float m_lineHeight = 0.0f;
    int32_t m_flags = 0;
    std::vector<uint32_t> m_quadRanks;
    uint32_t m_glyphCount = 0;
    uint32_t m_drawnGlyphs = kAllGlyphs;
};
