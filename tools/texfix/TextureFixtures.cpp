/*
 * Encodes pictures held in memory as PNG, TGA, BMP, DDS, JPEG, PVR and GIM files and returns them
 * as byte strings, and also makes the pictures to encode. Most writers read a pixel as one ARGB
 * word, then pack its channels and lay out the headers field by field in little-endian order.
 * Palette serves the indexed variants. For GIM, one of the Gim functions first makes a part, which
 * WriteGim nests into blocks; EncodeDxt supplies the compressed blocks for GimDxt. The functions
 * share no mutable state, and too many colours or a PNG error is thrown.
 */
#include "tools/texfix/TextureFixtures.h"

#include <png.h>

#include "engine/image/DxtCodec.h"
#include <stdio.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

namespace texfix {

namespace {

uint32_t Argb(const cImage& image, uint32_t x, uint32_t y) { return image.ArgbAt(x, y); }

// The cast drops the higher bits: 0x80FF2010 has A 80, R FF, G 20 and B 10.
uint8_t A(uint32_t c) { return static_cast<uint8_t>(c >> 24); }
uint8_t R(uint32_t c) { return static_cast<uint8_t>(c >> 16); }
uint8_t G(uint32_t c) { return static_cast<uint8_t>(c >> 8); }
uint8_t B(uint32_t c) { return static_cast<uint8_t>(c); }

// The distinct colours of a picture in first-seen order (at most 256).
std::vector<uint32_t> Palette(const cImage& argb, std::vector<uint8_t>& indices) {
    // indices receives one byte per pixel, row by row from the top: red, red, blue gives the
    // colours red and blue and the indices 0 0 1. Colours that differ only in alpha count as two.
    std::vector<uint32_t> colours;
    std::map<uint32_t, uint8_t> seen;
    indices.clear();
    for (uint32_t y = 0; y < argb.height; ++y) {
        for (uint32_t x = 0; x < argb.width; ++x) {
            const uint32_t c = Argb(argb, x, y);
            auto it = seen.find(c);
            if (it == seen.end()) {
                // Index 256 would wrap to 0 in a byte, so the 257th colour throws.
                if (colours.size() == 256)
                    throw std::runtime_error("more than 256 colours");
                it = seen.emplace(c, static_cast<uint8_t>(colours.size())).first;
                colours.push_back(c);
            }
            indices.push_back(it->second);
        }
    }
    return colours;
}

// Keeps the top five bits of each colour, with red highest. Alpha becomes one bit, set from 128
// up: opaque red gives 0xFC00 with alphaBit and 0x7C00 without.
uint16_t To555(uint32_t c, bool alphaBit) {
    return static_cast<uint16_t>((alphaBit && A(c) >= 128 ? 0x8000 : 0) | (R(c) >> 3) << 10 | (G(c) >> 3) << 5 |
                                 (B(c) >> 3));
}

} // namespace

void AppendLE16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

void AppendLE32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Red rises from left to right and green from top to bottom, so a flipped picture or swapped
// channels show up in the pixels; blue and alpha step by odd amounts and wrap, so neighbours
// differ.
cImage MakePattern(uint32_t w, uint32_t h, bool withAlpha) {
    cImage image;
    image.Allocate(w, h, kPixelA8R8G8B8);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = image.Row(y) + x * 4;
            // A pixel lies in memory as blue, green, red, alpha, so p[2] is red. Five pixels
            // across give 0, 63, 127, 191, 255; a width of 1 would divide by zero and gets 0.
            p[2] = static_cast<uint8_t>(w > 1 ? x * 255 / (w - 1) : 0);
            p[1] = static_cast<uint8_t>(h > 1 ? y * 255 / (h - 1) : 0);
            p[0] = static_cast<uint8_t>((x * 37 + y * 91) & 0xFF);
            p[3] = withAlpha ? static_cast<uint8_t>((x * 13 + y * 29 + 40) & 0xFF) : 255;
        }
    }
    return image;
}

cImage MakeSolid(uint32_t w, uint32_t h, uint32_t argb) {
    cImage image;
    image.Allocate(w, h, kPixelA8R8G8B8);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int i = 0; i < 4; ++i)
                image.Row(y)[x * 4 + i] = static_cast<uint8_t>(argb >> (8 * i));
    return image;
}

