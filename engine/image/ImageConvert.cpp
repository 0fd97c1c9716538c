/*
 * Converts images between engine formats with A8R8G8B8 as the hub: ConvertImage takes one step
 * when either side already has that format and otherwise goes through a temporary image. The two
 * image-level helpers hand block formats to the DXT codec and walk plain formats pixel by pixel
 * through ToArgb and FromArgb. Padding and alpha merging work on the stored bytes directly.
 * ConvertImage and PadImage empty out before they read a source they copy from, so source and out
 * must be different objects.
 */
#include "engine/image/ImageConvert.h"

#include <algorithm>
#include <utility>
#include <cstring>

#include "engine/image/DxtCodec.h"

namespace {

// Scales a channel of that many bits to 0..255, rounding to nearest through the added max / 2.
// With 5 bits, 16 gives (4080 + 15) / 31 = 132, and the top value 31 gives exactly 255.
uint32_t Widen(uint32_t v, int bits) {
    const uint32_t max = (1u << bits) - 1;
    return (v * 255 + max / 2) / max;
}

// Undoes Widen, also rounding to nearest: 132 to 5 bits is (4092 + 127) / 255 = 16, so a channel
// that was widened comes back unchanged.
uint32_t Narrow(uint32_t v, int bits) {
    const uint32_t max = (1u << bits) - 1;
    return (v * max + 127) / 255;
}

// One stored pixel of an uncompressed engine format as 0xAARRGGBB.
uint32_t ToArgb(int format, const uint8_t* p) {
    switch (format) {
    case kPixelR8G8B8:
        return 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    case kPixelX8R8G8B8:
        return 0xFF000000u | (ReadLE32(p) & 0x00FFFFFFu);
    case kPixelR5G6B5: {
        const uint32_t w = ReadLE16(p);
        return 0xFF000000u | Widen(w >> 11, 5) << 16 | Widen((w >> 5) & 0x3F, 6) << 8 | Widen(w & 0x1F, 5);
    }
    case kPixelA1R5G5B5: {
        const uint32_t w = ReadLE16(p);
        return ((w & 0x8000) ? 0xFF000000u : 0) | Widen((w >> 10) & 0x1F, 5) << 16 | Widen((w >> 5) & 0x1F, 5) << 8 |
               Widen(w & 0x1F, 5);
    }
    case kPixelA4R4G4B4: {
        const uint32_t w = ReadLE16(p);
        return Widen(w >> 12, 4) << 24 | Widen((w >> 8) & 0xF, 4) << 16 | Widen((w >> 4) & 0xF, 4) << 8 |
               Widen(w & 0xF, 4);
    }
    // A8R8G8B8 needs no change. Any other format would also be read as four bytes here, so callers
    // must check IsPlainFormat first.
    default:
        return ReadLE32(p);
    }
}

void FromArgb(int format, uint32_t argb, uint8_t* p) {
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    uint32_t w;
    switch (format) {
    case kPixelR8G8B8:
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
        return;
    case kPixelX8R8G8B8:
        argb |= 0xFF000000u;
        break;
    case kPixelR5G6B5:
        w = Narrow(r, 5) << 11 | Narrow(g, 6) << 5 | Narrow(b, 5);
        p[0] = static_cast<uint8_t>(w);
        p[1] = static_cast<uint8_t>(w >> 8);
        return;
    case kPixelA1R5G5B5:
        // One bit of alpha is left, split at the middle: 127 becomes transparent, 128 opaque.
        w = (a >= 128 ? 0x8000u : 0) | Narrow(r, 5) << 10 | Narrow(g, 5) << 5 | Narrow(b, 5);
        p[0] = static_cast<uint8_t>(w);
        p[1] = static_cast<uint8_t>(w >> 8);
        return;
    case kPixelA4R4G4B4:
        w = Narrow(a, 4) << 12 | Narrow(r, 4) << 8 | Narrow(g, 4) << 4 | Narrow(b, 4);
        p[0] = static_cast<uint8_t>(w);
        p[1] = static_cast<uint8_t>(w >> 8);
        return;
    default:
        break;
    }
    // Low byte first gives B, G, R, A in memory whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(argb >> (8 * i));
}

// The formats ToArgb and FromArgb handle. V8U8 and YUY2 have a stored size too but must stay out,
// as their two-byte pixels would be taken for four-byte ones.
bool IsPlainFormat(int format) {
    return format == kPixelR8G8B8 || format == kPixelA8R8G8B8 || format == kPixelX8R8G8B8 ||
           format == kPixelR5G6B5 || format == kPixelA1R5G5B5 || format == kPixelA4R4G4B4;
}

bool ToArgbImage(const cImage& source, cImage& out) {
    if (IsBlockPixelFormat(source.format))
        return DecodeDxtImage(source, out);
    if (!IsPlainFormat(source.format) || !out.Allocate(source.width, source.height, kPixelA8R8G8B8))
        return false;
    const uint32_t bytes = PixelFormatStoredBytes(source.format);
    for (uint32_t y = 0; y < source.height; ++y) {
        const uint8_t* s = source.Row(y);
        uint8_t* d = out.Row(y);
        for (uint32_t x = 0; x < source.width; ++x, s += bytes, d += 4)
            FromArgb(kPixelA8R8G8B8, ToArgb(source.format, s), d);
    }
    return true;
}

// The source must be A8R8G8B8: the loop reads four bytes per pixel without looking at its format.
// DXT3 is the one block format accepted as a target.
bool FromArgbImage(const cImage& source, int target, cImage& out) {
    if (target == kPixelDXT3)
        return EncodeDxt3Image(source, out);
    if (!IsPlainFormat(target) || !out.Allocate(source.width, source.height, target))
        return false;
    const uint32_t bytes = PixelFormatStoredBytes(target);
    for (uint32_t y = 0; y < source.height; ++y) {
        const uint8_t* s = source.Row(y);
        uint8_t* d = out.Row(y);
        for (uint32_t x = 0; x < source.width; ++x, s += 4, d += bytes)
            FromArgb(target, ReadLE32(s), d);
    }
    return true;
}

} // namespace

