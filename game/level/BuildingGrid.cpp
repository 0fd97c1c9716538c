#include "engine/math/Matrix.h"
#include "game/level/Building.h"

// What the level's grid asks of a building standing on it.

void cBuilding::GetFootprintSize(int32_t& width, int32_t& height) const {
    width = GetCellsWide();
    height = GetCellsHigh();
}

void cBuilding::PlaceAt(const cVector3& world) {
    GetTransform().SetWorldMatrix(MatrixTranslation(world.x, world.y, world.z));
    UpdateHierarchy(true, false);
    // The drop and other motions move the building relative to where it stands.
    Motion().CaptureBasePose(true);
}

void cBuilding::ShowRange(bool show) {
    if (show)
        ShowRange();
    else
        HideRange();
}

void cBuilding::DestroyByGrid() {
    if (GetSelected() == this)
        DeselectBuilding();
    SetVisible(false);
    MarkForDeletion();
}
