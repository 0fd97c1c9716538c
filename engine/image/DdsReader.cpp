/*
 * Reads the top level of a DDS file in two ways. ReadDdsLevel describes the pixels where they lie
 * in the caller's bytes, for a short list of formats, while ReadDdsImage copies or converts them
 * into an image of its own and accepts many more layouts. Both start from ParseDdsHeader, which
 * only picks out fields, so each of them does its own checks on size, format and data length.
 * ReadDdsImage copies blocks and engine formats unchanged and unpacks other layouts to A8R8G8B8.
 */
#include "engine/image/DdsReader.h"

#include <cstring>

#include "engine/core/Log.h"
#include "engine/image/PixelMasks.h"

namespace {

enum : uint32_t {
    kPfAlphaPixels = 0x1,
    kPfAlpha = 0x2,
    kPfFourCC = 0x4,
    kPfRgb = 0x40,
    kPfLuminance = 0x20000,
};

// An uncompressed layout that is one of the engine's formats, else unknown.
int EngineFormatOf(const cDdsHeader& h) {
    // An alpha mask counts only when the flag announces it. Without the flag, 32-bit pixels with
    // mask 0xFF000000 are taken as X8R8G8B8.
    const bool alpha = (h.pixelFlags & kPfAlphaPixels) != 0 && h.alphaMask != 0;
    const uint32_t r = h.redMask, g = h.greenMask, b = h.blueMask, a = alpha ? h.alphaMask : 0;
    switch (h.rgbBitCount) {
    case 32:
        if (r == 0xFF0000 && g == 0xFF00 && b == 0xFF)
            return a == 0xFF000000u ? kPixelA8R8G8B8 : (a == 0 ? kPixelX8R8G8B8 : kPixelUnknown);
        break;
    case 24:
        if (r == 0xFF0000 && g == 0xFF00 && b == 0xFF && a == 0)
            return kPixelR8G8B8;
        break;
    case 16:
        if (r == 0xF800 && g == 0x7E0 && b == 0x1F && a == 0)
            return kPixelR5G6B5;
        // The match must be exact, alpha included: 555 colour without an alpha bit fits no case
        // here, so it comes back as unknown and ReadDdsImage unpacks it.
        if (r == 0x7C00 && g == 0x3E0 && b == 0x1F && a == 0x8000)
            return kPixelA1R5G5B5;
        if (r == 0xF00 && g == 0xF0 && b == 0xF && a == 0xF000)
            return kPixelA4R4G4B4;
        break;
    default:
        break;
    }
    return kPixelUnknown;
}

} // namespace

bool IsDdsData(cByteSpan bytes) { return bytes.size >= 4 && std::memcmp(bytes.data, "DDS ", 4) == 0; }

// Tests the length alone, not the signature, and leaves h untouched on failure. The offsets count
// from the start of the file, so they include the four signature bytes.
bool ParseDdsHeader(cByteSpan bytes, cDdsHeader& h) {
    if (bytes.size < kDdsHeaderSize)
        return false;
    const uint8_t* p = bytes.data;
    h.height = ReadLE32(p + 12);
    h.width = ReadLE32(p + 16);
    h.pixelFlags = ReadLE32(p + 80);
    h.fourCC = ReadLE32(p + 84);
    h.rgbBitCount = ReadLE32(p + 88);
    h.redMask = ReadLE32(p + 92);
    h.greenMask = ReadLE32(p + 96);
    h.blueMask = ReadLE32(p + 100);
    h.alphaMask = ReadLE32(p + 104);
    return true;
}

// On success level.data points into bytes, so the level is usable only as long as the caller keeps
// those bytes. kNotDds means the input is shorter than the header. The format is chosen from the
// FourCC and then the masks, without looking at pixelFlags.
DdsLevelResult ReadDdsLevel(cByteSpan bytes, cDdsLevel& level) {
    level = cDdsLevel();
    cDdsHeader h;
    if (!ParseDdsHeader(bytes, h))
        return DdsLevelResult::kNotDds;
    int format = kPixelUnknown;
    if (h.fourCC == DdsFourCC('D', 'X', 'T', '1'))
        format = kPixelDXT1;
    else if (h.fourCC == DdsFourCC('D', 'X', 'T', '3'))
        format = kPixelDXT3;
    else if (h.fourCC == DdsFourCC('D', 'X', 'T', '5'))
        format = kPixelDXT5;
    else if (h.alphaMask == 0xFF000000u && h.redMask == 0x00FF0000u && h.greenMask == 0x0000FF00u &&
             h.blueMask == 0x000000FFu)
        format = kPixelA8R8G8B8;
    else
        return DdsLevelResult::kUnrecognized;
    if (!IsImageSizeAllowed(h.width, h.height))
        return DdsLevelResult::kBadSize;
    level.format = format;
    level.width = h.width;
    level.height = h.height;
    level.pitch = PixelFormatRowPitch(format, h.width);
    level.dataSize = static_cast<size_t>(level.pitch) * PixelFormatRowCount(format, h.height);
    // The subtraction cannot wrap, because ParseDdsHeader has already required kDdsHeaderSize
    // bytes. A truncated level keeps its format and sizes but gets no data pointer.
    if (bytes.size - kDdsHeaderSize < level.dataSize)
        return DdsLevelResult::kTruncated;
    level.data = bytes.data + kDdsHeaderSize;
    return DdsLevelResult::kOk;
}

