/*
 * Polls the cheat manager on each update and fires the resulting events on itself.
 */
#include "framework/cheats/CheatGestures.h"

#include "framework/cheats/CheatManager.h"

cCheatGestures::cCheatGestures() : cGameObject(kName, nullptr) {}

cCheatGestures::~cCheatGestures() {
    if (cCheatManager* manager = cCheatManager::InstanceIfCreated())
        manager->ForgetGestures(this);
}

void cCheatGestures::Update(float dt) {
    cGameObject::Update(dt);
    bool multi = false;
    cCheatManager* manager = cCheatManager::Instance();
    const cCheatManager::eGesture gesture = manager->Poll(manager->NextFrame(), multi);
    if (multi)
        FireEvent(kMultiTouchEvent);
    // kNone is 0 and has no event, so names sit one below their gesture: kUp, 3, picks index 2,
    // "on_slide_up".
    if (gesture != cCheatManager::eGesture::kNone)
        FireEvent(kSlideEvents[static_cast<int>(gesture) - 1]);
}
