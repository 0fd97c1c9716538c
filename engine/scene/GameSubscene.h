#pragma once
#include <string>

#include "engine/resources/Resource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneResource.h"

// A scene node named by text: a scene resource's name alone means its root
// node; the name, "/" and a path of node names below the root ("menu/a/b")
// means that node. The handle keeps the resource (and so the node) alive;
// node is null when the resource or the node does not exist.
void ResolveSceneNode(const std::string& name, cResourcePtr<cSceneResource>& resource, const cSceneNode*& node);

// The "subscene" object: writing its "scene" property (write only) builds
// the children of the named node under it, as a scene file's children are
// built. Every write adds them again; nothing is taken away. The object
// itself takes nothing from the node.
class cGameSubscene : public cGameObject {
public:
    cGameSubscene(const std::string& name, cGameObject* parent);
    ~cGameSubscene() override;

    const char* GetTypeName() const override { return "subscene"; }
    // A name that resolves to no node is logged as a missing subscene.
    virtual void LoadSubscene(const std::string& name);

    static cGameObject* Create(const std::string& name, cGameObject* parent);
};
