// The binary font reader on arbitrary bytes: no crash, no allocation the
// bytes cannot back, a refused font is empty, an accepted one writes and
// reads back to the same bytes; and text laid out with whatever glyph
// metrics it holds (NaN, huge or negative rectangles and spacing) stays
// within bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/render/FontData.h"
#include "engine/render/ResourceFont.h"
#include "engine/render/TextLayout.h"

namespace {

std::string Bytes(const cFontData& font) {
    cMemoryStream out;
    WriteFontBinary(out, font);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.Size());
}

void LayOut(const cFontData& data) {
    cResourceFont font("fuzz", cResourceSource());
    font.SetDescription(data);
    cTextLayout layout;
    const std::u16string texts[] = {u"AB CD\r\nEF\tG", u"\u00E9\u03A9... x", std::u16string(40, u'W')};
    for (const std::u16string& text : texts)
        for (float width : {0.0f, 30.0f, 1e30f})
            for (int mode = 0; mode < 3; ++mode) {
                layout.Run(font, text, {width, mode == 1, mode == 2});
                if (layout.Lines().empty() || layout.Glyphs().size() != text.size())
                    __builtin_trap();
                uint32_t previous = 0;
                for (const cTextLayout::Line& line : layout.Lines()) {
                    if (line.first < previous || line.end < line.first || line.end > layout.Tokens().size())
                        __builtin_trap();
                    previous = line.end;
                }
            }
    (void)font.GetGlyphHeight();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream in(data, static_cast<uint32_t>(size));
    cFontData font;
    if (!ReadFontBinary(in, font)) {
        if (!font.glyphs.Empty() || !font.textureNames.empty() || font.height != 0)
            __builtin_trap();
        return 0;
    }
    const std::string first = Bytes(font);
    cMemoryStream again(first.data(), static_cast<uint32_t>(first.size()));
    cFontData back;
    if (!ReadFontBinary(again, back) || Bytes(back) != first)
        __builtin_trap();
    LayOut(font);
    return 0;
}
