#pragma once
// Text laid out with whatever glyph metrics a font read from outside holds
// (NaN, huge or negative rectangles and spacing) stays within bounds: every
// character has its glyph and the lines cover the tokens in order.
#include <string>

#include "engine/render/FontData.h"
#include "engine/render/ResourceFont.h"
#include "engine/render/TextLayout.h"

inline void LayOut(const cFontData& data) {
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