// kind 1 writes colour without alpha, 2 grey, 3 grey with alpha and 4 a palette; any other value
// writes full BGRA. The grey kinds take the red channel alone.
std::string WritePng(const cImage& argb, int kind) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = argb.width;
    image.height = argb.height;
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> colourMap;
    uint32_t channels = 4;
    switch (kind) {
    case 1: image.format = PNG_FORMAT_BGR; channels = 3; break;
    case 2: image.format = PNG_FORMAT_GRAY; channels = 1; break;
    case 3: image.format = PNG_FORMAT_GA; channels = 2; break;
    case 4: image.format = PNG_FORMAT_BGRA | PNG_FORMAT_FLAG_COLORMAP; channels = 1; break;
    default: image.format = PNG_FORMAT_BGRA; break;
    }
    if (kind == 4) {
        const std::vector<uint32_t> colours = Palette(argb, buffer);
        image.colormap_entries = static_cast<png_uint_32>(colours.size());
        // The map entries are BGRA bytes, as the format chosen for kind 4 says, so transparency
        // survives in the palette.
        for (uint32_t c : colours)
            for (int i = 0; i < 4; ++i)
                colourMap.push_back(static_cast<uint8_t>(c >> (8 * i)));
    } else {
        for (uint32_t y = 0; y < argb.height; ++y) {
            for (uint32_t x = 0; x < argb.width; ++x) {
                const uint32_t c = Argb(argb, x, y);
                if (kind == 1) {
                    buffer.push_back(B(c));
                    buffer.push_back(G(c));
                    buffer.push_back(R(c));
                } else if (kind == 2 || kind == 3) {
                    buffer.push_back(R(c));
                    if (kind == 3)
                        buffer.push_back(A(c));
                } else {
                    for (int i = 0; i < 4; ++i)
                        buffer.push_back(static_cast<uint8_t>(c >> (8 * i)));
                }
            }
        }
    }
    // The stride counts channel values: a row of 5 pixels is 15 for kind 1 and 5 for the one-byte
    // indices of kind 4.
    const png_int_32 stride = static_cast<png_int_32>(argb.width * channels);
    png_alloc_size_t size = 0;
    // With no memory given, libpng only works out the size needed; the second call writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer.data(), stride,
                                   colourMap.empty() ? nullptr : colourMap.data()))
        throw std::runtime_error(image.message);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer.data(), stride,
                                   colourMap.empty() ? nullptr : colourMap.data()))
        throw std::runtime_error(image.message);
    // The second call sets size to the bytes it really wrote, and the string is cut to that.
    out.resize(size);
    return out;
}

namespace {

// Writes the 18 bytes of a TGA header. The zero words are the first map entry and the x and y
// origin.
std::string TgaHeader(uint8_t type, uint8_t mapType, uint16_t mapLength, uint8_t mapBits, uint16_t w, uint16_t h,
                      uint8_t bits, uint8_t descriptor) {
    std::string s;
    s.push_back(0); // id length
    s.push_back(static_cast<char>(mapType));
    s.push_back(static_cast<char>(type));
    AppendLE16(s, 0);
    AppendLE16(s, mapLength);
    s.push_back(static_cast<char>(mapBits));
    AppendLE16(s, 0);
    AppendLE16(s, 0);
    AppendLE16(s, w);
    AppendLE16(s, h);
    s.push_back(static_cast<char>(bits));
    s.push_back(static_cast<char>(descriptor));
    return s;
}

// Gives 2, 3 or 4 bytes for 16, 24 or 32 bits, colours in the order blue, green, red.
std::string TgaPixel(uint32_t c, int bits) {
    std::string s;
    if (bits == 16) {
        AppendLE16(s, To555(c, true));
    } else {
        s.push_back(static_cast<char>(B(c)));
        s.push_back(static_cast<char>(G(c)));
        s.push_back(static_cast<char>(R(c)));
        if (bits == 32)
            s.push_back(static_cast<char>(A(c)));
    }
    return s;
}

} // namespace

// Type 2 is plain true colour and 10 its run-length form. The low bits of the descriptor give the
// number of alpha bits and 0x20 says the first row is the top one: 32 bits top-down gives 0x28.
std::string WriteTga(const cImage& argb, int bits, bool topDown, bool rle) {
    const uint8_t alphaBits = bits == 32 ? 8 : (bits == 16 ? 1 : 0);
    std::string s = TgaHeader(rle ? 10 : 2, 0, 0, 0, static_cast<uint16_t>(argb.width),
                              static_cast<uint16_t>(argb.height), static_cast<uint8_t>(bits),
                              static_cast<uint8_t>(alphaBits | (topDown ? 0x20 : 0)));
    for (uint32_t i = 0; i < argb.height; ++i) {
        // Bottom-up files start with the picture's last row.
        const uint32_t y = topDown ? i : argb.height - 1 - i;
        if (!rle) {
            for (uint32_t x = 0; x < argb.width; ++x)
                s += TgaPixel(Argb(argb, x, y), bits);
            continue;
        }
        uint32_t x = 0;
        while (x < argb.width) {
            uint32_t run = 1;
            // A packet holds at most 128 pixels and stays within its row. Whole ARGB values are
            // compared, so a change in alpha ends a run even when alpha is not written.
            while (x + run < argb.width && run < 128 && Argb(argb, x + run, y) == Argb(argb, x, y))
                ++run;
            if (run > 1) {
                // The high bit marks a run and the rest is its length less one: five equal pixels
                // give 0x84 and one pixel.
                s.push_back(static_cast<char>(0x80 | (run - 1)));
                s += TgaPixel(Argb(argb, x, y), bits);
                x += run;
                continue;
            }
            uint32_t raw = 1;
            // A raw packet stops before a pixel that equals its successor, so that a run can start
            // there: A B C C becomes 01 A B and then 81 C.
            while (x + raw < argb.width && raw < 128 &&
                   !(x + raw + 1 < argb.width && Argb(argb, x + raw, y) == Argb(argb, x + raw + 1, y)))
                ++raw;
            s.push_back(static_cast<char>(raw - 1));
            for (uint32_t i2 = 0; i2 < raw; ++i2)
                s += TgaPixel(Argb(argb, x + i2, y), bits);
            x += raw;
        }
    }
    return s;
}

