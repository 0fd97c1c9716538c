// Sending the device's state to GL before a draw or a clear: one flush per
// kind of dirty state, each comparing with what GL is known to hold so that
// unchanged values are not sent again.
#include "platform/gfx/GfxGlState.h"

using namespace gfxgl;

// Brings GL up to date before a draw, or before a clear when forDraw is ~0u. The order matters:
// the target comes first because it can dirty the stages and decides how viewport and scissor rows
// are counted, and blending comes last because it reads the combiner that FlushStages has cached.
// With batchArrays the vertices come from m_drawingBatch, otherwise from m_stream.
GfxResult cGfxDevice::PrepareDraw(uint32_t forDraw, bool batchArrays) {
    ASSERT_MAIN_THREAD();
    m_backBufferUntouched = false;
    ProcessPendingDeletes();
    uint32_t dirty = m_dirty;
    if (dirty & kDirtyTarget) {
        // FlushTarget may disturb texture unit 0. The bits it returns go into the local copy for
        // this call and into m_dirty.
        const uint32_t touched = FlushTarget();
        dirty |= touched;
        m_dirty |= touched; // a clear leaves them to the next draw
    }
    if (dirty & kDirtyViewport)
        FlushViewport();
    if (dirty & kDirtyScissor)
        FlushScissor();
    if (forDraw == ~0u) { // a clear needs only the target, viewport and scissor
        // The other bits stay set, so raster, transform, stage and vertex changes made before a
        // clear still reach GL with the next draw.
        m_dirty &= ~(kDirtyTarget | kDirtyViewport | kDirtyScissor);
        return GFX_OK;
    }
    if (dirty & kDirtyRaster)
        FlushRaster();
    // Must run before FlushLighting, which saves and restores the model-view matrix loaded here.
    FlushTransforms(dirty);

    GfxVertexLayout layout;
    // A draw needs a valid vertex layout and a source of vertices. On failure m_dirty is left as
    // it was, so the next draw flushes the same state again; values that GL already holds are
    // filtered out by the caches.
    if (!CurrentLayout(layout) || (!m_stream && !batchArrays))
        return GFX_ERR_INVALIDCALL;
    if (dirty & kDirtyLighting)
        FlushLighting(layout);
    // The cascade stops at the first disabled colour operation.
    int activeStages = 0;
    // The count stops at the first disabled stage even if later ones are set up: with stages 0 and
    // 2 enabled and stage 1 disabled, activeStages is 1.
    while (activeStages < 8 && m_stageStates[activeStages][GFXTSS_COLOROP] != GFXTOP_DISABLE)
        ++activeStages;
    // With clean stages only the pixels can have changed, so the cheaper path just uploads
    // textures whose content version has moved on.
    if (dirty & (kDirtyStages | kDirtySamplers))
        FlushStages(layout, activeStages);
    else
        UploadStageTextures(activeStages);
    // Runs for each draw and not only on dirty raster state, because its answer also depends on
    // the vertex colours and the texture's contents. Without a colour array the constant colour's
    // alpha decides. With one, only a batch that knows its colours are opaque counts as opaque;
    // colours in a vertex buffer are taken as possibly transparent.
    FlushBlendEnable(activeStages, layout.diffuse < 0 ? (m_colourWithoutArray >> 24) == 0xFF
                                                     : batchArrays && m_drawingBatch->coloursOpaque);
    if (batchArrays) {
        // With no buffer bound GL reads the array pointers as addresses in memory, which is what
        // the batch's vertex data needs. With a buffer still bound the same numbers would be taken
        // as offsets into it.
        m_gl->BindArrayBuffer(0);
        PointVertexArrays(layout, activeStages, reinterpret_cast<uintptr_t>(m_drawingBatch->vertices.data()),
                          m_drawingBatch->stride);
        m_dirty = kDirtyVertex; // the next draw points them at its own stream again
        return GFX_OK;
    }
    const cGfxVertexBuffer& vb = *m_stream;
    // A buffer without a GL name has not been created in GL yet, so it counts as changed whatever
    // its version says.
    const bool vbChanged = vb.m_uploadedVersion != vb.GetContentVersion() || vb.m_glName == 0;
    // Dirty stages also lead here, because the texture coordinate arrays depend on the number of
    // active stages and on each stage's coordinate index.
    if (vbChanged || (dirty & (kDirtyVertex | kDirtyStages)))
        FlushVertexArrays(layout, activeStages);
    m_dirty = 0;
    return GFX_OK;
}

// --- targets, viewport and scissor ---------------------------------------------

int32_t cGfxDevice::WindowRows() const { return !m_target && m_gl->backIsWindow ? m_gl->windowHeight : 0; }

// Turns a top-based row into the y that GL expects for a box of the given height. In a window of
// 600 rows, a box at top 100 with height 200 gets y = 600 - 100 - 200 = 300. For our own targets
// WindowRows is 0 and top is returned unchanged.
int32_t cGfxDevice::GlRow(int32_t top, int32_t height) const {
    const int32_t rows = WindowRows();
    return rows > 0 ? rows - top - height : top;
}

