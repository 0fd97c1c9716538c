// PNG files of every layout the format has (colour types, bit depths,
// interlacing, transparency and ancillary chunks), through libpng's full
// write interface: the simplified one writes 8-bit images only.
#include <png.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/texfix/TextureFixtures.h"

namespace texfix {

namespace {

// libpng's write callback: the I/O pointer is the string that WritePngLayout registered.
void Append(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// A string has nothing to flush, but a null callback would make libpng use its default one, which
// takes the I/O pointer for a FILE.
void Flush(png_structp) {}

uint8_t Channel(uint32_t argb, int shift) { return static_cast<uint8_t>(argb >> shift); }

// The samples of one pixel in the layout's channel order, 8 bits each.
std::vector<uint8_t> Samples(uint32_t argb, int colourType) {
    // The grey layouts take the red channel and do no weighting: 0x80FF2010 gives FF as grey and
    // FF 80 as grey with alpha.
    const uint8_t r = Channel(argb, 16), g = Channel(argb, 8), b = Channel(argb, 0), a = Channel(argb, 24);
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return {r};
    case PNG_COLOR_TYPE_GRAY_ALPHA: return {r, a};
    case PNG_COLOR_TYPE_RGB: return {r, g, b};
    default: return {r, g, b, a};
    }
}

// Appends samples of the bit depth, packed from the high bits down as PNG
// stores them (16-bit samples big-endian).
class cRowWriter {
public:
    // m_bits counts the bits used in the last byte of the row; 0 means the next sample opens a new
    // byte.
    explicit cRowWriter(int depth) : m_depth(depth) {}
    void Put(uint32_t value) {
        if (m_depth == 16) {
            m_row.push_back(static_cast<uint8_t>(value >> 8));
            m_row.push_back(static_cast<uint8_t>(value));
            return;
        }
        if (m_bits == 0)
            m_row.push_back(0);
        m_bits += m_depth;
        // At depth 2 the values 1, 2, 3 add 0x40, 0x20 and 0x0C, giving 0x6C. A value must fit the
        // depth, or it would run into the bits of its neighbours.
        m_row.back() |= static_cast<uint8_t>(value << (8 - m_bits));
        if (m_bits == 8)
            m_bits = 0;
    }
    // Times 257 repeats the byte, so 0xAB becomes 0xABAB and 255 reaches 65535. Below 8 bits the
    // top bits are kept: 200 at depth 2 becomes 3.
    void PutSample8(uint8_t sample) {
        Put(m_depth == 16 ? sample * 257u : static_cast<uint32_t>(sample >> (8 - m_depth)));
    }
    // Hands over the row and leaves the writer empty. Clearing m_bits makes the next row start on
    // a byte boundary, as PNG requires, even when the last byte was not full.
    std::vector<uint8_t> Take() {
        m_bits = 0;
        return std::move(m_row);
    }

private:
    int m_depth;
    int m_bits = 0;
    std::vector<uint8_t> m_row;
};

// colours and alphas run in parallel, and index maps an ARGB value to its place in both.
struct cPaletteOf {
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    std::map<uint32_t, uint32_t> index;
};

// Entries come in first-seen order. Alpha is part of the key, so two colours that differ only in
// alpha take two entries.
cPaletteOf MakePalette(const cImage& argb, int depth) {
    cPaletteOf palette;
    for (uint32_t y = 0; y < argb.height; ++y)
        for (uint32_t x = 0; x < argb.width; ++x) {
            const uint32_t c = argb.ArgbAt(x, y);
            if (palette.index.count(c))
                continue;
            // Tested before the entry is added: at depth 2 a fifth colour throws.
            if (palette.colours.size() == (1u << depth))
                throw std::runtime_error("too many colours for the palette's bit depth");
            palette.index[c] = static_cast<uint32_t>(palette.colours.size());
            palette.colours.push_back({Channel(c, 16), Channel(c, 8), Channel(c, 0)});
            palette.alphas.push_back(Channel(c, 24));
        }
    return palette;
}

std::vector<std::vector<uint8_t>> Rows(const cImage& argb, const PngLayout& layout, const cPaletteOf& palette) {
    std::vector<std::vector<uint8_t>> rows;
    cRowWriter writer(layout.bitDepth);
    for (uint32_t y = 0; y < argb.height; ++y) {
        for (uint32_t x = 0; x < argb.width; ++x) {
            const uint32_t c = argb.ArgbAt(x, y);
            // Palette indices are packed as they are; scaling them like samples would point at
            // other entries.
            if (layout.colourType == PNG_COLOR_TYPE_PALETTE)
                writer.Put(palette.index.at(c));
            else
                for (uint8_t sample : Samples(c, layout.colourType))
                    writer.PutSample8(sample);
        }
        rows.push_back(writer.Take());
    }
    return rows;
}

void SetTransparency(png_structp png, png_infop info, const cImage& argb, const PngLayout& layout,
                     const cPaletteOf& palette) {
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        // One alpha for each palette entry, in the palette's order.
        png_set_tRNS(png, info, palette.alphas.data(), static_cast<int>(palette.alphas.size()), nullptr);
        return;
    }
    // The first pixel's colour becomes the transparent one.
    const uint32_t c = argb.ArgbAt(0, 0);
    // The key has to be in the picture's own sample depth and made just as PutSample8 makes the
    // pixels, or no pixel would match it: 200 becomes 51400 at 16 bits and 12 at 4 bits.
    const int shift = layout.bitDepth >= 8 ? 0 : 8 - layout.bitDepth;
    const auto scale = [&](int channelShift) {
        const uint32_t v = Channel(c, channelShift);
        return static_cast<png_uint_16>(layout.bitDepth == 16 ? v * 257 : v >> shift);
    };
    png_color_16 key{};
    // Grey comes from red here as in Samples; libpng writes the fields that fit the colour type.
    key.gray = scale(16);
    key.red = scale(16);
    key.green = scale(8);
    key.blue = scale(0);
    png_set_tRNS(png, info, nullptr, 0, &key);
}

void SetAncillary(png_structp png, png_infop info) {
    png_set_gAMA(png, info, 1.0 / 2.2);
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
    // png_text takes pointers to non-const characters, hence arrays instead of literals.
    static char key[] = "Title";
    static char text[] = "Fixture";
    png_text entry{};
    entry.compression = PNG_TEXT_COMPRESSION_NONE;
    entry.key = key;
    entry.text = text;
    png_set_text(png, info, &entry, 1);
}

} // namespace

