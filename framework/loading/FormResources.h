#pragma once

class cGameObject;

// Asks every object of the subtree to look its resources up again: text
// objects read their texts and take their fonts, which they need once a
// form is built from its scene. Main thread.
void ReloadResourcesTree(cGameObject* object);
