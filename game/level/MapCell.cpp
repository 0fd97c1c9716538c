/*
 * Trims cell rectangles to the grid so loops over them stay inside.
 */
#include "game/level/MapCell.h"

#include <algorithm>

CellRect ClipToGrid(const CellRect& rect, int32_t width, int32_t height) {
    return {std::max(rect.x0, 0), std::max(rect.y0, 0), std::min(rect.x1, width), std::min(rect.y1, height)};
}