bool ReadDdsImage(cByteSpan bytes, cImage& out) {
    out.Clear();
    cDdsHeader h;
    if (!IsDdsData(bytes) || !ParseDdsHeader(bytes, h))
        return false;
    if (!IsImageSizeAllowed(h.width, h.height)) {
        LOG_WARN("DDS image size %ux%u refused", h.width, h.height);
        return false;
    }
    const cByteSpan data = bytes.From(kDdsHeaderSize);

    int format = kPixelUnknown;
    if (h.pixelFlags & kPfFourCC) {
        if (h.fourCC == DdsFourCC('D', 'X', 'T', '1'))
            format = kPixelDXT1;
        else if (h.fourCC == DdsFourCC('D', 'X', 'T', '2') || h.fourCC == DdsFourCC('D', 'X', 'T', '3'))
            format = kPixelDXT3;
        else if (h.fourCC == DdsFourCC('D', 'X', 'T', '4') || h.fourCC == DdsFourCC('D', 'X', 'T', '5'))
            format = kPixelDXT5;
        else {
            LOG_WARN("DDS image: unsupported FourCC %08x", h.fourCC);
            return false;
        }
    } else if ((h.pixelFlags & (kPfRgb | kPfLuminance | kPfAlpha)) == 0 ||
               (h.rgbBitCount != 8 && h.rgbBitCount != 16 && h.rgbBitCount != 24 && h.rgbBitCount != 32)) {
        LOG_WARN("DDS image: unsupported pixel format (flags %08x, %u bits)", h.pixelFlags, h.rgbBitCount);
        return false;
    } else {
        // Unknown is not an error on this path: it selects the channel-by-channel unpacking
        // further down.
        format = EngineFormatOf(h);
    }

    if (format != kPixelUnknown) {
        if (!out.Allocate(h.width, h.height, format))
            return false;
        // More data than needed is fine, since smaller mip levels may follow the first; only the
        // bytes of the allocated image are copied.
        if (data.size < out.pixels.size()) {
            LOG_WARN("DDS image: pixel data shorter than %ux%u", h.width, h.height);
            out.Clear();
            return false;
        }
        std::memcpy(out.pixels.data(), data.data, out.pixels.size());
        return true;
    }

    // Another uncompressed layout: unpack it channel by channel.
    const uint32_t pixelBytes = h.rgbBitCount / 8;
    // Rows are taken as tightly packed, with no padding: 5 pixels of 24 bits make 15 bytes.
    const size_t stride = static_cast<size_t>(h.width) * pixelBytes;
    if (data.size / stride < h.height) {
        LOG_WARN("DDS image: pixel data shorter than %ux%u", h.width, h.height);
        return false;
    }
    if (!out.Allocate(h.width, h.height, kPixelA8R8G8B8))
        return false;
    const bool luminance = (h.pixelFlags & kPfLuminance) != 0;
    const bool colourless = (h.pixelFlags & (kPfRgb | kPfLuminance)) == 0;
    // Luminance is read through the red mask alone and copied to the three colours below. An
    // alpha-only image gets empty colour masks, whatever its header holds there.
    const cChannelMask red(colourless ? 0 : h.redMask), green(luminance || colourless ? 0 : h.greenMask),
        blue(luminance || colourless ? 0 : h.blueMask);
    const cChannelMask alpha((h.pixelFlags & (kPfAlphaPixels | kPfAlpha)) ? h.alphaMask : 0);
    for (uint32_t y = 0; y < h.height; ++y) {
        const uint8_t* s = data.data + y * stride;
        uint8_t* d = out.Row(y);
        for (uint32_t x = 0; x < h.width; ++x, s += pixelBytes, d += 4) {
            uint32_t v = 0;
            // Gathers just the bytes of this pixel, lowest first, so that a 1- or 3-byte pixel at
            // the end of the data is not read past. Bytes 10 20 30 give 0x302010.
            for (uint32_t i = 0; i < pixelBytes; ++i)
                v |= static_cast<uint32_t>(s[i]) << (8 * i);
            const uint8_t r = red.Extract(v);
            d[2] = r;
            d[1] = luminance ? r : green.Extract(v);
            d[0] = luminance ? r : blue.Extract(v);
            d[3] = alpha.Extract(v, 255);
        }
    }
    return true;
}
