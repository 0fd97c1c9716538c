/*
 * Turns the bytes of a BMP file into an A8R8G8B8 cImage. ReadBmpImage works strictly forwards:
 * header fields, size, bit count and compression are checked first, then the channel masks or the
 * palette are read, and only then is the output allocated and filled. Run-length data goes through
 * DecodeRle, other pixels through the row loop at the end. Nearly each block of input is measured
 * against the byte count before it is read, so a new field or table needs its own check ahead of
 * its first use.
 */
#include "engine/image/BmpReader.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/image/PixelMasks.h"

namespace {

enum { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3 };

// Writes the low byte first whatever the host's byte order: 0xFF102030 is stored as 30 20 10 FF,
// that is blue, green, red, alpha.
void StoreArgb(uint8_t* d, uint32_t argb) {
    d[0] = static_cast<uint8_t>(argb);
    d[1] = static_cast<uint8_t>(argb >> 8);
    d[2] = static_cast<uint8_t>(argb >> 16);
    d[3] = static_cast<uint8_t>(argb >> 24);
}

// Empties the image as well as logging, so a refusal after Allocate leaves no half-filled picture
// behind. It returns false so that callers can leave with a single return statement.
bool Fail(const char* why, cImage& out) {
    LOG_WARN("BMP image refused: %s", why);
    out.Clear();
    return false;
}

// Run-length encoded indices (4 or 8 bits) into the bottom-up image.
bool DecodeRle(const uint8_t* src, const uint8_t* end, int bits, const uint32_t* palette, cImage& out) {
    uint32_t x = 0, y = 0; // y counts from the bottom row
    // Pixels outside the image are dropped, but x still advances, so a run that overshoots the
    // right edge neither wraps into the next row nor writes past this one. Only an end-of-line
    // code sets x back to 0.
    auto put = [&](uint32_t index) {
        if (x < out.width && y < out.height)
            StoreArgb(out.Row(out.height - 1 - y) + static_cast<size_t>(x) * 4, palette[index & 0xFF]);
        ++x;
    };
    while (src + 2 <= end) {
        const uint8_t count = src[0], value = src[1];
        src += 2;
        if (count > 0) {
            // With 4 bits the value byte holds two indices that alternate, high half first: count
            // 3 with value 0x5A gives 5, A, 5.
            for (uint32_t i = 0; i < count; ++i)
                put(bits == 8 ? value : ((i & 1) ? (value & 0x0F) : (value >> 4)));
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return true;
        } else if (value == 2) { // delta
            if (src + 2 > end)
                return false;
            // A delta moves the position without writing, so the pixels it passes over keep what
            // Allocate left there.
            x += src[0];
            y += src[1];
            src += 2;
        } else { // absolute run, padded to a 16-bit boundary
            // Here value is a pixel count, 3 or more. Five 4-bit pixels take (5 + 1) / 2 = 3
            // bytes, padded to 4.
            const size_t bytes = bits == 8 ? value : (value + 1u) / 2;
            const size_t padded = (bytes + 1) & ~static_cast<size_t>(1);
            if (static_cast<size_t>(end - src) < bytes)
                return false;
            for (uint32_t i = 0; i < value; ++i)
                put(bits == 8 ? src[i] : ((i & 1) ? (src[i / 2] & 0x0F) : (src[i / 2] >> 4)));
            // The pad byte may be absent at the very end of the data; the clamp keeps src from
            // passing end.
            src += std::min(padded, static_cast<size_t>(end - src));
        }
        // Once the top row is passed nothing more can be drawn, so the image counts as complete
        // even without an end-of-bitmap code. Running out of input before that is a failure.
        if (y >= out.height)
            return true;
    }
    return false;
}

} // namespace

// The 18 bytes cover the 14-byte file header and the 4-byte size field after it, which
// ReadBmpImage reads right after this test.
bool IsBmpData(cByteSpan bytes) { return bytes.size >= 18 && bytes.data[0] == 'B' && bytes.data[1] == 'M'; }