// Binds the framebuffer for the current target: 0 for the window, the back buffer's own object, or
// one made on first use for a target texture. It also keeps the shared depth-stencil buffer large
// enough and attached. Returns the dirty bits it caused, which the caller has to merge before
// flushing the rest.
uint32_t cGfxDevice::FlushTarget() {
    GfxDeviceGl& gl = *m_gl;
    uint32_t touched = 0;
    GLuint fbo = gl.backIsWindow ? 0 : gl.backFbo;
    // Points at the record of which depth buffer generation the chosen framebuffer has attached,
    // so the check further down serves the back buffer and texture targets alike.
    uint32_t* attachedGeneration = &gl.backDepthGeneration;
    if (m_target) {
        cGfxTexture& t = *m_target;
        gl.ActiveUnit(0);
        EnsureTexture(gl, t, t.m_glName, t.m_uploadedVersion, t.m_glBytes, m_stats);
        // An impossible name makes the next comparison in ApplyUnit fail, so the right texture is
        // bound again. The returned kDirtyStages makes sure that FlushStages gets that far; either
        // one alone would not be enough.
        gl.units[0].texture = ~0u; // unit 0's binding changed behind the cache
        touched = kDirtyStages;
        // The framebuffer object is made once per texture and keeps its colour attachment, so
        // later switches to this target only bind it.
        if (t.m_glAux == 0) {
            glGenFramebuffers(1, &t.m_glAux);
            gl.BindFbo(t.m_glAux);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.m_glName, 0);
        }
        fbo = t.m_glAux;
        attachedGeneration = &t.m_depthGeneration;
    }
    if (fbo != 0) {
        // One depth-stencil buffer serves every framebuffer object; it grows to the largest.
        const uint32_t backW = gl.backIsWindow ? 0 : m_params.backBufferWidth;
        const uint32_t backH = gl.backIsWindow ? 0 : m_params.backBufferHeight;
        // Width and height grow separately and never shrink: after targets of 1024 x 512 and 512 x
        // 1024 the buffer is 1024 x 1024. The back buffer's size counts only when it is a
        // framebuffer object, since the window brings its own depth buffer.
        const uint32_t needW = std::max({gl.depthWidth, GetTargetWidth(), backW});
        const uint32_t needH = std::max({gl.depthHeight, GetTargetHeight(), backH});
        if (needW != gl.depthWidth || needH != gl.depthHeight) {
            glBindRenderbuffer(GL_RENDERBUFFER, gl.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(needW),
                                  static_cast<GLsizei>(needH));
            gl.depthWidth = needW;
            gl.depthHeight = needH;
            // New storage raises the generation, so each framebuffer object attaches the buffer
            // again the next time it is bound, without a list of the objects that use it.
            ++gl.depthGeneration;
        }
    }
    gl.BindFbo(fbo);
    // The attachment call acts on the bound framebuffer, so this has to follow BindFbo. The
    // window, framebuffer 0, takes no attachments.
    if (fbo != 0 && *attachedGeneration != gl.depthGeneration) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, gl.depth);
        *attachedGeneration = gl.depthGeneration;
    }
    // The window's rows start at the bottom: its clip origin turns over, and
    // with it the winding and the rule for pixels on an edge, so a picture
    // there comes out as in our own targets.
    const GLenum origin = fbo == 0 ? GL_UPPER_LEFT : GL_LOWER_LEFT;
    // Without clip control the origin cannot be turned and depth stays at -1..1; FlushTransforms
    // then adapts the projection's depth instead.
    if (gl.clipControl && gl.clipOrigin != origin) {
        glClipControl(origin, GL_ZERO_TO_ONE);
        gl.clipOrigin = origin;
    }
    if (fbo == 0)
        gl.windowPresented = false;
    return touched;
}

// The cache holds the viewport as GL got it, with y already turned. The same m_viewport can
// therefore need a new glViewport when drawing moves between a texture and the window.
void cGfxDevice::FlushViewport() {
    GfxDeviceGl& gl = *m_gl;
    GfxViewport v = m_viewport;
    // Our own targets keep row 0 at the top, so there the viewport's top is GL's y.
    v.y = static_cast<uint32_t>(GlRow(static_cast<int32_t>(v.y), static_cast<int32_t>(v.height)));
    if (gl.viewport.x != v.x || gl.viewport.y != v.y || gl.viewport.width != v.width ||
        gl.viewport.height != v.height) {
        glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
                   static_cast<GLsizei>(v.height));
    }
    // The depth range is compared apart from the rectangle, so a change of one does not send the
    // other.
    if (gl.viewport.minZ != v.minZ || gl.viewport.maxZ != v.maxZ)
        glDepthRange(v.minZ, v.maxZ);
    gl.viewport = v;
}

// Sends the scissor box clipped to the current target. While the test is off the box is not sent
// and the cache keeps the last one GL received, which stays true until the test is on again.
void cGfxDevice::FlushScissor() {
    GfxDeviceGl& gl = *m_gl;
    const bool on = m_renderStates[GFXRS_SCISSORTESTENABLE] != 0;
    SetEnabled(gl, kScissorTest, on);
    if (!on)
        return;
    const int32_t tw = static_cast<int32_t>(GetTargetWidth()), th = static_cast<int32_t>(GetTargetHeight());
    GfxRect r = m_scissor;
    // Each near edge is clamped before its far edge, because it is the lower bound for that one.
    // On a target 800 wide, left 900 and right 950 both become 800; left 50 and right 20 become 50
    // and 50. Either way the box is empty and never has a negative size, which glScissor would
    // reject.
    r.left = std::clamp<int32_t>(r.left, 0, tw);
    r.right = std::clamp<int32_t>(r.right, r.left, tw);
    r.top = std::clamp<int32_t>(r.top, 0, th);
    r.bottom = std::clamp<int32_t>(r.bottom, r.top, th);
    const int32_t y = GlRow(r.top, r.bottom - r.top);
    // From here on top and bottom hold GL's y values, so the comparison and the cache are in GL's
    // terms and notice a change between window and texture rows.
    r = GfxRect{r.left, y, r.right, y + (r.bottom - r.top)};
    if (std::memcmp(&r, &gl.scissor, sizeof(r)) != 0) {
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        gl.scissor = r;
    }
}

// --- raster and blend ----------------------------------------------------------

