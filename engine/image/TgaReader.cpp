/*
 * Reads TGA files into 32-bit pixels. ParseHeader decides whether the bytes can be a TGA at all,
 * and both public functions rely on it, so they agree on what they accept. ReadTgaImage then skips
 * the ID field, reads or skips the colour map, checks that enough data is left and allocates the
 * image. Its plain and run-length loops share two helpers: toArgb turns stored bytes into a colour
 * and store places that colour according to the file's orientation.
 */
#include "engine/image/TgaReader.h"

#include <cstring>

#include "engine/core/Log.h"

namespace {

// Filled field by field, not laid over the bytes: the file has 16-bit values at odd offsets, which
// the compiler's padding would shift.
struct TgaHeader {
    uint8_t idLength, mapType, imageType;
    uint16_t mapFirst, mapLength;
    uint8_t mapEntryBits;
    uint16_t width, height;
    uint8_t pixelBits, descriptor;
};

constexpr size_t kHeaderSize = 18;

bool ParseHeader(cByteSpan bytes, TgaHeader& h) {
    if (bytes.size < kHeaderSize)
        return false;
    const uint8_t* p = bytes.data;
    h.idLength = p[0];
    h.mapType = p[1];
    h.imageType = p[2];
    h.mapFirst = ReadLE16(p + 3);
    h.mapLength = ReadLE16(p + 5);
    h.mapEntryBits = p[7];
    h.width = ReadLE16(p + 12);
    h.height = ReadLE16(p + 14);
    h.pixelBits = p[16];
    h.descriptor = p[17];
    // Without a signature, every field with a limited range helps to reject other data, including
    // the two top descriptor bits, which must be zero.
    if (h.mapType > 1 || h.width == 0 || h.height == 0 || (h.descriptor & 0xC0) != 0)
        return false;
    const bool mapBitsOk =
        h.mapEntryBits == 15 || h.mapEntryBits == 16 || h.mapEntryBits == 24 || h.mapEntryBits == 32;
    // Bit 3 marks run-length encoding, so 10 is handled as 2, true colour.
    switch (h.imageType & ~8) {
    case 1: // colour-mapped
        return (h.imageType == 1 || h.imageType == 9) && h.mapType == 1 && mapBitsOk && h.mapLength > 0 &&
               (h.pixelBits == 8 || h.pixelBits == 16);
    // A map is allowed here though the pixels don't use it, but its entry size must be valid so
    // that it can be skipped.
    case 2: // true colour
        return (h.imageType == 2 || h.imageType == 10) &&
               (h.pixelBits == 15 || h.pixelBits == 16 || h.pixelBits == 24 || h.pixelBits == 32) &&
               (h.mapType == 0 || mapBitsOk);
    case 3: // grey
        return (h.imageType == 3 || h.imageType == 11) && (h.pixelBits == 8 || h.pixelBits == 16) &&
               (h.mapType == 0 || mapBitsOk);
    default:
        return false;
    }
}

// One stored colour (map entry or true-colour pixel) as 0xAARRGGBB.
uint32_t ColourToArgb(const uint8_t* p, int bits, bool useAlpha) {
    switch (bits) {
    case 15:
    case 16: {
        const uint32_t w = ReadLE16(p);
        // The 5-bit channels widen by repeating their top bits: 31 becomes 255 and 16 becomes 132.
        const uint32_t r = (w >> 10) & 0x1F, g = (w >> 5) & 0x1F, b = w & 0x1F;
        // A 15-bit colour is opaque whatever its top bit holds; a 16-bit one is either fully
        // opaque or fully transparent.
        const uint32_t a = (bits == 16 && useAlpha) ? ((w & 0x8000) ? 255 : 0) : 255;
        return a << 24 | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2));
    }
    case 24:
        return 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    default: // 32
        return (useAlpha ? static_cast<uint32_t>(p[3]) : 255u) << 24 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
}

} // namespace

// Judges the header alone; the pixel data can still turn out too short in ReadTgaImage.
bool IsTgaData(cByteSpan bytes) {
    TgaHeader h;
    return ParseHeader(bytes, h);
}

