/*
 * Turns the bytes of a PVR texture file into pixels the engine can store. LoadPvrImage checks the
 * header and leaves a cPvrImage that either points at the file's own pixels or holds PVRTC data
 * already expanded to R, G, B, A bytes. ConvertPvrImage then walks that result pixel by pixel:
 * ReadEnginePixel reorders the channels into one integer and WriteEnginePixel stores it low byte
 * first. The pixel type selects the read layout and the engine format selects the written one, so
 * the two switches must stay in step with the mapping in LoadPvrImage.
 */
#include "engine/image/PvrImage.h"

#include "engine/core/Log.h"
#include "engine/image/Pvrtc.h"

namespace {
constexpr uint32_t kFlagTwiddled = 0x200;
constexpr uint32_t kFlagCubeMap = 0x1000;

uint32_t FileBytesPerPixel(uint32_t type) {
    switch (type) {
    case kPvrRgba4444:
    case kPvrRgba5551:
    case kPvrRgb565: return 2;
    case kPvrRgba8888: return 4;
    case kPvrRgb888: return 3;
    default: return 0;
    }
}
} // namespace

bool LoadPvrImage(cByteSpan bytes, cPvrImage& out) {
    out = cPvrImage();
    if (bytes.size < 4)
        return false;
    // The header's own length doubles as the file signature, so only four bytes are needed to
    // reject other files quietly.
    const uint32_t headerSize = ReadLE32(bytes.data);
    if ((headerSize != 44 && headerSize != 52) || bytes.size < headerSize)
        return false;
    const uint8_t* h = bytes.data;
    // The furthest field read ends at byte 44, which the smaller accepted header size already
    // covers.
    const uint32_t height = ReadLE32(h + 4), width = ReadLE32(h + 8), flags = ReadLE32(h + 16);
    const uint32_t alphaMask = ReadLE32(h + 40);
    const uint32_t type = flags & 0xFF;
    const bool pvrtc = type == kPvrPvrtc2 || type == kPvrPvrtc4;
    if (!pvrtc && FileBytesPerPixel(type) == 0) {
        LOG_WARN("PVR image: pixel type %02x not supported", type);
        return false;
    }
    // PVRTC passes with the flag set because its blocks are in Morton order anyway and the decoder
    // undoes that.
    if ((flags & kFlagTwiddled) && !pvrtc) {
        LOG_WARN("PVR image: twiddled pixels of type %02x not supported", type);
        return false;
    }
    if (flags & kFlagCubeMap) {
        LOG_WARN("PVR image: cube maps not supported");
        return false;
    }
    if (!IsImageSizeAllowed(width, height)) {
        LOG_WARN("PVR image size %ux%u refused", width, height);
        return false;
    }
    const cByteSpan pixels = bytes.From(headerSize);
    // Computed after the size limit check. PVRTC has a minimum of 2x2 blocks, so even a 4x4 image
    // at 4 bits needs 32 bytes, not 8.
    const size_t needed = pvrtc ? PvrtcLevelSize(width, height, type == kPvrPvrtc2)
                                : static_cast<size_t>(width) * height * FileBytesPerPixel(type);
    if (pixels.size < needed) {
        LOG_WARN("PVR image: pixel data shorter than %ux%u", width, height);
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixelType = type;
    if (!pvrtc) {
        switch (type) {
        case kPvrRgba4444: out.format = kPixelA4R4G4B4; break;
        case kPvrRgba5551: out.format = kPixelA1R5G5B5; break;
        case kPvrRgba8888: out.format = kPixelA8R8G8B8; break;
        case kPvrRgb565: out.format = kPixelR5G6B5; break;
        default: out.format = kPixelR8G8B8; break;
        }
        out.fileFormat = out.format;
        // Borrowed, not copied: the file's bytes must stay alive until the pixels have been
        // converted.
        out.data = pixels.data;
        return true;
    }
    const bool twoBit = type == kPvrPvrtc2;
    // The alpha mask affects just the reported file format; the decoder writes alpha in both
    // cases.
    out.fileFormat = twoBit ? (alphaMask ? kPixelPvrtc2Alpha : kPixelPvrtc2) : (alphaMask ? kPixelPvrtc4Alpha : kPixelPvrtc4);
    out.format = kPixelA8R8G8B8;
    out.owned.assign(static_cast<size_t>(width) * height * 4, 0);
    DecompressPvrtc(pixels.data, needed, twoBit, width, height, true, out.owned.data());
    // Points into this object's own vector, so a copied cPvrImage would still refer to the buffer
    // of the one it was copied from.
    out.data = out.owned.data();
    out.decompressed = true;
    return true;
}

uint32_t ReadEnginePixel(const uint8_t* s, uint32_t pixelType, bool decompressed) {
    if (decompressed) // R, G, B, A
        return static_cast<uint32_t>(s[3]) << 24 | static_cast<uint32_t>(s[0]) << 16 |
               static_cast<uint32_t>(s[1]) << 8 | s[2];
    switch (pixelType) {
    case kPvrRgba4444: {
        const uint32_t w = ReadLE16(s);
        // For example 0x1234 (R 1, G 2, B 3, A 4) becomes 0x4123.
        return (w & 0xF) << 12 | (w >> 4); // R G B A nibbles -> A R G B
    }
    case kPvrRgba5551: {
        const uint32_t w = ReadLE16(s);
        // The alpha bit moves from the bottom to the top: 0xF801, opaque red, becomes 0xFC00.
        return (w & 1) << 15 | (w >> 1);
    }
    case kPvrRgb565:
        return ReadLE16(s);
    case kPvrRgba8888:
        return static_cast<uint32_t>(s[3]) << 24 | static_cast<uint32_t>(s[0]) << 16 |
               static_cast<uint32_t>(s[1]) << 8 | s[2];
    default: // RGB 888
        return static_cast<uint32_t>(s[0]) << 16 | static_cast<uint32_t>(s[1]) << 8 | s[2];
    }
}

// Bytes are written one at a time, so the target needs no alignment; 0xAARRGGBB ends up as B, G,
// R, A.
void WriteEnginePixel(uint8_t* t, int format, uint32_t pixel) {
    switch (format) {
    case kPixelA4R4G4B4:
    case kPixelA1R5G5B5:
    case kPixelR5G6B5:
        t[0] = static_cast<uint8_t>(pixel);
        t[1] = static_cast<uint8_t>(pixel >> 8);
        break;
    case kPixelR8G8B8:
        t[0] = static_cast<uint8_t>(pixel);
        t[1] = static_cast<uint8_t>(pixel >> 8);
        t[2] = static_cast<uint8_t>(pixel >> 16);
        break;
    default:
        t[0] = static_cast<uint8_t>(pixel);
        t[1] = static_cast<uint8_t>(pixel >> 8);
        t[2] = static_cast<uint8_t>(pixel >> 16);
        t[3] = static_cast<uint8_t>(pixel >> 24);
        break;
    }
}

bool ConvertPvrImage(const cPvrImage& pvr, cImage& out) {
    if (!pvr.data || !out.Allocate(pvr.width, pvr.height, pvr.format))
        return false;
    const uint32_t sourceBytes = pvr.decompressed ? 4 : FileBytesPerPixel(pvr.pixelType);
    const uint32_t targetBytes = PixelFormatStoredBytes(pvr.format);
    const uint8_t* s = pvr.data;
    // The source pointer runs straight on from row to row because the file's rows have no padding,
    // while the target is fetched anew for each row.
    for (uint32_t y = 0; y < pvr.height; ++y) {
        uint8_t* t = out.Row(y);
        for (uint32_t x = 0; x < pvr.width; ++x, s += sourceBytes, t += targetBytes)
            WriteEnginePixel(t, pvr.format, ReadEnginePixel(s, pvr.pixelType, pvr.decompressed));
    }
    return true;
}
