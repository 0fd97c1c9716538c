#pragma once
#include <string>

class cGameObject;
class cSceneResource;

// Builds a menu window's subtree from the root node of its scene and loops
// its "working" clip; false (logged) when the scene has no root.
bool BuildMenuFromScene(cGameObject* window, const cSceneResource* scene, const std::string& sceneName);

// Queues the window under the scene camera (the root when there is none).
// Once it has arrived, its texts take their fonts and its matrices are
// computed, as for the shared dialogs.
void QueueMenuUnderCamera(cGameObject* window);
