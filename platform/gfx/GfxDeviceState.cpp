/*
 * Keeps the fixed-function pipeline state in the device's members and records in m_dirty which
 * groups of it the next draw or clear has to send to GL. A change to state that an open batch was
 * gathered under also marks that batch stale, while a new target or viewport draws the gathered
 * batches first. Getters answer from the stored values and never ask GL. Preloading and reading
 * back a texture do call GL at once, on unit 0, and afterwards make the cached binding of that
 * unit invalid so that the next flush binds again.
 */
#include "platform/gfx/GfxDevice.h"

#include <cstring>

#include "platform/gfx/GfxFormat.h"
#include "platform/gfx/GfxGlState.h"

// The state setters store values and mark them for the next flush.

using namespace gfxgl;

// Valid calls are counted even when they change nothing, so the statistics show what the engine
// asked for, not what reached GL.
GfxResult cGfxDevice::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= GFXRS_COUNT)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.renderStates;
    // Setting the value already held returns before the batch and the dirty bits are touched, so
    // redundant calls don't split a batch or cause a flush.
    if (m_renderStates[state] == value)
        return GFX_OK;
    BatchStateChanged();
    m_renderStates[state] = value;
    switch (state) {
    case GFXRS_LIGHTING: case GFXRS_AMBIENT: case GFXRS_COLORVERTEX: case GFXRS_LOCALVIEWER:
    case GFXRS_NORMALIZENORMALS: case GFXRS_DIFFUSEMATERIALSOURCE: case GFXRS_SPECULARMATERIALSOURCE:
    case GFXRS_AMBIENTMATERIALSOURCE: case GFXRS_EMISSIVEMATERIALSOURCE: case GFXRS_SPECULARENABLE:
        m_dirty |= kDirtyLighting;
        break;
    // The factor is an input of the texture combiners, so it goes out with the stages and not with
    // the raster state.
    case GFXRS_TEXTUREFACTOR:
        m_dirty |= kDirtyStages;
        break;
    case GFXRS_SCISSORTESTENABLE:
        m_dirty |= kDirtyScissor;
        break;
    // A state without a case above is left to the raster flush; one that another flush reads needs
    // its own case here, or its change would not be sent.
    default:
        m_dirty |= kDirtyRaster;
        break;
    }
    return GFX_OK;
}

uint32_t cGfxDevice::GetRenderState(uint32_t state) const { return state < GFXRS_COUNT ? m_renderStates[state] : 0; }

GfxResult cGfxDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    if (sampler >= 16 || type >= GFXSAMP_COUNT)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.samplerStates;
    if (m_samplerStates[sampler][type] == value)
        return GFX_OK;
    BatchStateChanged();
    m_samplerStates[sampler][type] = value;
    m_dirty |= kDirtySamplers;
    return GFX_OK;
}

// Out of range reads as 0, which a caller can't tell from a stored 0.
uint32_t cGfxDevice::GetSamplerState(uint32_t sampler, uint32_t type) const {
    return (sampler < 16 && type < GFXSAMP_COUNT) ? m_samplerStates[sampler][type] : 0;
}

GfxResult cGfxDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= 8 || type >= GFXTSS_COUNT)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.stageStates;
    if (m_stageStates[stage][type] == value)
        return GFX_OK;
    BatchStateChanged();
    m_stageStates[stage][type] = value;
    m_dirty |= kDirtyStages;
    // These two also decide which coordinate sets the vertex arrays must feed and to how many
    // stages, so the arrays are pointed again.
    if (type == GFXTSS_TEXCOORDINDEX || type == GFXTSS_COLOROP)
        m_dirty |= kDirtyVertex;
    return GFX_OK;
}

uint32_t cGfxDevice::GetTextureStageState(uint32_t stage, uint32_t type) const {
    return (stage < 8 && type < GFXTSS_COUNT) ? m_stageStates[stage][type] : 0;
}

GfxMatrix* cGfxDevice::TransformSlot(uint32_t state) {
    if (state == GFXTS_WORLD)
        return &m_world;
    if (state == GFXTS_VIEW)
        return &m_view;
    if (state == GFXTS_PROJECTION)
        return &m_projection;
    // Relies on the eight texture constants being consecutive: GFXTS_TEXTURE0 + 3 gives
    // m_textureMatrices[3].
    if (state >= GFXTS_TEXTURE0 && state <= GFXTS_TEXTURE7)
        return &m_textureMatrices[state - GFXTS_TEXTURE0];
    return nullptr;
}

