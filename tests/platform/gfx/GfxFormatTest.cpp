/*
 * Checks the size arithmetic for vertex and pixel formats on fixed inputs, with no device
 * involved. Flag words, pixel formats and element types go straight into the helpers, and the
 * returned byte or block counts are compared with sizes worked out by hand. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/gfx/GfxFormat.h"

TEST(GfxFormat, FvfVertexSizes) {
    // Sizes add up per flag: XYZB3 is 12 bytes of position and 12 of weights, so with a normal
    // (12) and one coordinate pair (8) it makes 44. An impossible set count gives 0.
    struct Case { uint32_t fvf, size; } cases[] = {
        {GFXFVF_XYZ, 12},
        {GFXFVF_XYZ | GFXFVF_TEX1, 20},
        {GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1, 24},
        {GFXFVF_XYZ | GFXFVF_NORMAL | GFXFVF_DIFFUSE | GFXFVF_SPECULAR | GFXFVF_TEX2, 48},
        {GFXFVF_XYZB3 | GFXFVF_NORMAL | GFXFVF_TEX1, 44},
        {GFXFVF_XYZRHW | GFXFVF_DIFFUSE, 20},
        {GFXFVF_XYZ | GFXFVF_TEX2 | GfxFvfTexCoordSize3(0) | GfxFvfTexCoordSize1(1), 28},
        {GFXFVF_XYZ | 0x900, 0}, // nine texture sets do not exist
    };
    for (const Case& c : cases)
        EXPECT_EQ(GfxGetFVFVertexSize(c.fvf), c.size) << std::hex << c.fvf;
}

TEST(GfxFormat, PitchesAndLevelSizes) {
    EXPECT_EQ(GfxRowPitch(GFXFMT_A8R8G8B8, 100), 400u);
    EXPECT_EQ(GfxRowPitch(GFXFMT_R8G8B8, 3), 9u);
    EXPECT_EQ(GfxRowPitch(GFXFMT_R5G6B5, 7), 14u);
    // A 256-wide DXT1 level has 64 blocks of 8 bytes per block row.
    EXPECT_EQ(GfxRowPitch(GFXFMT_DXT1, 256), 512u);
    EXPECT_EQ(GfxRowCount(GFXFMT_DXT1, 128), 32u);
    EXPECT_EQ(GfxLevelSize(GFXFMT_DXT1, 256, 128), 16384u);
    EXPECT_EQ(GfxLevelSize(GFXFMT_DXT5, 6, 6), 64u); // partial blocks round up
    // Block-compressed formats have no whole byte count per pixel, so the answer is 0.
    EXPECT_EQ(GfxBytesPerPixel(GFXFMT_DXT3), 0u);
    EXPECT_FALSE(GfxIsTextureFormat(GFXFMT_YUY2));
    EXPECT_FALSE(GfxIsTextureFormat(GFXFMT_UNKNOWN));
}

TEST(GfxFormat, DeclarationSizes) {
    const GfxVertexElement decl[] = {
        {0, 0, GFXDECLTYPE_FLOAT3, 0, GFXDECLUSAGE_POSITION, 0},
        {0, 12, GFXDECLTYPE_D3DCOLOR, 0, GFXDECLUSAGE_COLOR, 0},
        {0, 16, GFXDECLTYPE_FLOAT2, 0, GFXDECLUSAGE_TEXCOORD, 0},
        GFXDECL_END,
    };
    EXPECT_EQ(GfxDeclLength(decl), 3u);
    EXPECT_EQ(GfxDeclTypeSize(GFXDECLTYPE_FLOAT4), 16u);
    EXPECT_EQ(GfxDeclTypeSize(GFXDECLTYPE_UBYTE4), 4u);
    EXPECT_EQ(GfxDeclTypeSize(GFXDECLTYPE_FLOAT1), 4u);
    EXPECT_EQ(GfxDeclTypeSize(GFXDECLTYPE_UNUSED), 0u);
}
