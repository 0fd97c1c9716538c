/*
 * Finds the textures that models will draw and starts decoding them early. A built subtree and a
 * scene not yet built are searched differently, but both searches end in DecodeMeshTexturesAhead,
 * which counts the decodes it starts and relies on its caller to hold the resource manager's lock.
 * ReloadResourcesTree is separate and takes no lock itself.
 */
#include "framework/loading/FormResources.h"

#include <set>
#include <string_view>

#include "engine/mesh/GSceneFile.h"
#include "engine/mesh/ModelName.h"
#include "engine/render/GScene.h"
#include "engine/render/ModelInstance.h"
#include "engine/render/ResourceImageTexture.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneData.h"
#include "engine/scene/SceneResource.h"
#include "engine/scene/Visual.h"

void ReloadResourcesTree(cGameObject* object) {
    object->ReloadResources();
    for (cGameObject* child : object->GetChildren())
        ReloadResourcesTree(child);
}

namespace {

// Goes from the mesh's parts to their texture names and looks each one up in the registry. Ranges
// exclude their end: first 2 and end 4 visit 2 and 3. The table sizes bound both loops as well, so
// a range that runs past its table is cut short.
int DecodeMeshTexturesAhead(const cGSceneMesh* mesh) {
    if (!mesh || !mesh->GetOwner())
        return 0;
    const cGSceneTables& tables = mesh->GetOwner()->GetTables();
    const auto& textures = ResourceRegistry<cResourceTexture>::GetMap();
    int started = 0;
    for (uint32_t part = mesh->parts.first; part < mesh->parts.end && part < tables.parts.size(); ++part) {
        const cGSceneRange& names = tables.parts[part].textures;
        for (uint32_t i = names.first; i < names.end && i < tables.textureNames.size(); ++i) {
            auto it = textures.find(tables.GetString(tables.textureNames[i]));
            // A name that is not registered, or is not an image texture, becomes null and is
            // skipped.
            auto* image = it == textures.end() ? nullptr : dynamic_cast<cResourceImageTexture*>(it->second);
            // A texture loaded already, or on its way, says no.
            if (image && image->DecodeAhead())
                ++started;
        }
    }
    return started;
}

int DecodeModelTexturesAhead(const cModelInstance& model) { return DecodeMeshTexturesAhead(model.GetMesh()); }

// Only children are tested for visibility, so the starting object is searched even when it is
// hidden itself.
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
    // Held for the whole walk, because the shared texture registry is read at each mesh.
    cScopedLock lock(cResourceManager::Instance()->GetLock());
    return DecodeShownAhead(object);
}

cSceneLoadAhead::cSceneLoadAhead(const std::string& sceneName) : m_scene(sceneName) {
    const cSceneData* data = m_scene ? m_scene->GetData() : nullptr;
    if (!data)
        return;
    cScopedLock lock(cResourceManager::Instance()->GetLock());
    // Whole names from the nodes, families from the properties; a property
    // whose value names no model file is not a model.
    std::set<std::pair<std::string, std::string>> meshes, families;
    for (const cSceneNode& node : data->nodes)
        if (node.model != cSceneNode::kNone) {
            cModelName name = SplitModelName(data->GetString(node.model));
            meshes.emplace(std::move(name.file), std::move(name.part));
        }
    const auto& files = ResourceRegistry<cGSceneResource>::GetMap();
    for (const cSceneProperty& property : data->properties) {
        const std::string value = data->GetString(property.value);
        if (value.find('.') == std::string::npos)
            continue;
        cModelName name = SplitModelName(value);
        // A dot alone proves little, since a number such as "1.5" has one too; the file must also
        // be registered.
        if (files.count(name.file))
            families.emplace(std::move(name.file), std::move(name.part));
    }
    // One set for both kinds, so a file named by nodes and properties alike is loaded once.
    std::set<std::string> names;
    for (const auto& [file, part] : meshes)
        names.insert(file);
    for (const auto& [file, part] : families)
        names.insert(file);
    for (const std::string& file : names)
        if (files.count(file))
            m_models.emplace_back(file);
    for (const cResourcePtr<cGSceneResource>& file : m_models) {
        const cGScene* scene = file ? file->GetScene() : nullptr;
        if (!scene)
            continue;
        const std::string& fileName = file->GetName();
        // Pairs sort by file, then part, so an empty part finds the file's first entry and the
        // loop takes its entries in one run.
        for (auto it = meshes.lower_bound({fileName, std::string()}); it != meshes.end() && it->first == fileName; ++it)
            m_started += DecodeMeshTexturesAhead(scene->FindMesh(it->second));
        // Here the part is a prefix: "road" matches "road0" and "road1", and an empty part would
        // match every mesh. A mesh already handled above adds nothing, as its textures are on
        // their way.
        for (auto it = families.lower_bound({fileName, std::string()}); it != families.end() && it->first == fileName;
             ++it)
            for (const cGSceneMesh& mesh : scene->GetMeshes())
                if (std::string_view(mesh.GetName()).substr(0, it->second.size()) == it->second)
                    m_started += DecodeMeshTexturesAhead(&mesh);
    }
}

cSceneLoadAhead::~cSceneLoadAhead() = default;
