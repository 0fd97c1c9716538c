/*
 * Answers questions about the left mouse button and the pick ray without keeping any state of its
 * own: the button queries share one lookup of the input manager and the hit tests pass the
 * object's local pick ray to its transform's shape or box.
 */
#include "engine/scene/PointerInput.h"

#include "engine/input/InputManager.h"
#include "engine/scene/CollisionShape.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace pointer {

namespace {
const cKeyStateBuffer* Buttons() {
    cInputManager* input = cInputManager::InstanceIfCreated();
    return input ? &input->MouseButtons() : nullptr;
}
} // namespace

bool LeftDown() {
    const cKeyStateBuffer* buttons = Buttons();
    return buttons && buttons->IsDown(cInputManager::kMouseLeft);
}

bool LeftPressed() {
    const cKeyStateBuffer* buttons = Buttons();
    return buttons && buttons->IsPressed(cInputManager::kMouseLeft);
}

bool LeftReleased() {
    const cKeyStateBuffer* buttons = Buttons();
    return buttons && buttons->IsReleased(cInputManager::kMouseLeft);
}

bool HitsOwnModel(cGameObject& object) {
    cCollisionShape* shape = object.GetTransform().GetCollisionShape();
    return shape && shape->IntersectsRay(object.GetLocalPickRay());
}

bool HitsLocalBox(cGameObject& object) {
    return object.GetTransform().GetLocalBox().IntersectsSegment(object.GetLocalPickRay());
}

void FollowDebugBounds(cGameObject& object) {
    cSceneManager* manager = cSceneManager::Existing();
    const bool on = manager && manager->GetDebugBounds();
    // With no scene manager the switch counts as off, so mode 2 returns to 0. Testing the current
    // mode first means SetDebugMode is called on a change only.
    if (on && object.GetDebugMode() == 0)
        object.SetDebugMode(2);
    else if (!on && object.GetDebugMode() == 2)
        object.SetDebugMode(0);
}

} // namespace pointer
