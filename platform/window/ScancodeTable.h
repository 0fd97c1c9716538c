#pragma once

// The DirectInput key code (InputKeys.h) of an SDL scancode, or kKeyNone
// for a key the keyboard buffers have no slot for. Out-of-range values give
// kKeyNone, so a damaged event cannot index past the table.
unsigned char KeyCodeFromScancode(int scancode);

// The scancode of the key that gives a DirectInput key code (the first in the
// table where two share a code), or 0 when no key gives it.
int ScancodeFromKeyCode(unsigned char key);