bool ConvertImage(const cImage& source, int targetFormat, cImage& out) {
    out.Clear();
    if (source.IsEmpty())
        return false;
    // Checked before any conversion, so formats that cannot be converted, such as PVRTC, can still
    // be copied.
    if (source.format == targetFormat) {
        out = source;
        return true;
    }
    bool ok;
    if (source.format == kPixelA8R8G8B8) {
        ok = FromArgbImage(source, targetFormat, out);
    } else if (targetFormat == kPixelA8R8G8B8) {
        ok = ToArgbImage(source, out);
    } else {
        cImage argb;
        ok = ToArgbImage(source, argb) && FromArgbImage(argb, targetFormat, out);
    }
    if (!ok)
        out.Clear();
    return ok;
}

bool ConvertImage(cImage&& source, int targetFormat, cImage& out) {
    if (source.IsEmpty() || source.format != targetFormat)
        return ConvertImage(static_cast<const cImage&>(source), targetFormat, out);
    out = std::move(source);
    // Moving takes the pixels but leaves the size and format fields set; clearing makes the source
    // a consistent empty image.
    source.Clear();
    return true;
}

bool PadImage(const cImage& source, uint32_t width, uint32_t height, cImage& out) {
    out.Clear();
    if (source.IsEmpty() || width < source.width || height < source.height ||
        !out.Allocate(width, height, source.format))
        return false;
    const uint32_t rows = PixelFormatRowCount(source.format, source.height);
    // A source pitch may include padding, so the smaller pitch keeps the copy inside both rows.
    // What is not copied stays zero from Allocate.
    const size_t rowBytes = std::min(source.pitch, out.pitch);
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(out.Row(y), source.Row(y), rowBytes);
    return true;
}

bool MergeAlphaImage(cImage& colour, const cImage& alpha) {
    if (colour.format != kPixelA8R8G8B8 || alpha.format != kPixelA8R8G8B8 || colour.IsEmpty() || alpha.IsEmpty())
        return false;
    const uint32_t rows = std::min(colour.height, alpha.height);
    const uint32_t columns = std::min(colour.width, alpha.width);
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* c = colour.Row(y);
        const uint8_t* a = alpha.Row(y);
        // The bytes are summed as int, so nothing wraps: 10, 20 and 60 give 90 / 3 = 30, any
        // remainder dropped.
        for (uint32_t x = 0; x < columns; ++x, c += 4, a += 4)
            c[3] = static_cast<uint8_t>((a[0] + a[1] + a[2]) / 3);
    }
    return true;
}
