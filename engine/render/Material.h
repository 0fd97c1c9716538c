#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/render/ShaderResource.h"
#include "engine/render/TextureStageState.h"

class cDirectXTexture;
class cResourceTexture;
struct cBlendState;
struct cSamplerState;

// One counted reference to a texture resource (none, or one reference held).
class cTextureRef {
public:
    cTextureRef() = default;
    cTextureRef(const cTextureRef& other);
    cTextureRef& operator=(const cTextureRef& other);
    ~cTextureRef();

    // Holds the resource with a reference of its own (null lets go).
    void Set(cResourceTexture* resource);
    // Takes over a reference the caller already holds (what a registry look-up gives).
    void Adopt(cResourceTexture* resource);
    cResourceTexture* Get() const { return m_resource; }

private:
    cResourceTexture* m_resource = nullptr;
};

// A texture stage of a material. The texture comes from the resource each
// time it is asked for, so a reloaded resource is never read through an old
// pointer; a texture set directly (a highlight) goes before the resource's.
class cMaterialStage {
public:
    cMaterialStage();

    void SetAddress(int32_t u, int32_t v);
    const cSamplerState* SetFilter(int32_t kind);

    void SetResource(cResourceTexture* resource) { m_resource.Set(resource); }
    void AdoptResource(cResourceTexture* resource) { m_resource.Adopt(resource); }
    cResourceTexture* GetResource() const { return m_resource.Get(); }
    // Set directly, without a resource; the caller keeps it alive while set.
    void SetTexture(cDirectXTexture* texture) { m_texture = texture; }
    // The texture the stage draws with, or null.
    cDirectXTexture* GetTexture() const;

    const cSamplerState* GetSampler() const { return m_sampler; }
    cMatrix& GetUVMatrix() { return m_uvMatrix; }
    const cMatrix& GetUVMatrix() const { return m_uvMatrix; }

private:
    cTextureRef m_resource;
    cDirectXTexture* m_texture = nullptr;
    const cSamplerState* m_sampler = nullptr;
    cMatrix m_uvMatrix;
};

// How a piece of geometry is drawn: a blend block, texture stages with
// their samplers and UV matrices, the stages' operations, and a flag. Shared
// by model parts and text meshes through cSharedPtr.
class cMaterial {
public:
    enum Flags : uint32_t {
        // Draw without blending while the texture-factor alpha is exactly 1.
        kOpaqueWhenSolid = 1,
    };

    cMaterial();
    // One stage with the texture, modulated by the texture factor.
    explicit cMaterial(cResourceTexture* texture);

    // 0 opaque, 1 alpha, 2 additive; other kinds blend with the default factors.
    void SetBlendMode(int kind);
    // Sets every stage's filter kind; answers the stage count.
    size_t SetFilter(int32_t kind);
    void SetTextureOffset(float u, float v);
    // Ignored for a stage index at or past the stage count.
    void SetTexture(size_t stage, cResourceTexture* resource);
    void SetStageTexture(size_t stage, cDirectXTexture* texture);

    void Apply();

    cMaterialStage& AddStage();
    size_t GetStageCount() const { return m_stages.size(); }
    cMaterialStage& GetStage(size_t i) { return m_stages[i]; }
    const cMaterialStage& GetStage(size_t i) const { return m_stages[i]; }
    std::vector<cTextureStageState>& GetStageBlocks() { return m_stageBlocks; }
    const std::vector<cTextureStageState>& GetStageBlocks() const { return m_stageBlocks; }
    const cBlendState* GetBlendState() const { return m_blend; }
    void SetBlendState(const cBlendState* blend) { m_blend = blend; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    void SetShader(const cShaderPtr& shader) { m_shader = shader; }
    cShaderResource* GetShader() const { return m_shader.Get(); }

private:
    const cBlendState* m_blend = nullptr;
    std::vector<cMaterialStage> m_stages;
    std::vector<cTextureStageState> m_stageBlocks;
    cShaderPtr m_shader;
    uint32_t m_flags = 0;
};
