/*
 * Gives the device, upload and window code one shared set of constants and plain records. The
 * enums are unscoped with a fixed underlying type, so their values go into the records' uint32_t
 * fields without a cast. The records other than GfxVertexElement give their fields default values,
 * and a caller overwrites what it needs. GfxStats is the one record with behaviour: the device
 * adds to its counters as it works, and StateChanges sums those that count state-setting calls.
 */
#pragma once
// The device layer's vocabulary: a Direct3D-9-shaped set of enums and
// records with the documented numeric values, so data files and callers can
// use the familiar numbers. Names follow the Direct3D ones with a GFX prefix.
#include <cstdint>

using GfxResult = int32_t;
// Failures have the top bit set and so are negative. GFX_FALSE is positive: a test for "not
// GFX_OK" would take a pending query for an error, a test for "below zero" would not.
enum : GfxResult {
    GFX_OK = 0,
    GFX_FALSE = 1,                   // query still pending
    GFX_ERR_INVALIDCALL = -2005530516, // 0x8876086C
    GFX_ERR_NOTAVAILABLE = -2005530518,
    GFX_ERR_OUTOFVIDEOMEMORY = -2005532292,
};

// Pixel, index and depth formats (D3DFORMAT values).
enum GfxFormat : uint32_t {
    GFXFMT_UNKNOWN = 0,
    // The names list channels from the highest bits down. On a little-endian machine A8R8G8B8
    // therefore lies in memory as B, G, R, A, which is GL's BGRA order, while A8B8G8R8 lies as R,
    // G, B, A.
    GFXFMT_R8G8B8 = 20,
    GFXFMT_A8R8G8B8 = 21,
    GFXFMT_X8R8G8B8 = 22,
    GFXFMT_R5G6B5 = 23,
    GFXFMT_X1R5G5B5 = 24,
    GFXFMT_A1R5G5B5 = 25,
    GFXFMT_A4R4G4B4 = 26,
    GFXFMT_A8 = 28,
    GFXFMT_A8B8G8R8 = 32,
    GFXFMT_L8 = 50,
    GFXFMT_A8L8 = 51,
    GFXFMT_V8U8 = 60,
    GFXFMT_D16 = 80,
    GFXFMT_D24S8 = 75,
    GFXFMT_D24X8 = 77,
    GFXFMT_INDEX16 = 101,
    GFXFMT_INDEX32 = 102,
    // Four-character codes with the first letter in the lowest byte: 'D' is 0x44, 'X' 0x58, 'T'
    // 0x54 and '1' 0x31, giving 0x31545844.
    GFXFMT_DXT1 = 0x31545844, // 'DXT1'
    GFXFMT_DXT3 = 0x33545844, // 'DXT3'
    GFXFMT_DXT5 = 0x35545844, // 'DXT5'
    GFXFMT_YUY2 = 0x32595559, // 'YUY2'
};

enum GfxPool : uint32_t { GFXPOOL_DEFAULT = 0, GFXPOOL_MANAGED = 1, GFXPOOL_SYSTEMMEM = 2, GFXPOOL_SCRATCH = 3,
                          GFXPOOL_FORCE_DWORD = 0x7FFFFFFF };

// Bits to be combined and tested with &, as EnsureBuffer does for GFXUSAGE_DYNAMIC. Combining two
// of them yields an integer, not a GfxUsage, so the result belongs in a uint32_t.
enum GfxUsage : uint32_t {
    GFXUSAGE_RENDERTARGET = 0x1,
    GFXUSAGE_DEPTHSTENCIL = 0x2,
    GFXUSAGE_WRITEONLY = 0x8,
    GFXUSAGE_DYNAMIC = 0x200,
};

// As in Direct3D, NOOVERWRITE is the caller's promise to leave alone what earlier draws may still
// read, and DISCARD says the old contents are no longer wanted.
enum GfxLock : uint32_t {
    GFXLOCK_READONLY = 0x10,
    GFXLOCK_NOSYSLOCK = 0x800,
    GFXLOCK_NOOVERWRITE = 0x1000,
    GFXLOCK_DISCARD = 0x2000,
};

enum GfxResourceType : uint32_t { GFXRTYPE_SURFACE = 1, GFXRTYPE_TEXTURE = 3, GFXRTYPE_VERTEXBUFFER = 6,
                                  GFXRTYPE_INDEXBUFFER = 7 };

