#pragma once

class cGameObject;

// Asks every object of the subtree to look its resources up again: text
// objects read their texts and take their fonts, which they need once a
// form is built from its scene. Main thread.
void ReloadResourcesTree(cGameObject* object);

// Starts decoding, each on a thread of its own, the pictures of the
// textures the subtree's shown models will draw and that nobody has loaded
// yet, so that the form's first frame finds them decoded instead of
// decoding one after another. Hidden branches are left out: what they show
// is decoded when they first draw, as before. Answers how many started.
// Any thread that may build forms; takes the resource manager's lock.
int DecodeShownTexturesAhead(cGameObject* object);