// Type 1 with a 32-bit colour map and 8-bit indices. The rows are marked top-down because Palette
// lists the indices from the top.
std::string WriteTgaMapped(const cImage& argb) {
    std::vector<uint8_t> indices;
    const std::vector<uint32_t> colours = Palette(argb, indices);
    std::string s = TgaHeader(1, 1, static_cast<uint16_t>(colours.size()), 32, static_cast<uint16_t>(argb.width),
                              static_cast<uint16_t>(argb.height), 8, 8 | 0x20);
    for (uint32_t c : colours)
        s += TgaPixel(c, 32);
    for (uint8_t i : indices)
        s.push_back(static_cast<char>(i));
    return s;
}

namespace {

std::string BmpFile(const std::string& info, const std::string& table, const std::string& pixels) {
    std::string s = "BM";
    // The file header takes 14 bytes, so with a 40-byte info header the pixels start at 54, or at
    // 1078 behind a table of 256 colours.
    const uint32_t offset = static_cast<uint32_t>(14 + info.size() + table.size());
    AppendLE32(s, static_cast<uint32_t>(offset + pixels.size()));
    AppendLE32(s, 0);
    AppendLE32(s, offset);
    return s + info + table + pixels;
}

// Writes the 40 bytes that the header kinds share, whatever size says; a caller naming a larger
// size has to append the rest.
std::string BmpInfo(uint32_t size, int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t colours,
                    uint32_t imageSize) {
    std::string s;
    AppendLE32(s, size);
    AppendLE32(s, static_cast<uint32_t>(w));
    AppendLE32(s, static_cast<uint32_t>(h));
    AppendLE16(s, 1);
    AppendLE16(s, bits);
    AppendLE32(s, compression);
    AppendLE32(s, imageSize);
    AppendLE32(s, 2835);
    AppendLE32(s, 2835);
    AppendLE32(s, colours);
    AppendLE32(s, 0);
    return s;
}

} // namespace

std::string WriteBmp(const cImage& argb, int bits, bool topDown, bool withAlpha) {
    // BMP rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 15 bytes, stored as
    // 16.
    const uint32_t stride = (argb.width * bits / 8 + 3) & ~3u;
    std::string pixels;
    for (uint32_t i = 0; i < argb.height; ++i) {
        const uint32_t y = topDown ? i : argb.height - 1 - i;
        std::string row;
        for (uint32_t x = 0; x < argb.width; ++x) {
            const uint32_t c = Argb(argb, x, y);
            row.push_back(static_cast<char>(B(c)));
            row.push_back(static_cast<char>(G(c)));
            row.push_back(static_cast<char>(R(c)));
            if (bits == 32)
                row.push_back(static_cast<char>(A(c)));
        }
        row.resize(stride, '\0');
        pixels += row;
    }
    // A negative height is how BMP marks rows stored from the top down.
    const int32_t h = topDown ? -static_cast<int32_t>(argb.height) : static_cast<int32_t>(argb.height);
    std::string info;
    // Alpha needs the 108-byte header with compression 3, whose channel masks follow the common 40
    // bytes; the fields after the four masks stay zero. Without withAlpha, 32-bit pixels still
    // carry their alpha byte, but the header gives it no mask.
    if (bits == 32 && withAlpha) {
        info = BmpInfo(108, static_cast<int32_t>(argb.width), h, 32, 3, 0, static_cast<uint32_t>(pixels.size()));
        AppendLE32(info, 0x00FF0000);
        AppendLE32(info, 0x0000FF00);
        AppendLE32(info, 0x000000FF);
        AppendLE32(info, 0xFF000000);
        info.resize(108, '\0');
    } else {
        info = BmpInfo(40, static_cast<int32_t>(argb.width), h, static_cast<uint16_t>(bits), 0, 0,
                       static_cast<uint32_t>(pixels.size()));
    }
    return BmpFile(info, std::string(), pixels);
}