// Flexible vertex format bits.
enum GfxFvf : uint32_t {
    // The position kinds are values, not separate bits: XYZB1 (6) contains the bits of both XYZ
    // (2) and XYZRHW (4). Mask with GFXFVF_POSITION_MASK and compare the whole result. The mask
    // includes 0x4000 so that XYZW stays distinct from XYZ.
    GFXFVF_XYZ = 0x002,
    GFXFVF_XYZRHW = 0x004,
    GFXFVF_XYZB1 = 0x006,
    GFXFVF_XYZB2 = 0x008,
    GFXFVF_XYZB3 = 0x00A,
    GFXFVF_XYZB4 = 0x00C,
    GFXFVF_XYZB5 = 0x00E,
    GFXFVF_XYZW = 0x4002,
    GFXFVF_POSITION_MASK = 0x400E,
    GFXFVF_NORMAL = 0x010,
    GFXFVF_PSIZE = 0x020,
    GFXFVF_DIFFUSE = 0x040,
    GFXFVF_SPECULAR = 0x080,
    // The number of texture sets is (fvf & 0xF00) >> 8. XYZ | NORMAL | TEX2 is 0x212, which gives
    // 2.
    GFXFVF_TEXCOUNT_MASK = 0xF00,
    GFXFVF_TEXCOUNT_SHIFT = 8,
    GFXFVF_TEX0 = 0x000,
    GFXFVF_TEX1 = 0x100,
    GFXFVF_TEX2 = 0x200,
    GFXFVF_TEX3 = 0x300,
    GFXFVF_TEX4 = 0x400,
    GFXFVF_TEX5 = 0x500,
    GFXFVF_TEX6 = 0x600,
    GFXFVF_TEX7 = 0x700,
    GFXFVF_TEX8 = 0x800,
    // Marks the last of the XYZBn values as four packed bytes instead of a float. XYZB4 with this
    // bit means three float weights followed by four matrix indices.
    GFXFVF_LASTBETA_UBYTE4 = 0x1000,
    GFXFVF_LASTBETA_D3DCOLOR = 0x8000,
};
// Per texture set n, two bits at 16 + 2n: 0 = two floats (default), 1 = three, 2 = four, 3 = one.
constexpr uint32_t GfxFvfTexCoordSize1(int set) { return 3u << (set * 2 + 16); }
// Yields 0 for any valid set, since two floats are the default. It documents a choice but cannot
// clear size bits that are already in the value.
constexpr uint32_t GfxFvfTexCoordSize2(int set) { return 0u << (set * 2 + 16); }
// Set 1 gives 1 << 18, or 0x40000. Sets run from 0 to 7: set 7 uses bits 30 and 31, and a set of 8
// would shift by the full width of the type, which is undefined.
constexpr uint32_t GfxFvfTexCoordSize3(int set) { return 1u << (set * 2 + 16); }
constexpr uint32_t GfxFvfTexCoordSize4(int set) { return 2u << (set * 2 + 16); }

// Vertex declarations.
enum GfxDeclType : uint8_t {
    // FLOAT1 to FLOAT4 take 4 to 16 bytes. The four-component SHORT, USHORT and FLOAT16 types take
    // 8, and the remaining real types pack into 4. Offsets and strides depend on these sizes.
    GFXDECLTYPE_FLOAT1 = 0, GFXDECLTYPE_FLOAT2 = 1, GFXDECLTYPE_FLOAT3 = 2, GFXDECLTYPE_FLOAT4 = 3,
    GFXDECLTYPE_D3DCOLOR = 4, GFXDECLTYPE_UBYTE4 = 5, GFXDECLTYPE_SHORT2 = 6, GFXDECLTYPE_SHORT4 = 7,
    GFXDECLTYPE_UBYTE4N = 8, GFXDECLTYPE_SHORT2N = 9, GFXDECLTYPE_SHORT4N = 10, GFXDECLTYPE_USHORT2N = 11,
    GFXDECLTYPE_USHORT4N = 12, GFXDECLTYPE_UDEC3 = 13, GFXDECLTYPE_DEC3N = 14, GFXDECLTYPE_FLOAT16_2 = 15,
    GFXDECLTYPE_FLOAT16_4 = 16, GFXDECLTYPE_UNUSED = 17,
};
// A usage together with its usageIndex names one vertex input. POSITIONT is the already
// transformed position, the counterpart of GFXFVF_XYZRHW.
enum GfxDeclUsage : uint8_t {
    GFXDECLUSAGE_POSITION = 0, GFXDECLUSAGE_BLENDWEIGHT = 1, GFXDECLUSAGE_BLENDINDICES = 2, GFXDECLUSAGE_NORMAL = 3,
    GFXDECLUSAGE_PSIZE = 4, GFXDECLUSAGE_TEXCOORD = 5, GFXDECLUSAGE_TANGENT = 6, GFXDECLUSAGE_BINORMAL = 7,
    GFXDECLUSAGE_TESSFACTOR = 8, GFXDECLUSAGE_POSITIONT = 9, GFXDECLUSAGE_COLOR = 10, GFXDECLUSAGE_FOG = 11,
    GFXDECLUSAGE_DEPTH = 12, GFXDECLUSAGE_SAMPLE = 13,
};
enum : uint8_t { GFXDECLMETHOD_DEFAULT = 0 };

