#pragma once
#include <string>

#include "engine/scene/GameGeometry.h"

struct BuildingKind;

// Everything that stands on the level grid with a footprint: the base of
// the buildings. This first form keeps the kind and the footprint size; the
// grid placement, the model's box and the progress bar come with the
// building base.
class cMapObject : public cGameGeometry {
public:
    // Named after its kind, under its owner (the level). The footprint is
    // the kind's size; 0 x 0 for a name without a kind record or without a
    // size until the model's box gives one.
    cMapObject(const std::string& name, cGameObject* owner);

    // The catalogue's record of the object's name; null when none. Never
    // read from a destructor: the catalogue dies before the scene does.
    const BuildingKind* GetKind() const { return m_kind; }
    int GetCellsWide() const { return m_cellsWide; }
    int GetCellsHigh() const { return m_cellsHigh; }
    void SetFootprintSize(int cellsWide, int cellsHigh) {
        m_cellsWide = cellsWide;
        m_cellsHigh = cellsHigh;
    }

protected:
    const BuildingKind* m_kind = nullptr;
    int m_cellsWide = 0;
    int m_cellsHigh = 0;
};
