#pragma once
#include <cstdint>

// The engine's pixel formats. The numbers are stored and compared as they
// are, so they never change. Uncompressed pixels are kept in the device's
// memory order: A8R8G8B8 is the bytes B, G, R, A; R8G8B8 is B, G, R; the
// 16-bit formats are little-endian words with red in the top bits.
enum PixelFormat : int {
    kPixelUnknown = 0,
    kPixelR8G8B8 = 1,
    kPixelA8R8G8B8 = 2,
    kPixelX8R8G8B8 = 3,
    kPixelR5G6B5 = 4,
    kPixelA1R5G5B5 = 5,
    kPixelA4R4G4B4 = 6,
    kPixelPvrtc2 = 7,
    kPixelPvrtc2Alpha = 8,
    kPixelPvrtc4 = 9,
    kPixelPvrtc4Alpha = 10,
    kPixelV8U8 = 11,
    kPixelYUY2 = 12,
    kPixelDXT5 = 13,
    kPixelDXT3 = 14,
    kPixelDXT1 = 15,
};

// The number of slots a table indexed by engine format needs.
constexpr int kPixelFormatTableSize = 19;

inline bool IsBlockPixelFormat(int format) {
    return format == kPixelDXT1 || format == kPixelDXT3 || format == kPixelDXT5;
}
inline bool IsPvrtcPixelFormat(int format) { return format >= kPixelPvrtc2 && format <= kPixelPvrtc4Alpha; }

// Bytes of one 4x4 block of a block format; 0 for the others.
uint32_t PixelFormatBlockBytes(int format);
// Bytes of one stored pixel of an uncompressed format; 0 for block formats,
// PVRTC and unknown formats.
uint32_t PixelFormatStoredBytes(int format);
// Bytes of one row (one row of 4x4 blocks for block formats), tightly packed;
// 0 for formats that have no stored layout.
uint32_t PixelFormatRowPitch(int format, uint32_t width);
// Rows (block rows for block formats) of a level that high.
uint32_t PixelFormatRowCount(int format, uint32_t height);
// Memory a level of that size takes as counted for statistics: the bytes per
// pixel of the format table (3 for R8G8B8, 2 for the 16-bit formats, 4 else).
uint64_t PixelFormatMemorySize(int format, uint32_t width, uint32_t height);
const char* PixelFormatName(int format);
