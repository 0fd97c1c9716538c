#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/GlyphTable.h"

class cStream;
class cXmlNode;

// What a bitmap font file describes: the names of its textures, its glyphs
// and its metrics. Kept apart from the font resource so the readers can be
// used (and fuzzed) without a device.
struct cFontData {
    static constexpr int32_t kDefaultSpace = 3;

    std::vector<std::string> textureNames;
    cGlyphTable glyphs;
    int32_t height = 0; // line height in pixels
    int32_t space = kDefaultSpace; // advance of one blank in pixels
    float scale = 1.0f; // applied to glyph rectangles when text is built (the readers give it to the table too)
    bool upper = false; // kept and written; the renderer does not read it

    void Clear() { *this = cFontData(); }
    bool operator==(const cFontData&) const = default;
};

// The binary form (little-endian): texture names (count, then each as a
// length and bytes), height, glyph count, per glyph its code and the 28
// bytes of FontGlyph (rectangle, texture index, left, right), space, scale,
// upper as one byte. Glyphs are written in table order.
bool WriteFontBinary(cStream& stream, const cFontData& font);
// Reads the binary form from the stream's position into out (a code read
// twice keeps its later glyph). Every count and length is checked against
// the bytes that remain before anything is allocated for it. False with the
// reason when the bytes do not hold a whole font; out is then empty.
bool ReadFontBinary(cStream& stream, cFontData& out, std::string* error = nullptr);
// Only the texture names at the start of the binary form; false (names
// empty) when they run past the end.
bool ReadFontBinaryTextureNames(cStream& stream, std::vector<std::string>& names);
// Only the names of the "texture" children of the XML form.
std::vector<std::string> ReadFontXmlTextureNames(const cXmlNode& element);

// The XML form: attributes "space" (3), "scale" (1.0), "upper" (false) and
// "height" (when absent, the tallest glyph rectangle); "texture" children
// with a "name", and "symbol" children with "char" and "rect" ("%i %i %i %i":
// left top right bottom), both required, "left" and "right" (0) and
// "tex_id" (0). A symbol without its required attributes is skipped with a
// warning naming the font.
void ReadFontXml(const cXmlNode& element, cFontData& out, const std::string& fontName = std::string());
// Writes the attributes and children ReadFontXml reads back unchanged.
void WriteFontXml(cXmlNode& element, const cFontData& font);
