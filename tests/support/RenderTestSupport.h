#pragma once
#include "platform/gfx/GfxTypes.h"

namespace test {

// Makes the graphics object's device, windowed, width x height, on a hidden
// window of that size. Mode changes are ignored (no real display to change);
// the desktop is the one given, and the design screen the given rectangle
// when there is one. False when the device cannot be made.
bool CreateWindowedDevice(void* window, int width, int height, int desktopWidth = 1920,
                          int desktopHeight = 1080, const GfxRect* virtualScreen = nullptr);

// Projection and view in pixels of a width x height target, y up (x 0..width
// and y 0..height fill it), lighting off.
void UsePixelSpace(int width, int height);

} // namespace test
