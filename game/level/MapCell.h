#pragma once
#include <cstdint>
#include <string>

// What stands on a cell; the numbers are the ones level files and the
// overlay rules use.
enum : int32_t { kCellFree = 0, kCellBuilding = 1, kCellRoad = 2 };

// The overlay's per-cell verdict of the last placement test.
enum : int32_t { kPlaceNone = 0, kPlaceFits = 1, kPlaceBlocked = 2 };

// Pad types of building kinds, as the catalogue reads them; 0 fits nowhere
// (also what a placement without a kind counts as).
enum : int { kPadNone = 0, kPadLand = 1, kPadWater = 2, kPadShore = 3 };

// One cell of the level's grid.
struct MapCell {
    bool available = true;   // false: takes no building, road or path (roads already there stay passable)
    std::string cellType;    // bonus cell type name, empty for none; kept across resets
    int32_t state = kCellFree;
    int32_t water = 0;       // 1 water, 0 land
    int32_t placement = kPlaceNone;
    int32_t occupant = -1;   // position in the buildings (state 1) or road tiles (state 2)
};

// Cells x0 .. x1 - 1, rows y0 .. y1 - 1 (right and bottom bounds exclusive).
struct CellRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
    bool operator==(const CellRect&) const = default;
    bool Contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The part of rect that lies on a grid of width x height cells (empty when
// none does: x0 >= x1 or y0 >= y1).
CellRect ClipToGrid(const CellRect& rect, int32_t width, int32_t height);
