#pragma once
#include <string>

class cGameForm;
class cGameObject;
class cSceneResource;

// The scene camera every form is placed under: the 1024 x 768 design
// screen, orthographic, near 1 and far 2000, the eye at z = -1800 so that
// objects at z 0 lie between the planes. Answers false when the scene's
// camera object is not a camera.
bool SetUpSceneCamera();

// Builds the form of the named scene resource under the scene camera and
// shows it; null (logged) when the scene is missing or empty. A click on
// the start button (the child at kStartButtonPath) is logged, as there is
// nowhere further to go yet; resting the pointer on it shows its hint. The
// options button opens the options window.
cGameForm* ShowFirstScreen(const std::string& sceneName);

// The two halves of that for a screen the loader thread builds: the form
// outside the tree, hidden, with its start button bound (any thread; null,
// logged, without the scene), and once it is in the tree its texts and
// matrices made ready (main thread).
cGameForm* BuildScreenForm(const std::string& sceneName, cSceneResource* resource);
void PrepareScreenForm(cGameForm* form);

// Shows the options window, made the first time (main thread).
void ShowOptionsWindow();

// The scene resource of the sample first screen (data/ui/start.rscene).
constexpr const char* kFirstScreenScene = "start";

// The start button inside the first screen's form, and the log line of its click.
constexpr const char* kStartButtonPath = "panel/start";
constexpr const char* kStartClickedLine = "The start button was clicked";

// The start button's hint: the hint bubble scene (data/ui/hint.rscene) and its text.
constexpr const char* kHintScene = "hint";
constexpr const char* kStartHintKey = "menu\\start\\play_hint";
// The options button, and the scene of the window it opens (data/ui/options.rscene).
constexpr const char* kOptionsButtonPath = "panel/options";
constexpr const char* kOptionsScene = "options";
