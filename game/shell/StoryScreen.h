#pragma once
#include <string>

class cGameObject;

// What the story screens (dialog scenes, quest dialogs, documents) share.
// Main thread only.

// Builds the form's tree from the root of the scene resource of that name
// and readies it for drawing (texts take their fonts, matrices are set).
// False, logged, and the form left empty when the scene is missing.
bool BuildStoryScreen(cGameObject* form, const std::string& sceneName);

// The left mouse button went down in this frame.
bool StoryScreenClicked();