bool ReadTgaImage(cByteSpan bytes, cImage& out) {
    out.Clear();
    TgaHeader h;
    if (!ParseHeader(bytes, h))
        return false;
    if (!IsImageSizeAllowed(h.width, h.height)) {
        LOG_WARN("TGA image size %ux%u refused", h.width, h.height);
        return false;
    }
    const int type = h.imageType & ~8;
    const bool rle = (h.imageType & 8) != 0;
    // The low four descriptor bits count the alpha bits. When they are zero the stored alpha is
    // ignored, so a 32-bit file with an unused fourth byte stays opaque.
    const bool useAlpha = (h.descriptor & 0x0F) != 0;
    // Rounded up to whole bytes, so 15-bit pixels take 2.
    const uint32_t pixelBytes = (h.pixelBits + 7) / 8;

    size_t pos = kHeaderSize + h.idLength;
    // The colour map is read whenever present, so the pixels after it are found.
    std::vector<uint32_t> map;
    if (h.mapType == 1) {
        const uint32_t entryBytes = (h.mapEntryBits + 7) / 8;
        const size_t mapBytes = static_cast<size_t>(h.mapLength) * entryBytes;
        // The position is compared first, because an ID field running past the end would make the
        // unsigned subtraction wrap round.
        if (pos > bytes.size || bytes.size - pos < mapBytes) {
            LOG_WARN("TGA image: colour map past the end of the data");
            return false;
        }
        if (type == 1) {
            // Entries are placed at their file index, so pixel values need no offset: first 16 and
            // length 240 give 256 entries. Those below the first stay transparent black.
            map.resize(static_cast<size_t>(h.mapFirst) + h.mapLength, 0);
            for (uint32_t i = 0; i < h.mapLength; ++i)
                map[h.mapFirst + i] = ColourToArgb(bytes.data + pos + i * entryBytes, h.mapEntryBits, useAlpha);
        }
        pos += mapBytes;
    }
    if (pos > bytes.size) {
        LOG_WARN("TGA image: pixel data missing");
        return false;
    }

    const size_t count = static_cast<size_t>(h.width) * h.height;
    // A run-length packet of one byte can describe at most 128 pixels.
    const size_t available = bytes.size - pos;
    // Tested before allocating, so a short file can't demand a large image: 65536 run-length
    // pixels need at least 512 bytes. For plain data the test is exact, and the plain loop below
    // relies on it instead of checking each read.
    if ((!rle && available / pixelBytes < count) || (rle && available * 128 < count)) {
        LOG_WARN("TGA image: pixel data shorter than %ux%u", h.width, h.height);
        return false;
    }
    if (!out.Allocate(h.width, h.height, kPixelA8R8G8B8))
        return false;

    // Fails only for a colour index beyond the map; callers must make sure that pixelBytes bytes
    // can be read.
    auto toArgb = [&](const uint8_t* p, uint32_t& argb) -> bool {
        if (type == 1) {
            const uint32_t index = pixelBytes == 1 ? p[0] : ReadLE16(p);
            if (index >= map.size())
                return false;
            argb = map[index];
        } else if (type == 3) {
            // Two-byte grey pixels hold the grey value first and the alpha second.
            const uint32_t g = p[0];
            const uint32_t a = (pixelBytes == 2 && useAlpha) ? p[1] : 255;
            argb = a << 24 | g << 16 | g << 8 | g;
        } else {
            argb = ColourToArgb(p, h.pixelBits, useAlpha);
        }
        return true;
    };

    const bool topDown = (h.descriptor & 0x20) != 0;
    const bool rightToLeft = (h.descriptor & 0x10) != 0;
    // Maps the running pixel number in file order to its place in the image. In a 4x2 bottom-up
    // file, pixel 5 is x 1 in the second stored row and lands in row 0.
    auto store = [&](size_t index, uint32_t argb) {
        uint32_t x = static_cast<uint32_t>(index % h.width);
        uint32_t y = static_cast<uint32_t>(index / h.width);
        if (!topDown)
            y = h.height - 1 - y;
        if (rightToLeft)
            x = h.width - 1 - x;
        uint8_t* d = out.Row(y) + static_cast<size_t>(x) * 4;
        d[0] = static_cast<uint8_t>(argb);
        d[1] = static_cast<uint8_t>(argb >> 8);
        d[2] = static_cast<uint8_t>(argb >> 16);
        d[3] = static_cast<uint8_t>(argb >> 24);
    };

    const uint8_t* src = bytes.data + pos;
    const uint8_t* end = bytes.data + bytes.size;
    size_t done = 0;
    uint32_t argb = 0;
    bool ok = true;
    if (!rle) {
        for (; done < count && ok; ++done, src += pixelBytes) {
            ok = toArgb(src, argb);
            if (ok)
                store(done, argb);
        }
    } else {
        while (done < count && ok) {
            if (src >= end) {
                ok = false;
                break;
            }
            const uint8_t packet = *src++;
            // The low seven bits hold the count less one: 0x83 repeats the next pixel 4 times, and
            // 0x03 is followed by 4 separate pixels.
            const size_t n = (packet & 0x7F) + 1u;
            if (packet & 0x80) {
                if (static_cast<size_t>(end - src) < pixelBytes || !toArgb(src, argb)) {
                    ok = false;
                    break;
                }
                src += pixelBytes;
                // Runs may cross row ends, since store works from the running number; a run longer
                // than the image is cut at the last pixel.
                for (size_t i = 0; i < n && done < count; ++i)
                    store(done++, argb);
            } else {
                for (size_t i = 0; i < n && done < count; ++i, src += pixelBytes) {
                    // The run-length size check was just a lower bound, so each pixel is checked
                    // against the end here.
                    if (static_cast<size_t>(end - src) < pixelBytes || !toArgb(src, argb)) {
                        ok = false;
                        break;
                    }
                    store(done++, argb);
                }
            }
        }
    }
    if (!ok) {
        LOG_WARN("TGA image damaged: %s", type == 1 ? "colour index outside the map or data cut short" : "data cut short");
        // Drops the rows decoded so far, so a failure doesn't leave a partial picture behind.
        out.Clear();
        return false;
    }
    return true;
}