// The fields add up to 8 bytes without padding. There are no default values, so an element must be
// filled in completely. A normal behind a three-float position is {0, 12, GFXDECLTYPE_FLOAT3,
// GFXDECLMETHOD_DEFAULT, GFXDECLUSAGE_NORMAL, 0}.
struct GfxVertexElement {
    uint16_t stream;
    uint16_t offset;
    uint8_t type;   // GfxDeclType
    uint8_t method;
    uint8_t usage;  // GfxDeclUsage
    // Tells elements of the same usage apart, such as the first and second texture coordinates.
    uint8_t usageIndex;
};
// The terminator of an element list.
constexpr GfxVertexElement GFXDECL_END = {0xFF, 0, GFXDECLTYPE_UNUSED, 0, 0, 0};

// The kind decides how many vertices n primitives need: n for points, 2n or n + 1 for line lists
// and strips, 3n for a triangle list, n + 2 for a strip or fan. Ten triangles take 30 vertices as
// a list and 12 as a strip.
enum GfxPrimitiveType : uint32_t {
    GFXPT_POINTLIST = 1, GFXPT_LINELIST = 2, GFXPT_LINESTRIP = 3,
    GFXPT_TRIANGLELIST = 4, GFXPT_TRIANGLESTRIP = 5, GFXPT_TRIANGLEFAN = 6,
};

// The numbers have gaps. Direct3D passes the value of float states such as GFXRS_DEPTHBIAS and
// GFXRS_POINTSIZE as the float's bits in a 32-bit integer, not as a converted number.
enum GfxRenderState : uint32_t {
    GFXRS_ZENABLE = 7, GFXRS_FILLMODE = 8, GFXRS_SHADEMODE = 9, GFXRS_ZWRITEENABLE = 14,
    GFXRS_ALPHATESTENABLE = 15, GFXRS_LASTPIXEL = 16, GFXRS_SRCBLEND = 19, GFXRS_DESTBLEND = 20,
    GFXRS_CULLMODE = 22, GFXRS_ZFUNC = 23, GFXRS_ALPHAREF = 24, GFXRS_ALPHAFUNC = 25, GFXRS_DITHERENABLE = 26,
    GFXRS_ALPHABLENDENABLE = 27, GFXRS_FOGENABLE = 28, GFXRS_SPECULARENABLE = 29, GFXRS_FOGCOLOR = 34,
    GFXRS_STENCILENABLE = 52, GFXRS_STENCILFAIL = 53, GFXRS_STENCILZFAIL = 54, GFXRS_STENCILPASS = 55,
    GFXRS_STENCILFUNC = 56, GFXRS_STENCILREF = 57, GFXRS_STENCILMASK = 58, GFXRS_STENCILWRITEMASK = 59,
    GFXRS_TEXTUREFACTOR = 60, GFXRS_CLIPPING = 136, GFXRS_LIGHTING = 137, GFXRS_AMBIENT = 139,
    GFXRS_COLORVERTEX = 141, GFXRS_LOCALVIEWER = 142, GFXRS_NORMALIZENORMALS = 143,
    GFXRS_DIFFUSEMATERIALSOURCE = 145, GFXRS_SPECULARMATERIALSOURCE = 146, GFXRS_AMBIENTMATERIALSOURCE = 147,
    GFXRS_EMISSIVEMATERIALSOURCE = 148, GFXRS_VERTEXBLEND = 151, GFXRS_POINTSIZE = 154,
    GFXRS_INDEXEDVERTEXBLENDENABLE = 167, GFXRS_COLORWRITEENABLE = 168, GFXRS_BLENDOP = 171,
    GFXRS_SCISSORTESTENABLE = 174, GFXRS_SLOPESCALEDEPTHBIAS = 175, GFXRS_BLENDFACTOR = 193,
    GFXRS_DEPTHBIAS = 195, GFXRS_SEPARATEALPHABLENDENABLE = 206, GFXRS_SRCBLENDALPHA = 207,
    GFXRS_DESTBLENDALPHA = 208, GFXRS_BLENDOPALPHA = 209,
    // An upper bound for indexing by state, not the number of states listed. A state added above
    // 255 would need it raised.
    GFXRS_COUNT = 256,
};

