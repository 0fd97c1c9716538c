#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

struct FontGlyph;
class cResourceFont;

// The line breaking of text: the text is cut into tokens (each line break
// character alone, runs of blanks and tabs, and words), the tokens are put
// on lines of at most the box width, and each line knows its width for the
// alignment. Kept between calls so a layout allocates only when a text is
// longer than any before it.
class cTextLayout {
public:
    enum class eToken : uint8_t { kWord, kSpace, kNewline, kEllipsis };
    struct Token {
        uint32_t start; // into the text (unused by the ellipsis)
        uint32_t length;
        float width;
        eToken kind;
    };
    struct Line {
        uint32_t first; // into the line order
        uint32_t count;
        float width; // what alignment uses; a line holding only a too-wide word keeps 0
    };

    struct Options {
        float boxWidth = 0.0f;
        bool skipWrap = false; // every paragraph on one line
        bool shortText = false; // stop at the first break and end with "..."
    };

    // Lays the text out; the text ends at its first NUL character.
    void Run(const cResourceFont& font, std::u16string_view text, const Options& options);

    // The glyph of each character as measured (null where the font has none).
    const std::vector<const FontGlyph*>& Glyphs() const { return m_glyphs; }
    const std::vector<Token>& Tokens() const { return m_tokens; }
    const std::vector<Line>& Lines() const { return m_lines; }
    // The tokens of line l are Tokens()[Order()[first .. first + count)].
    const std::vector<uint32_t>& Order() const { return m_order; }
    // Characters the placed lines draw at most (the ellipsis included).
    uint32_t GetDrawnCharacterBound() const { return m_drawnBound; }

    // The three characters and the width of the ellipsis a cut text ends with.
    static constexpr char16_t kEllipsisText[3] = {u'.', u'.', u'.'};

private:
    void Tokenise(const cResourceFont& font, std::u16string_view text);
    void Fill(const cResourceFont& font, const Options& options);
    void AddEllipsis(const cResourceFont& font);
    void NewLine() { m_lines.push_back({static_cast<uint32_t>(m_order.size()), 0, 0.0f}); }
    void Append(uint32_t token) {
        m_order.push_back(token);
        ++m_lines.back().count;
    }

    std::vector<const FontGlyph*> m_glyphs;
    std::vector<Token> m_tokens;
    std::vector<Line> m_lines;
    std::vector<uint32_t> m_order;
    uint32_t m_drawnBound = 0;
};