// A world matrix is stored and marked dirty without a comparison and leaves the batch open. A view
// change marks the lighting too, because GL transforms light positions by the modelview matrix
// current when they are specified.
GfxResult cGfxDevice::SetTransform(uint32_t state, const float* matrix) {
    GfxMatrix* target = TransformSlot(state);
    if (!matrix || !target)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.transforms;
    // The world matrix is taken into each batched draw's vertices; every other one is the batch's own.
    if (state != GFXTS_WORLD) {
        // Compares bytes, not numbers: 0.0 against -0.0 counts as a change, which costs only a
        // resend.
        if (std::memcmp(target->m, matrix, sizeof(target->m)) == 0)
            return GFX_OK;
        BatchStateChanged();
    }
    std::memcpy(target->m, matrix, sizeof(target->m));
    if (state >= GFXTS_TEXTURE0 && state <= GFXTS_TEXTURE7)
        m_dirty |= kDirtyStages;
    else if (state == GFXTS_PROJECTION)
        m_dirty |= kDirtyProjection;
    else
        m_dirty |= kDirtyTransform | (state == GFXTS_VIEW ? kDirtyLighting : 0u);
    return GFX_OK;
}

GfxResult cGfxDevice::GetTransform(uint32_t state, float* matrix) const {
    // The cast lets the const getter share the slot lookup; the matrix is only read through it.
    const GfxMatrix* source = const_cast<cGfxDevice*>(this)->TransformSlot(state);
    if (!source || !matrix)
        return GFX_ERR_INVALIDCALL;
    std::memcpy(matrix, source->m, sizeof(source->m));
    return GFX_OK;
}

GfxResult cGfxDevice::SetViewport(const GfxViewport& vp) {
    // The sums are made in 64 bits so that a huge x can't wrap: 0xFFFFFFFF + 2 would be 1 in 32
    // bits and pass. The depth test is written as a negated condition so that a NaN, which fails
    // every comparison, is refused; minZ equal to maxZ is allowed.
    if (vp.width == 0 || vp.height == 0 || uint64_t(vp.x) + vp.width > GetTargetWidth() ||
        uint64_t(vp.y) + vp.height > GetTargetHeight() || !(vp.minZ >= 0.0f && vp.maxZ <= 1.0f && vp.minZ <= vp.maxZ))
        return GFX_ERR_INVALIDCALL;
    ++m_stats.viewports;
    // There is no test for an equal viewport, so even setting the same one again draws both
    // batches.
    BatchBarrier();
    m_viewport = vp;
    m_dirty |= kDirtyViewport | kDirtyProjection;
    return GFX_OK;
}

GfxResult cGfxDevice::SetScissorRect(const GfxRect& rect) {
    ++m_stats.scissorRects;
    if (std::memcmp(&m_scissor, &rect, sizeof(rect)) == 0)
        return GFX_OK;
    // The scissor rectangle is part of the state a batch keeps, so gathered draws need not be sent
    // here; they are later drawn with their own rectangle.
    BatchStateChanged();
    m_scissor = rect;
    m_dirty |= kDirtyScissor;
    return GFX_OK;
}

GfxResult cGfxDevice::PreloadTexture(cGfxTexture& texture) {
    ASSERT_MAIN_THREAD();
    GfxDeviceGl& gl = *m_gl;
    gl.ActiveUnit(0);
    EnsureTexture(gl, texture, texture.m_glName, texture.m_uploadedVersion, texture.m_glBytes, m_stats);
    gl.units[0].texture = ~0u; // unit 0's binding changed behind the cache
    m_dirty |= kDirtyStages;
    return GFX_OK;
}

// Reads level 0 only. Refuses a texture that has no GL object yet, a render target, and a vector
// whose size isn't exactly that of the level, since GL writes straight into it.
bool cGfxDevice::ReadBackTexture(cGfxTexture& texture, std::vector<uint8_t>& level) {
    ASSERT_MAIN_THREAD();
    if (texture.m_glName == 0 || texture.IsRenderTarget() ||
        level.size() != GfxLevelSize(texture.GetFormat(), texture.GetWidth(), texture.GetHeight()))
        return false;
    GfxDeviceGl& gl = *m_gl;
    gl.ActiveUnit(0);
    glBindTexture(GL_TEXTURE_2D, texture.m_glName);
    const GlTextureFormat f = GlFormatOf(texture.GetFormat());
    // Clears errors left by earlier calls, so that the check at the end reports this read alone.
    // The limit of 16 keeps the loop from hanging if GL goes on reporting an error.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    if (f.compressed)
        glGetCompressedTexImage(GL_TEXTURE_2D, 0, level.data());
    else
        glGetTexImage(GL_TEXTURE_2D, 0, f.format, f.type, level.data());
    gl.units[0].texture = ~0u; // unit 0's binding changed behind the cache
    m_dirty |= kDirtyStages;
    return glGetError() == GL_NO_ERROR;
}

GfxResult cGfxDevice::SetTexture(uint32_t stage, const std::shared_ptr<cGfxTexture>& texture) {
    ASSERT_MAIN_THREAD();
    if (stage >= 8)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.textures;
    // Compares the objects, not their pixels. A null texture empties the stage, and the stored
    // pointer keeps a texture alive while it is set.
    if (m_textures[stage] != texture) {
        BatchStateChanged();
        m_textures[stage] = texture;
        m_dirty |= kDirtyStages;
    }
    return GFX_OK;
}

