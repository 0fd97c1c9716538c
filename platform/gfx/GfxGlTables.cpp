/*
 * Turns Direct3D-style values into the enums, offsets and numbers OpenGL takes, without making a
 * GL call or keeping state. Both vertex format forms, the packed FVF word and the element list,
 * end in the same GfxVertexLayout, whose valid flag tells the caller whether it can be drawn.
 * Unknown blend, compare, stencil, address and primitive values fall back to a usable GL enum,
 * while unknown formats and index counts come back as zero. GlCombine passes its arguments through
 * GlSource and GlOperand to fill one channel of a texture unit's combiner.
 */
#include "platform/gfx/GfxGlTables.h"

#include <cstring>

#include "platform/gfx/GfxVertexDeclaration.h"

// An FVF word carries no offsets; they follow from the fixed order of the components, so offset
// must also advance past those the layout does not record. XYZ with normal, diffuse and one
// two-float set gives position 0, normal 12, diffuse 24 and tex[0] 28.
GfxVertexLayout GfxLayoutFromFvf(uint32_t fvf) {
    GfxVertexLayout l;
    int offset = 0;
    switch (fvf & GFXFVF_POSITION_MASK) {
    case GFXFVF_XYZ: l.position = 0; offset = 12; break;
    case GFXFVF_XYZW: l.position = 0; l.positionSize = 4; offset = 16; break;
    case GFXFVF_XYZB1: case GFXFVF_XYZB2: case GFXFVF_XYZB3: case GFXFVF_XYZB4: case GFXFVF_XYZB5:
        l.position = 0;
        offset = 12 + 4 * static_cast<int>(((fvf & GFXFVF_POSITION_MASK) - GFXFVF_XYZ) / 2);
        break;
    default:
        return l; // pre-transformed or missing positions are not drawn
    }
    if (fvf & GFXFVF_NORMAL) { l.normal = offset; offset += 12; }
    if (fvf & GFXFVF_PSIZE) offset += 4;
    if (fvf & GFXFVF_DIFFUSE) { l.diffuse = offset; offset += 4; }
    if (fvf & GFXFVF_SPECULAR) offset += 4;
    uint32_t sets = (fvf & GFXFVF_TEXCOUNT_MASK) >> GFXFVF_TEXCOUNT_SHIFT;
    // The tex arrays have eight entries. Returning here leaves valid false although earlier
    // offsets are already filled in, so test valid first.
    if (sets > 8)
        return l;
    // Each set has a two-bit size code, starting at bit 16, that does not count upwards: 0 means
    // two floats, 1 three, 2 four and 3 one. A code of 1 in bits 18 and 19 makes set 1 12 bytes
    // long.
    static const int floats[4] = {2, 3, 4, 1};
    for (uint32_t i = 0; i < sets; ++i) {
        l.tex[i] = offset;
        l.texSize[i] = floats[(fvf >> (16 + 2 * i)) & 3];
        offset += 4 * l.texSize[i];
    }
    l.valid = true;
    return l;
}

// Elements bring their own offsets, so their order matters only when two claim the same component:
// the later one wins. An element whose type or index does not fit is passed over, leaving the
// defaults.
GfxVertexLayout GfxLayoutFromDeclaration(const cGfxVertexDeclaration& decl) {
    GfxVertexLayout l;
    for (const GfxVertexElement& e : decl.GetElements()) {
        if (e.stream != 0)
            continue;
        const int at = e.offset;
        switch (e.usage) {
        case GFXDECLUSAGE_POSITION:
            if (e.usageIndex == 0 && e.type >= GFXDECLTYPE_FLOAT2 && e.type <= GFXDECLTYPE_FLOAT4) {
                l.position = at;
                // The float types count up from FLOAT1 = 0, so the value plus one is the number of
                // components: FLOAT3 is 2 and gives 3.
                l.positionSize = static_cast<int>(e.type) + 1;
            }
            break;
        case GFXDECLUSAGE_NORMAL:
            if (e.usageIndex == 0 && e.type == GFXDECLTYPE_FLOAT3)
                l.normal = at;
            break;
        case GFXDECLUSAGE_COLOR:
            if (e.usageIndex == 0 && (e.type == GFXDECLTYPE_D3DCOLOR || e.type == GFXDECLTYPE_FLOAT4)) {
                l.diffuse = at;
                l.diffuseIsFloat = e.type == GFXDECLTYPE_FLOAT4;
            }
            break;
        case GFXDECLUSAGE_TEXCOORD:
            if (e.usageIndex < 8) {
                if (e.type <= GFXDECLTYPE_FLOAT4) {
                    l.tex[e.usageIndex] = at;
                    l.texSize[e.usageIndex] = static_cast<int>(e.type) + 1;
                    l.texType[e.usageIndex] = GL_FLOAT;
                } else if (e.type == GFXDECLTYPE_SHORT2 || e.type == GFXDECLTYPE_SHORT4) {
                    l.tex[e.usageIndex] = at;
                    l.texSize[e.usageIndex] = e.type == GFXDECLTYPE_SHORT2 ? 2 : 4;
                    l.texType[e.usageIndex] = GL_SHORT;
                }
            }
            break;
        default:
            break; // blend weights and indices are for the CPU skinning path
        }
    }
    l.valid = l.position >= 0;
    return l;
}

