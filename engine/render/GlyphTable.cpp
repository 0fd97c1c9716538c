/*
 * Keeps the glyphs in one list in the order they were first set, and finds them by numbers that
 * are an entry's index plus 1, so 0 can mean "none". Changing a glyph or the scale also renews the
 * stored advances.
 */
#include "engine/render/GlyphTable.h"

cGlyphTable::cGlyphTable() = default;

// Makes the page or map entry when missing. Code 0x0416 goes to page 4, place 0x16. The pointer
// must be used before the next call, which may move the pages.
uint32_t* cGlyphTable::Slot(uint32_t code) {
    if (code >= 0x10000)
        return &m_wide[code];
    uint16_t& page = m_pageOf[code >> 8];
    if (page == 0) {
        m_pages.emplace_back();
        m_pages.back().fill(0);
        page = static_cast<uint16_t>(m_pages.size());
    }
    return &m_pages[page - 1][code & 0xFF];
}

void cGlyphTable::Set(uint32_t code, const FontGlyph& glyph) {
    uint32_t* slot = Slot(code);
    if (*slot != 0) {
        m_entries[*slot - 1].glyph = glyph;
        m_entries[*slot - 1].advance = glyph.Advance(m_scale);
        return;
    }
    // The size after adding is the new entry's index plus 1.
    m_entries.push_back({code, glyph, glyph.Advance(m_scale)});
    *slot = static_cast<uint32_t>(m_entries.size());
}

const cGlyphTable::Entry* cGlyphTable::FindWide(uint32_t code) const {
    auto it = m_wide.find(code);
    return it == m_wide.end() ? nullptr : &m_entries[it->second - 1];
}

void cGlyphTable::SetScale(float scale) {
    m_scale = scale;
    for (Entry& e : m_entries)
        e.advance = e.glyph.Advance(scale);
}

void cGlyphTable::Clear() {
    m_entries.clear();
    m_pageOf.fill(0);
    m_pages.clear();
    m_wide.clear();
    m_scale = 1.0f;
}
