#pragma once
#include <cstdint>
#include <vector>

#include "engine/image/Image.h"

// The header in front of a GIM image or palette block's data.
struct cGimImageHeader {
    uint16_t headerSize = 0;
    uint16_t reference = 0;
    uint16_t format = 0;
    uint16_t pixelOrder = 0; // 0 linear, else swizzled
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t bitsPerPixel = 0;
    uint16_t pitchAlign = 0;  // bytes
    uint16_t heightAlign = 0; // rows
    uint16_t dimensionCount = 0;
    uint32_t offsetsOffset = 0;
    uint32_t imageOffset = 0;
    uint32_t totalSize = 0;
    uint16_t levelType = 0;
    uint16_t levelCount = 0;
    uint16_t frameType = 0;
    uint16_t frameCount = 0;
};

enum GimFormat : uint16_t {
    kGimRgba5650 = 0,
    kGimRgba5551 = 1,
    kGimRgba4444 = 2,
    kGimRgba8888 = 3,
    kGimIndex4 = 4,
    kGimIndex8 = 5,
    kGimIndex16 = 6,
    kGimIndex32 = 7,
    kGimDxt1 = 8,
    kGimDxt3 = 9,
    kGimDxt5 = 10,
};

// A PSP picture: its first image and (optional) first palette, each with an
// owned copy of its block data whose header and level/frame offsets were
// checked against the data when read.
struct cGimPicture {
    cGimImageHeader image;
    std::vector<uint8_t> imageData;
    cGimImageHeader palette;
    std::vector<uint8_t> paletteData;
    bool hasPalette = false;
    uint32_t width = 0;
    uint32_t height = 0;
    int paletteShift = 0;
    uint32_t paletteMask = 0xFF;
    uint32_t paletteStart = 0;

    // Byte offset of level 0, frame 0 inside imageData (or paletteData).
    uint32_t imageLevelOffset = 0;
    uint32_t paletteLevelOffset = 0;
};

// Parses the whole buffer from its first byte. False without a log line when
// the signature is missing; false with a log line when the blocks or headers
// do not fit the bytes or the image cannot be decoded.
bool LoadGimImage(cByteSpan bytes, cGimPicture& out);

// Level 0, frame 0 into a new A8R8G8B8 image whose sides are the next powers
// of two; the column after the image repeats its last column, the texture's
// last column its first, and likewise for rows (for wrapped filtering).
bool DecodeGimPicture(const cGimPicture& picture, cImage& out);