// The _REV types put the first named component in the lowest bits: GL_BGRA with 8_8_8_8_REV has
// blue in bits 0 to 7 and alpha in 24 to 31, which is 0xAARRGGBB. RGB internal formats drop the X
// bits, so those textures sample with alpha 1. Compressed entries leave format and type at 0
// because glCompressedTexImage2D takes neither.
GlTextureFormat GlFormatOf(uint32_t format) {
    switch (format) {
    case GFXFMT_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    case GFXFMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    case GFXFMT_A8B8G8R8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    case GFXFMT_R8G8B8: return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, false};
    case GFXFMT_R5G6B5: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false};
    case GFXFMT_X1R5G5B5: return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
    case GFXFMT_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
    case GFXFMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
    case GFXFMT_A8: return {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, false};
    case GFXFMT_L8: return {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, false};
    case GFXFMT_A8L8: return {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false};
    case GFXFMT_V8U8: return {GL_RG8_SNORM, GL_RG, GL_BYTE, false};
    case GFXFMT_DXT1: return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true};
    case GFXFMT_DXT3: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true};
    case GFXFMT_DXT5: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true};
    default: return {};
    }
}

bool GfxIsRenderableFormat(uint32_t format) {
    return format == GFXFMT_A8R8G8B8 || format == GFXFMT_X8R8G8B8 || format == GFXFMT_R5G6B5 ||
           format == GFXFMT_A1R5G5B5 || format == GFXFMT_A4R4G4B4 || format == GFXFMT_A8B8G8R8;
}

