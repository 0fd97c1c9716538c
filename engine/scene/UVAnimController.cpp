/*
 * Turns the clip's position into a whole frame of the grid and shows it by shifting the owner
 * instance's texture coordinates: RefreshPose picks the frame, FrameOffset gives its offset.
 */
#include "engine/scene/UVAnimController.h"

#include <algorithm>
#include <cmath>

#include "engine/render/GScene.h"
#include "engine/render/ModelInstance.h"

cMeshAnimController* cUVAnimController::Clone(cModelInstance& instance) const {
    return new cUVAnimController(instance);
}

// With 4 frames per row, du 0.25 and dv 0.5, frame 6 is column 2 of row 1: u 0.5, v 0.5. Negative
// frames count as 0.
void cUVAnimController::FrameOffset(const cGSceneFrameGrid& grid, int frame, float& u, float& v) {
    const uint32_t perRow = std::max<uint32_t>(grid.framesPerRow, 1);
    const uint32_t n = static_cast<uint32_t>(std::max(frame, 0));
    u = static_cast<float>(n % perRow) * grid.du;
    v = static_cast<float>(n / perRow) * grid.dv;
}

void cUVAnimController::RefreshPose() {
    const cGSceneMesh* mesh = m_owner->GetMesh();
    if (!mesh || !mesh->GetOwner())
        return;
    const cGSceneTables& t = mesh->GetOwner()->GetTables();
    // A record outside the table leaves the last frame and offset as they were.
    if (mesh->animRecord >= t.frameGrids.size())
        return;
    const cGSceneFrameGrid& grid = t.frameGrids[mesh->animRecord];
    const float f = m_duration > 0.0f ? m_time / m_duration : 0.0f;
    // Rounded to the nearest frame, and kept on the grid (in floats, so a
    // wild clip cannot overflow the conversion).
    const float last = static_cast<float>(std::clamp<uint32_t>(grid.frameCount, 1, 1u << 24) - 1);
    const float position = m_clip.start + (m_clip.end - m_clip.start) * f + 0.5f;
    // NaN is caught first: clamp would pass it on, and its conversion to int is undefined.
    const float frame = std::isnan(position) ? 0.0f : std::clamp(std::trunc(position), 0.0f, last);
    m_frame = static_cast<int>(frame);
    float u = 0.0f, v = 0.0f;
    FrameOffset(grid, m_frame, u, v);
    m_owner->SetTextureOffset(u, v);
}
