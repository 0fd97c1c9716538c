#include <gtest/gtest.h>

#include <set>

#include "engine/text/GlyphFallback.h"

namespace {
// A font that draws exactly the characters it is given.
class FakeFont : public cGlyphSet {
public:
    explicit FakeFont(std::set<uint32_t> glyphs) : m_glyphs(std::move(glyphs)) {}
    bool HasGlyph(uint32_t character) const override { return m_glyphs.count(character) != 0; }

private:
    std::set<uint32_t> m_glyphs;
};
} // namespace

TEST(GlyphFallback, ReplacesMissingCharacters) {
    const FakeFont plainLatin({'A', 'B', 'C', 'D', 'O', 'P', 'X', 'Y', 'a', 'e', 'o', 's', 'z', '-', '?'});
    const FakeFont accented({0xE9, 0x3A9, 'e'});
    const FakeFont empty({});
    const struct {
        uint16_t in;
        const cGlyphSet* font;
        uint16_t out;
    } cases[] = {
        {0xE9, &plainLatin, 'e'},  // é
        {0xE9, &accented, 0xE9},   // the font has it
        {0xE9, &empty, '?'},       // neither é nor e
        {0x3A9, &plainLatin, '?'}, // Ω has no plain letter
        {0x3A9, &accented, 0x3A9},
        {0, &empty, 0},
        {9, &empty, 9},
        {32, &empty, 32},
        {10, &empty, '?'},
        {0xC0, &plainLatin, 'A'},  // À, first of the table
        {0xC6, &plainLatin, 'A'},  // Æ
        {0xD0, &plainLatin, 'D'},  // Ð
        {0xD7, &plainLatin, 'X'},  // ×
        {0xF0, &plainLatin, 'o'},  // ð
        {0xF7, &plainLatin, '-'},  // ÷
        {0xDE, &plainLatin, 'P'},  // Þ
        {0xDF, &plainLatin, 'B'},  // ß
        {0x178, &plainLatin, 'Y'}, // Ÿ
        {0x17C, &plainLatin, 'z'}, // ż
        {0x17F, &plainLatin, 's'}, // ſ, last of the table
        {0x180, &plainLatin, '?'}, // just past it
        {0xBF, &plainLatin, '?'},  // just before it
        {0x152, &plainLatin, 'O'}, // Œ
        {0x111, &plainLatin, '?'}, // đ: 'd' is missing from this font
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetGlyphFallback(c.in, *c.font), c.out) << "U+" << std::hex << c.in;
}
