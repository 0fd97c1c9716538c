#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/GameObject.h"

class cMapGrid;

// The scene object on one road cell. Its tile index tells which sides join
// a neighbouring road: 8 up, 4 left, 2 down, 1 right (0 alone, 5 and 10
// the straight pieces, 15 a crossing). It draws nothing itself; it puts
// its world matrix on the device for the piece drawn at its place.
class cRoadTile : public cGameObject {
public:
    // A tile named "road" under the level, for the grid's cell index.
    cRoadTile(cGameObject* level, const cMapGrid* grid, int32_t cellIndex);
    const char* GetTypeName() const override { return "road"; }
    bool Render() override;

    // Recomputes the index from the neighbours' current states.
    void UpdateTile();
    int GetTileIndex() const { return m_tileIndex; }
    int32_t GetCellIndex() const { return m_cell; }
    // The grid is reset: the tile no longer reads it and goes with the next update.
    void Detach();

private:
    const cMapGrid* m_grid;
    int32_t m_cell;
    int m_tileIndex = 0;
};