// Writes 8-bit indices behind a colour table, plain or run-length coded. The fourth byte of a
// table entry is reserved and zero, so alpha is lost.
std::string WriteBmpIndexed(const cImage& argb, bool rle) {
    std::vector<uint8_t> indices;
    const std::vector<uint32_t> colours = Palette(argb, indices);
    std::string table;
    for (uint32_t c : colours) {
        table.push_back(static_cast<char>(B(c)));
        table.push_back(static_cast<char>(G(c)));
        table.push_back(static_cast<char>(R(c)));
        table.push_back(0);
    }
    const uint32_t w = argb.width;
    std::string pixels;
    for (uint32_t i = 0; i < argb.height; ++i) {
        // The height is written as positive, so the rows must go from the bottom up.
        const uint32_t y = argb.height - 1 - i;
        const uint8_t* row = indices.data() + static_cast<size_t>(y) * w;
        if (!rle) {
            std::string r(reinterpret_cast<const char*>(row), w);
            r.resize((w + 3) & ~3u, '\0');
            pixels += r;
            continue;
        }
        uint32_t x = 0;
        while (x < w) {
            uint32_t run = 1;
            // The count has to fit one byte, hence 255; 7 7 7 becomes 03 07.
            while (x + run < w && run < 255 && row[x + run] == row[x])
                ++run;
            if (run > 1) {
                pixels.push_back(static_cast<char>(run));
                pixels.push_back(static_cast<char>(row[x]));
                x += run;
                continue;
            }
            uint32_t raw = 1;
            while (x + raw < w && raw < 255 && !(x + raw + 1 < w && row[x + raw] == row[x + raw + 1]))
                ++raw;
            // A zero byte followed by 0, 1 or 2 is an escape code in this format, so a literal
            // stretch needs at least three pixels; one or two are written as runs of length 1.
            if (raw < 3) {
                for (uint32_t k = 0; k < raw; ++k) {
                    pixels.push_back(1);
                    pixels.push_back(static_cast<char>(row[x + k]));
                }
            } else {
                pixels.push_back(0);
                pixels.push_back(static_cast<char>(raw));
                pixels.append(reinterpret_cast<const char*>(row + x), raw);
                // Literal stretches are padded to an even length: a b c becomes 00 03 a b c 00.
                if (raw & 1)
                    pixels.push_back(0);
            }
            x += raw;
        }
        pixels.push_back(0);
        pixels.push_back(0); // end of line
    }
    if (rle) {
        pixels.push_back(0);
        pixels.push_back(1); // end of bitmap
    }
    const std::string info = BmpInfo(40, static_cast<int32_t>(w), static_cast<int32_t>(argb.height), 8, rle ? 1 : 0,
                                     static_cast<uint32_t>(colours.size()), static_cast<uint32_t>(pixels.size()));
    return BmpFile(info, table, pixels);
}

// Writes the magic and the 124-byte header, 128 bytes in all, before the pixels. The field
// positions are fixed, and WriteDds patches two of them afterwards.
std::string WriteDdsMasks(uint32_t width, uint32_t height, uint32_t flags, uint32_t bits, uint32_t r, uint32_t g,
                          uint32_t b, uint32_t a, const std::string& pixels) {
    std::string s = "DDS ";
    AppendLE32(s, 124);
    // Marks caps, height, width, pixel format and pitch as the valid fields.
    AppendLE32(s, 0x1 | 0x2 | 0x4 | 0x1000 | 0x8);
    AppendLE32(s, height);
    AppendLE32(s, width);
    AppendLE32(s, width * bits / 8);
    AppendLE32(s, 0); // depth
    AppendLE32(s, 1); // mip levels
    s.append(44, '\0');
    AppendLE32(s, 32);
    AppendLE32(s, flags);
    AppendLE32(s, 0); // FourCC
    AppendLE32(s, bits);
    AppendLE32(s, r);
    AppendLE32(s, g);
    AppendLE32(s, b);
    AppendLE32(s, a);
    AppendLE32(s, 0x1000); // caps
    s.append(16, '\0');
    return s + pixels;
}

// The pixel bytes go out just as the image stores them; the masks tell a reader where the channels
// lie. Flags 0x40 stands for plain colour, 0x41 for colour with alpha and 0x4 for a FourCC.
std::string WriteDds(const cImage& image) {
    const std::string pixels(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size());
    switch (image.format) {
    case kPixelA8R8G8B8:
        return WriteDdsMasks(image.width, image.height, 0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, pixels);
    case kPixelX8R8G8B8:
        return WriteDdsMasks(image.width, image.height, 0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0, pixels);
    case kPixelR8G8B8:
        return WriteDdsMasks(image.width, image.height, 0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, pixels);
    case kPixelR5G6B5:
        return WriteDdsMasks(image.width, image.height, 0x40, 16, 0xF800, 0x7E0, 0x1F, 0, pixels);
    case kPixelA1R5G5B5:
        return WriteDdsMasks(image.width, image.height, 0x41, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, pixels);
    case kPixelA4R4G4B4:
        return WriteDdsMasks(image.width, image.height, 0x41, 16, 0xF00, 0xF0, 0xF, 0xF000, pixels);
    default:
        break;
    }
    // A format that is neither handled above nor DXT1 or DXT3 is labelled DXT5.
    const char* fourCC = image.format == kPixelDXT1 ? "DXT1" : image.format == kPixelDXT3 ? "DXT3" : "DXT5";
    std::string s = WriteDdsMasks(image.width, image.height, 0x4, 0, 0, 0, 0, 0, pixels);
    // Byte 84 is the FourCC: the 4 magic bytes, 72 up to the pixel format, then its size and
    // flags.
    std::memcpy(&s[84], fourCC, 4);
    // Block formats give the level's size instead of a pitch.
    std::string linear;
    AppendLE32(linear, static_cast<uint32_t>(image.pixels.size()));
    std::memcpy(&s[20], linear.data(), 4);
    return s;
}

std::string WriteJpeg(const cImage& argb, bool grey, int quality) {
    JpegLayout layout;
    layout.grey = grey;
    layout.quality = quality;
    return WriteJpegLayout(argb, layout);
}

