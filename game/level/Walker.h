#pragma once
#include <string>

#include "engine/math/Path.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "game/level/MapGrid.h"

// A small figure that follows a route over a level's map: it travels along
// its path at its speed (times a factor), stands at the height every walker
// moves at, and reports the end of its path. The grid's path search hands
// it the route cell centre by cell centre (iPathReceiver).
//
// A walker hidden at the end of its path is no longer updated by its
// parent, so it reports its arrival once; one that stays visible reports it
// on every later update.
//
// Threads: main thread only.
class cWalker : public cGameObject, public iPathReceiver {
public:
    static constexpr float kHeight = -220.0f;
    static constexpr float kDefaultSpeed = 100.0f;

    cWalker(const std::string& name, cGameObject* parent);
    ~cWalker() override;

    void Update(float dt) override;
    // Appends (x, y, 0) to the path.
    void AddPathPoint(float x, float y) override;

    virtual void OnPathEnd() {}
    virtual void PlanRoute() {}

    const cPath& GetPath() const { return m_path; }
    float GetDistance() const { return m_distance; }
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    float GetSpeedFactor() const { return m_speedFactor; }
    bool IsMoving() const { return m_moving; }
    const cVector3& GetHeading() const { return m_heading; }

protected:
    // Builds the walker's model from the scene of that name; a missing
    // scene leaves the walker without geometry (it still walks).
    void BuildModel(const std::string& scene);
    // Empties the path and starts it again from its beginning.
    void ClearPath();
    // Turns the model's y axis along the way once the walker moved more
    // than a unit since the last turn; after a change of direction the
    // walker slows to 0.4 of its speed until two directions agree exactly.
    void TurnToTravel();

    float m_distance = 0.0f;
    cPath m_path;
    float m_speed = kDefaultSpeed;
    float m_speedFactor = 1.0f;
    bool m_moving = true;
    bool m_visibleAtEnd = false;
    // x below -500: no position recorded yet.
    cVector3 m_lastPosition{-1000.0f, 0.0f, 0.0f};
    cVector3 m_heading{0.0f, 1.0f, 0.0f};
};
