/*
 * Turns a font description into and out of two forms, a binary stream and an XML element. Both
 * readers empty the output first and add glyphs through the table's Set, so a repeated code keeps
 * its first place and its last glyph. Nothing in the binary stream names a field, so its reader
 * and writer must go through the fields in the same order. The binary reader is all or nothing,
 * while the XML reader fills in defaults and skips bad symbols. Both also hand the scale to the
 * glyph table, which keeps advances computed from it.
 */
#include "engine/render/FontData.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "engine/core/BinaryStream.h"
#include "engine/core/Log.h"
#include "engine/core/PropertyValue.h"
#include "engine/core/StringUtils.h"
#include "engine/core/XmlNode.h"

namespace {

// One glyph takes 4 bytes of code and seven 4-byte fields (five integers, two floats), 32 in all.
// It must change together with ReadGlyph and WriteFontBinary, because the check of the glyph count
// rests on it.
constexpr uint32_t kGlyphRecordBytes = 4 + 28;

// The result is false in every case, so a caller can store the reason and leave in one statement.
// A null error is allowed.
bool Fail(std::string* error, const char* reason) {
    if (error)
        *error = reason;
    return false;
}

// The chain stops at the first read that fails; the caller then drops the glyph, so its unread
// fields do not matter.
bool ReadGlyph(cStream& stream, uint32_t& code, FontGlyph& g) {
    return StreamReadUInt(stream, code) && StreamReadInt(stream, g.rectLeft) && StreamReadInt(stream, g.rectTop) &&
           StreamReadInt(stream, g.rectRight) && StreamReadInt(stream, g.rectBottom) &&
           StreamReadInt(stream, g.texture) && StreamReadFloat(stream, g.left) && StreamReadFloat(stream, g.right);
}

// Fills font as it goes and may leave it half filled on failure; ReadFontBinary empties it then.
bool ReadBody(cStream& stream, cFontData& font, std::string* error) {
    if (!ReadFontBinaryTextureNames(stream, font.textureNames))
        return Fail(error, "the texture names run past the end");
    uint32_t count = 0;
    // The count is weighed against the remaining bytes at 32 a glyph, so a damaged count is
    // refused before the loop starts.
    if (!StreamReadInt(stream, font.height) || !StreamReadCount(stream, count, kGlyphRecordBytes))
        return Fail(error, "the glyph count is larger than the bytes that follow");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t code = 0;
        FontGlyph glyph;
        if (!ReadGlyph(stream, code, glyph))
            return Fail(error, "a glyph runs past the end");
        font.glyphs.Set(code, glyph);
    }
    if (!StreamReadInt(stream, font.space) || !StreamReadFloat(stream, font.scale) ||
        !StreamReadBool(stream, font.upper))
        return Fail(error, "the metrics after the glyphs are cut off");
    // The scale comes after the glyphs in the stream, so Set has computed their advances at the
    // cleared table's scale of 1. This computes them again at the real one.
    font.glyphs.SetScale(font.scale);
    return true;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int32_t ClampToInt32(long long v) {
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Reads up to four integers the way sscanf reads "%i %i %i %i" (decimal,
// 0x hexadecimal or 0 octal, blanks between), clamped to the 32-bit range.
int ScanRect(const std::string& text, int32_t out[4]) {
    const char* p = text.c_str();
    int n = 0;
    for (; n < 4; ++n) {
        char* end = nullptr;
        // Base 0 takes the radix from the prefix, so "0x10 010 -5 7" gives 16, 8, -5 and 7.
        // Leading blanks are skipped, and a number too large even for 64 bits stops at the limit,
        // which the clamp then brings into range.
        const long long v = std::strtoll(p, &end, 0);
        // No digits were used: the text has ended or something other than a number follows. "1
        // 2,3" stops at the comma and counts 2.
        if (end == p)
            break;
        out[n] = ClampToInt32(v);
        p = end;
    }
    return n;
}

// The fallback stands in only for an absent attribute; one that is present is parsed whatever it
// holds.
int32_t IntAttribute(const cXmlNode& node, const char* name, int32_t fallback) {
    const cXmlNode* attribute = node.FindAttribute(name);
    return attribute ? cXmlNode::ParseInt(attribute->m_value) : fallback;
}

float FloatAttribute(const cXmlNode& node, const char* name, float fallback) {
    const cXmlNode* attribute = node.FindAttribute(name);
    return attribute ? cXmlNode::ParseFloat(attribute->m_value) : fallback;
}

// Writes code and glyph only after the required attributes have passed, so a refused symbol leaves
// both untouched.
bool ReadSymbol(const cXmlNode& symbol, uint32_t& code, FontGlyph& glyph) {
    const cXmlNode* charAttribute = symbol.FindAttribute("char");
    const cXmlNode* rectAttribute = symbol.FindAttribute("rect");
    int32_t rect[4] = {0, 0, 0, 0};
    if (!charAttribute || !rectAttribute || ScanRect(rectAttribute->m_value, rect) != 4)
        return false;
    // A negative number names no character, and would come back from a
    // save as a different one.
    const int number = cXmlNode::ParseInt(charAttribute->m_value);
    if (number < 0)
        return false;
    code = static_cast<uint32_t>(number);
    glyph.rectLeft = rect[0];
    glyph.rectTop = rect[1];
    glyph.rectRight = rect[2];
    glyph.rectBottom = rect[3];
    glyph.left = FloatAttribute(symbol, "left", 0.0f);
    glyph.right = FloatAttribute(symbol, "right", 0.0f);
    glyph.texture = IntAttribute(symbol, "tex_id", 0);
    return true;
}

void SetAttribute(cXmlNode& element, const char* name, const std::string& value) {
    element.AddAttribute(name)->m_value = value;
}

// The shortest text that reads back as the same float, in any locale.
std::string FloatText(float value) {
    // The shortest form of any float fits in 32 characters. No terminator is written, so the
    // string is cut at the returned end.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace

bool WriteFontBinary(cStream& stream, const cFontData& font) {
    bool ok = StreamWriteStringVector(stream, font.textureNames) && StreamWriteInt(stream, font.height) &&
              StreamWriteUInt(stream, static_cast<uint32_t>(font.glyphs.Size()));
    // After a failed write the loop still runs through the entries, but ok keeps it from writing
    // anything more.
    for (const cGlyphTable::Entry& e : font.glyphs.Entries()) {
        const FontGlyph& g = e.glyph;
        ok = ok && StreamWriteUInt(stream, e.code) && StreamWriteInt(stream, g.rectLeft) &&
             StreamWriteInt(stream, g.rectTop) && StreamWriteInt(stream, g.rectRight) &&
             StreamWriteInt(stream, g.rectBottom) && StreamWriteInt(stream, g.texture) &&
             StreamWriteFloat(stream, g.left) && StreamWriteFloat(stream, g.right);
    }
    return ok && StreamWriteInt(stream, font.space) && StreamWriteFloat(stream, font.scale) &&
           StreamWriteBool(stream, font.upper);
}

bool ReadFontBinary(cStream& stream, cFontData& out, std::string* error) {
    out.Clear();
    if (ReadBody(stream, out, error))
        return true;
    out.Clear();
    return false;
}

bool ReadFontBinaryTextureNames(cStream& stream, std::vector<std::string>& names) {
    names.clear();
    if (StreamReadStringVector(stream, names))
        return true;
    names.clear();
    return false;
}

std::vector<std::string> ReadFontXmlTextureNames(const cXmlNode& element) {
    std::vector<std::string> names;
    std::string text;
    for (const cXmlNode* child = element.GetFirstChild(); child; child = child->GetNext())
        if (child->m_name == "texture") {
            // Each texture child adds an entry, whether it has a name or not, so the places in the
            // list keep matching the "tex_id" numbers of the symbols.
            GetXmlAttribute(text, child, "name", "");
            names.push_back(text);
        }
    return names;
}

void ReadFontXml(const cXmlNode& element, cFontData& out, const std::string& fontName) {
    out.Clear();
    out.space = IntAttribute(element, "space", cFontData::kDefaultSpace);
    out.scale = FloatAttribute(element, "scale", 1.0f);
    // Set before the symbols are read, so that each advance is computed at the final scale
    // straight away.
    out.glyphs.SetScale(out.scale);
    std::string text;
    GetXmlAttribute(text, &element, "upper", "false");
    ParseBool(text, out.upper);
    const cXmlNode* height = element.FindAttribute("height");
    out.height = height ? cXmlNode::ParseInt(height->m_value) : 0;

    out.textureNames = ReadFontXmlTextureNames(element);
    for (const cXmlNode* child = element.GetFirstChild(); child; child = child->GetNext()) {
        if (child->m_name == "symbol") {
            uint32_t code = 0;
            FontGlyph glyph;
            if (!ReadSymbol(*child, code, glyph)) {
                LOG_WARN("font \"%s\": a symbol without \"char\" or a four-number \"rect\" is skipped",
                         fontName.c_str());
                continue;
            }
            out.glyphs.Set(code, glyph);
        }
    }
    // Only a missing attribute leads to measuring; a written height of 0 is kept.
    if (height)
        return;
    // Measured in 64 bits, since the difference of two 32-bit corners can overflow 32. Glyphs from
    // 0 to 12 and from 5 to 20 give 15; a font without glyphs, or with only upside-down
    // rectangles, gives 0.
    long long tallest = 0;
    for (const cGlyphTable::Entry& e : out.glyphs.Entries())
        tallest = std::max<long long>(tallest, static_cast<long long>(e.glyph.rectBottom) - e.glyph.rectTop);
    out.height = ClampToInt32(tallest);
}

void WriteFontXml(cXmlNode& element, const cFontData& font) {
    SetAttribute(element, "space", IntToText(font.space));
    SetAttribute(element, "scale", FloatText(font.scale));
    SetAttribute(element, "upper", BoolToString(font.upper));
    // Written even when it is 0, or the reader would measure the glyphs instead.
    SetAttribute(element, "height", IntToText(font.height));
    for (const std::string& name : font.textureNames)
        SetAttribute(*element.AddChild("texture"), "name", name);
    for (const cGlyphTable::Entry& e : font.glyphs.Entries()) {
        cXmlNode& symbol = *element.AddChild("symbol");
        const FontGlyph& g = e.glyph;
        SetAttribute(symbol, "char", std::to_string(e.code));
        SetAttribute(symbol, "rect", Sprintf256("%i %i %i %i", g.rectLeft, g.rectTop, g.rectRight, g.rectBottom));
        // Zero is what ReadSymbol assumes for these three when they are absent, so leaving them
        // out loses nothing. The two defaults must stay the same.
        if (g.left != 0.0f)
            SetAttribute(symbol, "left", FloatText(g.left));
        if (g.right != 0.0f)
            SetAttribute(symbol, "right", FloatText(g.right));
        if (g.texture != 0)
            SetAttribute(symbol, "tex_id", IntToText(g.texture));
    }
}
