/*
 * Turns one part record of a mesh into a material plus the index range to draw. The constructor
 * adds one stage per texture record, then sets addressing and stage operations, and looks textures
 * up at once only if asked. Otherwise cMaterialController::Bind fills the stages later, relying on
 * stage i still matching texture record i. Texture look-ups hand over a reference, which the stage
 * adopts.
 */
#include "engine/render/ModelPart.h"

#include <algorithm>

#include "engine/render/GScene.h"
#include "engine/core/Log.h"
#include "engine/render/ResourceTexture.h"

namespace {
// The texture resource of the name with a reference for the caller, or
// null after the error line.
cResourceTexture* FindTexture(const char* name) {
    // Find's reference passes to the caller, so the result goes to AdoptResource; SetResource
    // would add a second one that nobody releases.
    cResourceTexture* texture = ResourceRegistry<cResourceTexture>::Find(name);
    if (!texture)
        LOG_ERR("texture missing: %s", name);
    return texture;
}
} // namespace

cModelPart::cModelPart(const cGSceneMesh& mesh, const cGScenePart& record, bool bindNow)
    : m_material(new cMaterial()), m_startIndex(record.firstIndex), m_primitiveCount(record.triangleCount) {
    const cGScene* scene = mesh.GetOwner();
    const cGSceneTables& tables = scene->GetTables();
    for (uint32_t k = record.textures.first; k < record.textures.end; ++k) {
        // Added even when the name is empty or binding is put off, since Bind and the addressing
        // records find their stage by position.
        cMaterialStage& stage = m_material->AddStage();
        const char* name = tables.GetString(tables.textureNames[k]);
        if (*name && bindNow)
            stage.AdoptResource(FindTexture(name));
    }
    const size_t stages = m_material->GetStageCount();
    // Surplus addressing records are ignored, and stages without one keep the default sampler:
    // with three textures and two records, stage 2 is left alone.
    const size_t addressed = std::min<size_t>(record.addressing.Size(), stages);
    for (size_t i = 0; i < addressed; ++i) {
        const cGSceneAddress& a = tables.addressing[record.addressing.first + i];
        m_material->GetStage(i).SetAddress(a.u == kGSceneAddressClamp ? GFXTADDRESS_CLAMP : GFXTADDRESS_WRAP,
                                           a.v == kGSceneAddressClamp ? GFXTADDRESS_CLAMP : GFXTADDRESS_WRAP);
    }
    for (size_t i = 0; i < stages; ++i) {
        cTextureStageState block;
        if (i == 0) {
            block.colorOp = block.alphaOp = GFXTOP_MODULATE;
            block.colorArg1 = block.alphaArg1 = GFXTA_TEXTURE;
            block.colorArg2 = block.alphaArg2 = GFXTA_TFACTOR;
        } else {
            // Further textures keep the colour and only mask the alpha.
            block.colorOp = GFXTOP_SELECTARG1;
            block.colorArg1 = GFXTA_CURRENT;
            // Multiplies the alpha so far by this texture's: 0.8 from the stage before and 0.5
            // here give 0.4.
            block.alphaOp = GFXTOP_MODULATE;
            block.alphaArg1 = GFXTA_TEXTURE;
            block.alphaArg2 = GFXTA_CURRENT;
        }
        // One block per stage in the same order, as cMaterial::Apply pairs them by index.
        m_material->GetStageBlocks().push_back(block);
    }
    m_material->SetBlendMode(1);
}

void cModelPart::SetTextureOffset(float u, float v) {
    if (m_material)
        m_material->SetTextureOffset(u, v);
}

void cModelPart::GetTextureOffset(float& u, float& v) const {
    // Set before the early return, so both outputs hold a value even without a material or stage.
    u = v = 0.0f;
    if (!m_material || m_material->GetStageCount() == 0)
        return;
    // Stage 0 can answer for the part because SetTextureOffset writes the same offset to every
    // stage.
    const cMatrix& m = m_material->GetStage(0).GetUVMatrix();
    u = m.m41;
    v = m.m42;
}

void cMaterialController::Bind(cModelPart& part, const cGSceneMesh& mesh, const cGScenePart& record) {
    cMaterial* material = part.GetMaterial().Get();
    if (!material || !mesh.GetOwner())
        return;
    const cGSceneTables& tables = mesh.GetOwner()->GetTables();
    const size_t stages = std::min<size_t>(record.textures.Size(), material->GetStageCount());
    for (size_t i = 0; i < stages; ++i) {
        cMaterialStage& stage = material->GetStage(i);
        const char* name = tables.GetString(tables.textureNames[record.textures.first + i]);
        // Leaves alone a stage that already has a resource or a directly set texture, so binding
        // never replaces one chosen earlier. A stage whose look-up failed still counts as empty
        // and is tried again by another Bind.
        if (stage.GetResource() || stage.GetTexture() || !*name)
            continue;
        stage.AdoptResource(FindTexture(name));
    }
}