const std::shared_ptr<cGfxTexture>& cGfxDevice::GetTexture(uint32_t stage) const {
    // Static, because the method returns a reference that must outlive the call.
    static const std::shared_ptr<cGfxTexture> none;
    return stage < 8 ? m_textures[stage] : none;
}

GfxResult cGfxDevice::SetRenderTarget(const std::shared_ptr<cGfxTexture>& target) {
    ASSERT_MAIN_THREAD();
    if (target && !target->IsRenderTarget())
        return GFX_ERR_INVALIDCALL;
    ++m_stats.renderTargets;
    // Must come before m_target changes: a batch's kept state doesn't include the target, so draws
    // gathered for the old one would land in the new one.
    BatchBarrier();
    m_target = target;
    // Sized after m_target is set, so the numbers are the new target's: a 256 by 128 texture gives
    // a viewport of 0, 0, 256, 128 with depth 0 to 1. This happens even when the same target is
    // set again.
    m_viewport = GfxViewport{0, 0, GetTargetWidth(), GetTargetHeight(), 0.0f, 1.0f};
    m_scissor = GfxRect{0, 0, static_cast<int32_t>(GetTargetWidth()), static_cast<int32_t>(GetTargetHeight())};
    m_dirty |= kDirtyTarget | kDirtyViewport | kDirtyScissor | kDirtyProjection;
    return GFX_OK;
}

// Leaves the batch open, as gathered vertices are already copied into the batch and no longer
// depend on the stream.
GfxResult cGfxDevice::SetStreamSource(const std::shared_ptr<cGfxVertexBuffer>& buffer, uint32_t offset,
                                      uint32_t stride) {
    ASSERT_MAIN_THREAD();
    ++m_stats.streamSources;
    m_stream = buffer;
    m_streamOffset = offset;
    m_streamStride = stride;
    m_dirty |= kDirtyVertex;
    return GFX_OK;
}

// Sets no dirty bit and leaves the batch open, since a batch has its own indices.
GfxResult cGfxDevice::SetIndices(const std::shared_ptr<cGfxIndexBuffer>& buffer) {
    ASSERT_MAIN_THREAD();
    ++m_stats.indexBuffers;
    m_indices = buffer;
    return GFX_OK;
}

GfxResult cGfxDevice::SetFVF(uint32_t fvf) {
    ++m_stats.vertexFormats;
    // A format and a declaration exclude each other. While a declaration is set m_fvf is 0, so
    // SetFVF(0) must not stop here on equal values, or the declaration would stay.
    if (m_fvf == fvf && !m_declaration)
        return GFX_OK;
    BatchStateChanged();
    m_fvf = fvf;
    m_declaration.reset();
    m_dirty |= kDirtyVertex | kDirtyLighting;
    return GFX_OK;
}

GfxResult cGfxDevice::SetVertexDeclaration(const std::shared_ptr<cGfxVertexDeclaration>& declaration) {
    ASSERT_MAIN_THREAD();
    ++m_stats.vertexFormats;
    // Null never returns early: with a format set, m_declaration is already null, yet m_fvf must
    // still be cleared to 0.
    if (m_declaration == declaration && declaration)
        return GFX_OK;
    BatchStateChanged();
    m_declaration = declaration;
    m_fvf = 0;
    m_dirty |= kDirtyVertex | kDirtyLighting;
    return GFX_OK;
}

GfxResult cGfxDevice::SetLight(uint32_t index, const GfxLight& light) {
    if (index >= 8)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.lights;
    // A light is compared as raw bytes, so differing padding could at worst cause a needless
    // resend. Its values are stored whether or not the light is enabled.
    if (std::memcmp(&m_lights[index], &light, sizeof(light)) == 0)
        return GFX_OK;
    BatchStateChanged();
    m_lights[index] = light;
    m_dirty |= kDirtyLighting;
    return GFX_OK;
}

GfxResult cGfxDevice::GetLight(uint32_t index, GfxLight* light) const {
    if (index >= 8 || !light)
        return GFX_ERR_INVALIDCALL;
    *light = m_lights[index];
    return GFX_OK;
}

GfxResult cGfxDevice::LightEnable(uint32_t index, bool enable) {
    if (index >= 8)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.lights;
    if (m_lightEnabled[index] == enable)
        return GFX_OK;
    BatchStateChanged();
    m_lightEnabled[index] = enable;
    m_dirty |= kDirtyLighting;
    return GFX_OK;
}

bool cGfxDevice::IsLightEnabled(uint32_t index) const { return index < 8 && m_lightEnabled[index]; }

GfxResult cGfxDevice::SetMaterial(const GfxMaterial& material) {
    ++m_stats.materials;
    // An equal material leaves the open batch usable, so objects that each set the same material
    // can still be gathered together.
    if (std::memcmp(&m_material, &material, sizeof(material)) == 0)
        return GFX_OK;
    BatchStateChanged();
    m_material = material;
    m_dirty |= kDirtyLighting;
    return GFX_OK;
}
