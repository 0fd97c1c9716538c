#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// One glyph of a bitmap font: a rectangle on one of the font's textures
// (left and top inclusive, in texels), the texture's index in the font's
// list, and the space added before and after it when text is laid out.
struct FontGlyph {
    int32_t rectLeft = 0;
    int32_t rectTop = 0;
    int32_t rectRight = 0;
    int32_t rectBottom = 0;
    int32_t texture = 0;
    float left = 0.0f;
    float right = 0.0f;

    // Subtracted in 64 bits: the rectangle comes from a file and its corners
    // may lie anywhere in the 32-bit range.
    float Width() const { return static_cast<float>(int64_t{rectRight} - rectLeft); }
    float Height() const { return static_cast<float>(int64_t{rectBottom} - rectTop); }
    // How far the pen moves past the glyph.
    float Advance(float scale) const { return Width() * scale + left + right; }

    bool operator==(const FontGlyph&) const = default;
};

// The glyphs of a font by character code. Entries keep the order they were
// first set in (a code set again keeps its place), which is the order the
// binary form writes and the "first glyph" the text height is taken from.
// Codes below 0x10000, which is every character a UTF-16 text holds, are
// found through a two-level table without hashing: laying out text looks up
// every character.
class cGlyphTable {
public:
    struct Entry {
        uint32_t code;
        FontGlyph glyph;
        float advance; // the glyph's advance at the table's scale, kept for layout
        bool operator==(const Entry& other) const { return code == other.code && glyph == other.glyph; }
    };

    cGlyphTable();

    // Adds the glyph, or replaces the glyph the code already has.
    void Set(uint32_t code, const FontGlyph& glyph);
    const Entry* FindEntry(uint32_t code) const {
        if (code < 0x10000) {
            const uint16_t page = m_pageOf[code >> 8];
            if (page == 0)
                return nullptr;
            const uint32_t slot = m_pages[page - 1][code & 0xFF];
            return slot ? &m_entries[slot - 1] : nullptr;
        }
        return FindWide(code);
    }
    const FontGlyph* Find(uint32_t code) const {
        const Entry* entry = FindEntry(code);
        return entry ? &entry->glyph : nullptr;
    }
    // The scale the entries' advances are computed at (1 until set).
    void SetScale(float scale);
    void Clear();

    size_t Size() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    const std::vector<Entry>& Entries() const { return m_entries; }

    bool operator==(const cGlyphTable& other) const { return m_entries == other.m_entries; }

private:
    const Entry* FindWide(uint32_t code) const;
    uint32_t* Slot(uint32_t code);

    std::vector<Entry> m_entries;
    // Per high byte of a 16-bit code: 0, or the number of its page + 1.
    std::array<uint16_t, 256> m_pageOf{};
    // Per low byte: 0, or the entry's index + 1.
    std::vector<std::array<uint32_t, 256>> m_pages;
    std::unordered_map<uint32_t, uint32_t> m_wide;
    float m_scale = 1.0f;
};
