/*
 * Bakes the characters of font faces into texture pages and writes them with their metrics.
 * WriteFonts is the outermost step: it has BakeDescribedFonts read the description and call
 * BakeFont for each font, then stores pages, optional binary metrics and one XML list. BakeFont
 * renders every glyph before placing any, because the common cell height depends on all of them.
 * Pages, texture names and the glyphs' texture numbers share one index, which must stay in step.
 */
#include "tools/fontbake/FontBaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/core/StringUtils.h"
#include "engine/core/XmlDocument.h"
#include "tools/common/ToolFiles.h"
#include "tools/texfix/TextureFixtures.h"

namespace fontbake {

namespace {

// Texels kept on each side of a cell, so that filtered sampling at a glyph's edge does not reach
// its neighbour.
constexpr int kPadding = 2;

bool Fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

// Base 0 lets the prefix decide: "65" and "0x41" are the same code, while "010" is octal and gives
// 8. The whole word must be used up and the value must lie within Unicode's range. std::stoul
// throws on a word with no digits or too large a number, which counts as a bad code here.
bool ParseCode(const std::string& word, uint32_t& out) {
    try {
        size_t used = 0;
        const unsigned long v = std::stoul(word, &used, 0);
        out = static_cast<uint32_t>(v);
        return used == word.size() && v <= 0x10FFFF;
    } catch (...) {
        return false;
    }
}

// Takes a single code or an inclusive range: "0x41-0x43" adds 0x41, 0x42 and 0x43. A reversed
// range is refused, and so is a dash with nothing after it, because ParseCode rejects the empty
// word.
bool ParseRange(const std::string& word, std::set<uint32_t>& into) {
    const size_t dash = word.find('-');
    uint32_t first = 0, last = 0;
    if (!ParseCode(word.substr(0, dash), first))
        return false;
    last = first;
    if (dash != std::string::npos && !ParseCode(word.substr(dash + 1), last))
        return false;
    if (last < first)
        return false;
    for (uint32_t c = first; c <= last; ++c)
        into.insert(c);
    return true;
}

// Control characters such as line ends are dropped, so an ordinary text file can serve as the
// list. UTF-16 surrogate halves are dropped too: characters above 0xFFFF enter the set only
// through a range.
void AddCharactersOf(const std::string& utf8, std::set<uint32_t>& into) {
    for (char16_t c : ToWide(utf8))
        if (c >= 0x20 && c != 0x7F && (c < 0xD800 || c > 0xDFFF))
            into.insert(c);
}

// FreeType's library and face, released in order.
struct cFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~cFace() {
        // The face goes first: FT_Done_FreeType also destroys the library's faces, so the other
        // order would release it twice.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// A glyph copied out of FreeType's slot, which the next load overwrites. left and top are the
// bitmap's offsets from the pen position and the baseline, with top counted upwards.
struct cRendered {
    uint32_t code;
    int width, rows, left, top, advance;
    std::vector<uint8_t> coverage;
};

bool Render(FT_Face face, uint32_t code, cRendered& out) {
    // Index 0 stands for a character the face lacks; without this test it would be baked as the
    // face's placeholder glyph.
    if (FT_Get_Char_Index(face, code) == 0 || FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The copy below takes one byte per pixel. A glyph without rows, such as a space, has nothing
    // to copy, so its pixel mode does not matter.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0)
        return false;
    out.code = code;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    // The advance comes in 64ths of a pixel; adding 32 before the shift rounds it to the nearest
    // pixel. 611 becomes 643 >> 6 = 10.
    out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    out.coverage.resize(static_cast<size_t>(out.width) * out.rows);
    // Copied row by row because FreeType's pitch can exceed the width, while coverage is packed
    // without gaps.
    for (int y = 0; y < out.rows; ++y)
        std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch, out.width,
                    out.coverage.begin() + static_cast<ptrdiff_t>(y) * out.width);
    return true;
}

// Shelf packing of equal-height cells into square pages (BakeFont cuts each below its last row,
// to a power-of-two height).
class cPacker {
public:
    cPacker(uint32_t pageSize, int cellHeight) : m_size(static_cast<int>(pageSize)), m_cell(cellHeight) {}

