#include "framework/loading/FormResources.h"

#include "engine/scene/GameObject.h"

void ReloadResourcesTree(cGameObject* object) {
    object->ReloadResources();
    for (cGameObject* child : object->GetChildren())
        ReloadResourcesTree(child);
}
