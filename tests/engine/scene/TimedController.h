#pragma once
// A mesh controller whose clips are timed by the base and whose pose is a
// count of refreshes; made for meshes that have clips. Tests set
// cMeshAnimController::SetFactory(&cTimedController::Make) before models
// load and give the factory back (null) afterwards.
#include "engine/render/GScene.h"
#include "engine/render/MeshAnimController.h"
#include "engine/render/ModelInstance.h"

class cTimedController : public cMeshAnimController {
public:
    using cMeshAnimController::cMeshAnimController;
    void ApplyVertices(cShaderResource*) override {}
    cMeshAnimController* Clone(cModelInstance& instance) const override { return new cTimedController(instance); }
    static cMeshAnimController* Make(cModelInstance& instance, uint32_t) {
        return instance.GetMesh()->clips.IsEmpty() ? nullptr : new cTimedController(instance);
    }
    int refreshes = 0;

protected:
    void RefreshPose() override { ++refreshes; }
};
