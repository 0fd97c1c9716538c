#pragma once
// The sample level "location1" with everything its frame can show: tourist
// templates with their figure, focus, click area and rescue children, the
// helicopter with a body, the reward text, and weather ("stuff": a sky that
// snows, a snowflake, three eagles). Motions play in plain time on a track
// without movement. The input manager reads SDL's event queue, and the
// camera turns the pointer into the scene's pick ray.
#include "engine/input/InputManager.h"
#include "platform/window/InputInjection.h"
#include "tests/game/level/LevelFormFixture.h"

namespace leveltest {

class LevelFrame : public LevelForm {
protected:
    // Half-sizes of the tourist's click area and of the helicopter's body.
    static constexpr float kClickHalf = 15.0f;
    static constexpr float kBodyHalf = 30.0f;

    void SetUp() override;
    void TearDown() override;
    void WriteContent() override;

    // location1 shown, its goals read, its buildings dropped, the panel
    // running (not frozen).
    cGameLevel* StartedLevel();
    // One frame with the pointer over the world point (x, y) and the left
    // button pressed, released or left as it was, through SDL's queue.
    enum class eButton { kNone, kPress, kRelease };
    void Frame(float x, float y, eButton button = eButton::kNone);
    // One frame with the pointer at the window's pixel (y down) and the
    // button as given: the events queued, then input and update.
    void PixelFrame(int px, int py, eButton button = eButton::kNone);
    void Click(float x, float y) {
        Frame(x, y, eButton::kPress);
        Frame(x, y, eButton::kRelease);
    }
    void Key(unsigned char key, bool down);
    // The centre of a cell of the level's grid.
    cVector3 CellCentre(cGameLevel* level, int column, int row) const {
        return level->GetGrid().CellToWorld(column, row);
    }

    cInputInjector m_events{cInputInjector::eDelivery::kQueued};
    cInputManager* input = nullptr;
};

} // namespace leveltest
