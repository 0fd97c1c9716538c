#pragma once
// How our Direct3D-shaped values read in GL: formats, blend and compare
// functions, stencil operations, addressing, the texture combiner, primitive
// kinds, and where a vertex's components lie. Device layer only.
#include <epoxy/gl.h>

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

class cGfxVertexDeclaration;

// Where the components of one vertex lie (byte offsets, -1 when absent).
struct GfxVertexLayout {
    bool valid = false;
    int position = -1;
    int positionSize = 3;
    int normal = -1;
    int diffuse = -1;
    bool diffuseIsFloat = false;
    int tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int texSize[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    GLenum texType[8] = {GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT};
};

// Invalid (not drawn) for pre-transformed or missing positions and more than eight sets.
GfxVertexLayout GfxLayoutFromFvf(uint32_t fvf);
// Stream 0's elements; invalid without a position.
GfxVertexLayout GfxLayoutFromDeclaration(const cGfxVertexDeclaration& decl);

struct GlTextureFormat {
    GLint internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
};

// All zero for formats GL is not given.
GlTextureFormat GlFormatOf(uint32_t format);
bool GfxIsRenderableFormat(uint32_t format);
GLenum GlBlend(uint32_t blend);
GLenum GlBlendOp(uint32_t op);
GLenum GlCompare(uint32_t func);
GLenum GlStencilOp(uint32_t op);
GLint GlAddress(uint32_t address);
GLenum GlPrimitive(uint32_t type);
// Indices (or vertices) a draw of that many primitives reads; 0 for an unknown kind.
uint32_t GfxIndexCount(uint32_t type, uint32_t primitives);

// Fills one channel's combiner from a Direct3D stage operation and its arguments.
void GlCombine(uint32_t op, uint32_t arg0, uint32_t arg1, uint32_t arg2, bool alphaChannel, GLint& mode, GLint src[3],
               GLint operand[3], GLfloat& scale);

// 0xAARRGGBB as red, green, blue, alpha in 0..1.
void GfxArgbToFloats(uint32_t argb, float out[4]);
// Row-vector product a * b of two row-major matrices.
void GfxMultiply(const float* a, const float* b, float* out);
