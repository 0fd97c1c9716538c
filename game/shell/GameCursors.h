#pragma once

// The game's cursors. The game configuration names the software cursor
// "cursor" (the "arrow" mesh of the "cursor" mesh scene); the hardware
// cursor of the same name is made from
// the "cursor_arrow" picture, the program's cursor resource 106. Both are
// made by the sample-content tool (tools/scenec/sample/cursor*.txt).

constexpr const char* kGameCursorName = "cursor";
constexpr int kGameCursorResource = 106;

// Adds the hardware cursor and shows "cursor".
void SetUpGameCursors();
