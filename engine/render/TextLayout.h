#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/render/GlyphTable.h"

class cResourceFont;

// The line breaking of text: the text is cut into tokens (each line break
// character alone, runs of blanks and tabs, and words), the tokens are put
// on lines of at most the box width, and each line knows its width for the
// alignment. Kept between calls so a layout allocates only when a text is
// longer than any before it.
class cTextLayout {
public:
    enum class eToken : uint8_t { kWord, kSpace, kNewline };
    struct Token {
        uint32_t start; // into the text
        uint32_t length;
        float width;
        eToken kind;
    };
    // The tokens first .. end - 1 (the blank dropped at a wrap and the line
    // breaks lie between lines), then "..." when the text was cut there.
    struct Line {
        uint32_t first;
        uint32_t end;
        float width; // what alignment uses; a line holding only a too-wide word keeps 0
        bool ellipsis;
    };

    struct Options {
        float boxWidth = 0.0f;
        bool skipWrap = false; // every paragraph on one line
        bool shortText = false; // stop at the first break and end with "..."
    };

    // Lays the text out. The caller cuts the text at its first NUL.
    void Run(const cResourceFont& font, std::u16string_view text, const Options& options);

    // The glyph of each character as measured (null where the font has none).
    const std::vector<const cGlyphTable::Entry*>& Glyphs() const { return m_glyphs; }
    const std::vector<Token>& Tokens() const { return m_tokens; }
    const std::vector<Line>& Lines() const { return m_lines; }
    // Characters the placed lines draw at most (the ellipsis included).
    uint32_t GetDrawnCharacterBound() const { return m_drawnBound; }

    // The characters of the ellipsis a cut text ends with.
    static constexpr char16_t kEllipsisText[3] = {u'.', u'.', u'.'};

private:
    void Tokenise(const cResourceFont& font, std::u16string_view text);
    void Fill(const Options& options);

    std::vector<const cGlyphTable::Entry*> m_glyphs;
    std::vector<Token> m_tokens;
    std::vector<Line> m_lines;
    uint32_t m_drawnBound = 0;
};
