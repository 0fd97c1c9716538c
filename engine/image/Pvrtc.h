#pragma once
#include <cstddef>
#include <cstdint>

// PowerVR texture compression (PVRTC, the published 2 and 4 bits per pixel
// formats), decoded on the processor because the device has no such format.
// Blocks are 8 bytes (32 bits of modulation, then 32 bits of colour), 8x4
// pixels at 2 bits and 4x4 at 4 bits, stored in Morton order.

// Blocks across and down a level of that size holds (at least 2 each).
uint32_t PvrtcBlocksAcross(uint32_t width, bool twoBit);
uint32_t PvrtcBlocksDown(uint32_t height);
// Bytes of a level: 8 per block.
size_t PvrtcLevelSize(uint32_t width, uint32_t height, bool twoBit);
// The Morton index of a block: row and column bits interleaved (row bit
// first) up to the smaller block count, the larger one's remaining bits above.
uint32_t PvrtcBlockIndex(uint32_t x, uint32_t y, uint32_t blocksAcross, uint32_t blocksDown);

// Decodes a level into width x height pixels of bytes R, G, B, A. Blocks the
// data do not hold read as zero. With wrap, blocks past an edge are taken
// from the opposite edge; without it the edge blocks repeat.
void DecompressPvrtc(const uint8_t* data, size_t size, bool twoBit, uint32_t width, uint32_t height, bool wrap,
                     uint8_t* rgba);