namespace {
// Mask and compare function are kept current even while the depth test is off. GL writes no depth
// without the test, so the mask matters only once it is on.
void FlushDepth(GfxDeviceGl& gl, const uint32_t* rs) {
    SetEnabled(gl, kDepthTest, rs[GFXRS_ZENABLE] != 0);
    const int8_t depthMask = rs[GFXRS_ZWRITEENABLE] ? 1 : 0;
    if (gl.depthMask != depthMask) {
        glDepthMask(depthMask ? GL_TRUE : GL_FALSE);
        gl.depthMask = depthMask;
    }
    const GLenum depthFunc = GlCompare(rs[GFXRS_ZFUNC]);
    if (gl.depthFunc != depthFunc) {
        glDepthFunc(depthFunc);
        gl.depthFunc = depthFunc;
    }
}

// Sends the blend state as the render states ask for it. FlushBlendEnable may afterwards switch
// blending off for a single draw, but it leaves the factors and equations set here alone.
void FlushBlend(GfxDeviceGl& gl, const uint32_t* rs) {
    SetEnabled(gl, kBlend, rs[GFXRS_ALPHABLENDENABLE] != 0);
    // With blending off the factors may go stale in GL. The cache records what was really sent, so
    // they are compared and caught up on the next raster flush with blending on.
    if (!rs[GFXRS_ALPHABLENDENABLE])
        return;
    uint32_t src = rs[GFXRS_SRCBLEND], dst = rs[GFXRS_DESTBLEND];
    // These two source values stand for a whole pair, so the destination factor that was set is
    // ignored.
    if (src == GFXBLEND_BOTHSRCALPHA) { src = GFXBLEND_SRCALPHA; dst = GFXBLEND_INVSRCALPHA; }
    if (src == GFXBLEND_BOTHINVSRCALPHA) { src = GFXBLEND_INVSRCALPHA; dst = GFXBLEND_SRCALPHA; }
    // Alpha follows the colour factors and operation, after the pairs above are resolved, unless
    // separate alpha blending is on.
    uint32_t srcA = src, dstA = dst, opA = rs[GFXRS_BLENDOP];
    if (rs[GFXRS_SEPARATEALPHABLENDENABLE]) {
        srcA = rs[GFXRS_SRCBLENDALPHA];
        dstA = rs[GFXRS_DESTBLENDALPHA];
        opA = rs[GFXRS_BLENDOPALPHA];
    }
    const GLenum b[4] = {GlBlend(src), GlBlend(dst), GlBlend(srcA), GlBlend(dstA)};
    if (std::memcmp(b, gl.blend, sizeof(b)) != 0) {
        glBlendFuncSeparate(b[0], b[1], b[2], b[3]);
        std::memcpy(gl.blend, b, sizeof(b));
    }
    const GLenum ops[2] = {GlBlendOp(rs[GFXRS_BLENDOP]), GlBlendOp(opA)};
    if (ops[0] != gl.blendOp[0] || ops[1] != gl.blendOp[1]) {
        glBlendEquationSeparate(ops[0], ops[1]);
        gl.blendOp[0] = ops[0];
        gl.blendOp[1] = ops[1];
    }
    // The packed colour is compared, so the conversion to floats happens only when it has changed.
    if (gl.blendColor != rs[GFXRS_BLENDFACTOR]) {
        float c[4];
        GfxArgbToFloats(rs[GFXRS_BLENDFACTOR], c);
        glBlendColor(c[0], c[1], c[2], c[3]);
        gl.blendColor = rs[GFXRS_BLENDFACTOR];
    }
}

void FlushAlphaTest(GfxDeviceGl& gl, const uint32_t* rs) {
    SetEnabled(gl, kAlphaTest, rs[GFXRS_ALPHATESTENABLE] != 0);
    if (!rs[GFXRS_ALPHATESTENABLE])
        return;
    const GLenum f = GlCompare(rs[GFXRS_ALPHAFUNC]);
    // Only the low 8 bits count: 0x80 gives 128 / 255, about 0.502. The same integer gives the
    // same float each time, so the exact comparison below is reliable.
    const float ref = static_cast<float>(rs[GFXRS_ALPHAREF] & 0xFF) / 255.0f;
    if (f != gl.alphaFunc || ref != gl.alphaRef) {
        glAlphaFunc(f, ref);
        gl.alphaFunc = f;
        gl.alphaRef = ref;
    }
}

void FlushCullAndColorMask(GfxDeviceGl& gl, const uint32_t* rs) {
    // Row 0 at the top turns Direct3D's clockwise front faces into GL's counter-clockwise ones.
    const uint32_t cull = rs[GFXRS_CULLMODE];
    SetEnabled(gl, kCull, cull == GFXCULL_CW || cull == GFXCULL_CCW);
    // With culling off the cached face is kept, as GL does not use it until culling is on again.
    if (cull == GFXCULL_CW || cull == GFXCULL_CCW) {
        const GLenum face = cull == GFXCULL_CCW ? GL_BACK : GL_FRONT;
        if (gl.cullFace != face) {
            glCullFace(face);
            gl.cullFace = face;
        }
    }
    const uint32_t mask = rs[GFXRS_COLORWRITEENABLE] & 0xF;
    if (gl.colorMask != mask) {
        // Bits 1, 2, 4 and 8 are red, green, blue and alpha. A mask of 7 writes the colour and
        // leaves the target's alpha untouched.
        glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
        gl.colorMask = mask;
    }
}

void FlushStencil(GfxDeviceGl& gl, const uint32_t* rs) {
    SetEnabled(gl, kStencil, rs[GFXRS_STENCILENABLE] != 0);
    if (rs[GFXRS_STENCILENABLE]) {
        // Function, reference and mask go to GL in one call, so they are compared as a group.
        // Reference and mask are cut to the 8 bits the stencil buffer has.
        const GLint sf[3] = {static_cast<GLint>(GlCompare(rs[GFXRS_STENCILFUNC])),
                             static_cast<GLint>(rs[GFXRS_STENCILREF] & 0xFF),
                             static_cast<GLint>(rs[GFXRS_STENCILMASK] & 0xFF)};
        if (std::memcmp(sf, gl.stencilFunc, sizeof(sf)) != 0) {
            glStencilFunc(static_cast<GLenum>(sf[0]), sf[1], static_cast<GLuint>(sf[2]));
            std::memcpy(gl.stencilFunc, sf, sizeof(sf));
        }
        const GLenum so[3] = {GlStencilOp(rs[GFXRS_STENCILFAIL]), GlStencilOp(rs[GFXRS_STENCILZFAIL]),
                              GlStencilOp(rs[GFXRS_STENCILPASS])};
        if (std::memcmp(so, gl.stencilOps, sizeof(so)) != 0) {
            glStencilOp(so[0], so[1], so[2]);
            std::memcpy(gl.stencilOps, so, sizeof(so));
        }
    }
    // Kept current even with the stencil test off, since GL applies this mask to stencil clears
    // too.
    const GLint writeMask = static_cast<GLint>(rs[GFXRS_STENCILWRITEMASK] & 0xFF);
    if (gl.stencilWriteMask != writeMask) {
        glStencilMask(static_cast<GLuint>(writeMask));
        gl.stencilWriteMask = writeMask;
    }
}

void FlushFillAndShade(GfxDeviceGl& gl, const uint32_t* rs) {
    // Fill modes other than point and wireframe become solid.
    const GLenum polygon = rs[GFXRS_FILLMODE] == GFXFILL_POINT ? GL_POINT
                           : rs[GFXRS_FILLMODE] == GFXFILL_WIREFRAME ? GL_LINE : GL_FILL;
    if (gl.polygonMode != polygon) {
        glPolygonMode(GL_FRONT_AND_BACK, polygon);
        gl.polygonMode = polygon;
    }
    const GLenum shade = rs[GFXRS_SHADEMODE] == GFXSHADE_FLAT ? GL_FLAT : GL_SMOOTH;
    if (gl.shadeModel != shade) {
        glShadeModel(shade);
        gl.shadeModel = shade;
    }
}
} // namespace