GLenum GlBlend(uint32_t b) {
    switch (b) {
    case GFXBLEND_ZERO: return GL_ZERO;
    case GFXBLEND_ONE: return GL_ONE;
    case GFXBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case GFXBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case GFXBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case GFXBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GFXBLEND_DESTALPHA: return GL_DST_ALPHA;
    case GFXBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case GFXBLEND_DESTCOLOR: return GL_DST_COLOR;
    case GFXBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case GFXBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case GFXBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case GFXBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

GLenum GlBlendOp(uint32_t op) {
    switch (op) {
    case GFXBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case GFXBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case GFXBLENDOP_MIN: return GL_MIN;
    case GFXBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum GlCompare(uint32_t f) {
    switch (f) {
    case GFXCMP_NEVER: return GL_NEVER;
    case GFXCMP_LESS: return GL_LESS;
    case GFXCMP_EQUAL: return GL_EQUAL;
    case GFXCMP_LESSEQUAL: return GL_LEQUAL;
    case GFXCMP_GREATER: return GL_GREATER;
    case GFXCMP_NOTEQUAL: return GL_NOTEQUAL;
    case GFXCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLenum GlStencilOp(uint32_t op) {
    switch (op) {
    case GFXSTENCILOP_ZERO: return GL_ZERO;
    case GFXSTENCILOP_REPLACE: return GL_REPLACE;
    // GL_INCR and GL_DECR clamp, as INCRSAT and DECRSAT do, while the plain INCR and DECR wrap. In
    // an 8-bit buffer, incrementing 255 gives 255 with the first and 0 with the second.
    case GFXSTENCILOP_INCRSAT: return GL_INCR;
    case GFXSTENCILOP_DECRSAT: return GL_DECR;
    case GFXSTENCILOP_INVERT: return GL_INVERT;
    case GFXSTENCILOP_INCR: return GL_INCR_WRAP;
    case GFXSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLint GlAddress(uint32_t a) {
    switch (a) {
    case GFXTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case GFXTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case GFXTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case GFXTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

// Dividing by 255 makes 0xFF exactly 1. 0x80FF4000 gives red 1, green 0.251, blue 0 and alpha
// 0.502.
void GfxArgbToFloats(uint32_t argb, float out[4]) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// With row vectors the result applies a first, then b. The product is built in r and copied at the
// end, so out may be the same array as a or b.
void GfxMultiply(const float* a, const float* b, float* out) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
    std::memcpy(out, r, sizeof(r));
}

namespace {
// The mask strips the modifier bits, which GlOperand reads from the same word. The texture factor
// and the stage constant share GL_CONSTANT, the one environment colour a unit has.
GLint GlSource(uint32_t arg) {
    switch (arg & GFXTA_SELECTMASK) {
    case GFXTA_DIFFUSE: return GL_PRIMARY_COLOR;
    case GFXTA_CURRENT: return GL_PREVIOUS;
    case GFXTA_TEXTURE: return GL_TEXTURE;
    case GFXTA_TFACTOR: return GL_CONSTANT;
    case GFXTA_CONSTANT: return GL_CONSTANT;
    case GFXTA_SPECULAR: return GL_PRIMARY_COLOR;
    default: return GL_PREVIOUS;
    }
}

// GL accepts only alpha operands in the alpha channel, so alphaChannel overrides the argument's
// flags. In the colour channel, alpha-replicate feeds the source's alpha to red, green and blue.
// Complement turns 0.25 into 0.75.
GLint GlOperand(uint32_t arg, bool alphaChannel) {
    const bool complement = (arg & GFXTA_COMPLEMENT) != 0;
    if (alphaChannel || (arg & GFXTA_ALPHAREPLICATE))
        return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}
} // namespace

// The slot order follows GL_INTERPOLATE, which computes source 0 * source 2 + source 1 * (1 -
// source 2): with arg1, arg2 and arg0 in slots 0, 1 and 2 that is Direct3D's lerp weighted by
// arg0. Modes with fewer sources ignore the later slots.
void GlCombine(uint32_t op, uint32_t arg0, uint32_t arg1, uint32_t arg2, bool alphaChannel, GLint& mode, GLint src[3],
               GLint operand[3], GLfloat& scale) {
    auto set = [&](int i, uint32_t arg) {
        src[i] = GlSource(arg);
        operand[i] = GlOperand(arg, alphaChannel);
    };
    // The alpha blends weight arg1 against arg2 by one alpha value, which replaces arg0 in slot 2
    // even for the colour channel. With a texture alpha of 0.25, BLENDTEXTUREALPHA gives 0.25 *
    // arg1 + 0.75 * arg2.
    auto setAlphaOf = [&](int i, GLint source) {
        src[i] = source;
        operand[i] = GL_SRC_ALPHA;
    };
    scale = 1.0f;
    set(0, arg1);
    set(1, arg2);
    set(2, arg0);
    switch (op) {
    case GFXTOP_SELECTARG2: mode = GL_REPLACE; set(0, arg2); break;
    case GFXTOP_MODULATE: mode = GL_MODULATE; break;
    case GFXTOP_MODULATE2X: mode = GL_MODULATE; scale = 2.0f; break;
    case GFXTOP_MODULATE4X: mode = GL_MODULATE; scale = 4.0f; break;
    case GFXTOP_ADD: case GFXTOP_ADDSMOOTH: mode = GL_ADD; break;
    case GFXTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
    case GFXTOP_ADDSIGNED2X: mode = GL_ADD_SIGNED; scale = 2.0f; break;
    case GFXTOP_SUBTRACT: mode = GL_SUBTRACT; break;
    case GFXTOP_BLENDDIFFUSEALPHA: mode = GL_INTERPOLATE; setAlphaOf(2, GL_PRIMARY_COLOR); break;
    case GFXTOP_BLENDTEXTUREALPHA: mode = GL_INTERPOLATE; setAlphaOf(2, GL_TEXTURE); break;
    case GFXTOP_BLENDFACTORALPHA: mode = GL_INTERPOLATE; setAlphaOf(2, GL_CONSTANT); break;
    case GFXTOP_BLENDCURRENTALPHA: mode = GL_INTERPOLATE; setAlphaOf(2, GL_PREVIOUS); break;
    case GFXTOP_LERP: mode = GL_INTERPOLATE; break;
    // GL_DOT3_RGBA exists only as a colour mode and writes its result to alpha as well, so the
    // alpha channel just needs a valid mode.
    case GFXTOP_DOTPRODUCT3: mode = alphaChannel ? GL_REPLACE : GL_DOT3_RGBA; break;
    case GFXTOP_MODULATEALPHA_ADDCOLOR: case GFXTOP_MODULATECOLOR_ADDALPHA:
    case GFXTOP_MODULATEINVALPHA_ADDCOLOR: case GFXTOP_MODULATEINVCOLOR_ADDALPHA:
    case GFXTOP_PREMODULATE: case GFXTOP_BLENDTEXTUREALPHAPM: case GFXTOP_MULTIPLYADD:
        mode = GL_MODULATE; // no fixed-function equivalent; the nearest plain product
        break;
    default: mode = GL_REPLACE; break; // SELECTARG1 and anything unknown
    }
}

// In strips and fans each triangle after the first adds a single vertex: ten triangles need 30 as
// a list but 12 as a strip.
uint32_t GfxIndexCount(uint32_t type, uint32_t primitives) {
    switch (type) {
    case GFXPT_POINTLIST: return primitives;
    case GFXPT_LINELIST: return primitives * 2;
    case GFXPT_LINESTRIP: return primitives + 1;
    case GFXPT_TRIANGLELIST: return primitives * 3;
    case GFXPT_TRIANGLESTRIP:
    case GFXPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}

GLenum GlPrimitive(uint32_t type) {
    switch (type) {
    case GFXPT_POINTLIST: return GL_POINTS;
    case GFXPT_LINELIST: return GL_LINES;
    case GFXPT_LINESTRIP: return GL_LINE_STRIP;
    case GFXPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case GFXPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}