// Numbering starts at 1, so a zeroed field holds no valid factor. SRCALPHA with INVSRCALPHA at an
// alpha of 0.25 mixes a quarter of the source with three quarters of the destination.
enum GfxBlend : uint32_t {
    GFXBLEND_ZERO = 1, GFXBLEND_ONE = 2, GFXBLEND_SRCCOLOR = 3, GFXBLEND_INVSRCCOLOR = 4, GFXBLEND_SRCALPHA = 5,
    GFXBLEND_INVSRCALPHA = 6, GFXBLEND_DESTALPHA = 7, GFXBLEND_INVDESTALPHA = 8, GFXBLEND_DESTCOLOR = 9,
    GFXBLEND_INVDESTCOLOR = 10, GFXBLEND_SRCALPHASAT = 11, GFXBLEND_BOTHSRCALPHA = 12,
    GFXBLEND_BOTHINVSRCALPHA = 13, GFXBLEND_BLENDFACTOR = 14, GFXBLEND_INVBLENDFACTOR = 15,
};
// SUBTRACT is source minus destination and REVSUBTRACT the reverse. MIN and MAX ignore the blend
// factors.
enum GfxBlendOp : uint32_t { GFXBLENDOP_ADD = 1, GFXBLENDOP_SUBTRACT = 2, GFXBLENDOP_REVSUBTRACT = 3,
                             GFXBLENDOP_MIN = 4, GFXBLENDOP_MAX = 5 };
// The new value stands on the left: LESS passes when the incoming depth is below the stored one.
// The order matches GL's, so GL_NEVER + value - 1 is the same comparison there.
enum GfxCmpFunc : uint32_t { GFXCMP_NEVER = 1, GFXCMP_LESS = 2, GFXCMP_EQUAL = 3, GFXCMP_LESSEQUAL = 4,
                             GFXCMP_GREATER = 5, GFXCMP_NOTEQUAL = 6, GFXCMP_GREATEREQUAL = 7, GFXCMP_ALWAYS = 8 };
enum GfxCull : uint32_t { GFXCULL_NONE = 1, GFXCULL_CW = 2, GFXCULL_CCW = 3 };
enum GfxFill : uint32_t { GFXFILL_POINT = 1, GFXFILL_WIREFRAME = 2, GFXFILL_SOLID = 3 };
enum GfxShade : uint32_t { GFXSHADE_FLAT = 1, GFXSHADE_GOURAUD = 2 };
// The SAT forms stop at the ends and the plain ones wrap: with 8 bits, 255 stays 255 under INCRSAT
// and becomes 0 under INCR.
enum GfxStencilOp : uint32_t { GFXSTENCILOP_KEEP = 1, GFXSTENCILOP_ZERO = 2, GFXSTENCILOP_REPLACE = 3,
                               GFXSTENCILOP_INCRSAT = 4, GFXSTENCILOP_DECRSAT = 5, GFXSTENCILOP_INVERT = 6,
                               GFXSTENCILOP_INCR = 7, GFXSTENCILOP_DECR = 8 };
enum GfxMaterialColorSource : uint32_t { GFXMCS_MATERIAL = 0, GFXMCS_COLOR1 = 1, GFXMCS_COLOR2 = 2 };
// Counts the weights stored in the vertex, and one more matrix takes what is left of 1. With
// 2WEIGHTS and weights 0.5 and 0.25, the third matrix gets 0.25.
enum GfxVertexBlendFlags : uint32_t { GFXVBF_DISABLE = 0, GFXVBF_1WEIGHTS = 1, GFXVBF_2WEIGHTS = 2,
                                      GFXVBF_3WEIGHTS = 3, GFXVBF_TWEENING = 255, GFXVBF_0WEIGHTS = 256 };
