#pragma once
#include <cstdint>

#include "engine/render/Material.h"
#include "engine/core/SharedPtr.h"

class cGSceneMesh;
struct cGScenePart;

// One indexed draw of a model instance with its material.
class cModelPart {
public:
    // The part of a mesh: a stage per texture name, addressing from the file,
    // stage 0 modulating texture and texture factor and further stages
    // masking only the alpha. With bindNow the textures are looked up at
    // once; otherwise LoadMaterials binds them later.
    cModelPart(const cGSceneMesh& mesh, const cGScenePart& record, bool bindNow);
    cModelPart(const cSharedPtr<cMaterial>& material, uint32_t startIndex, uint32_t primitiveCount)
        : m_material(material), m_startIndex(startIndex), m_primitiveCount(primitiveCount) {}

    void SetTextureOffset(float u, float v);
    // The first stage's offset; (0, 0) without a material or a stage.
    void GetTextureOffset(float& u, float& v) const;

    const cSharedPtr<cMaterial>& GetMaterial() const { return m_material; }
    uint32_t GetStartIndex() const { return m_startIndex; }
    uint32_t GetPrimitiveCount() const { return m_primitiveCount; }

private:
    cSharedPtr<cMaterial> m_material;
    uint32_t m_startIndex = 0;
    uint32_t m_primitiveCount = 0;
};

// Binds the textures of a part by name once the whole scene exists.
class cMaterialController {
public:
    // For each stage without a texture whose name is not empty: the texture
    // resource of that name, or the error "texture missing: %s".
    static void Bind(cModelPart& part, const cGSceneMesh& mesh, const cGScenePart& record);
};
