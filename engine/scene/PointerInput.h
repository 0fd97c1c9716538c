#pragma once

class cGameObject;

// The mouse as the scene's controls read it in the input pass: the left
// button's state in this frame against the last one (from the input
// manager's records), and whether the scene's pick ray, taken into an
// object's local space, hits that object. Buttons, check boxes, radios,
// menu items and sliders share these; each keeps its own hover and press
// state and decides what a press or a release means for it.
//
// Main thread only, like the input pass. Before the input manager exists
// the button is never down and never changes.
namespace pointer {

// Down in this frame.
bool LeftDown();
// Went down in this frame (down now, up in the last frame).
bool LeftPressed();
// Went up in this frame.
bool LeftReleased();

// The local pick ray hits the object's own hit model (the collision shape
// of its transform); children are not tested. False without a shape.
bool HitsOwnModel(cGameObject& object);
// The local pick ray's segment crosses the object's local box.
bool HitsLocalBox(cGameObject& object);

// Controls show their hit boxes while the scene's debug-bounds switch is
// on: debug mode 0 becomes 2, and 2 goes back to 0 once it is off. Other
// modes are left alone.
void FollowDebugBounds(cGameObject& object);

} // namespace pointer
