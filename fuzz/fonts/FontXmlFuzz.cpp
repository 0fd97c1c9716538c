// A font described in XML (a "resource" element of a resource list) on
// arbitrary text: no crash, the texture names are those the quick reader
// finds, a font written back to XML reads to the same font (a zero may lose
// its sign), and text laid
// out with its glyphs stays within bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/render/FontData.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/fonts/FontLayoutCheck.h"

namespace {

// The same number, NaN for NaN; -0 and 0 alike (text keeps no sign of a zero).
bool SameNumber(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool SameFont(const cFontData& a, const cFontData& b) {
    if (a.space != b.space || !SameNumber(a.scale, b.scale) || a.upper != b.upper || a.height != b.height ||
        a.textureNames != b.textureNames || a.glyphs.Size() != b.glyphs.Size())
        return false;
    for (size_t i = 0; i < a.glyphs.Size(); ++i) {
        const cGlyphTable::Entry& x = a.glyphs.Entries()[i];
        const cGlyphTable::Entry& y = b.glyphs.Entries()[i];
        if (x.code != y.code || x.glyph.rectLeft != y.glyph.rectLeft || x.glyph.rectTop != y.glyph.rectTop ||
            x.glyph.rectRight != y.glyph.rectRight || x.glyph.rectBottom != y.glyph.rectBottom ||
            x.glyph.texture != y.glyph.texture || !SameNumber(x.glyph.left, y.glyph.left) ||
            !SameNumber(x.glyph.right, y.glyph.right))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    QuietFuzzLog();
    cMemoryStream in(data, static_cast<uint32_t>(size));
    cXmlDocument document;
    if (!document.Load(in))
        return 0;
    cFontData font;
    ReadFontXml(document.GetRoot(), font, "fuzz");
    FuzzRequire(ReadFontXmlTextureNames(document.GetRoot()) == font.textureNames);

    cXmlDocument written("font");
    WriteFontXml(written.GetRoot(), font);
    cFontData back;
    ReadFontXml(written.GetRoot(), back, "fuzz");
    FuzzRequire(SameFont(back, font));
    LayOut(font);
    return 0;
}
