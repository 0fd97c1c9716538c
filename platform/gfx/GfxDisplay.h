#pragma once
// Desktop and window services the graphics layer needs from the platform.
#include "platform/gfx/GfxTypes.h"

// The desktop resolution of the first display.
void GfxGetDesktopSize(int* width, int* height);
// The part of the desktop not covered by panels (left, top, right, bottom).
GfxRect GfxGetWorkArea();
// Windowed: the window gets the client size and position. Full screen: it
// covers the desktop (the back buffer is scaled into it when sizes differ).
void GfxSetDisplayMode(void* window, int x, int y, int width, int height, bool fullScreen);
// The window's size in pixels as the window system has made it, which is not
// always what was asked for: without a window manager a full-screen window
// keeps its old size. 0 x 0 without a window.
void GfxGetWindowSize(void* window, int* width, int* height);
// The pixels the window's framebuffer really has, with the window's GL
// context current; 0 x 0 without a window.
void GfxGetSurfaceSize(void* window, int* width, int* height);
// The widths of the frame the window system draws around the window's
// client area (left, top, right, bottom); all 0 without a window, without
// a window manager, or before the manager has framed the window.
GfxRect GfxGetWindowFrame(void* window);
// Lets other threads run while the CPU waits for the GPU.
void GfxYield();

// A hidden window able to carry a GL context, for tests and tools; null on failure.
void* GfxCreateHiddenWindow(int width, int height);
void GfxDestroyWindow(void* window);