// Whether each pixel of the draw is sure to leave the stages with alpha 1. False only means that
// it could not be shown, which costs blending time but never changes the picture. It reads unit
// 0's cached combiner, so it must run after the stages are flushed.
bool cGfxDevice::AlphaIsOne(int activeStages, bool colourAlphaOne) const {
    const uint32_t* rs = m_renderStates;
    // Lit colours take their alpha from the material; not worth following.
    if (rs[GFXRS_LIGHTING] || activeStages > 1)
        return false;
    // Without texture stages the vertex colour is the result.
    if (activeStages == 0)
        return colourAlphaOne;
    const GfxUnitState& unit = m_gl->units[0];
    if (!unit.enabled || unit.scaleAlpha != 1.0f ||
        (unit.combineAlpha != GL_REPLACE && unit.combineAlpha != GL_MODULATE))
        return false;
    const uint32_t* ss = m_samplerStates[0];
    // Outside a bordered texture the sampler returns the border colour, so its alpha has to be 1
    // as well.
    const bool border = ss[GFXSAMP_ADDRESSU] == GFXTADDRESS_BORDER || ss[GFXSAMP_ADDRESSV] == GFXTADDRESS_BORDER;
    const cGfxTexture* texture = m_textures[0].get();
    // An empty stage samples opaque white; a render target's pixels are never looked at.
    const bool textureOpaque = (!texture || (!texture->IsRenderTarget() && texture->IsOpaque())) &&
                               (!border || (ss[GFXSAMP_BORDERCOLOR] >> 24) == 0xFF);
    // A replace reads the first argument only, a modulate both. An opaque texture times an opaque
    // vertex colour gives 1 * 1 = 1, so both inputs must pass.
    const int used = unit.combineAlpha == GL_MODULATE ? 2 : 1;
    for (int i = 0; i < used; ++i) {
        // An inverted operand would turn an alpha of 1 into 0.
        if (unit.opAlpha[i] != GL_SRC_ALPHA)
            return false;
        switch (unit.srcAlpha[i]) {
        case GL_TEXTURE:
            if (!textureOpaque)
                return false;
            break;
        case GL_PRIMARY_COLOR:
        case GL_PREVIOUS: // stage 0's previous is the vertex colour
            if (!colourAlphaOne)
                return false;
            break;
        case GL_CONSTANT:
            if ((unit.factor >> 24) != 0xFF)
                return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

namespace {

// Whether adding the source by srcFactor to the target by dstFactor gives the
// source alone when the source's alpha is 1.
bool SourceWinsAtAlphaOne(uint32_t op, uint32_t srcFactor, uint32_t dstFactor) {
    // At alpha 1 the factor SRCALPHA equals ONE and INVSRCALPHA equals ZERO, so each accepted pair
    // comes to source * 1 + target * 0.
    return op == GFXBLENDOP_ADD && (srcFactor == GFXBLEND_ONE || srcFactor == GFXBLEND_SRCALPHA) &&
           (dstFactor == GFXBLEND_ZERO || dstFactor == GFXBLEND_INVSRCALPHA);
}

} // namespace

// Turns blending off for draws where it would give the source colour anyway, sparing the reads of
// the target, and turns it on again for the next draw that needs it. That second half is why it
// sets the switch both ways: raster state may be clean by then, and FlushBlend would not run.
void cGfxDevice::FlushBlendEnable(int activeStages, bool colourAlphaOne) {
    const uint32_t* rs = m_renderStates;
    if (!rs[GFXRS_ALPHABLENDENABLE])
        return; // FlushRaster keeps it off
    // "Over" in its plain form, and with the target's alpha gathered on its own
    // (source alpha by one), both leave an opaque source as it is.
    uint32_t src = rs[GFXRS_SRCBLEND], dst = rs[GFXRS_DESTBLEND];
    // The inverse pair needs no case here: unresolved, it fails the factor test, and resolved it
    // would keep the target at alpha 1, not the source.
    if (src == GFXBLEND_BOTHSRCALPHA) {
        src = GFXBLEND_SRCALPHA;
        dst = GFXBLEND_INVSRCALPHA;
    }
    bool sourceWins = SourceWinsAtAlphaOne(rs[GFXRS_BLENDOP], src, dst);
    // With separate alpha the colour may pass while the target's alpha would still be mixed, so
    // both equations must favour the source.
    if (rs[GFXRS_SEPARATEALPHABLENDENABLE])
        sourceWins = sourceWins && SourceWinsAtAlphaOne(rs[GFXRS_BLENDOPALPHA], rs[GFXRS_SRCBLENDALPHA],
                                                        rs[GFXRS_DESTBLENDALPHA]);
    SetEnabled(*m_gl, kBlend, !(sourceWins && AlphaIsOne(activeStages, colourAlphaOne)));
}

void cGfxDevice::FlushRaster() {
    GfxDeviceGl& gl = *m_gl;
    FlushDepth(gl, m_renderStates);
    FlushBlend(gl, m_renderStates);
    FlushAlphaTest(gl, m_renderStates);
    FlushCullAndColorMask(gl, m_renderStates);
    FlushStencil(gl, m_renderStates);
    FlushFillAndShade(gl, m_renderStates);
}

// --- transforms and lighting -----------------------------------------------------

void cGfxDevice::FlushTransforms(uint32_t dirty) {
    if (dirty & kDirtyProjection) {
        // Direct3D samples pixel centres at integer positions and our targets
        // are stored top row first: shift by half a pixel and flip y in clip
        // space (the window's turned clip origin turns it back).
        float adjust[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Row 3 is multiplied by w, so the shift survives the perspective divide. Clip space spans
        // 2 units over the viewport, so 1 / 800 is half a pixel at a width of 800. As the viewport
        // size is part of this matrix, a new size takes effect only when kDirtyProjection is set
        // too.
        adjust[12] = 1.0f / static_cast<float>(m_viewport.width);
        adjust[13] = 1.0f / static_cast<float>(m_viewport.height);
        if (!m_gl->clipControl) { // depth 0..1 -> -1..1
            // This makes z' = 2z - w: after the divide, depth 0 becomes -1, 0.5 becomes 0 and 1
            // stays 1.
            adjust[10] = 2.0f;
            adjust[14] = -1.0f;
        }
        float projection[16];
        GfxMultiply(m_projection.m, adjust, projection);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection); // row-major row vectors = column-major column vectors
    }
    if (dirty & kDirtyTransform) {
        float modelView[16];
        // With row vectors the world matrix applies first, then the view. GL keeps only this
        // product, which is why lights need the view matrix loaded on its own.
        GfxMultiply(m_world.m, m_view.m, modelView);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(modelView);
    }
}

// Gives the layout of the next draw's vertices, and false if it cannot be used. A declaration wins
// over the vertex format code. Layouts from codes are worked out once and kept, including invalid
// ones.
bool cGfxDevice::CurrentLayout(GfxVertexLayout& layout) {
    if (m_declaration) {
        layout = GfxLayoutFromDeclaration(*m_declaration);
    } else {
        auto& layouts = m_gl->fvfLayouts;
        auto it = layouts.find(m_fvf);
        if (it == layouts.end())
            it = layouts.emplace(m_fvf, GfxLayoutFromFvf(m_fvf)).first;
        layout = it->second;
    }
    return layout.valid;
}

namespace {
void SendMaterial(const GfxMaterial& m, bool specular) {
    // The specular switch is applied by sending black as the specular colour; the power is sent
    // either way.
    const float specularOn = specular ? 1.0f : 0.0f;
    const float diffuse[4] = {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a};
    const float amb[4] = {m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a};
    const float spec[4] = {m.specular.r * specularOn, m.specular.g * specularOn, m.specular.b * specularOn,
                           m.specular.a};
    const float emis[4] = {m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, amb);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, spec);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emis);
    // GL rejects a shininess outside 0..128 and would keep the old one, so the power is clamped
    // first.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.power, 0.0f, 128.0f));
}

// Sends one light in world space. GL transforms position and spot direction by the model-view
// matrix of this moment, so the caller must have loaded the view matrix alone.
void SendLight(GLenum id, const GfxLight& l) {
    glEnable(id);
    const float ld[4] = {l.diffuse.r, l.diffuse.g, l.diffuse.b, l.diffuse.a};
    const float ls[4] = {l.specular.r, l.specular.g, l.specular.b, l.specular.a};
    const float la[4] = {l.ambient.r, l.ambient.g, l.ambient.b, l.ambient.a};
    glLightfv(id, GL_DIFFUSE, ld);
    glLightfv(id, GL_SPECULAR, ls);
    glLightfv(id, GL_AMBIENT, la);
    if (l.type == GFXLIGHT_DIRECTIONAL) {
        // Direct3D gives the way the light travels, while GL wants the direction towards it,
        // marked by w = 0. Light shining straight down, (0, -1, 0), is sent as (0, 1, 0, 0).
        const float pos[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0.0f};
        glLightfv(id, GL_POSITION, pos);
        // A cutoff of 180 means no cone. It has to be sent because the same slot may have held a
        // spot light before.
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        return;
    }
    const float pos[4] = {l.position.x, l.position.y, l.position.z, 1.0f};
    glLightfv(id, GL_POSITION, pos);
    const bool none = l.attenuation0 == 0 && l.attenuation1 == 0 && l.attenuation2 == 0;
    // Three zero factors would make GL divide by zero, so such a light gets a constant factor of 1
    // and does not fade with distance.
    glLightf(id, GL_CONSTANT_ATTENUATION, none ? 1.0f : l.attenuation0);
    glLightf(id, GL_LINEAR_ATTENUATION, l.attenuation1);
    glLightf(id, GL_QUADRATIC_ATTENUATION, l.attenuation2);
    if (l.type == GFXLIGHT_SPOT) {
        const float dir[3] = {l.direction.x, l.direction.y, l.direction.z};
        glLightfv(id, GL_SPOT_DIRECTION, dir);
        // phi is the full cone in radians and GL takes half of it in degrees: 1.5708 gives 0.7854,
        // which is 45 degrees. GL accepts at most 90 here.
        glLightf(id, GL_SPOT_CUTOFF, std::clamp(l.phi * 0.5f * 57.29578f, 0.0f, 90.0f));
        glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.falloff, 0.0f, 128.0f));
    } else {
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
    }
}
} // namespace

