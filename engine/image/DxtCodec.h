#pragma once
#include <cstdint>

#include "engine/image/Image.h"

// Block compression of our own: decoding of the three DXT formats and a DXT3
// encoder. Blocks use the device layout: DXT1 is colour 0, colour 1 (RGB 565
// words) and 32 bits of 2-bit indices; DXT3 puts 64 bits of 4-bit alpha in
// front of a colour block; DXT5 puts two alpha end points and 48 bits of
// 3-bit indices there. Pixels of a block run row by row, the lowest bits first.

// The four colours of a colour block as 0xAARRGGBB. With c0 > c1, or when
// threeColour is false, the two between are at thirds; otherwise the third
// is the average and the fourth transparent black.
void DxtBlockPalette(uint16_t c0, uint16_t c1, bool threeColour, uint32_t palette[4]);
// 16 alpha values from 4-bit values (row by row, lowest bits first).
void DxtExplicitAlpha(uint64_t bits, uint8_t alpha[16]);
// 16 alpha values from two end points and 48 bits of 3-bit indices.
void DxtInterpolatedAlpha(uint8_t a0, uint8_t a1, uint64_t indices, uint8_t alpha[16]);

// One block into 16 pixels, 0xAARRGGBB, row by row. DXT3 and DXT5 colour
// blocks always use four colours, as the device reads them.
void DecodeDxtBlock(int format, const uint8_t* block, uint32_t argb[16]);

// A DXT1, DXT3 or DXT5 image into a new A8R8G8B8 image of the same size.
bool DecodeDxtImage(const cImage& source, cImage& out);

// 16 pixels (0xAARRGGBB, row by row) into one 16-byte DXT3 block.
void EncodeDxt3Block(const uint32_t argb[16], uint8_t block[16]);
// An A8R8G8B8 image into a new DXT3 image of the same size; pixels past the
// right and bottom edges repeat the edge.
bool EncodeDxt3Image(const cImage& source, cImage& out);
