#pragma once
#include "platform/gfx/GfxTypes.h"

namespace test {

// Makes the graphics object's device, windowed, width x height, on a hidden
// window of that size. Mode changes are ignored (no real display to change);
// the desktop is the one given, and the design screen the given rectangle
// when there is one. False when the device cannot be made.
bool CreateWindowedDevice(void* window, int width, int height, int desktopWidth = 1920,
                          int desktopHeight = 1080, const GfxRect* virtualScreen = nullptr);

// A hidden width x height window with the graphics object's device on it
// (as CreateWindowedDevice makes it), made after every singleton has gone;
// every singleton goes again before the window does.
class HiddenDevice {
public:
    HiddenDevice(int width, int height, const GfxRect* virtualScreen = nullptr);
    ~HiddenDevice();
    HiddenDevice(const HiddenDevice&) = delete;
    HiddenDevice& operator=(const HiddenDevice&) = delete;

    // Whether the window and the device were made.
    bool IsReady() const { return m_ready; }

private:
    void* m_window = nullptr;
    bool m_ready = false;
};

// Projection and view in pixels of a width x height target, y up (x 0..width
// and y 0..height fill it), lighting off.
void UsePixelSpace(int width, int height);

} // namespace test
