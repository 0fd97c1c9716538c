#pragma once
#include "engine/scene/GameObject.h"

// The invisible object that turns the cheat manager's gestures into events
// while cheat mode runs with gestures: "on_multy_touch" (a Ctrl-drag or
// Ctrl-click ended), then "on_slide_left", "on_slide_right", "on_slide_up"
// or "on_slide_down" for a drag longer than the manager's minimum. Scenes and
// scripts bind handlers by name; the framework binds none.
class cCheatGestures : public cGameObject {
public:
    static constexpr const char* kName = "cheat_manager";
    static constexpr const char* kMultiTouchEvent = "on_multy_touch";
    static constexpr const char* kSlideEvents[4] = {"on_slide_left", "on_slide_right", "on_slide_up",
                                                    "on_slide_down"};

    cCheatGestures();
    ~cCheatGestures() override;

    void Update(float dt) override;
};
