/*
 * Picks a character the font can draw in place of one it lacks, using a table of plain letters
 * indexed by code point.
 */
#include "engine/text/GlyphFallback.h"

namespace {

constexpr uint16_t kFirstMapped = 192;
// U+00C0..U+017F, eight letters a row, each stripped of its accent.
constexpr char kPlainLetters[] =
    "AAAAAAAC" "EEEEIIII" "DNOOOOOX" "OUUUUYPB" "aaaaaaac" "eeeeiiii" "onooooo-" "ouuuuypy" // U+00C0
    "AaAaAaCc" "CcCcCcDd" "DdEeEeEe" "EeEeGgGg" "GgGgHhHh" "IiIiIiIi" "IiIiJjKk" "kLlLlLlL" // U+0100
    "lLlNnNnN" "nnNnOoOo" "OoOoRrRr" "RrSsSsSs" "SsTtTtTt" "UuUuUuUu" "UuUuWwYy" "YZzZzZzs"; // U+0140
constexpr uint16_t kMappedCount = sizeof(kPlainLetters) - 1;
static_assert(kMappedCount == 383 - 192 + 1, "one plain letter per code point from U+00C0 to U+017F");

} // namespace

uint16_t GetGlyphFallback(uint16_t c, const cGlyphSet& font) {
    if (font.HasGlyph(c))
        return c;
    if (c == 0 || c == 9 || c == 32)
        return c;
    if (c >= kFirstMapped && c < kFirstMapped + kMappedCount) {
        // U+00E9 is 233, so it reads entry 233 - 192 = 41, an 'e'.
        const auto plain = static_cast<uint16_t>(static_cast<unsigned char>(kPlainLetters[c - kFirstMapped]));
        if (font.HasGlyph(plain))
            return plain;
    }
    // Returned without asking the font, so a caller cannot assume that '?' has a glyph.
    return '?';
}
