#pragma once
#include <cstdint>

#include "game/level/MapCell.h"
#include "game/level/Walker.h"

class cBuilding;
class cWorkerPool;

// A workers' car of the worker pool: it waits hidden until the pool sends
// it to a building site, leaves after its delay from the level's work
// cells, drives the route up to the edge of the building, and there counts
// one arrived worker and hides. Recalled, it fades out where it stands (or
// stays parked out of sight when hidden) and is free again.
//
// The building is held by its script handle: a building that goes while
// its cars drive is simply no longer found (and recalls them itself).
//
// Threads: main thread only.
class cWorkerCar : public cWalker {
public:
    static constexpr float kFadeSeconds = 1.5f;

    // A faster car would cross the largest grid within one frame, and its
    // distance along the route would soon leave the float range.
    static constexpr float kMaxSpeed = 1.0e6f;

    // The speed a car takes when it is made; changing it changes only the
    // cars made afterwards. A speed a car could never arrive at (0, below,
    // not a number) or above kMaxSpeed is refused with a log line and the
    // speed stays; false then.
    static float GetDefaultSpeed();
    static bool SetDefaultSpeed(float speed);

    // "worker" under parent, with the "car_work" model. The pool passes
    // itself so a car whose route cannot be found gives its worker back.
    cWorkerCar(cGameObject* parent, cWorkerPool* pool);
    ~cWorkerCar() override;

    void Update(float dt) override;
    // From the level's work cells to the edge of the target's footprint.
    void PlanRoute() override;
    void OnPathEnd() override;

    // Made visible (opaque) and bound for the building; leaves after delay s.
    void SendTo(cBuilding* building, float delay);
    // Free again: fades where it stands, or is parked out of sight when hidden.
    void Return();

    cBuilding* GetTarget() const;
    bool IsBoundFor(const cBuilding* building) const;
    // The same for the building's handle (ObjectHandles::Peek), for a caller
    // that asks it of every car.
    bool IsBoundTo(int32_t building) const { return m_target != 0 && m_target == building; }
    bool IsFree() const { return m_free; }
    bool IsFading() const { return m_fading; }
    float GetDelay() const { return m_delay; }
    // The cell under the car while it drives on the grid.
    const CellRect& GetCell() const { return m_cell; }

private:
    void TakeCellUnder(const cBuilding* target);

    cWorkerPool* m_pool;
    int32_t m_target = 0;
    float m_delay = 0.0f;
    CellRect m_cell;
    bool m_fading = false;
    float m_fadeTime = 0.0f;
    bool m_free = true;
};
