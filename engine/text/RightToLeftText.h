#pragma once
#include "engine/core/StringUtils.h"

// A player-typed text in the order a left-to-right layout must draw it for
// Hebrew to read correctly: the text is cut into runs of Hebrew letters
// (U+0590..U+05FF, U+FB1D..U+FB40) and runs of everything else, a blank
// staying in the run it is in; the runs come out in reverse order and the
// letters of Hebrew runs reversed. A text without Hebrew letters comes
// back unchanged.
wstring16 ReorderRightToLeftText(const wstring16& text);
