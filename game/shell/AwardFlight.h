#pragma once
#include "engine/math/Vector3.h"

class cGameObject;

// The flight of a received award into its place in the award room: a
// straight line in x and y from where the window showed it to the room's
// picture, lifted by an arc that peaks half way, in 0.8 s; it ends exactly
// on the target. A flight of no length lands at once.
//
// Main thread only.
class cAwardFlight {
public:
    static constexpr float kDuration = 0.8f;
    static constexpr float kArcHeight = 100.0f;
    static constexpr float kArcFrequency = 1.0f;
    // Shorter than this (in x and y) is no flight.
    static constexpr float kMinDistance = 0.001f;

    // The object flies from its world position to target.
    void Start(cGameObject* object, const cVector3& target);
    // Moves the object on; the landing is reported once by TakeLanded.
    void Step(float dt);
    // True once after a flight ended.
    bool TakeLanded();

    // Where the flight puts its object at that time (before the end).
    cVector3 PositionAt(float time) const;
    bool IsFlying() const { return m_flying; }
    cGameObject* GetObject() const { return m_object; }

private:
    void Place(const cVector3& position);
    void Land();

    cGameObject* m_object = nullptr;
    cVector3 m_start{0, 0, 0};
    cVector3 m_target{0, 0, 0};
    cVector3 m_velocity{0, 0, 0};
    float m_speed = 0.0f;
    float m_distance = 0.0f;
    float m_time = 0.0f;
    bool m_flying = false;
    bool m_landed = false;
};
