/*
 * Builds render materials and sends them to the graphics device. A material holds a blend block,
 * texture stages and per-stage operation blocks; Apply pushes them out in that order of need, once
 * per drawn part. Sampler and blend blocks are looked up by value in cDirectXGraphics and kept as
 * plain pointers, so a setting is changed by copying a block, editing the copy and looking it up
 * again. Texture resources are reference-counted through cTextureRef, with each path that changes
 * the held pointer ending in Adopt.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/render/BlendState.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/ResourceTexture.h"
#include "engine/render/SamplerState.h"

cTextureRef::cTextureRef(const cTextureRef& other) { Set(other.m_resource); }

cTextureRef& cTextureRef::operator=(const cTextureRef& other) {
    Set(other.m_resource);
    return *this;
}

cTextureRef::~cTextureRef() { Set(nullptr); }

void cTextureRef::Set(cResourceTexture* resource) {
    // The new reference first, so setting the held resource again never unloads it.
    if (resource)
        resource->AddRef();
    Adopt(resource);
}

// The pointer is replaced before the old resource is released, so the member never names a
// resource whose last reference has just gone. Adopting the resource already held gives back one
// of its two references, which leaves the single one this object stands for.
void cTextureRef::Adopt(cResourceTexture* resource) {
    cResourceTexture* old = m_resource;
    m_resource = resource;
    if (old)
        old->Release();
}

namespace {
const cSamplerState* InternSampler(const cSamplerState& block) {
    return cDirectXGraphics::Instance()->GetSamplerState(block);
}

cSamplerState DefaultSampler() {
    cSamplerState block;
    block.filter = cDirectXGraphics::Instance()->GetDefaultFilter();
    return block;
}
} // namespace

cMaterialStage::cMaterialStage() : m_sampler(InternSampler(DefaultSampler())) {}

void cMaterialStage::SetAddress(int32_t u, int32_t v) {
    // Starts from the current block so that a change of addressing keeps the filter; SetFilter
    // does the same the other way round.
    cSamplerState block = m_sampler ? *m_sampler : DefaultSampler();
    block.addressU = u;
    block.addressV = v;
    m_sampler = InternSampler(block);
}

const cSamplerState* cMaterialStage::SetFilter(int32_t kind) {
    cSamplerState block = m_sampler ? *m_sampler : DefaultSampler();
    block.filter = kind;
    m_sampler = InternSampler(block);
    return m_sampler;
}

cDirectXTexture* cMaterialStage::GetTexture() const {
    if (m_texture)
        return m_texture;
    cResourceTexture* resource = m_resource.Get();
    return resource ? resource->GetTexture() : nullptr;
}

cMaterial::cMaterial() {
    SetBlendMode(1);
    m_shader.SetByName("default");
}

cMaterial::cMaterial(cResourceTexture* texture) : cMaterial() {
    AddStage().SetResource(texture);
    // Both colour and alpha become texture times texture factor: a texel alpha of 0.5 under a
    // factor alpha of 0.5 comes out as 0.25. The block is the first in the list, so it pairs with
    // stage 0.
    cTextureStageState block;
    block.colorOp = block.alphaOp = GFXTOP_MODULATE;
    block.colorArg1 = block.alphaArg1 = GFXTA_TEXTURE;
    block.colorArg2 = block.alphaArg2 = GFXTA_TFACTOR;
    m_stageBlocks.push_back(block);
}

cMaterialStage& cMaterial::AddStage() {
    m_stages.emplace_back();
    // The reference lasts only until the next AddStage, since growing the vector may move the
    // stages.
    return m_stages.back();
}

void cMaterial::SetBlendMode(int kind) {
    cBlendState block; // operation add and the default alpha triple in every mode
    block.enabled = kind != 0;
    if (kind == 1) {
        block.srcBlend = GFXBLEND_SRCALPHA;
        block.destBlend = GFXBLEND_INVSRCALPHA;
    } else if (kind == 2) {
        block.srcBlend = GFXBLEND_SRCALPHA;
        block.destBlend = GFXBLEND_ONE;
    }
    m_blend = cDirectXGraphics::Instance()->GetBlendState(block);
}

size_t cMaterial::SetFilter(int32_t kind) {
    for (cMaterialStage& stage : m_stages)
        stage.SetFilter(kind);
    return m_stages.size();
}

void cMaterial::SetTextureOffset(float u, float v) {
    for (cMaterialStage& stage : m_stages) {
        // Only the translation row is written, so a scale or rotation in the other rows stays. The
        // offset replaces the last one: setting 0.25 twice leaves 0.25, not 0.5.
        cMatrix& m = stage.GetUVMatrix();
        m.m41 = u;
        m.m42 = v;
        m.m43 = 0.0f;
    }
}

void cMaterial::SetTexture(size_t stage, cResourceTexture* resource) {
    if (stage < m_stages.size())
        m_stages[stage].SetResource(resource);
}

void cMaterial::SetStageTexture(size_t stage, cDirectXTexture* texture) {
    if (stage < m_stages.size())
        m_stages[stage].SetTexture(texture);
}

void cMaterial::Apply() {
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    const cBlendState* blend = m_blend;
    // Reads the factor as it stands now, so the caller sets it before Apply. m_blend itself is
    // left alone, and blending returns as soon as the alpha drops below 1.
    if ((m_flags & kOpaqueWhenSolid) && graphics->GetTextureFactor()[3] == 1.0f)
        blend = graphics->GetBlendState(cBlendState()); // the one disabled block
    if (blend)
        graphics->ApplyBlendState(blend);

    const int stages = static_cast<int>(std::min<size_t>(m_stages.size(), 8));
    for (int i = 0; i < stages; ++i) {
        const cMaterialStage& stage = m_stages[i];
        cDirectXTexture* texture = stage.GetTexture();
        if (texture && !texture->IsEmpty()) {
            graphics->SetTexture(i, texture);
            // Image coordinates address the used part of a padded texture.
            cMatrix m = stage.GetUVMatrix();
            // Works on a local copy, so the scale does not build up from one Apply to the next.
            // The translation row is scaled too, which keeps offsets in image units: with a U
            // scale of 0.5, an offset of 0.5 becomes 0.25.
            for (int row = 0; row < 4; ++row) {
                m.At(row, 0) *= texture->GetUScale();
                m.At(row, 1) *= texture->GetVScale();
            }
            graphics->SetTextureMatrix(i, m);
        } else {
            // A stage without its texture must not draw with whatever the
            // last material left bound; an empty stage samples plain white.
            graphics->SetTexture(i, nullptr);
            graphics->SetTextureMatrix(i, stage.GetUVMatrix());
        }
        graphics->ApplySamplerState(i, stage.GetSampler());
        if (static_cast<size_t>(i) < m_stageBlocks.size())
            graphics->SetTextureStage(i, m_stageBlocks[i]);
    }
    // Clears the slots this material does not use, so that textures of an earlier one do not stay
    // bound: with two stages, slots 2 to 7.
    for (int i = stages; i < 8; ++i)
        UnbindTexture(i);
}
