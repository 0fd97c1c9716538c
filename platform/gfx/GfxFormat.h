#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/gfx/GfxTypes.h"

// Bytes per pixel of an uncompressed format; 0 for block-compressed and unknown formats.
uint32_t GfxBytesPerPixel(uint32_t format);
bool GfxIsBlockCompressed(uint32_t format);
// Bytes of one 4x4 block (DXT1 8, DXT3 and DXT5 16); 0 for other formats.
uint32_t GfxBlockBytes(uint32_t format);
// Whether the device can hold textures of this format.
bool GfxIsTextureFormat(uint32_t format);
// Pitch of one row (one row of blocks for compressed formats) of a level that wide.
uint32_t GfxRowPitch(uint32_t format, uint32_t width);
// Number of rows (block rows for compressed formats) of a level that high.
uint32_t GfxRowCount(uint32_t format, uint32_t height);
size_t GfxLevelSize(uint32_t format, uint32_t width, uint32_t height);

// Size in bytes of one vertex of a flexible vertex format (0 for an invalid position kind).
uint32_t GfxGetFVFVertexSize(uint32_t fvf);
// Size in bytes of one declaration element type (0 for GFXDECLTYPE_UNUSED or unknown types).
uint32_t GfxDeclTypeSize(uint32_t type);
// Number of elements before the terminator (at most limit).
uint32_t GfxDeclLength(const GfxVertexElement* elements, uint32_t limit = 64);