    // Gives the cell's top-left corner inside its padding. On a 256 page with cells 20 high, a
    // glyph 10 wide takes 14 by 25 texels: the first lands at (2, 2), the next at (16, 2). False
    // means that the cell would not fit even an empty page.
    bool Place(int width, int& page, int& x, int& y) {
        const int w = width + 2 * kPadding, h = m_cell + 1 + 2 * kPadding;
        if (w > m_size || h > m_size)
            return false;
        if (m_pages == 0)
            m_pages = 1;
        // A full shelf starts a new one below, and only then is the page's height tested, as the
        // new shelf may be the one that overflows. Earlier shelves and pages are never revisited.
        if (m_x + w > m_size) {
            m_x = 0;
            m_y += h;
        }
        if (m_y + h > m_size) {
            ++m_pages;
            m_x = 0;
            m_y = 0;
        }
        page = m_pages - 1;
        x = m_x + kPadding;
        y = m_y + kPadding;
        m_x += w;
        return true;
    }
    int PageCount() const { return m_pages; }

private:
    int m_size;
    int m_cell;
    int m_pages = 0;
    int m_x = 0;
    int m_y = 0;
};

// Cuts the page below its last row of glyphs, kept to a power-of-two height:
// rows no glyph reaches would only be read and cleared at every start. A
// height between powers of two is sampled differently by some GL drivers
// (Mesa's llvmpipe): filtered text drawn from it took ink from the row
// below each glyph's own, so a full stop read as a comma.
void TrimPage(cImage& page, uint32_t usedRows) {
    // With 25 used rows a 256 page is cut to 32. The minimum of 4 is one DXT block's height. A
    // page that would not get smaller is left alone, which also covers page sizes that are not a
    // power of two.
    const uint32_t rows = std::min(page.height, NextPowerOfTwo32(std::max(usedRows, 4u)));
    if (rows == 0 || rows >= page.height)
        return;
    cImage trimmed;
    trimmed.Allocate(page.width, rows, page.format);
    // Width and format are unchanged, so the rows of both images have the same pitch.
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(trimmed.Row(y), page.Row(y), page.pitch);
    page = std::move(trimmed);
}

// Overwrites texels with white and puts the coverage into alpha, the fourth byte of each. There is
// no clipping: the caller must pass a position at which the glyph lies within the page.
void Blit(cImage& page, const cRendered& g, int x, int y) {
    for (int row = 0; row < g.rows; ++row)
        for (int col = 0; col < g.width; ++col) {
            uint8_t* p = page.Row(static_cast<uint32_t>(y + row)) + 4 * (x + col);
            p[0] = p[1] = p[2] = 0xFF;
            p[3] = g.coverage[static_cast<size_t>(row) * g.width + col];
        }
}

} // namespace

bool ParseDescription(const std::string& text, const std::string& baseFolder, cBakeDescription& out,
                      std::string* error) {
    // Starts from the defaults, so nothing of an earlier description survives. The set gathers
    // characters from all lines, which removes duplicates and sorts them; every font gets the full
    // set, wherever its line stands.
    out = cBakeDescription();
    std::set<uint32_t> characters;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string what;
        if (!(words >> what))
            continue;
        const std::string at = "line " + std::to_string(number) + ": ";
        if (what == "font") {
            cFontRequest font;
            if (!(words >> font.name >> font.pixelSize >> font.face) || font.pixelSize < 4 || font.pixelSize > 256)
                return Fail(error, at + "\"font\" needs a name, a pixel size from 4 to 256 and a face file");
            out.fonts.push_back(font);
        } else if (what == "characters") {
            for (std::string word; words >> word;)
                if (!ParseRange(word, characters))
                    return Fail(error, at + "bad character range \"" + word + "\"");
        } else if (what == "characters-from") {
            std::string file, bytes;
            // The file is looked up relative to baseFolder, not to the working directory.
            if (!(words >> file) || !toolfiles::ReadWholeFile(baseFolder + "/" + file, bytes))
                return Fail(error, at + "cannot read the characters of \"" + file + "\"");
            AddCharactersOf(bytes, characters);
        } else if (what == "page") {
            if (!(words >> out.pageSize) || out.pageSize < 64 || out.pageSize > 4096)
                return Fail(error, at + "\"page\" needs a size from 64 to 4096");
        } else {
            return Fail(error, at + "unknown statement \"" + what + "\"");
        }
    }
    out.characters.assign(characters.begin(), characters.end());
    return true;
}

bool BakeFont(const std::string& facePath, int pixelSize, const std::vector<uint32_t>& characters,
              uint32_t pageSize, const std::string& name, cBakedFont& out, std::string* error) {
    out = cBakedFont();
    cFace ft;
    if (FT_Init_FreeType(&ft.library) != 0 || FT_New_Face(ft.library, facePath.c_str(), 0, &ft.face) != 0)
        return Fail(error, "cannot open the face " + facePath);
    if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return Fail(error, facePath + " has no size " + std::to_string(pixelSize));

    std::vector<cRendered> glyphs;
    int ascent = 0, descent = 0;
    for (uint32_t code : characters) {
        cRendered g;
        if (!Render(ft.face, code, g))
            continue;
        // With both starting at 0, the baseline always lies within the cell or on its edge. Tops
        // of 14 and 10 with 14 rows each give an ascent of 14, a descent of 4 and a cell of 18.
        ascent = std::max(ascent, g.top);
        descent = std::max(descent, g.rows - g.top);
        glyphs.push_back(std::move(g));
    }
    // Characters the face lacks are skipped quietly; only a face that has none of them is an
    // error.
    if (glyphs.empty())
        return Fail(error, facePath + " has none of the characters");
    const int cell = ascent + descent;

    cPacker packer(pageSize, cell);
    out.data.height = cell;
    std::vector<uint32_t> usedRows;
    for (const cRendered& g : glyphs) {
        int page = 0, x = 0, y = 0;
        if (!packer.Place(g.width, page, x, y))
            return Fail(error, "a glyph does not fit a page of " + std::to_string(pageSize));
        // The packer opens at most one page per glyph, so adding a single page is enough to catch
        // up with its index.
        if (page >= static_cast<int>(out.pages.size())) {
            out.pages.emplace_back();
            out.pages.back().Allocate(pageSize, pageSize, kPixelA8R8G8B8);
            for (size_t i = 0; i < out.pages.back().pixels.size(); i += 4)
                out.pages.back().pixels[i] = out.pages.back().pixels[i + 1] = out.pages.back().pixels[i + 2] = 0xFF;
        }
        // Lines the glyph up on the shared baseline: with an ascent of 14, one whose top is 10
        // starts 4 rows down in its cell.
        Blit(out.pages[page], g, x, y + ascent - g.top);
        usedRows.resize(out.pages.size());
        // Counts the shelf down to its lower padding, so that TrimPage does not cut off the margin
        // under the last glyphs.
        usedRows[page] = std::max(usedRows[page], static_cast<uint32_t>(y + cell + 1 + kPadding));
        FontGlyph glyph;
        glyph.rectLeft = x;
        glyph.rectTop = y;
        glyph.rectRight = x + g.width;
        glyph.rectBottom = y + cell;
        glyph.texture = page;
        glyph.left = static_cast<float>(g.left);
        // What remains of the advance after the left offset and the bitmap: 10 - 1 - 7 = 2. It is
        // negative when the glyph reaches past its advance.
        glyph.right = static_cast<float>(g.advance - g.left - g.width);
        out.data.glyphs.Set(g.code, glyph);
        // Set only if the description asks for the space character and the face has it.
        if (g.code == ' ')
            out.data.space = g.advance;
    }
    for (size_t i = 0; i < out.pages.size(); ++i) {
        TrimPage(out.pages[i], usedRows[i]);
        out.data.textureNames.push_back(name + "_" + std::to_string(i));
    }
    return true;
}

bool BakeDescribedFonts(const std::string& descriptionPath, const std::string& fontFolder,
                        std::vector<std::pair<cFontRequest, cBakedFont>>& out, std::string* error) {
    out.clear();
    std::string text;
    if (!toolfiles::ReadWholeFile(descriptionPath, text))
        return Fail(error, "cannot read " + descriptionPath);
    cBakeDescription description;
    const std::string base = std::filesystem::path(descriptionPath).parent_path().string();
    // A description named without a folder has an empty parent; "." keeps the joined path from
    // starting at the root.
    if (!ParseDescription(text, base.empty() ? "." : base, description, error))
        return false;
    for (const cFontRequest& request : description.fonts) {
        cBakedFont baked;
        if (!BakeFont(fontFolder + "/" + request.face, request.pixelSize, description.characters,
                      description.pageSize, request.name, baked, error))
            return false;
        // Fonts baked before a failing one stay in out, so its content counts only when the result
        // is true.
        out.emplace_back(request, std::move(baked));
    }
    return true;
}

bool WriteFonts(const std::string& descriptionPath, const std::string& fontFolder, const std::string& outputFolder,
                std::string* error, bool binary) {
    std::vector<std::pair<cFontRequest, cBakedFont>> fonts;
    // All fonts are baked before the first write, so a bad description or face leaves the output
    // folder as it was.
    if (!BakeDescribedFonts(descriptionPath, fontFolder, fonts, error))
        return false;
    const std::string folder = outputFolder + "/fonts";
    std::error_code ec;
    // The error code is not tested: if the folder is missing, the next write into it fails and
    // reports its path.
    std::filesystem::create_directories(folder, ec);

    cXmlDocument list("resources");
    for (const auto& [request, baked] : fonts) {
        // A page is white with the glyphs in its alpha: DXT3 keeps that alpha
        // in four bits at a quarter of the bytes, read as it is stored (no
        // decoding), which the first screens' start-up and the device's
        // texture memory both pay for. A page an older baker left as PNG
        // beside it would be a second texture of the same name.
        for (size_t i = 0; i < baked.pages.size(); ++i) {
            const std::string page = folder + "/" + baked.data.textureNames[i];
            const std::string dds = texfix::WriteDds(texfix::EncodeDxt(baked.pages[i], kPixelDXT3));
            if (!toolfiles::WriteFileReplacing(page + ".dds", dds))
                return Fail(error, "cannot write " + page + ".dds");
            std::filesystem::remove(page + ".png", ec);
        }
        if (binary) {
            cMemoryStream pack;
            const std::string path = folder + "/" + request.name + ".font";
            if (!WriteFontBinary(pack, baked.data) ||
                !toolfiles::WriteFileReplacing(path, std::string(reinterpret_cast<const char*>(pack.GetData()), pack.Size())))
                return Fail(error, "cannot write " + path);
        }
        cXmlNode* resource = list.GetRoot().AddChild("resource");
        resource->AddAttribute("name")->m_value = request.name;
        resource->AddAttribute("type")->m_value = "font";
        WriteFontXml(*resource, baked.data);
    }
    cMemoryStream bytes;
    if (!list.Save(bytes))
        return Fail(error, "cannot write the font list");
    const std::string listPath = folder + "/fonts.resource";
    // The list is written last, so a failure on a page or binary file leaves the previous list in
    // place.
    if (!toolfiles::WriteFileReplacing(listPath, std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.Size())))
        return Fail(error, "cannot write " + listPath);
    return true;
}

} // namespace fontbake
