#pragma once
#include <cstdint>

#include "game/level/Walker.h"

class cBuilding;

// What a hotel does for the tourists walking to it.
class iTouristHotel {
public:
    virtual ~iTouristHotel() = default;
    // Tourists on their way to it += n.
    virtual void AddTouristOnTheWay(int n) = 0;
    // A tourist arrived and moves in.
    virtual void InsertTourist() = 0;
};

// A tourist carrying a suitcase from the level's work cells to a hotel at
// 200 units a second. At the hotel it moves in, fires "on_reach_target"
// and hides; while its hotel is being demolished it fires
// "on_demolish_hotel" on every update. Both events carry the walker.
//
// Made only with a route to walk: one that could never move would sit at
// the origin for ever, holding one of its hotel's places.
//
// The hotel is held by script handle: a hotel that went is no longer found.
//
// Threads: main thread only.
class cSuitcaseWalker : public cWalker {
public:
    static constexpr float kSpeed = 200.0f;

    // "tourist" under parent (the arrival point), on its way from the work
    // cells to the hotel's footprint, and the hotel counts one more tourist
    // on its way; null, and nothing counted, when the hotel is gone or no
    // route leads there (no ground, no work cells, no path).
    static cSuitcaseWalker* Spawn(cBuilding* hotel, cGameObject* parent);
    ~cSuitcaseWalker() override;

    // The route from the work cells to the hotel's footprint, planned
    // again; false when there is none.
    bool WalkToHotel();
    void Update(float dt) override;
    void OnPathEnd() override;

    cBuilding* GetHotel() const;

private:
    explicit cSuitcaseWalker(cBuilding* hotel);

    int32_t m_hotel = 0;
};
