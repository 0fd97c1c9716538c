/*
 * Moves one object along a timed arc in world space. Start fixes the route and the speed, Step
 * adds up the time and places the object, and at the full duration Land puts it on the target
 * itself rather than on a computed point. The end is kept as a flag until TakeLanded collects it,
 * so the owner steps first and asks afterwards.
 */
#include "game/shell/AwardFlight.h"

#include <cmath>
#include <numbers>

#include "engine/math/Matrix.h"
#include "engine/scene/GameObject.h"

namespace {

cVector3 WorldPosition(const cGameObject& object) {
    const cMatrix& world = object.GetTransform().GetWorldMatrix();
    return cVector3(world.m41, world.m42, world.m43);
}

} // namespace

void cAwardFlight::Start(cGameObject* object, const cVector3& target) {
    m_object = object;
    m_target = target;
    // Without an object the route has no length, so the flight lands within Start and TakeLanded
    // still reports it.
    m_start = object ? WorldPosition(*object) : target;
    m_time = 0.0f;
    const cVector3 way = target - m_start;
    m_distance = std::sqrt(way.x * way.x + way.y * way.y);
    const float length = std::sqrt(way.x * way.x + way.y * way.y + way.z * way.z);
    m_speed = m_distance / kDuration;
    m_velocity = length > 0.0f ? cVector3(way.x / length * m_speed, way.y / length * m_speed, way.z / length * m_speed)
                               : cVector3(0, 0, 0);
    m_flying = true;
    m_landed = false;
    // The arc divides by the distance: nothing to fly is a landing.
    if (m_distance < kMinDistance)
        Land();
}

cVector3 cAwardFlight::PositionAt(float time) const {
    // The sine's argument runs from 0 to pi over the flight: at 0.4 s of 0.8 s it is pi / 2, which
    // lifts y by the full 100. The depth stays at the start's until the landing.
    const float arc = std::sin(m_speed * time / m_distance * std::numbers::pi_v<float> * kArcFrequency) * kArcHeight;
    return cVector3(m_start.x + m_velocity.x * time, m_start.y + m_velocity.y * time + arc, m_start.z);
}

void cAwardFlight::Place(const cVector3& position) {
    if (!m_object)
        return;
    // Only the translation is replaced, so the object keeps its rotation and scale.
    cMatrix world = m_object->GetTransform().GetWorldMatrix();
    world.m41 = position.x;
    world.m42 = position.y;
    world.m43 = position.z;
    m_object->GetTransform().SetWorldMatrix(world);
}

void cAwardFlight::Land() {
    Place(m_target);
    m_flying = false;
    m_landed = true;
}

void cAwardFlight::Step(float dt) {
    if (!m_flying)
        return;
    m_time += dt;
    if (m_time >= kDuration)
        Land();
    else
        Place(PositionAt(m_time));
}

bool cAwardFlight::TakeLanded() {
    const bool landed = m_landed;
    m_landed = false;
    return landed;
}