// Only the switches are compared with the cache. Material, ambient and lights are sent in full
// each time, so this relies on kDirtyLighting being raised for changes to them, to the view matrix
// and to the vertex layout's colour.
void cGfxDevice::FlushLighting(const GfxVertexLayout& layout) {
    GfxDeviceGl& gl = *m_gl;
    const uint32_t* rs = m_renderStates;
    const bool lighting = rs[GFXRS_LIGHTING] != 0;
    SetEnabled(gl, kLighting, lighting);
    SetEnabled(gl, kNormalize, rs[GFXRS_NORMALIZENORMALS] != 0);
    if (!lighting) {
        SetEnabled(gl, kColorMaterial, false);
        return;
    }
    float ambient[4];
    GfxArgbToFloats(rs[GFXRS_AMBIENT], ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[GFXRS_LOCALVIEWER] ? 1 : 0);
    // Material colours that come from the vertex colour.
    const bool vertexColour = rs[GFXRS_COLORVERTEX] && layout.diffuse >= 0;
    // A material colour can follow the vertex only if the vertices carry a diffuse colour;
    // otherwise the material's own value is used.
    const bool d = vertexColour && rs[GFXRS_DIFFUSEMATERIALSOURCE] == GFXMCS_COLOR1;
    const bool a = vertexColour && rs[GFXRS_AMBIENTMATERIALSOURCE] == GFXMCS_COLOR1;
    const bool e = vertexColour && rs[GFXRS_EMISSIVEMATERIALSOURCE] == GFXMCS_COLOR1;
    // While colour material is on, the current colour overrides the material values it tracks. It
    // is off while the material is sent so that all of them arrive.
    SetEnabled(gl, kColorMaterial, false);
    SendMaterial(m_material, rs[GFXRS_SPECULARENABLE] != 0);
    if (d || a || e) {
        // What to track is chosen before tracking is switched on; otherwise GL would first copy
        // the current colour into whichever material value was tracked last. GL tracks one choice
        // at a time, so emission is picked only when neither diffuse nor ambient follows the
        // vertex.
        glColorMaterial(GL_FRONT_AND_BACK, d && a ? GL_AMBIENT_AND_DIFFUSE : d ? GL_DIFFUSE
                                                                          : a ? GL_AMBIENT : GL_EMISSION);
        SetEnabled(gl, kColorMaterial, true);
    }
    // Light positions are world space: give them to GL under the view matrix.
    glMatrixMode(GL_MODELVIEW);
    // FlushTransforms loads the world-view matrix only when it is dirty, so it has to survive this
    // function. Without the push and pop the geometry would be drawn without its world matrix.
    glPushMatrix();
    glLoadMatrixf(m_view.m);
    for (int i = 0; i < 8; ++i) {
        const GLenum id = GL_LIGHT0 + i;
        if (m_lightEnabled[i])
            SendLight(id, m_lights[i]);
        else
            glDisable(id);
    }
    glPopMatrix();
}

