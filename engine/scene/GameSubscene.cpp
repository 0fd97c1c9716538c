/*
 * Splits a scene name into a resource and a node inside it, and builds that node's children under
 * the object whenever the "scene" property is written. The name is not stored, so each write
 * resolves its own afresh.
 */
#include "engine/scene/GameSubscene.h"

#include "engine/core/Log.h"

void ResolveSceneNode(const std::string& name, cResourcePtr<cSceneResource>& resource, const cSceneNode*& node) {
    node = nullptr;
    const size_t slash = name.find('/');
    // Without a slash the whole name is the resource's.
    resource.SetByName(name.substr(0, slash));
    if (!resource)
        return;
    // FindNode gets the full text, resource name included: "menu/a/b" loads "menu" and then looks
    // up "menu/a/b".
    node = slash == std::string::npos ? resource->GetRoot() : resource->FindNode(name, nullptr);
}

cGameSubscene::cGameSubscene(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    Properties().BindFunctionProperty("scene", [this](const std::string& scene) { LoadSubscene(scene); });
}

cGameSubscene::~cGameSubscene() = default;

void cGameSubscene::LoadSubscene(const std::string& name) {
    // This handle must outlive the build below, because node points into the resource.
    cResourcePtr<cSceneResource> resource;
    const cSceneNode* node = nullptr;
    ResolveSceneNode(name, resource, node);
    if (!node) {
        cLog::Instance()->Report(cLog::kError, "source\\impl\\cGameSubscene", 48, "missing subscene: %s in object: %s",
                                 name.c_str(), GetName().c_str());
        return;
    }
    BuildChildrenFromNode(node, {"source\\impl\\cGameSubscene", 34, 35});
}

cGameObject* cGameSubscene::Create(const std::string& name, cGameObject* parent) {
    return new cGameSubscene(name, parent);
}
