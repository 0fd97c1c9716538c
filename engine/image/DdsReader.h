#pragma once
#include "engine/image/Image.h"

// The fields of a DDS header that the readers look at.
struct cDdsHeader {
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t pixelFlags = 0;
    uint32_t fourCC = 0;
    uint32_t rgbBitCount = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
};

constexpr size_t kDdsHeaderSize = 128;
constexpr uint32_t DdsFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

bool IsDdsData(cByteSpan bytes);
// The header fields; false when fewer than 128 bytes are there.
bool ParseDdsHeader(cByteSpan bytes, cDdsHeader& header);

// The first level as the "dds" texture resource reads it: DXT1, DXT3 and DXT5
// by FourCC, A8R8G8B8 by its exact masks, nothing else.
struct cDdsLevel {
    int format = kPixelUnknown;
    uint32_t width = 0, height = 0;
    uint32_t pitch = 0;   // bytes of one row, or one row of 4x4 blocks
    size_t dataSize = 0;  // pitch times the rows (block rows)
    const uint8_t* data = nullptr;
};
enum class DdsLevelResult { kOk, kNotDds, kUnrecognized, kBadSize, kTruncated };
DdsLevelResult ReadDdsLevel(cByteSpan bytes, cDdsLevel& level);

// The first level as any image file: the block formats and the engine's
// uncompressed formats keep their format; other uncompressed layouts (other
// channel orders, luminance, alpha only) become A8R8G8B8. Mip levels, cube
// faces and volume slices after the first are ignored. False, with a log
// line, for an unknown layout or data shorter than the level.
bool ReadDdsImage(cByteSpan bytes, cImage& out);