// --- texture stages --------------------------------------------------------------

namespace {
// The combiner of an enabled stage, without its texture.
GfxUnitState CombinerOf(const uint32_t* ts, uint32_t factor) {
    GfxUnitState s;
    s.enabled = 1;
    s.factor = factor;
    s.combineRgb = 0;
    GlCombine(ts[GFXTSS_COLOROP], ts[GFXTSS_COLORARG0], ts[GFXTSS_COLORARG1], ts[GFXTSS_COLORARG2], false,
              s.combineRgb, s.srcRgb, s.opRgb, s.scaleRgb);
    uint32_t alphaOp = ts[GFXTSS_ALPHAOP];
    uint32_t alphaArg1 = ts[GFXTSS_ALPHAARG1];
    // This stage was already found enabled by its colour operation, so a disabled alpha operation
    // must not switch the unit off.
    if (alphaOp == GFXTOP_DISABLE) { // alpha passes through from the stage before
        alphaOp = GFXTOP_SELECTARG1;
        alphaArg1 = GFXTA_CURRENT;
    }
    GlCombine(alphaOp, ts[GFXTSS_ALPHAARG0], alphaArg1, ts[GFXTSS_ALPHAARG2], true, s.combineAlpha, s.srcAlpha,
              s.opAlpha, s.scaleAlpha);
    return s;
}

// Sends what differs from the unit's cached state (everything when the cache is unknown).
void ApplyUnit(GfxDeviceGl& gl, int unit, const GfxUnitState& s) {
    GfxUnitState& cached = gl.units[unit];
    // When nothing differs, the function returns without selecting the unit, so callers cannot
    // count on it to make the unit active.
    if (gl.unitsKnown && cached == s)
        return;
    gl.ActiveUnit(unit);
    if (!s.enabled) {
        if (!gl.unitsKnown || cached.enabled)
            glDisable(GL_TEXTURE_2D);
        cached = s;
        return;
    }
    if (!gl.unitsKnown || !cached.enabled)
        glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    // Compares the run of members from combineRgb up to factor as raw memory. A new combiner
    // member has to be declared between those two, or a change to it will not be noticed.
    if (!gl.unitsKnown || std::memcmp(&cached.combineRgb, &s.combineRgb,
                                      offsetof(GfxUnitState, factor) - offsetof(GfxUnitState, combineRgb)) != 0) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, s.combineRgb);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, s.combineAlpha);
        for (int i = 0; i < 3; ++i) {
            glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB + i, s.srcRgb[i]);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB + i, s.opRgb[i]);
            glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA + i, s.srcAlpha[i]);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA + i, s.opAlpha[i]);
        }
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, s.scaleRgb);
        glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, s.scaleAlpha);
    }
    // The texture factor is one value for the device, but GL keeps an environment colour per unit,
    // so each unit caches its own.
    if (!gl.unitsKnown || cached.factor != s.factor) {
        float c[4];
        GfxArgbToFloats(s.factor, c);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
    }
    cached = s;
}

