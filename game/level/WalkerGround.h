#pragma once
#include <vector>

#include "game/level/MapCell.h"

class cGameObject;
class cMapGrid;

// Where the walkers of a level move: the level's grid and its work cells
// (the one-cell rectangles every walker and car starts from). The level
// installs its ground when its grid is laid out and removes it when it
// goes; walkers look it up through the level they belong to, so two levels
// alive during a change of level never mix.
//
// Threads: main thread only.
struct cWalkerGround {
    cMapGrid* grid = nullptr;
    std::vector<CellRect> workCells;

    // Replaces what the level had.
    static void Install(const cGameObject* level, cMapGrid* grid, std::vector<CellRect> workCells);
    static void Remove(const cGameObject* level);
    // Null when the level (or null) has none.
    static const cWalkerGround* For(const cGameObject* level);
};