namespace {

// One row of the image as the encoder takes it: the red channel as grey,
// CMYK as inverted colours with no black, else BGRA as stored.
JSAMPROW JpegRow(const cImage& argb, uint32_t y, const JpegLayout& layout, std::vector<uint8_t>& row) {
    // The result points either into the picture or into row, whose contents the next call
    // replaces, so a line must be written before the next one is fetched. If both grey and cmyk
    // are set, grey wins.
    const uint8_t* src = argb.Row(y);
    if (!layout.grey && !layout.cmyk)
        return const_cast<JSAMPROW>(src);
    row.clear();
    for (uint32_t x = 0; x < argb.width; ++x) {
        const uint8_t* p = src + x * 4;
        if (layout.grey) {
            row.push_back(p[2]);
        } else {
            // Opaque red becomes 0, 255, 255, 0.
            for (uint8_t v : {p[2], p[1], p[0]})
                row.push_back(static_cast<uint8_t>(255 - v));
            row.push_back(0);
        }
    }
    return row.data();
}

} // namespace

std::string WriteJpegLayout(const cImage& argb, const JpegLayout& layout) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Starting from a null buffer makes libjpeg allocate the memory itself; it belongs to this
    // function and is freed at the end.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = argb.width;
    cinfo.image_height = argb.height;
    cinfo.input_components = layout.grey ? 1 : 4;
    // BGRA input is a libjpeg-turbo extension that takes the stored rows without conversion and
    // ignores alpha.
    cinfo.in_color_space = layout.grey ? JCS_GRAYSCALE : layout.cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    // The defaults depend on the input colour space, so that is set before. Quality, sampling and
    // progression come after, as this call would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, layout.quality, TRUE);
    // Factors of 1 for each component keep the colour at full resolution. A grey picture has a
    // single component and needs no change.
    if (!layout.grey && !layout.subsampled)
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    if (layout.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.restart_in_rows = layout.restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row;
    // jpeg_write_scanlines moves next_scanline on, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW line = JpegRow(argb, cinfo.next_scanline, layout, row);
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    // buffer and size are final only after this call, so the copy into out follows it.
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}

// Two lengths, each followed by its data: pictures of 100 and 50 bytes give 158 bytes. An empty
// alpha part still writes its length, 0.
std::string WriteJimg(const std::string& colourJpeg, const std::string& alphaJpeg) {
    std::string s;
    AppendLE32(s, static_cast<uint32_t>(colourJpeg.size()));
    s += colourJpeg;
    AppendLE32(s, static_cast<uint32_t>(alphaJpeg.size()));
    return s + alphaJpeg;
}

std::string WriteAimg(const std::string& colour, const std::string& alpha) {
    std::string s;
    AppendLE32(s, static_cast<uint32_t>(colour.size()));
    s += colour;
    AppendLE32(s, static_cast<uint32_t>(alpha.size()));
    return s + alpha;
}

std::string WritePvr(uint32_t pixelType, uint32_t width, uint32_t height, const std::string& pixels,
                     uint32_t alphaMask, uint32_t headerSize, uint32_t extraFlags) {
    std::string s;
    // Eleven 32-bit fields and the "PVR!" mark make 48 bytes. Height comes before width.
    AppendLE32(s, headerSize);
    AppendLE32(s, height);
    AppendLE32(s, width);
    AppendLE32(s, 0); // mip maps
    AppendLE32(s, pixelType | extraFlags);
    AppendLE32(s, static_cast<uint32_t>(pixels.size()));
    AppendLE32(s, 32);
    AppendLE32(s, 0);
    AppendLE32(s, 0);
    AppendLE32(s, 0);
    AppendLE32(s, alphaMask);
    s += "PVR!";
    if (headerSize >= 52)
        AppendLE32(s, 1);
    // Brings the header to exactly headerSize, padding with zeros or cutting, so the pixels start
    // where its first field says.
    s.resize(headerSize, '\0');
    return s + pixels;
}

// Packs with red in the highest bits, unlike GimDirect. Opaque red is 0xF00F for type 0x10, 0xF801
// for 0x11 and 0xF800 for 0x13; the remaining types write whole bytes, red first.
std::string PvrPixels(const cImage& argb, uint32_t pixelType) {
    std::string s;
    for (uint32_t y = 0; y < argb.height; ++y) {
        for (uint32_t x = 0; x < argb.width; ++x) {
            const uint32_t c = Argb(argb, x, y);
            switch (pixelType) {
            case 0x10:
                AppendLE16(s, static_cast<uint16_t>((R(c) >> 4) << 12 | (G(c) >> 4) << 8 | (B(c) >> 4) << 4 | (A(c) >> 4)));
                break;
            case 0x11:
                AppendLE16(s, static_cast<uint16_t>((R(c) >> 3) << 11 | (G(c) >> 3) << 6 | (B(c) >> 3) << 1 |
                                                    (A(c) >= 128 ? 1 : 0)));
                break;
            case 0x13:
                AppendLE16(s, static_cast<uint16_t>((R(c) >> 3) << 11 | (G(c) >> 2) << 5 | (B(c) >> 3)));
                break;
            case 0x15:
                s.push_back(static_cast<char>(R(c)));
                s.push_back(static_cast<char>(G(c)));
                s.push_back(static_cast<char>(B(c)));
                break;
            default:
                s.push_back(static_cast<char>(R(c)));
                s.push_back(static_cast<char>(G(c)));
                s.push_back(static_cast<char>(B(c)));
                s.push_back(static_cast<char>(A(c)));
                break;
            }
        }
    }
    return s;
}

