#include "framework/loading/FormResources.h"

#include "engine/mesh/GSceneFile.h"
#include "engine/render/GScene.h"
#include "engine/render/ModelInstance.h"
#include "engine/render/ResourceImageTexture.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Visual.h"

void ReloadResourcesTree(cGameObject* object) {
    object->ReloadResources();
    for (cGameObject* child : object->GetChildren())
        ReloadResourcesTree(child);
}

namespace {

int DecodeModelTexturesAhead(const cModelInstance& model) {
    const cGSceneMesh* mesh = model.GetMesh();
    if (!mesh || !mesh->GetOwner())
        return 0;
    const cGSceneTables& tables = mesh->GetOwner()->GetTables();
    const auto& textures = ResourceRegistry<cResourceTexture>::GetMap();
    int started = 0;
    for (uint32_t part = mesh->parts.first; part < mesh->parts.end && part < tables.parts.size(); ++part) {
        const cGSceneRange& names = tables.parts[part].textures;
        for (uint32_t i = names.first; i < names.end && i < tables.textureNames.size(); ++i) {
            auto it = textures.find(tables.GetString(tables.textureNames[i]));
            auto* image = it == textures.end() ? nullptr : dynamic_cast<cResourceImageTexture*>(it->second);
            // A texture loaded already, or on its way, says no.
            if (image && image->DecodeAhead())
                ++started;
        }
    }
    return started;
}

int DecodeShownAhead(cGameObject* object) {
    int started = 0;
    if (cVisual* visual = object->GetVisual())
        if (const cModelInstance* model = visual->GetModel())
            started += DecodeModelTexturesAhead(*model);
    for (cGameObject* child : object->GetChildren())
        if (child->IsVisible())
            started += DecodeShownAhead(child);
    return started;
}

} // namespace

int DecodeShownTexturesAhead(cGameObject* object) {
    if (!object)
        return 0;
    cScopedLock lock(cResourceManager::Instance()->GetLock());
    return DecodeShownAhead(object);
}