enum GfxColorWrite : uint32_t { GFXCOLORWRITE_RED = 1, GFXCOLORWRITE_GREEN = 2, GFXCOLORWRITE_BLUE = 4,
                                GFXCOLORWRITE_ALPHA = 8 };

enum GfxTextureStageState : uint32_t {
    GFXTSS_COLOROP = 1, GFXTSS_COLORARG1 = 2, GFXTSS_COLORARG2 = 3, GFXTSS_ALPHAOP = 4, GFXTSS_ALPHAARG1 = 5,
    GFXTSS_ALPHAARG2 = 6, GFXTSS_BUMPENVMAT00 = 7, GFXTSS_BUMPENVMAT01 = 8, GFXTSS_BUMPENVMAT10 = 9,
    GFXTSS_BUMPENVMAT11 = 10, GFXTSS_TEXCOORDINDEX = 11, GFXTSS_BUMPENVLSCALE = 22, GFXTSS_BUMPENVLOFFSET = 23,
    GFXTSS_TEXTURETRANSFORMFLAGS = 24, GFXTSS_COLORARG0 = 26, GFXTSS_ALPHAARG0 = 27, GFXTSS_RESULTARG = 28,
    GFXTSS_CONSTANT = 32,
    // One past the highest state, so it can size an array indexed by state. The numbers in between
    // have gaps.
    GFXTSS_COUNT = 33,
};
// MULTIPLYADD and LERP read a third argument, set through COLORARG0 or ALPHAARG0. A colour
// operation of DISABLE ends the chain, so later stages have no effect either.
enum GfxTextureOp : uint32_t {
    GFXTOP_DISABLE = 1, GFXTOP_SELECTARG1 = 2, GFXTOP_SELECTARG2 = 3, GFXTOP_MODULATE = 4, GFXTOP_MODULATE2X = 5,
    GFXTOP_MODULATE4X = 6, GFXTOP_ADD = 7, GFXTOP_ADDSIGNED = 8, GFXTOP_ADDSIGNED2X = 9, GFXTOP_SUBTRACT = 10,
    GFXTOP_ADDSMOOTH = 11, GFXTOP_BLENDDIFFUSEALPHA = 12, GFXTOP_BLENDTEXTUREALPHA = 13,
    GFXTOP_BLENDFACTORALPHA = 14, GFXTOP_BLENDTEXTUREALPHAPM = 15, GFXTOP_BLENDCURRENTALPHA = 16,
    GFXTOP_PREMODULATE = 17, GFXTOP_MODULATEALPHA_ADDCOLOR = 18, GFXTOP_MODULATECOLOR_ADDALPHA = 19,
    GFXTOP_MODULATEINVALPHA_ADDCOLOR = 20, GFXTOP_MODULATEINVCOLOR_ADDALPHA = 21, GFXTOP_BUMPENVMAP = 22,
    GFXTOP_BUMPENVMAPLUMINANCE = 23, GFXTOP_DOTPRODUCT3 = 24, GFXTOP_MULTIPLYADD = 25, GFXTOP_LERP = 26,
};
// The low four bits choose the source and the two high flags modify it. TEXTURE | COMPLEMENT is
// 0x12, and masking with 0x0F gives back 2. A zeroed argument means DIFFUSE.
enum GfxTextureArg : uint32_t {
    GFXTA_SELECTMASK = 0x0F, GFXTA_DIFFUSE = 0, GFXTA_CURRENT = 1, GFXTA_TEXTURE = 2, GFXTA_TFACTOR = 3,
    GFXTA_SPECULAR = 4, GFXTA_TEMP = 5, GFXTA_CONSTANT = 6, GFXTA_COMPLEMENT = 0x10, GFXTA_ALPHAREPLICATE = 0x20,
};
// The mode sits in the upper 16 bits and the texture set in the lower ones: 0x20001 is the
// camera-space position with set 1. The modes are values, since 0x30000 holds the bits of two
// others, so compare the whole upper half.
enum GfxTexCoordIndex : uint32_t {
    GFXTSS_TCI_PASSTHRU = 0x00000, GFXTSS_TCI_CAMERASPACENORMAL = 0x10000,
    GFXTSS_TCI_CAMERASPACEPOSITION = 0x20000, GFXTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,
    GFXTSS_TCI_SPHEREMAP = 0x40000,
};
enum GfxTextureTransformFlags : uint32_t {
    GFXTTFF_DISABLE = 0, GFXTTFF_COUNT1 = 1, GFXTTFF_COUNT2 = 2, GFXTTFF_COUNT3 = 3, GFXTTFF_COUNT4 = 4,
    // A flag added to a count: COUNT3 | PROJECTED is 259, and the last of the three coordinates
    // divides the others.
    GFXTTFF_PROJECTED = 256,
};

