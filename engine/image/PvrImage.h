#pragma once
#include <cstdint>
#include <vector>

#include "engine/image/Image.h"

// Pixel types of the legacy PVR header that are read.
enum PvrPixelType : uint32_t {
    kPvrRgba4444 = 0x10,
    kPvrRgba5551 = 0x11,
    kPvrRgba8888 = 0x12,
    kPvrRgb565 = 0x13,
    kPvrRgb888 = 0x15,
    kPvrPvrtc2 = 0x18,
    kPvrPvrtc4 = 0x19,
};

// The first surface's first level of a PVR file (legacy header of 44 or 52
// bytes). Uncompressed pixels point into the file's bytes; PVRTC is
// decompressed into an owned buffer of bytes R, G, B, A.
struct cPvrImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int format = kPixelUnknown;      // what the texture is created as
    int fileFormat = kPixelUnknown;  // the file's own engine format (7 to 10 for PVRTC)
    uint32_t pixelType = 0;
    const uint8_t* data = nullptr;
    std::vector<uint8_t> owned;
    bool decompressed = false;
};

// Reads the header at the start of the bytes. False without a log line when
// the header size is not 44 or 52 (not a PVR file); false with a log line
// for a PVR file that cannot be used (twiddled uncompressed data, cube maps,
// unknown pixel types, a size beyond the limits, data shorter than the level).
bool LoadPvrImage(cByteSpan bytes, cPvrImage& out);

// One pixel of the file's layout read into, and written in, the engine
// format the texture has (bytes R, G, B(, A) become B, G, R(, A); RGBA 4444
// becomes A4R4G4B4; RGBA 5551 becomes A1R5G5B5; RGB 565 stays).
uint32_t ReadEnginePixel(const uint8_t* source, uint32_t pixelType, bool decompressed);
void WriteEnginePixel(uint8_t* target, int format, uint32_t pixel);

// The image's pixels in its engine format, tightly packed.
bool ConvertPvrImage(const cPvrImage& pvr, cImage& out);
