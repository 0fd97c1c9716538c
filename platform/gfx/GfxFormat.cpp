/*
 * Size arithmetic for pixel formats, vertex formats and vertex declarations, with no state and no
 * GL calls. The format lookups feed the row functions, which count in pixels or in 4x4 blocks, and
 * the level size is the product of pitch and row count. An unknown format yields 0 from the
 * lookups, and that 0 carries through pitch and level size, so callers can test for it.
 */
#include "platform/gfx/GfxFormat.h"

uint32_t GfxBytesPerPixel(uint32_t format) {
    switch (format) {
    case GFXFMT_A8R8G8B8:
    case GFXFMT_X8R8G8B8:
    case GFXFMT_A8B8G8R8:
        return 4;
    case GFXFMT_R8G8B8:
        return 3;
    case GFXFMT_R5G6B5:
    case GFXFMT_X1R5G5B5:
    case GFXFMT_A1R5G5B5:
    case GFXFMT_A4R4G4B4:
    case GFXFMT_A8L8:
    case GFXFMT_V8U8:
    case GFXFMT_YUY2:
        return 2;
    case GFXFMT_A8:
    case GFXFMT_L8:
        return 1;
    default:
        return 0;
    }
}

bool GfxIsBlockCompressed(uint32_t format) {
    return format == GFXFMT_DXT1 || format == GFXFMT_DXT3 || format == GFXFMT_DXT5;
}

uint32_t GfxBlockBytes(uint32_t format) {
    if (format == GFXFMT_DXT1)
        return 8;
    if (format == GFXFMT_DXT3 || format == GFXFMT_DXT5)
        return 16;
    return 0;
}

bool GfxIsTextureFormat(uint32_t format) {
    // YUY2 has a pixel size of 2, so it must be excluded by name; the size test alone would let it
    // in.
    return GfxIsBlockCompressed(format) || (GfxBytesPerPixel(format) != 0 && format != GFXFMT_YUY2);
}

uint32_t GfxRowPitch(uint32_t format, uint32_t width) {
    // Partial blocks round up: a DXT1 row 5 pixels wide takes (5 + 3) / 4 = 2 blocks, 16 bytes,
    // and a 1 pixel mip level still takes a whole block.
    if (GfxIsBlockCompressed(format))
        return ((width + 3) / 4) * GfxBlockBytes(format);
    return width * GfxBytesPerPixel(format);
}

uint32_t GfxRowCount(uint32_t format, uint32_t height) {
    return GfxIsBlockCompressed(format) ? (height + 3) / 4 : height;
}

size_t GfxLevelSize(uint32_t format, uint32_t width, uint32_t height) {
    // The cast comes before the product so that it is computed in size_t. A 5x5 DXT1 level is 16 *
    // 2 = 32 bytes.
    return static_cast<size_t>(GfxRowPitch(format, width)) * GfxRowCount(format, height);
}

uint32_t GfxGetFVFVertexSize(uint32_t fvf) {
    uint32_t size = 0;
    // Position kinds are values within the mask, not separate flags, hence a switch. Each XYZB
    // kind adds 4 bytes per extra float to the 12 of XYZ.
    switch (fvf & GFXFVF_POSITION_MASK) {
    case 0: break;
    case GFXFVF_XYZ: size = 12; break;
    case GFXFVF_XYZRHW: size = 16; break;
    case GFXFVF_XYZW: size = 16; break;
    case GFXFVF_XYZB1: size = 16; break;
    case GFXFVF_XYZB2: size = 20; break;
    case GFXFVF_XYZB3: size = 24; break;
    case GFXFVF_XYZB4: size = 28; break;
    case GFXFVF_XYZB5: size = 32; break;
    default: return 0;
    }
    if (fvf & GFXFVF_NORMAL) size += 12;
    if (fvf & GFXFVF_PSIZE) size += 4;
    if (fvf & GFXFVF_DIFFUSE) size += 4;
    if (fvf & GFXFVF_SPECULAR) size += 4;
    uint32_t sets = (fvf & GFXFVF_TEXCOUNT_MASK) >> GFXFVF_TEXCOUNT_SHIFT;
    // More than eight sets is invalid; the limit also keeps the shift below at 30 or less.
    if (sets > 8)
        return 0;
    for (uint32_t i = 0; i < sets; ++i) {
        // Indexed by the two-bit size code of each set, starting at bit 16; code 0 means two
        // floats and code 3 means one. XYZ with a normal and one set of code 0 gives 12 + 12 + 8 =
        // 32.
        static const uint32_t floats[4] = {2, 3, 4, 1};
        size += 4 * floats[(fvf >> (16 + 2 * i)) & 3];
    }
    return size;
}

uint32_t GfxDeclTypeSize(uint32_t type) {
    switch (type) {
    case GFXDECLTYPE_FLOAT1: return 4;
    case GFXDECLTYPE_FLOAT2: return 8;
    case GFXDECLTYPE_FLOAT3: return 12;
    case GFXDECLTYPE_FLOAT4: return 16;
    case GFXDECLTYPE_D3DCOLOR: return 4;
    case GFXDECLTYPE_UBYTE4: return 4;
    case GFXDECLTYPE_SHORT2: return 4;
    case GFXDECLTYPE_SHORT4: return 8;
    case GFXDECLTYPE_UBYTE4N: return 4;
    case GFXDECLTYPE_SHORT2N: return 4;
    case GFXDECLTYPE_SHORT4N: return 8;
    case GFXDECLTYPE_USHORT2N: return 4;
    case GFXDECLTYPE_USHORT4N: return 8;
    case GFXDECLTYPE_UDEC3: return 4;
    case GFXDECLTYPE_DEC3N: return 4;
    case GFXDECLTYPE_FLOAT16_2: return 4;
    case GFXDECLTYPE_FLOAT16_4: return 8;
    default: return 0;
    }
}

uint32_t GfxDeclLength(const GfxVertexElement* elements, uint32_t limit) {
    if (!elements)
        return 0;
    uint32_t n = 0;
    // The limit is tested first, so an array with no 0xFF terminator is not read past limit
    // elements.
    while (n < limit && elements[n].stream != 0xFF)
        ++n;
    return n;
}
