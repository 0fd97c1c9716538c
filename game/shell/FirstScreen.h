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
// shows it; null (logged) when the scene is missing or empty.
cGameForm* ShowFirstScreen(const std::string& sceneName);

// The scene resource of the sample first screen (data/ui/start.rscene).
constexpr const char* kFirstScreenScene = "start";