// Throws when the palette overflows or libpng reports an error; otherwise returns the whole file.
std::string WritePngLayout(const cImage& argb, const PngLayout& layout) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
        throw std::runtime_error("libpng cannot start a write");
    std::string out;
    const cPaletteOf palette =
        layout.colourType == PNG_COLOR_TYPE_PALETTE ? MakePalette(argb, layout.bitDepth) : cPaletteOf();
    std::vector<std::vector<uint8_t>> rows = Rows(argb, layout, palette);
    std::vector<png_bytep> rowPointers;
    // The pointers lead into rows, which must not change until the image is written.
    for (auto& row : rows)
        rowPointers.push_back(row.data());
    // libpng reports errors by jumping back here. The string, palette and rows are built above
    // this point, so the jump skips none of their destructors and the throw cleans them up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng refused the layout");
    }
    png_set_write_fn(png, &out, &Append, &Flush);
    // The header comes first, and palette, transparency and ancillary data must be set before
    // png_write_info, which writes them ahead of the pixels.
    png_set_IHDR(png, info, argb.width, argb.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (layout.unfiltered)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.colours.data(), static_cast<int>(palette.colours.size()));
    if (layout.transparency)
        SetTransparency(png, info, argb, layout, palette);
    if (layout.ancillary)
        SetAncillary(png, info);
    png_write_info(png, info);
    // Runs the Adam7 passes by itself when the layout is interlaced, which is why it needs the
    // rows all at once.
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string WriteContentPng(const cImage& argb) {
    PngLayout layout;
    layout.unfiltered = true;
    return WritePngLayout(argb, layout);
}

} // namespace texfix
