#pragma once
#include <cstdint>

// What the glyph fallback needs of a font: whether it can draw a character.
class cGlyphSet {
public:
    virtual ~cGlyphSet() = default;
    virtual bool HasGlyph(uint32_t character) const = 0;
};

// The character to draw for c with this font: c itself when the font has it;
// NUL, tab and space unchanged; an accented Latin letter (U+00C0..U+017F) as
// its plain letter when the font has that; otherwise '?'.
uint16_t GetGlyphFallback(uint16_t c, const cGlyphSet& font);
