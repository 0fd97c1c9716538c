#pragma once
#include <cstdint>

class cMeshAnimController;
class cModelInstance;

// The controller of a mesh's animation kind: vertex morph (1), texture
// frames (2) or skinning (3); null for any other kind. The factory the
// scene manager gives model instances.
cMeshAnimController* CreateMeshAnimController(cModelInstance& instance, uint32_t kind);
