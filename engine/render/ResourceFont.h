#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "engine/render/FontData.h"
#include "engine/resources/ResourceType.h"
#include "engine/text/GlyphFallback.h"

class cResourceTexture;

// A bitmap font ("font" resource): glyph rectangles on a few textures and
// the metrics text is laid out with. Described in a resource list (XML) and
// kept in packs in its binary form (FontData.h). Loading resolves the
// texture names through the texture registry; a name not found leaves a
// null entry, and text built with the font then logs the missing texture.
class cResourceFont : public cResourceType<cResourceFont>, public cGlyphSet {
public:
    static constexpr const char* kTypeName = "font";

    cResourceFont(const std::string& name, const cResourceSource& source);
    ~cResourceFont() override;

    // Reads the binary form; bad bytes leave an empty font and a log line.
    // The textures are resolved in either case.
    bool Load() override;
    // Lets go of the textures; the glyphs and metrics stay.
    bool Unload() override;
    // The binary form. A font from a pack that was never loaded still holds
    // its description in its bytes, which are written unchanged.
    void Save(cStream& stream) override;
    void LoadFromXml(const cXmlNode& element) override;
    bool CanCompress() const override { return true; }
    bool CanSaveUnloaded() const override { return true; }

    // Starts decoding the textures of the named fonts that are not loaded
    // yet (see cResourceImageTexture::DecodeAhead), reading only the texture
    // names of their descriptions; each resource list is read once. Unknown
    // names are skipped. Answers how many textures started.
    static int DecodePagesAhead(const std::vector<std::string>& fontNames);

    // Releases the texture list and looks every name up again.
    void ResolveTextures();
    // Takes a description made in code (tools, tests) and resolves its textures.
    void SetDescription(const cFontData& data);

    // The code reduced to 16 bits has a glyph (what a UTF-16 text can hold).
    bool HasGlyph(uint32_t character) const override { return m_data.glyphs.Find(character & 0xFFFF) != nullptr; }
    const FontGlyph* FindGlyph(uint32_t code) const { return m_data.glyphs.Find(code); }
    const cGlyphTable::Entry* FindEntry(uint32_t code) const { return m_data.glyphs.FindEntry(code); }
    // The rectangle height of the first glyph in table order, or the font
    // height without glyphs: the height a block of text takes on its last line.
    float GetGlyphHeight() const;

    // One entry per texture name, null where the name was not found.
    const std::vector<cResourceTexture*>& GetTextures() const { return m_textures; }
    const cFontData& GetData() const { return m_data; }
    int32_t GetHeight() const { return m_data.height; }
    int32_t GetSpace() const { return m_data.space; }
    float GetScale() const { return m_data.scale; }
    bool IsUpper() const { return m_data.upper; }
    // Sampled with filtering (true until the game configuration turns it off).
    bool IsFiltering() const { return m_filtering.load(std::memory_order_relaxed); }
    void SetFiltering(bool on) { m_filtering.store(on, std::memory_order_relaxed); }

private:
    void ReleaseTextures();

    std::vector<cResourceTexture*> m_textures;
    cFontData m_data;
    std::atomic<bool> m_filtering{true};
    // The description was read (from the list or the bytes) since the last
    // clean start; until then Save copies the source bytes.
    bool m_described = false;
};

// The factory the graphics object registers the "font" type with.
