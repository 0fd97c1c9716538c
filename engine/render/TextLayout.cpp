#include "engine/render/TextLayout.h"

#include "engine/render/ResourceFont.h"

namespace {

bool IsBlank(char16_t c) { return c == 9 || c == 32; }
bool IsBreak(char16_t c) { return c == 10 || c == 13; }
bool EndsWord(char16_t c) { return c == 0 || IsBlank(c) || IsBreak(c); }

} // namespace

void cTextLayout::Run(const cResourceFont& font, std::u16string_view text, const Options& options) {
    const size_t end = text.find(u'\0');
    if (end != std::u16string_view::npos)
        text = text.substr(0, end);
    Tokenise(font, text);
    Fill(font, options);
}

void cTextLayout::Tokenise(const cResourceFont& font, std::u16string_view text) {
    const uint32_t n = static_cast<uint32_t>(text.size());
    const float scale = font.GetScale();
    const float space = static_cast<float>(font.GetSpace());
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
            m_tokens.push_back({start, i - start, space * static_cast<float>(i - start), eToken::kSpace});
            continue;
        }
        float width = 0.0f;
        for (; i < n && !EndsWord(text[i]); ++i) {
            const FontGlyph* glyph = font.FindGlyph(text[i]);
            m_glyphs[i] = glyph;
            if (glyph)
                width += glyph->Advance(scale);
        }
        m_tokens.push_back({start, i - start, width, eToken::kWord});
    }
}

void cTextLayout::AddEllipsis(const cResourceFont& font) {
    const FontGlyph* dot = font.FindGlyph('.');
    const float width = dot ? 3.0f * dot->Advance(font.GetScale()) : 0.0f;
    m_tokens.push_back({0, 3, width, eToken::kEllipsis});
    // The ellipsis does not widen its line.
    Append(static_cast<uint32_t>(m_tokens.size() - 1));
}

void cTextLayout::Fill(const cResourceFont& font, const Options& options) {
    m_lines.clear();
    m_order.clear();
    NewLine();
    const uint32_t count = static_cast<uint32_t>(m_tokens.size());
    uint32_t drawn = 0;
    for (uint32_t i = 0; i < count;) {
        const Token& token = m_tokens[i];
        if (token.kind == eToken::kNewline) {
            if (options.shortText) {
                AddEllipsis(font);
                drawn += 3;
                break;
            }
            NewLine();
            ++i;
            continue;
        }
        Line& line = m_lines.back();
        if (options.skipWrap || options.boxWidth > line.width + token.width) {
            Append(i);
            line.width += token.width;
            drawn += token.length;
            ++i;
            continue;
        }
        if (line.width == 0.0f) {
            // Alone on its line, whatever its width; the line stays at 0 for alignment.
            Append(i);
            drawn += token.length;
            ++i;
        } else if (token.kind != eToken::kWord) {
            ++i; // blanks at a wrap point are dropped
        }
        if (options.shortText) {
            AddEllipsis(font);
            drawn += 3;
            break;
        }
        NewLine();
    }
    m_drawnBound = drawn;
}
