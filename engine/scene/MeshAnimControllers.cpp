/*
 * Picks the controller class for a mesh's animation kind and builds it on the given instance.
 * Nothing here keeps the new object, so the caller must take charge of it and be ready for null.
 */
#include "engine/scene/MeshAnimControllers.h"

#include "engine/mesh/GSceneFormat.h"
#include "engine/scene/MorphAnimController.h"
#include "engine/scene/SkinAnimController.h"
#include "engine/scene/UVAnimController.h"

cMeshAnimController* CreateMeshAnimController(cModelInstance& instance, uint32_t kind) {
    switch (kind) {
    case kGSceneAnimMorph:
        return new cMorphAnimController(instance);
    case kGSceneAnimFrames:
        return new cUVAnimController(instance);
    case kGSceneAnimSkin:
        return new cSkinAnimController(instance);
    default:
        return nullptr;
    }
}