void FlushSampler(GfxDeviceGl& gl, int unit, const uint32_t* ss) {
    // The cache holds the Direct3D values, so an unchanged sampler is recognised before anything
    // is translated.
    uint32_t* known = gl.samplerState[unit];
    if (!gl.samplersKnown || std::memcmp(known, ss, sizeof(gl.samplerState[unit])) != 0) {
        const GLuint sampler = gl.samplers[unit];
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GlAddress(ss[GFXSAMP_ADDRESSU]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GlAddress(ss[GFXSAMP_ADDRESSV]));
        // Anisotropic filtering counts as linear here; its strength is set separately below.
        // Neither min filter reads mipmaps, so only the base level is sampled.
        const bool linearMag = ss[GFXSAMP_MAGFILTER] >= GFXTEXF_LINEAR;
        const bool linearMin = ss[GFXSAMP_MINFILTER] >= GFXTEXF_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, linearMin ? GL_LINEAR : GL_NEAREST);
        if (gl.maxAnisotropy > 1.0f) {
            const bool aniso = ss[GFXSAMP_MINFILTER] == GFXTEXF_ANISOTROPIC || ss[GFXSAMP_MAGFILTER] == GFXTEXF_ANISOTROPIC;
            // With a limit of 8, a request for 16 gives 8 and a request for 0 gives 1. Without
            // anisotropic filtering 1 is sent, which resets what an earlier state left in the
            // sampler.
            const float amount =
                aniso ? std::clamp(static_cast<float>(ss[GFXSAMP_MAXANISOTROPY]), 1.0f, gl.maxAnisotropy) : 1.0f;
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount);
        }
        float border[4];
        GfxArgbToFloats(ss[GFXSAMP_BORDERCOLOR], border);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        std::memcpy(known, ss, sizeof(gl.samplerState[unit]));
    }
    // The binding is tracked apart from the parameters: changing a bound sampler takes effect
    // without binding it again.
    if (gl.samplerFor[unit] != gl.samplers[unit]) {
        glBindSampler(static_cast<GLuint>(unit), gl.samplers[unit]);
        gl.samplerFor[unit] = gl.samplers[unit];
    }
}

GLenum TexGenModeOf(uint32_t texCoordIndex) {
    // The upper 16 bits say how coordinates are generated and the lower 16 which vertex set to
    // use. A result of 0 means that they come from the vertices.
    switch (texCoordIndex & 0xFFFF0000u) {
    case GFXTSS_TCI_CAMERASPACEPOSITION: return GL_EYE_LINEAR;
    case GFXTSS_TCI_CAMERASPACENORMAL: return GL_NORMAL_MAP;
    case GFXTSS_TCI_CAMERASPACEREFLECTIONVECTOR: return GL_REFLECTION_MAP;
    case GFXTSS_TCI_SPHEREMAP: return GL_SPHERE_MAP;
    default: return 0;
    }
}

// Texture-coordinate generation of the active unit.
void FlushTexGen(GfxDeviceGl& gl, int unit, GLenum genMode) {
    const GLenum genCoords[3] = {GL_S, GL_T, GL_R};
    const GLenum genCaps[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    if (genMode == gl.genMode[unit]) {
        // unchanged
    } else if (genMode) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // GL multiplies an eye plane by the inverse of the current model-view matrix when it is
        // set. Under the identity the planes stay as given, and s, t and r become the eye-space x,
        // y and z.
        glLoadIdentity(); // eye planes are given in eye space
        for (int c = 0; c < 3; ++c) {
            // Sphere mapping is defined for s and t only, so r is switched off in case an earlier
            // mode left it on.
            if (genMode == GL_SPHERE_MAP && c == 2) {
                glDisable(genCaps[c]);
                continue;
            }
            glTexGeni(genCoords[c], GL_TEXTURE_GEN_MODE, static_cast<GLint>(genMode));
            if (genMode == GL_EYE_LINEAR) {
                float plane[4] = {0, 0, 0, 0};
                plane[c] = 1.0f;
                glTexGenfv(genCoords[c], GL_EYE_PLANE, plane);
            }
            glEnable(genCaps[c]);
        }
        glPopMatrix();
    } else {
        for (GLenum cap : genCaps)
            glDisable(cap);
    }
    gl.genMode[unit] = genMode;
}

// The texture matrix of the active unit, from a Direct3D matrix m whose
// coordinates come in with inputs components.
void LoadTextureMatrix(const float* m, uint32_t flags, int inputs) {
    // Direct3D feeds two-component coordinates as (u, v, 1, 0) and one as
    // (u, 1, 0, 0); GL feeds (u, v, 0, 1). Rearrange the rows to match,
    // and keep q at 1 unless a projected transform asks for a divide.
    const uint32_t count = flags & 0xFF;
    float tm[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A count of 0 means that the transform is off, and the identity is loaded whatever m holds.
    if (count != 0) {
        if (inputs == 2) {
            // The third row, which Direct3D multiplies by 1, moves to the fourth, where GL's q of
            // 1 picks it up. A shift of u by 0.25 stored in m[8] thus ends up in tm[12].
            const float rows[16] = {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7],
                                    0, 0, 0, 0, m[8], m[9], m[10], m[11]};
            std::memcpy(tm, rows, sizeof(tm));
        } else if (inputs == 1) {
            const float rows[16] = {m[0], m[1], m[2], m[3], 0, 0, 0, 0, 0, 0, 0, 0, m[4], m[5], m[6], m[7]};
            std::memcpy(tm, rows, sizeof(tm));
        } else {
            std::memcpy(tm, m, sizeof(tm));
        }
        // A projected transform divides by its last component: with a count of 3 that is column 2,
        // which is copied into GL's q column. A count of 4 already has it there.
        const int qColumn = (flags & GFXTTFF_PROJECTED) && count >= 2 && count <= 4 ? static_cast<int>(count) - 1 : -1;
        for (int r = 0; r < 4; ++r) {
            const float q = qColumn >= 0 ? tm[r * 4 + qColumn] : (r == 3 ? 1.0f : 0.0f);
            tm[r * 4 + 3] = q;
            // A 2D texture never reads r; keeping it plain lets an identity stay identity,
            // which the rasteriser's fast paths look for.
            if (qColumn < 0 && count <= 2)
                tm[r * 4 + 2] = r == 2 ? 1.0f : 0.0f;
        }
    }
    // The matrix mode stays on the texture matrix afterwards; the other functions here select
    // their own mode before they touch a matrix.
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(tm);
}
} // namespace