// Takes 5-bit colours and a 4-bit alpha. Full alpha sets the top bit and keeps five bits a colour;
// below that, alpha has three bits and the colours four. The low colour gives up its lowest blue
// bit, where the block keeps its mode: red 31, green 0, blue 31 is 0xFC1F as high and 0xFC1E as
// low, and with alpha 8 it is 0x4F0F and 0x4F0E.
uint16_t PvrtcColour(int r5, int g5, int b5, int alpha4, bool low) {
    if (alpha4 >= 15)
        return static_cast<uint16_t>(0x8000 | r5 << 10 | g5 << 5 | (low ? (b5 & 0x1E) : b5));
    const int blue = low ? ((b5 >> 2) << 1) : (b5 >> 1);
    return static_cast<uint16_t>((alpha4 >> 1) << 12 | (r5 >> 1) << 8 | (g5 >> 1) << 4 | blue);
}

// Eight bytes: the modulation word, then the two colours with the high one in the upper half. Bit
// 0 of the low colour is cleared and replaced by the mode bit.
std::string PvrtcBlock(uint32_t modulation, uint16_t low, uint16_t high, bool modeBit) {
    std::string s;
    AppendLE32(s, modulation);
    AppendLE32(s, static_cast<uint32_t>(high) << 16 | (low & 0xFFFEu) | (modeBit ? 1u : 0u));
    return s;
}

// Expects across * down blocks of 8 bytes, row by row, and puts each at its Morton position.
std::string PvrtcLevel(const std::vector<std::string>& blocks, uint32_t across, uint32_t down) {
    // Morton order: row bit, then column bit, for as many bits as the
    // smaller count needs; the larger count's remaining bits on top.
    std::string out(static_cast<size_t>(across) * down * 8, '\0');
    const uint32_t smaller = std::min(across, down);
    int pairs = 0;
    while ((1u << pairs) < smaller)
        ++pairs;
    for (uint32_t y = 0; y < down; ++y) {
        for (uint32_t x = 0; x < across; ++x) {
            uint32_t index = 0;
            for (int i = 0; i < pairs; ++i)
                index |= ((y >> i) & 1u) << (2 * i) | ((x >> i) & 1u) << (2 * i + 1);
            // With 4 across and 2 down, one bit pair is interleaved: column 3, row 1 gives 3 from
            // the pair and 4 from the column's upper bit, so position 7.
            index |= ((across > down ? x : y) >> pairs) << (2 * pairs);
            // Counts that are no powers of two leave gaps and reach past the end: in a 3 x 3 level
            // the last block lands at position 12. The gaps stay zero.
            if ((index + 1) * 8 > out.size())
                out.resize((index + 1) * 8, '\0');
            out.replace(index * 8, 8, blocks[y * across + x]);
        }
    }
    return out;
}

namespace {

// Offsets count from the block's own start, so a finished block can be nested in another
// unchanged. The first offset passes the children too and leads to the next sibling: 8 bytes of
// data without children give 24, 24 and 16.
std::string GimBlock(uint16_t type, const std::string& data, const std::string& children) {
    std::string s;
    AppendLE16(s, type);
    AppendLE16(s, 0);
    const uint32_t total = static_cast<uint32_t>(16 + data.size() + children.size());
    AppendLE32(s, total);                                       // next
    AppendLE32(s, static_cast<uint32_t>(16 + data.size()));     // first child
    AppendLE32(s, 16);                                          // data
    return s + data + children;
}

std::string GimImageData(const GimPart& part) {
    static const uint16_t bitsOf[] = {16, 16, 16, 32, 4, 8, 16, 32, 4, 8, 8};
    // Formats from 8 up are already compressed blocks and go in as they are, with neither padding
    // nor swizzling.
    const bool dxt = part.format >= 8;
    std::string pixels;
    if (dxt) {
        pixels = part.pixels;
    } else {
        // Rows are padded to 16 bytes and the height to 8 rows, so that the data divides into
        // whole swizzle blocks: rows of 20 bytes and a height of 5 take 32 x 8 bytes.
        const uint32_t rowBytes = (part.rowBytes + 15) & ~15u;
        const uint32_t rows = (part.height + 7u) & ~7u;
        std::string linear(static_cast<size_t>(rowBytes) * rows, '\0');
        for (uint32_t y = 0; y < part.height; ++y)
            linear.replace(static_cast<size_t>(y) * rowBytes, part.rowBytes, part.pixels, static_cast<size_t>(y) * part.rowBytes,
                           part.rowBytes);
        if (!part.swizzle) {
            pixels = linear;
        } else {
            pixels.assign(linear.size(), '\0');
            for (uint32_t y = 0; y < rows; ++y)
                for (uint32_t x = 0; x < rowBytes; ++x)
                    pixels[(y / 8) * 8 * rowBytes + (x / 16) * 128 + (y % 8) * 16 + x % 16] =
                        linear[static_cast<size_t>(y) * rowBytes + x];
        }
    }
    std::string s;
    AppendLE16(s, 48);
    AppendLE16(s, 0);
    AppendLE16(s, part.format);
    AppendLE16(s, part.swizzle ? 1 : 0);
    AppendLE16(s, part.width);
    AppendLE16(s, part.height);
    AppendLE16(s, bitsOf[part.format]);
    AppendLE16(s, 16);
    AppendLE16(s, 8);
    AppendLE16(s, 2);
    AppendLE16(s, 0);
    AppendLE16(s, 0);
    AppendLE32(s, 48);                                      // level/frame offsets
    AppendLE32(s, 64);                                      // pixels
    AppendLE32(s, static_cast<uint32_t>(64 + pixels.size())); // total
    AppendLE32(s, 0);
    AppendLE16(s, 1); // levels halve
    AppendLE16(s, 1); // one level
    AppendLE16(s, 3);
    AppendLE16(s, 1); // one frame
    AppendLE32(s, 64);
    // The fields above end at byte 52; zeros fill up to 64, where the header says the pixels
    // start.
    s.resize(64, '\0');
    return s + pixels;
}

} // namespace

