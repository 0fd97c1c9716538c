/*
 * Breaks text into lines in two passes. Tokenise looks up the glyphs and measures words, blank
 * runs and line breaks; Fill then places whole tokens, so a word is not split even when it is
 * wider than the box. Lines refer to tokens by index and tokens to characters, so the results of
 * one Run belong together and the next Run replaces them.
 */
#include "engine/render/TextLayout.h"

#include "engine/render/ResourceFont.h"

namespace {

bool IsBlank(char16_t c) { return c == 9 || c == 32; }
bool IsBreak(char16_t c) { return c == 10 || c == 13; }
// Letters, the most common case, are told apart with one comparison.
bool EndsWord(char16_t c) { return c <= 32 && (IsBlank(c) || IsBreak(c)); }

} // namespace

void cTextLayout::Run(const cResourceFont& font, std::u16string_view text, const Options& options) {
    Tokenise(font, text);
    Fill(options);
}

void cTextLayout::Tokenise(const cResourceFont& font, std::u16string_view text) {
    const uint32_t n = static_cast<uint32_t>(text.size());
    const float space = static_cast<float>(font.GetSpace());
    // Resizing keeps pointers from the previous text, so every branch below writes its slots, with
    // null for breaks and blanks.
    m_glyphs.resize(n);
    m_tokens.clear();
    for (uint32_t i = 0; i < n;) {
        const char16_t c = text[i];
        if (IsBreak(c)) {
            m_glyphs[i] = nullptr;
            m_tokens.push_back({i, 1, 0.0f, eToken::kNewline});
            ++i;
            continue;
        }
        const uint32_t start = i;
        if (IsBlank(c)) {
            for (; i < n && IsBlank(text[i]); ++i)
                m_glyphs[i] = nullptr;
            // A tab counts as one space: three blanks in a font with a space of 5 make a token 15
            // wide.
            m_tokens.push_back({start, i - start, space * static_cast<float>(i - start), eToken::kSpace});
            continue;
        }
        float width = 0.0f;
        for (; i < n && !EndsWord(text[i]); ++i) {
            const cGlyphTable::Entry* glyph = font.FindEntry(text[i]);
            m_glyphs[i] = glyph;
            // A character without a glyph adds no width but still counts in the token's length,
            // and so in the drawn bound.
            if (glyph)
                width += glyph->advance;
        }
        m_tokens.push_back({start, i - start, width, eToken::kWord});
    }
}

void cTextLayout::Fill(const Options& options) {
    m_lines.clear();
    const uint32_t count = static_cast<uint32_t>(m_tokens.size());
    uint32_t first = 0, drawn = 0;
    float width = 0.0f;
    auto close = [&](uint32_t end, bool ellipsis) {
        m_lines.push_back({first, end, width, ellipsis});
        if (ellipsis)
            drawn += 3;
    };
    for (uint32_t i = 0; i < count;) {
        const Token& token = m_tokens[i];
        if (token.kind == eToken::kNewline) {
            close(i, options.shortText);
            if (options.shortText) {
                m_drawnBound = drawn;
                return;
            }
            first = ++i;
            width = 0.0f;
            continue;
        }
        // The comparison is strict: in a box of 100, a token of 40 after a width of 60 wraps,
        // since 100 is not above 100.
        if (options.skipWrap || options.boxWidth > width + token.width) {
            width += token.width;
            drawn += token.length;
            ++i;
            continue;
        }
        uint32_t end = i;
        // Taking the token here keeps the loop moving. A word that wraps after other tokens is
        // left for the next pass, where the width is 0 and it either fits or lands here.
        if (width == 0.0f) {
            // Alone on its line, whatever its width; the line stays at 0 for alignment.
            end = ++i;
            drawn += token.length;
        } else if (token.kind != eToken::kWord) {
            ++i; // blanks at a wrap point are dropped
        }
        close(end, options.shortText);
        if (options.shortText) {
            m_drawnBound = drawn;
            return;
        }
        first = i;
        width = 0.0f;
    }
    // Runs even with no tokens left: an empty text gives one empty line, and a text ending in a
    // break gives an empty last one.
    close(count, false);
    m_drawnBound = drawn;
}
