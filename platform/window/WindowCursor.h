#pragma once
#include <cstdint>

// Pointers the game window can show over its client area: the system's
// arrow and colour cursors made from pictures of the game's own.
//
// A handle is ours, not SDL's: it keeps what its cursor is made of, and the
// window system's cursor is made from that when the cursor is first shown
// while the video system runs. So handles can be made before the window
// exists and outlive it; when the window goes its SDL cursors go with it and
// are made again for the next window. Where the driver has no pointer at all
// (SDL's offscreen driver) a handle stays unrealised, yet which cursor the
// window shows and whether it shows one is kept and answered all the same.
//
// Threads: main thread only, like the window.
struct sWindowCursor;
using WindowCursorHandle = sWindowCursor*;

// Largest side of a colour cursor's picture.
constexpr int kMaxWindowCursorSide = 256;

// A colour cursor from width x height pixels (0xAARRGGBB, rows top first);
// the hot spot is the pixel that points, moved inside the picture when it
// lies outside. Null when the picture is empty or larger than the limit.
WindowCursorHandle CreateColorWindowCursor(const uint32_t* argb, int width, int height, int hotX, int hotY);
// The system's arrow.
WindowCursorHandle CreateArrowWindowCursor();
// Frees the cursor. When the window shows it, the window shows no pointer
// from then on. Null does nothing.
void DestroyWindowCursor(WindowCursorHandle cursor);

// Shows the cursor over the window at once; null hides the pointer.
void SetWindowCursor(WindowCursorHandle cursor);
// What the window shows: the last cursor set (null while hidden).
WindowCursorHandle GetWindowCursor();
// Whether SDL is asked to draw a pointer over the window now (false without
// a video system).
bool IsWindowPointerShown();
// Whether the window system made a real pointer for the handle: false
// until it is first shown, and where the driver draws no pointer.
bool IsWindowCursorRealised(WindowCursorHandle cursor);
bool IsArrowWindowCursor(WindowCursorHandle cursor);

// Called by the window: applies the current cursor once the video system
// runs, and drops every SDL cursor before it stops.
void ApplyWindowCursor();
void ReleaseSdlCursors();