// Blocks are built from the inside out, because an outer one stores the size of what it holds: the
// root (2) holds the picture (3), which holds the image (4) and, unless palette is null, the
// palette (5).
std::string WriteGim(const GimPart& image, const GimPart* palette) {
    std::string pictureChildren = GimBlock(4, GimImageData(image), std::string());
    if (palette)
        pictureChildren += GimBlock(5, GimImageData(*palette), std::string());
    // A block of a type the reader skips, before the picture, so the walk
    // over siblings is exercised.
    const std::string info = GimBlock(0xFF, std::string("fixture\0", 8), std::string());
    const std::string root = GimBlock(2, std::string(), info + GimBlock(3, std::string(), pictureChildren));
    // The explicit length keeps the zero at the end of the mark; four more zeros complete the
    // 16-byte file header.
    std::string s("MIG.00.1PSP\0", 12);
    s.append(4, '\0');
    return s + root;
}

// Makes an uncompressed part in format 0 to 3, with red in the lowest bits: opaque red is 0x001F
// in format 0, 0x801F in 1 and 0xF00F in 2. rowBytes is the bare row; GimImageData adds the
// padding.
GimPart GimDirect(const cImage& argb, uint16_t format, bool swizzle) {
    GimPart part;
    part.format = format;
    part.width = static_cast<uint16_t>(argb.width);
    part.height = static_cast<uint16_t>(argb.height);
    part.swizzle = swizzle;
    part.rowBytes = argb.width * (format == 3 ? 4 : 2);
    for (uint32_t y = 0; y < argb.height; ++y) {
        for (uint32_t x = 0; x < argb.width; ++x) {
            const uint32_t c = Argb(argb, x, y);
            switch (format) {
            case 0:
                AppendLE16(part.pixels, static_cast<uint16_t>((R(c) >> 3) | (G(c) >> 2) << 5 | (B(c) >> 3) << 11));
                break;
            case 1:
                AppendLE16(part.pixels, static_cast<uint16_t>((R(c) >> 3) | (G(c) >> 3) << 5 | (B(c) >> 3) << 10 |
                                                              (A(c) >= 128 ? 0x8000 : 0)));
                break;
            case 2:
                AppendLE16(part.pixels, static_cast<uint16_t>((R(c) >> 4) | (G(c) >> 4) << 4 | (B(c) >> 4) << 8 |
                                                              (A(c) >> 4) << 12));
                break;
            default:
                part.pixels.push_back(static_cast<char>(R(c)));
                part.pixels.push_back(static_cast<char>(G(c)));
                part.pixels.push_back(static_cast<char>(B(c)));
                part.pixels.push_back(static_cast<char>(A(c)));
                break;
            }
        }
    }
    return part;
}

