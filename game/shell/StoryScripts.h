#pragma once

// The script functions that open the story screens, bound to the dialog
// manager: show_dialog(name, callback) and show_document(scene, callback)
// open their screen under the scene camera and keep it until the levels map
// removes them; the callback (a global function of the calling script) runs
// once the screen closes. (show_video, show_ispy and show_game belong to
// the scripted screens.)
// Main thread only.
void RegisterStoryScreenFunctions();
// Erases the names again (a test, or the end of the game).
void UnregisterStoryScreenFunctions();