enum GfxSamplerState : uint32_t {
    GFXSAMP_ADDRESSU = 1, GFXSAMP_ADDRESSV = 2, GFXSAMP_ADDRESSW = 3, GFXSAMP_BORDERCOLOR = 4,
    GFXSAMP_MAGFILTER = 5, GFXSAMP_MINFILTER = 6, GFXSAMP_MIPFILTER = 7, GFXSAMP_MIPMAPLODBIAS = 8,
    GFXSAMP_MAXMIPLEVEL = 9, GFXSAMP_MAXANISOTROPY = 10, GFXSAMP_SRGBTEXTURE = 11,
    GFXSAMP_COUNT = 14,
};
// A coordinate of 1.25 reads the texture at 0.25 with WRAP, at 0.75 with MIRROR and at the edge
// with CLAMP.
enum GfxTextureAddress : uint32_t { GFXTADDRESS_WRAP = 1, GFXTADDRESS_MIRROR = 2, GFXTADDRESS_CLAMP = 3,
                                    GFXTADDRESS_BORDER = 4, GFXTADDRESS_MIRRORONCE = 5 };
enum GfxTextureFilter : uint32_t { GFXTEXF_NONE = 0, GFXTEXF_POINT = 1, GFXTEXF_LINEAR = 2,
                                   GFXTEXF_ANISOTROPIC = 3 };

// Stage n's texture matrix is GFXTS_TEXTURE0 + n, up to 7.
enum GfxTransformState : uint32_t {
    GFXTS_VIEW = 2, GFXTS_PROJECTION = 3, GFXTS_TEXTURE0 = 16, GFXTS_TEXTURE7 = 23, GFXTS_WORLD = 256,
};

enum GfxClearFlags : uint32_t { GFXCLEAR_TARGET = 1, GFXCLEAR_ZBUFFER = 2, GFXCLEAR_STENCIL = 4 };

enum GfxLightType : uint32_t { GFXLIGHT_POINT = 1, GFXLIGHT_SPOT = 2, GFXLIGHT_DIRECTIONAL = 3 };

enum GfxQueryType : uint32_t { GFXQUERYTYPE_EVENT = 8 };
enum : uint32_t { GFXISSUE_END = 1, GFXISSUE_BEGIN = 2, GFXGETDATA_FLUSH = 1 };

enum GfxPresentInterval : uint32_t { GFXPRESENT_INTERVAL_DEFAULT = 0, GFXPRESENT_INTERVAL_ONE = 1,
                                     GFXPRESENT_INTERVAL_IMMEDIATE = 0x80000000u };
enum GfxSwapEffect : uint32_t { GFXSWAPEFFECT_DISCARD = 1 };

// The magnification bits are the minification bits shifted left by 16.
enum GfxFilterCaps : uint32_t {
    GFXPTFILTERCAPS_MINFPOINT = 0x100, GFXPTFILTERCAPS_MINFLINEAR = 0x200, GFXPTFILTERCAPS_MINFANISOTROPIC = 0x400,
    GFXPTFILTERCAPS_MAGFPOINT = 0x01000000, GFXPTFILTERCAPS_MAGFLINEAR = 0x02000000,
    GFXPTFILTERCAPS_MAGFANISOTROPIC = 0x04000000,
};

// Alpha starts at 0, so a colour meant to be opaque has to set it.
struct GfxColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

struct GfxVector {
    float x = 0, y = 0, z = 0;
};

// A 4x4 row-major matrix of row vectors; the same memory layout as cMatrix.
struct GfxMatrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct GfxViewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

// Usually edges, but GfxGetWindowFrame returns the thickness of a window's border on each side in
// the same four fields.
struct GfxRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The direction starts as zero and must be set for a directional or spot light. A point or spot
// light also needs a range and at least one attenuation factor above 0, as brightness is divided
// by their sum over distance.
struct GfxLight {
    uint32_t type = GFXLIGHT_DIRECTIONAL;
    GfxColorValue diffuse, specular, ambient;
    GfxVector position, direction;
    float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0, phi = 0;
};

