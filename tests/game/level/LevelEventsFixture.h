#pragma once
// The sample levels with the game's own event kinds: the level form's
// fixture, plus the meshes of location2 and location5 made from their
// sample descriptions, and buildings that can break down standing in for
// the earning buildings.
#include <set>
#include <string>
#include <vector>

#include "game/level/BreakableBuilding.h"
#include "game/level/LevelEventKinds.h"
#include "tests/game/level/LevelFormFixture.h"

namespace leveltest {

// A building that earns and can break, with every answer settable.
class cBreakableTestBuilding : public cBuilding, public iBreakableBuilding {
public:
    using cBuilding::cBuilding;
    bool NeedsRepair() const override { return broken; }
    bool IsBreakTimerElapsed() const override { return timerElapsed; }
    bool IsTouristBuilding() const override { return tourist; }
    int GetIncome() const override { return income; }
    void Break() override { broken = true; }
    // Between two processes: still counted as working by the scripts.
    void SetState(int state) { m_state = state; }

    bool broken = false, timerElapsed = true, tourist = true;
    int income = 0;
};

class EventLevel : public LevelForm {
protected:
    void SetUp() override;

    // Makes the kinds' buildings breakable ones.
    static void MakeBreakable(const std::vector<std::string>& kinds);
    // Runs frames until the game has started (the opening drop is over)
    // and the panel is thawed.
    void StartPlay(cGameLevel* level);
    // Runs frames while the level's elapsed time stays below seconds.
    void PlayUntil(cGameLevel* level, float seconds);
    // Runs a chunk in the level's own script state.
    static void RunInLevel(cGameLevel* level, const std::string& chunk);
    // The building standing on the cell, as a building.
    static cBuilding* At(cGameLevel* level, int32_t cell);
};

// Records the events a level fires.
struct sEventRecorder {
    void OnLevelStop(cGameObject*) { ++stops; }
    int stops = 0;
};

} // namespace leveltest
