#pragma once
// Writers of small image files in every format the texture loaders read.
// Bytes are returned in std::string so they can be written to files as they are.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/Image.h"

namespace texfix {

// A w x h A8R8G8B8 picture where every pixel differs: red grows along x,
// green along y, blue mixes both; alpha varies when asked, else 255.
cImage MakePattern(uint32_t w, uint32_t h, bool withAlpha);
// A picture of one colour (0xAARRGGBB).
cImage MakeSolid(uint32_t w, uint32_t h, uint32_t argb);

// PNG through libpng. kind: 0 BGRA with alpha, 1 RGB, 2 grey (the red
// channel), 3 grey with alpha, 4 palette (the image must use at most 256
// colours).
std::string WritePng(const cImage& argb, int kind = 0);
// PNG of a chosen layout through libpng's full write interface.
struct PngLayout {
    int colourType = 6;        // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 8;          // 1, 2, 4, 8 or 16, as the colour type allows
    bool interlaced = false;   // Adam7
    bool transparency = false; // tRNS: the first pixel's colour, or the palette's alphas
    bool ancillary = false;    // gAMA, pHYs and tEXt chunks
    bool unfiltered = false;   // every row stored with filter type None (decodes about twice as fast)
};
std::string WritePngLayout(const cImage& argb, const PngLayout& layout);
// PNG as the game's own pictures ship: RGBA with every row unfiltered, which
// the start-up and the level loads decode in about half the time of adaptive
// filtering, at much the same size.
std::string WriteContentPng(const cImage& argb);
// TGA of 16, 24 or 32 bits (32 bits carry alpha bits in the descriptor),
// bottom-up unless topDown, optionally run-length encoded.
std::string WriteTga(const cImage& argb, int bits, bool topDown, bool rle = false);
// An 8-bit colour-mapped TGA (the image's colours become the map).
std::string WriteTgaMapped(const cImage& argb);
// BMP of 24 or 32 bits (32 bits as bit fields with an alpha mask when withAlpha).
std::string WriteBmp(const cImage& argb, int bits, bool topDown, bool withAlpha = false);
// An 8-bit paletted BMP, optionally run-length encoded.
std::string WriteBmpIndexed(const cImage& argb, bool rle);
// DDS of the image in its own format (A8R8G8B8, X8R8G8B8, R8G8B8, the 16-bit
// formats or DXT1/3/5), one level.
std::string WriteDds(const cImage& image);
// DDS with an explicit pixel format (masks) over raw pixel bytes.
std::string WriteDdsMasks(uint32_t width, uint32_t height, uint32_t flags, uint32_t bits, uint32_t r, uint32_t g,
                          uint32_t b, uint32_t a, const std::string& pixels);
// Baseline JPEG of the image's colours (or its red channel as grey).
std::string WriteJpeg(const cImage& argb, bool grey, int quality = 95);
// JPEG encodings beyond the baseline one.
struct JpegLayout {
    bool grey = false;
    bool cmyk = false;       // four channels (the image's colours inverted, black 0)
    bool progressive = false;
    bool subsampled = false; // chroma at half resolution both ways
    int restartRows = 0;     // a restart marker every so many rows of blocks
    int quality = 95;
};
std::string WriteJpegLayout(const cImage& argb, const JpegLayout& layout);
// JIMG: colour length, colour JPEG, alpha length, alpha JPEG.
std::string WriteJimg(const std::string& colourJpeg, const std::string& alphaJpeg);
// AIMG: colour length, colour image, 4 skipped bytes, alpha image.
std::string WriteAimg(const std::string& colour, const std::string& alpha);

// A legacy PVR file (header of 44 or 52 bytes) around pixel bytes.
std::string WritePvr(uint32_t pixelType, uint32_t width, uint32_t height, const std::string& pixels,
                     uint32_t alphaMask = 0, uint32_t headerSize = 52, uint32_t extraFlags = 0);
// The image's pixels in a PVR layout: 0x10 RGBA 4444, 0x11 RGBA 5551,
// 0x12 bytes R G B A, 0x13 RGB 565, 0x15 bytes R G B.
std::string PvrPixels(const cImage& argb, uint32_t pixelType);

// A PVRTC colour in the block layout: opaque 5:5:5 (the low colour drops
// blue's lowest bit) when alpha4 is 15, else 4:4:4 with 3-bit alpha.
uint16_t PvrtcColour(int r5, int g5, int b5, int alpha4, bool low);
// One 8-byte block.
std::string PvrtcBlock(uint32_t modulation, uint16_t low, uint16_t high, bool modeBit);
// Blocks given row by row (blocks[y * across + x]) laid out in Morton order.
std::string PvrtcLevel(const std::vector<std::string>& blocks, uint32_t across, uint32_t down);

// A GIM picture. The image is given as pixels already in the GIM format's
// layout, rows of rowBytes (the writer pads rows to 16 bytes and swizzles
// when asked); DXT formats take PSP-ordered blocks, tightly packed.
struct GimPart {
    uint16_t format = 0;
    uint16_t width = 0, height = 0;
    std::string pixels;
    uint32_t rowBytes = 0;
    bool swizzle = false;
};
std::string WriteGim(const GimPart& image, const GimPart* palette = nullptr);
// GIM pixel layouts of an A8R8G8B8 picture: formats 0 to 3 (red in the low bits).
GimPart GimDirect(const cImage& argb, uint16_t format, bool swizzle = false);

// The picture in DXT1, DXT3 or DXT5 (device block layout): DXT3 through the
// engine's encoder, DXT1 from its colour blocks, DXT5 adding end-point alpha.
cImage EncodeDxt(const cImage& argb, int format);
// GIM DXT layouts (PSP block order: indices, then colour 0 and colour 1;
// DXT3 and DXT5 follow the colour block with alpha, DXT5's end points last).
GimPart GimDxt(const cImage& argb, uint16_t format);
// An indexed GIM (formats 4 to 7) of a picture with at most 16 (format 4) or
// 256 colours, and its RGBA 8888 palette.
GimPart GimIndexed(const cImage& argb, uint16_t format, GimPart& palette);

void AppendLE16(std::string& s, uint16_t v);
void AppendLE32(std::string& s, uint32_t v);

} // namespace texfix
