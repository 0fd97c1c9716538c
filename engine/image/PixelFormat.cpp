/*
 * Answers layout questions about the engine formats; row pitch and row count build on the block
 * and pixel sizes, and a size of 0 carries through as a pitch of 0. PixelFormatMemorySize is a
 * separate count that must not size buffers, as it takes four bytes per pixel even for DXT1.
 */
#include "engine/image/PixelFormat.h"

uint32_t PixelFormatBlockBytes(int format) {
    switch (format) {
    case kPixelDXT1: return 8;
    case kPixelDXT3:
    case kPixelDXT5: return 16;
    default: return 0;
    }
}

uint32_t PixelFormatStoredBytes(int format) {
    switch (format) {
    case kPixelR8G8B8: return 3;
    case kPixelA8R8G8B8:
    case kPixelX8R8G8B8: return 4;
    case kPixelR5G6B5:
    case kPixelA1R5G5B5:
    case kPixelA4R4G4B4:
    case kPixelV8U8:
    case kPixelYUY2: return 2;
    default: return 0;
    }
}

// Partial blocks count as whole ones: a DXT1 row 10 pixels wide has 3 blocks, 24 bytes.
uint32_t PixelFormatRowPitch(int format, uint32_t width) {
    if (IsBlockPixelFormat(format))
        return ((width + 3) / 4) * PixelFormatBlockBytes(format);
    return width * PixelFormatStoredBytes(format);
}

uint32_t PixelFormatRowCount(int format, uint32_t height) {
    return IsBlockPixelFormat(format) ? (height + 3) / 4 : height;
}

uint64_t PixelFormatMemorySize(int format, uint32_t width, uint32_t height) {
    uint32_t bytes = 4;
    switch (format) {
    case kPixelR8G8B8: bytes = 3; break;
    case kPixelR5G6B5:
    case kPixelA1R5G5B5:
    case kPixelA4R4G4B4: bytes = 2; break;
    default: break;
    }
    // Widened before multiplying, so large sizes do not wrap at 32 bits.
    return static_cast<uint64_t>(width) * height * bytes;
}

const char* PixelFormatName(int format) {
    // Indexed by format number, so the order must follow the enum.
    static const char* const names[] = {"unknown",  "R8G8B8",   "A8R8G8B8",  "X8R8G8B8", "R5G6B5",   "A1R5G5B5",
                                        "A4R4G4B4", "PVRTC2",   "PVRTC2A",   "PVRTC4",   "PVRTC4A",  "V8U8",
                                        "YUY2",     "DXT5",     "DXT3",      "DXT1"};
    if (format < 0 || format >= static_cast<int>(sizeof(names) / sizeof(names[0])))
        return "unknown";
    return names[format];
}