// Encodes as DXT3 first and reuses its colour half, the last 8 bytes of a block. DXT1 consists of
// that half alone, while DXT5 gets a new alpha half in front.
cImage EncodeDxt(const cImage& argb, int format) {
    cImage dxt3;
    EncodeDxt3Image(argb, dxt3);
    if (format == kPixelDXT3)
        return dxt3;
    cImage out;
    out.Allocate(argb.width, argb.height, format);
    const uint32_t blocksX = (argb.width + 3) / 4, blocksY = (argb.height + 3) / 4;
    for (uint32_t by = 0; by < blocksY; ++by) {
        for (uint32_t bx = 0; bx < blocksX; ++bx) {
            const uint8_t* src = dxt3.Row(by) + bx * 16;
            if (format == kPixelDXT1) {
                std::memcpy(out.Row(by) + bx * 8, src + 8, 8);
                continue;
            }
            uint8_t* dst = out.Row(by) + bx * 16;
            std::memcpy(dst + 8, src + 8, 8);
            uint8_t alpha[16];
            uint8_t lo = 255, hi = 0;
            for (uint32_t i = 0; i < 16; ++i) {
                // Blocks at the right and bottom edge may reach past the picture; clamping repeats
                // its last column and row there.
                const uint32_t x = std::min(bx * 4 + i % 4, argb.width - 1), y = std::min(by * 4 + i / 4, argb.height - 1);
                alpha[i] = A(Argb(argb, x, y));
                lo = std::min(lo, alpha[i]);
                hi = std::max(hi, alpha[i]);
            }
            // Eight-value mode: a0 > a1 (equal end points use index 0 only).
            dst[0] = hi;
            dst[1] = lo;
            uint8_t values[8] = {hi, lo};
            for (int i = 1; i < 7; ++i)
                values[i + 1] = static_cast<uint8_t>(((7 - i) * hi + i * lo + 3) / 7);
            uint64_t bits = 0;
            for (int i = 0; i < 16; ++i) {
                int best = 0;
                // A tie keeps the lower index, as only a closer value replaces the best one.
                for (int k = 1; k < (hi > lo ? 8 : 1); ++k)
                    if (std::abs(values[k] - alpha[i]) < std::abs(values[best] - alpha[i]))
                        best = k;
                // Sixteen indices of three bits fill 48 bits, the first pixel lowest; they go out
                // as six bytes behind the two end points.
                bits |= static_cast<uint64_t>(best) << (3 * i);
            }
            for (int i = 0; i < 6; ++i)
                dst[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
        }
    }
    return out;
}

// Takes format 8, 9 or 10 for DXT1, DXT3 or DXT5 and reorders the blocks of EncodeDxt: the colour
// indices come first, then the two colours, then the alpha half.
GimPart GimDxt(const cImage& argb, uint16_t format) {
    const int pixelFormat = format == 8 ? kPixelDXT1 : format == 9 ? kPixelDXT3 : kPixelDXT5;
    const cImage dxt = EncodeDxt(argb, pixelFormat);
    GimPart part;
    part.format = format;
    part.width = static_cast<uint16_t>(argb.width);
    part.height = static_cast<uint16_t>(argb.height);
    const uint32_t blockBytes = format == 8 ? 8 : 16;
    const uint32_t blocksX = (argb.width + 3) / 4, blocksY = (argb.height + 3) / 4;
    part.rowBytes = blocksX * blockBytes;
    for (uint32_t by = 0; by < blocksY; ++by) {
        for (uint32_t bx = 0; bx < blocksX; ++bx) {
            const uint8_t* b = dxt.Row(by) + bx * blockBytes;
            const uint8_t* colour = format == 8 ? b : b + 8;
            part.pixels.append(reinterpret_cast<const char*>(colour + 4), 4); // indices
            part.pixels.append(reinterpret_cast<const char*>(colour), 4);     // colour 0, colour 1
            if (format == 9)
                part.pixels.append(reinterpret_cast<const char*>(b), 8);
            else if (format == 10) {
                // The alpha half is turned round as well, with the six index bytes before the two
                // end points.
                part.pixels.append(reinterpret_cast<const char*>(b + 2), 6);
                part.pixels.append(reinterpret_cast<const char*>(b), 2);
            }
        }
    }
    return part;
}

// Returns the index picture and replaces palette with a part one row high in format 3; WriteGim
// needs both. Formats 4 to 7 use 4, 8, 16 and 32 bits per index.
GimPart GimIndexed(const cImage& argb, uint16_t format, GimPart& palette) {
    std::vector<uint8_t> indices;
    const std::vector<uint32_t> colours = Palette(argb, indices);
    cImage paletteImage;
    paletteImage.Allocate(static_cast<uint32_t>(colours.size()), 1, kPixelA8R8G8B8);
    for (size_t i = 0; i < colours.size(); ++i)
        for (int k = 0; k < 4; ++k)
            paletteImage.Row(0)[i * 4 + k] = static_cast<uint8_t>(colours[i] >> (8 * k));
    palette = GimDirect(paletteImage, 3);

    GimPart part;
    part.format = format;
    part.width = static_cast<uint16_t>(argb.width);
    part.height = static_cast<uint16_t>(argb.height);
    static const uint32_t bitsOf[] = {4, 8, 16, 32};
    // Rounded up to whole bytes: 5 pixels of 4 bits take 3.
    part.rowBytes = (argb.width * bitsOf[format - 4] + 7) / 8;
    for (uint32_t y = 0; y < argb.height; ++y) {
        std::string row(part.rowBytes, '\0');
        for (uint32_t x = 0; x < argb.width; ++x) {
            const uint8_t i = indices[y * argb.width + x];
            switch (format) {
            // The even pixel takes the low half of the byte: indices 1 and 2 give 0x21. An index
            // must stay below 16 here, so the picture may have at most 16 colours.
            case 4: row[x / 2] = static_cast<char>(row[x / 2] | (x & 1 ? i << 4 : i)); break;
            case 5: row[x] = static_cast<char>(i); break;
            // An index fits one byte, so only the lowest byte of the wider little-endian entries
            // is set; the rest stay zero from the row's start value.
            case 6: row[x * 2] = static_cast<char>(i); break;
            default: row[x * 4] = static_cast<char>(i); break;
            }
        }
        part.pixels += row;
    }
    return part;
}

} // namespace texfix
