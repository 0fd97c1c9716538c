#pragma once

// The game's cursors. Until the game configuration names them, they are
// named here: the software cursor "cursor" draws the "arrow" mesh of the
// "cursor" mesh scene, and the hardware cursor of the same name is made from
// the "cursor_arrow" picture, the program's cursor resource 106. Both are
// made by the sample-content tool (tools/scenec/sample/cursor*.txt).

constexpr const char* kGameCursorName = "cursor";
constexpr int kGameCursorResource = 106;

// Creates the cursor manager with the game's cursors and shows "cursor".
void SetUpGameCursors();