struct GfxMaterial {
    GfxColorValue diffuse, ambient, specular, emissive;
    float power = 0;
};

struct GfxPresentParams {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    uint32_t backBufferFormat = GFXFMT_UNKNOWN;
    uint32_t backBufferCount = 1;
    uint32_t swapEffect = GFXSWAPEFFECT_DISCARD;
    void* deviceWindow = nullptr; // the SDL_Window*
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    // Has a meaning only while enableAutoDepthStencil is set.
    uint32_t autoDepthStencilFormat = GFXFMT_D24S8;
    uint32_t presentationInterval = GFXPRESENT_INTERVAL_IMMEDIATE;
};

struct GfxCaps {
    uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
    uint32_t maxSimultaneousTextures = 8;
    uint32_t maxTextureBlendStages = 8;
    uint32_t maxActiveLights = 8;
    uint32_t maxVertexBlendMatrices = 0;
    uint32_t maxVertexBlendMatrixIndex = 0;
    uint32_t maxAnisotropy = 1;
    uint32_t textureFilterCaps = 0;
    uint32_t maxPrimitiveCount = 0xFFFFF;
    uint32_t maxVertexIndex = 0xFFFFFF;
    bool nonPowerOfTwoTextures = true;
};

struct GfxSurfaceDesc {
    uint32_t format = GFXFMT_UNKNOWN;
    uint32_t type = GFXRTYPE_SURFACE;
    uint32_t usage = 0;
    uint32_t pool = GFXPOOL_MANAGED;
    uint32_t multiSampleType = 0;
    uint32_t multiSampleQuality = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The pitch is the distance in bytes between row starts and may exceed the width of the pixels, so
// step rows by pitch. Compressed formats count rows of blocks.
struct GfxLockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

// What the device was asked to do since the last ResetStats: calls that
// reached the device (a caller's cache keeps unchanged state from getting
// here) and work the device did on the GL side.
struct GfxStats {
    uint64_t renderStates = 0;
    uint64_t samplerStates = 0;
    uint64_t stageStates = 0;
    uint64_t transforms = 0;
    uint64_t textures = 0;
    uint64_t viewports = 0;
    uint64_t scissorRects = 0;
    uint64_t streamSources = 0;
    uint64_t indexBuffers = 0;
    uint64_t vertexFormats = 0;
    uint64_t lights = 0;
    uint64_t materials = 0;
    uint64_t renderTargets = 0;
    uint64_t clears = 0;
    // Draws the device took; those of them gathered into a batch; and the
    // draw commands GL was given, batches counted once.
    uint64_t drawCalls = 0;
    uint64_t batchedDraws = 0;
    // Ten draws of which six were gathered into one batch make five here.
    uint64_t glDraws = 0;
    uint64_t primitives = 0;
    uint64_t presents = 0;
    // Grows by one for each buffer sent, whether whole or in part. bufferBytes tells the two
    // apart.
    uint64_t bufferUploads = 0;
    // Bytes of vertex and index buffers given to GL: a buffer changed in part sends that part.
    uint64_t bufferBytes = 0;
    // The gathered draws' vertices and indices, streamed anew for every batch: kept apart from the
    // buffers above, which go again only when written.
    uint64_t batchUploads = 0;
    uint64_t batchBytes = 0;
    // Counts contents sent from memory. Creating a render target's empty storage adds to
    // textureBytes but not here.
    uint64_t textureUploads = 0;
    // Pixels of the levels first given to GL, render targets included: what the driver holds for them.
    uint64_t textureBytes = 0;
    // Of those, the levels the driver still holds (deleted textures taken off), and the most it held at once.
    uint64_t textureBytesHeld = 0;
    uint64_t textureBytesPeak = 0;
    uint64_t rejectedDraws = 0;

    // Every state-setting call, whatever its kind.
    uint64_t StateChanges() const {
        // Clears, draws, presents and uploads stay out because they are work, not state. A counter
        // added for a new kind of state has to join this sum by hand.
        return renderStates + samplerStates + stageStates + transforms + textures + viewports + scissorRects +
               streamSources + indexBuffers + vertexFormats + lights + materials + renderTargets;
    }
};
