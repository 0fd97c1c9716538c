#pragma once

// What the level's breakdown and stock checks and the script's
// break_building ask of a building that earns and can break down (the
// hotels among them answer IsTouristBuilding). The level finds these among
// the buildings of its own grid, so a level never touches another level's
// buildings while a change of level is under way.
//
// Threads: main thread only.
class iBreakableBuilding {
public:
    virtual ~iBreakableBuilding() = default;
    // Broken and waiting for its repair.
    virtual bool NeedsRepair() const = 0;
    // The building's own time before it may break has run out.
    virtual bool IsBreakTimerElapsed() const = 0;
    virtual bool IsTouristBuilding() const = 0;
    virtual int GetIncome() const = 0;
    virtual void Break() = 0;
};