// Sets up all eight units, not just the active ones, so that units left over from an earlier draw
// are switched off. For each active unit it builds the wanted state, uploads the texture, and then
// sends the differences, the sampler, coordinate generation and the texture matrix.
void cGfxDevice::FlushStages(const GfxVertexLayout& layout, int activeStages) {
    GfxDeviceGl& gl = *m_gl;
    for (int unit = 0; unit < 8; ++unit) {
        const uint32_t* ts = m_stageStates[unit];
        GfxUnitState s;
        if (unit < activeStages) {
            s = CombinerOf(ts, m_renderStates[GFXRS_TEXTUREFACTOR]);
            // The unit is selected before the upload, so that a binding made there falls on the
            // unit that will use this texture and not on another one.
            gl.ActiveUnit(unit);
            if (cGfxTexture* t = m_textures[unit].get()) {
                EnsureTexture(gl, *t, t->m_glName, t->m_uploadedVersion, t->m_glBytes, m_stats);
                s.texture = t->m_glName;
            } else {
                s.texture = gl.white; // an empty stage samples opaque white
            }
        }
        ApplyUnit(gl, unit, s);
        if (!s.enabled)
            continue;
        FlushSampler(gl, unit, m_samplerStates[unit]);
        gl.ActiveUnit(unit);
        const uint32_t tci = ts[GFXTSS_TEXCOORDINDEX];
        const GLenum genMode = TexGenModeOf(tci);
        FlushTexGen(gl, unit, genMode);
        const uint32_t set = tci & 0xFFFFu;
        // Generated coordinates, and sets the vertices do not have, count as three components, so
        // their matrix is loaded without moving its rows.
        int inputs = 3;
        if (!genMode && set < 8 && layout.tex[set] >= 0)
            inputs = layout.texSize[set];
        LoadTextureMatrix(m_textureMatrices[unit].m, ts[GFXTSS_TEXTURETRANSFORMFLAGS], inputs);
    }
    // Set only after the loop: the units still to come rely on the flags being false to send their
    // whole state instead of trusting the cache.
    gl.unitsKnown = true;
    gl.samplersKnown = true;
}

void cGfxDevice::UploadStageTextures(int activeStages) {
    // Textures may have new pixels even when no stage state changed.
    GfxDeviceGl& gl = *m_gl;
    for (int unit = 0; unit < activeStages; ++unit) {
        if (cGfxTexture* t = m_textures[unit].get()) {
            // Render targets are left to FlushTarget and FlushStages.
            if (t->m_uploadedVersion != t->GetContentVersion() && !t->IsRenderTarget()) {
                gl.ActiveUnit(unit);
                EnsureTexture(gl, *t, t->m_glName, t->m_uploadedVersion, t->m_glBytes, m_stats);
            }
        }
    }
}

// --- vertex arrays -----------------------------------------------------------------

void cGfxDevice::FlushVertexArrays(const GfxVertexLayout& layout, int activeStages) {
    cGfxVertexBuffer& vb = *m_stream;
    // Array pointers refer to the buffer bound when they are set, so the buffer has to be in place
    // before PointVertexArrays runs. There the stream offset serves as the base.
    EnsureBuffer(vb, GL_ARRAY_BUFFER, vb.m_glName, vb.m_uploadedVersion, *m_gl, m_stats);
    PointVertexArrays(layout, activeStages, m_streamOffset, m_streamStride);
}

// Describes one interleaved vertex to GL. base is a byte offset when a vertex buffer is bound and
// a memory address when none is; the layout's offsets are added to it in both cases. An offset
// below 0 marks a part that the vertices lack.
void cGfxDevice::PointVertexArrays(const GfxVertexLayout& layout, int activeStages, uintptr_t base,
                                   uint32_t vertexStride) {
    GfxDeviceGl& gl = *m_gl;
    const GLsizei stride = static_cast<GLsizei>(vertexStride);
    auto at = [&](int offset) {
        return reinterpret_cast<const void*>(base + static_cast<uintptr_t>(offset));
    };
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(layout.positionSize, GL_FLOAT, stride, at(layout.position));
    if (layout.normal >= 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, at(layout.normal));
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
        // With a zero normal the diffuse term of each light is 0, so vertices without normals do
        // not pick up a normal left from an earlier draw.
        glNormal3f(0, 0, 0);
    }
    if (layout.diffuse >= 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        // Packed colours are stored as blue, green, red, alpha bytes, the order GL_BGRA reads;
        // float colours are in red, green, blue, alpha order.
        if (layout.diffuseIsFloat)
            glColorPointer(4, GL_FLOAT, stride, at(layout.diffuse));
        else
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, at(layout.diffuse));
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        // Unpacks alpha, red, green and blue from the top byte down: 0x80FF0000 is red 255 with
        // alpha 128. It is sent without a cache, because GL leaves the current colour undefined
        // after a draw with a colour array.
        const uint32_t c = m_colourWithoutArray;
        glColor4ub(static_cast<GLubyte>(c >> 16), static_cast<GLubyte>(c >> 8), static_cast<GLubyte>(c),
                   static_cast<GLubyte>(c >> 24));
    }
    for (int unit = 0; unit < 8; ++unit) {
        const uint32_t tci = m_stageStates[unit][GFXTSS_TEXCOORDINDEX];
        const uint32_t set = tci & 0xFFFF;
        gl.ActiveUnit(unit);
        // Units that are inactive, generate their coordinates or name a missing set get no array;
        // one left enabled would make GL read through an old pointer.
        if (unit < activeStages && (tci & 0xFFFF0000u) == 0 && set < 8 && layout.tex[set] >= 0) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(layout.texSize[set], layout.texType[set], stride, at(layout.tex[set]));
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
}
