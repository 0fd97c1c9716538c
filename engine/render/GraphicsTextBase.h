#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/TextMesh.h"

class cMaterial;

// A box in pixels (x1, y1 the larger corner).
struct cTextBox {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
};

// Turns wide text into text meshes laid out in a box and draws them, and
// keeps the table from the game's font ids to font resources.
//
// Layout: the text is cut into words, runs of blanks and line breaks; words
// go on a line while the line stays narrower than the box (a word wider
// than the box stands alone on its line), blanks at a wrap are dropped.
// Line k of n lies at y = (n - 1 - k) x line height: y grows upwards and
// the first line is the highest. Each line starts where the mesh's
// horizontal alignment puts it; DrawText then moves the whole block to the
// box's alignment. Building happens on any thread that owns the mesh;
// drawing on the main thread only.
class cGraphicsTextBase {
public:
    // BuildText's flag: cut the text at its first line break (or where it
    // first wraps) and end it with "...".
    static constexpr int kShortText = 0x10;
    // Longest text a mesh takes, in vertices of all its font textures;
    // longer ones are refused with a log line.
    static constexpr uint32_t kMaxVertices = 1u << 20;

    cGraphicsTextBase();
    virtual ~cGraphicsTextBase();
    cGraphicsTextBase(const cGraphicsTextBase&) = delete;
    cGraphicsTextBase& operator=(const cGraphicsTextBase&) = delete;

    // Draws the mesh with the colour (red, green, blue, alpha) as the texture
    // factor, without writing depth; with alignment bits set, the world
    // matrix first moves the block to its place in the box.
    virtual void DrawText(cTextMesh& mesh, const float colour[4]);

    // Enters the font registered under the resource name (under the
    // resource manager's lock) as the id's font; an unknown name adds nothing.
    // The table holds no reference: meshes that use a font hold one.
    void AddFont(int id, const std::string& fontName);
    void SetFontFiltering(int id, bool noFilter);
    // The id's font; an unknown id logs and answers the font of the
    // smallest id (null when the table is empty).
    cResourceFont* GetFont(int id);
    bool HasGlyph(int id, uint32_t character);
    // The font the embedded mesh of DrawTextF uses.
    void SetFont(int id);

    // Lays the text out in the box's width with the mesh's font and
    // alignment and writes its quads, one batch per font texture used.
    void BuildText(cTextMesh& mesh, const cTextBox& box, std::u16string_view text, int flags);
    // Formats the text (printf rules, UTF-8 in, at most 999 UTF-16 units)
    // and builds and draws it in the box with the embedded mesh.
    void DrawTextF(int flags, const float colour[4], const char* format, ...) __attribute__((format(printf, 4, 5)));

    const cTextBox& GetBox() const { return m_box; }
    void SetBox(const cTextBox& box) { m_box = box; }
    bool GetInvertHorizontal() const { return m_invertHorizontal; }
    void SetInvertHorizontal(bool on) { m_invertHorizontal = on; }
    bool GetSkipWrap() const { return m_skipWrap; }
    void SetSkipWrap(bool on) { m_skipWrap = on; }
    cTextMesh& GetMesh() { return m_mesh; }
    cMaterial& GetMaterial() { return *m_material; }

private:
    void MoveToAlignment(const cTextMesh& mesh) const;

    std::map<int, cResourceFont*> m_fonts;
    cTextBox m_box;
    bool m_invertHorizontal = false;
    bool m_skipWrap = false;
    cTextMesh m_mesh;
    std::unique_ptr<cMaterial> m_material;
    int m_materialFilter = -1;
};