bool ReadBmpImage(cByteSpan bytes, cImage& out) {
    out.Clear();
    if (!IsBmpData(bytes))
        return false;
    const uint8_t* p = bytes.data;
    const size_t size = bytes.size;
    const uint32_t dataOffset = ReadLE32(p + 10);
    const uint32_t infoSize = ReadLE32(p + 14);
    if (infoSize != 12 && (infoSize < 40 || infoSize > 124))
        return Fail("unknown header", out);
    if (14 + static_cast<size_t>(infoSize) > size)
        return Fail("header past the end of the data", out);

    // 64 bits wide, so that negating the lowest 32-bit height, -2147483648, does not overflow.
    int64_t width, height;
    uint32_t bitCount, compression = kBiRgb, colorsUsed = 0;
    const uint8_t* info = p + 14;
    if (infoSize == 12) {
        width = ReadLE16(info + 4);
        height = ReadLE16(info + 6);
        bitCount = ReadLE16(info + 10);
    } else {
        width = static_cast<int32_t>(ReadLE32(info + 4));
        height = static_cast<int32_t>(ReadLE32(info + 8));
        bitCount = ReadLE16(info + 14);
        compression = ReadLE32(info + 16);
        colorsUsed = ReadLE32(info + 32);
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width > 0xFFFFFFFF || height > 0xFFFFFFFF ||
        !IsImageSizeAllowed(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
        return Fail("image size", out);
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);

    const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
    if (!paletted && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return Fail("bit count", out);
    const bool compressionOk = compression == kBiRgb || (compression == kBiRle8 && bitCount == 8) ||
                               (compression == kBiRle4 && bitCount == 4) ||
                               (compression == kBiBitfields && (bitCount == 16 || bitCount == 32));
    if (!compressionOk || (topDown && (compression == kBiRle8 || compression == kBiRle4)))
        return Fail("compression", out);

    // Tracks where the palette starts. It moves on by 12 when three masks stand between a 40-byte
    // header and the palette position.
    size_t tablePos = 14 + static_cast<size_t>(infoSize);
    cChannelMask red, green, blue, alpha;
    if (compression == kBiBitfields) {
        const uint8_t* masks = info + 40;
        if (infoSize > 40 && infoSize < 52)
            return Fail("bit fields cut short", out);
        if (infoSize == 40) { // the masks follow the header
            if (tablePos + 12 > size)
                return Fail("bit fields past the end of the data", out);
            masks = p + tablePos;
            tablePos += 12;
        }
        red = cChannelMask(ReadLE32(masks));
        green = cChannelMask(ReadLE32(masks + 4));
        blue = cChannelMask(ReadLE32(masks + 8));
        // The alpha mask occupies header bytes 52 to 55, so only a header of at least 56 bytes has
        // one. In the other cases alpha stays an empty mask and the pixels become opaque.
        if (infoSize >= 56)
            alpha = cChannelMask(ReadLE32(info + 52));
    } else if (bitCount == 16) {
        red = cChannelMask(0x7C00);
        green = cChannelMask(0x03E0);
        blue = cChannelMask(0x001F);
    } else if (bitCount == 32) {
        red = cChannelMask(0x00FF0000);
        green = cChannelMask(0x0000FF00);
        blue = cChannelMask(0x000000FF);
    }

    uint32_t palette[256];
    // Opaque black fills all 256 slots first, because a file may list fewer colours than its
    // indices can name: an 8-bit image with 16 entries can still hold index 200.
    for (uint32_t& c : palette)
        c = 0xFF000000u;
    if (paletted) {
        // The 12-byte header goes with 3-byte entries (blue, green, red). The longer ones add a
        // fourth byte, which is ignored in favour of alpha 255.
        const uint32_t entryBytes = infoSize == 12 ? 3 : 4;
        uint32_t entries = colorsUsed ? colorsUsed : (1u << bitCount);
        if (entries > 256)
            return Fail("palette size", out);
        if (tablePos + static_cast<size_t>(entries) * entryBytes > size)
            return Fail("palette past the end of the data", out);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* e = p + tablePos + i * entryBytes;
            palette[i] = 0xFF000000u | static_cast<uint32_t>(e[2]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[0];
        }
    }

    if (dataOffset >= size)
        return Fail("pixel data missing", out);
    const uint8_t* data = p + dataOffset;
    const size_t available = size - dataOffset;
    if (!out.Allocate(w, h, kPixelA8R8G8B8))
        return Fail("image size", out);

    if (compression == kBiRle8 || compression == kBiRle4) {
        if (!DecodeRle(data, data + available, bitCount, palette, out))
            return Fail("run-length data cut short", out);
        return true;
    }

    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives
    // 16 bytes, one of them padding.
    const size_t stride = ((static_cast<size_t>(w) * bitCount + 31) / 32) * 4;
    // Dividing instead of multiplying stride by h keeps the test free of overflow. The last row
    // must have its padding too.
    if (available / stride < h)
        return Fail("pixel data shorter than the image", out);
    for (uint32_t row = 0; row < h; ++row) {
        const uint8_t* s = data + static_cast<size_t>(row) * stride;
        uint8_t* d = out.Row(topDown ? row : h - 1 - row);
        for (uint32_t x = 0; x < w; ++x, d += 4) {
            if (paletted) {
                uint32_t index;
                // The leftmost pixel sits in the highest bits of its byte: x = 0 takes the upper
                // half at 4 bits and bit 7 at 1 bit.
                if (bitCount == 8)
                    index = s[x];
                else if (bitCount == 4)
                    index = (s[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F;
                else
                    index = (s[x / 8] >> (7 - (x & 7))) & 1;
                StoreArgb(d, palette[index]);
            } else if (bitCount == 24) {
                const uint8_t* px = s + static_cast<size_t>(x) * 3;
                d[0] = px[0];
                d[1] = px[1];
                d[2] = px[2];
                d[3] = 255;
            } else {
                const uint32_t v = bitCount == 16 ? ReadLE16(s + static_cast<size_t>(x) * 2)
                                                  : ReadLE32(s + static_cast<size_t>(x) * 4);
                d[0] = blue.Extract(v);
                d[1] = green.Extract(v);
                d[2] = red.Extract(v);
                d[3] = alpha.Extract(v, 255);
            }
        }
    }
    return true;
}
