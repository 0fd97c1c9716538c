/*
 * Gives the base answers for whatever a kind of visual lacks: null engines, an identity transform,
 * an empty box, requests that do nothing. ReloadResources is the one routine with real work, and
 * it reaches the model through the virtual GetModel, so a kind that overrides that gets reloading
 * too. The shared identity, box and name are handed out by reference.
 */
#include "engine/scene/Visual.h"

#include "engine/render/Material.h"
#include "engine/render/ModelInstance.h"
#include "engine/render/ModelPart.h"
#include "engine/render/ResourceTexture.h"

bool cVisual::SetProperty(int, const std::string&) { return false; }
bool cVisual::GetProperty(int, std::string&) { return false; }
void cVisual::SetPlayForward(bool) {}
// An override has to set m_owner as well, since GetOwner reads it.
void cVisual::Attach(cGameObject* owner) { m_owner = owner; }
bool cVisual::NeedsMaterials() { return false; }
bool cVisual::IsPlayingForward() { return true; }
cModelInstance* cVisual::GetModel() { return nullptr; }
const cModelInstance* cVisual::GetModel() const { return nullptr; }
cParticleSystem* cVisual::GetParticleSystem() { return nullptr; }
cTextMesh* cVisual::GetTextBlock() { return nullptr; }
const cMatrix& cVisual::GetTransform() { return IdentityTransform(); }
const cBoundBox& cVisual::GetBoundingBox() { return EmptyBox(); }
cEmitter* cVisual::GetEmitter() { return nullptr; }

void cVisual::ReloadResources() {
    // Only model kinds carry materials whose textures can be looked up again.
    cModelInstance* model = GetModel();
    if (!model)
        return;
    for (cModelPart& part : model->GetParts()) {
        cMaterial* material = part.GetMaterial().Get();
        if (!material)
            continue;
        for (size_t i = 0; i < material->GetStageCount(); ++i) {
            cMaterialStage& stage = material->GetStage(i);
            cResourceTexture* resource = stage.GetResource();
            // A stage without a resource has no name to look up, so one emptied by a failed
            // look-up stays empty on later reloads.
            if (!resource)
                continue;
            // The name may mean another resource now; an unknown name leaves
            // the stage without one. The look-up's reference goes to the stage.
            const std::string name = resource->GetName();
            stage.AdoptResource(ResourceRegistry<cResourceTexture>::Find(name));
        }
    }
}

cVisual::~cVisual() = default;

void cVisual::LoadMaterials() {}

const cMatrix& cVisual::IdentityTransform() {
    static const cMatrix identity;
    return identity;
}

const cBoundBox& cVisual::EmptyBox() {
    static const cBoundBox empty;
    return empty;
}

// Static because callers get a reference, which would dangle if it named a local string.
const std::string& cVisual::EmptyClipName() {
    static const std::string empty;
    return empty;
}
