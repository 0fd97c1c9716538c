#pragma once
#include <string>

class cGameForm;
class cGameObject;

// The scene camera every form is placed under: the 1024 x 768 design
// screen, orthographic, near 1 and far 2000, the eye at z = -1800 so that
// objects at z 0 lie between the planes. Answers false when the scene's
// camera object is not a camera.
bool SetUpSceneCamera();

// Asks every object of the subtree to look its resources up again (text
// objects read their texts and take their fonts).
void ReloadResourcesTree(cGameObject* object);

// Builds the form of the named scene resource under the scene camera and
// shows it; null (logged) when the scene is missing or empty. A click on
// the start button (the child at kStartButtonPath) is logged, as there is
// nowhere further to go yet; the options button opens the options window.
cGameForm* ShowFirstScreen(const std::string& sceneName);

// The scene resource of the sample first screen (data/ui/start.rscene).
constexpr const char* kFirstScreenScene = "start";

// The start button inside the first screen's form, and the log line of its click.
constexpr const char* kStartButtonPath = "panel/start";
constexpr const char* kStartClickedLine = "The start button was clicked";
// The options button, and the scene of the window it opens (data/ui/options.rscene).
constexpr const char* kOptionsButtonPath = "panel/options";
constexpr const char* kOptionsScene = "options";
