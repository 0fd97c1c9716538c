#pragma once
#include "engine/render/MeshAnimController.h"

// Texture frames on a grid: a clip's start and end are frame numbers, and
// the frame of the current position is shown by offsetting the texture
// coordinates of every part of the instance.
class cUVAnimController : public cMeshAnimController {
public:
    using cMeshAnimController::cMeshAnimController;

    bool AnimatesTexture() const override { return true; }
    void ApplyVertices(cShaderResource*) override {}
    cMeshAnimController* Clone(cModelInstance& instance) const override;

    // The frame shown, always one of the grid's (0 for a grid without frames).
    int GetFrame() const { return m_frame; }
    // The texture offset of a frame: columns of du, rows of dv. A grid
    // without frames per row is read as one frame per row.
    static void FrameOffset(const cGSceneFrameGrid& grid, int frame, float& u, float& v);

protected:
    void RefreshPose() override;

private:
    int m_frame = 0;
};
