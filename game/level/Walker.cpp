/*
 * Moves a figure along a path by distance travelled. Update advances the distance, takes the
 * matching point from the path, writes it into the world matrix and reports the end. TurnToTravel
 * is a separate step for after a move: it compares positions to turn the model and sets the speed
 * factor the next Update uses.
 */
#include "game/level/Walker.h"

#include "engine/math/Matrix.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneResource.h"

namespace {

// A turn counts once the walker moved this far since the last one.
constexpr float kTurnDistance = 1.0f;
constexpr float kTurnSlowdown = 0.4f;

} // namespace

cWalker::cWalker(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {}

cWalker::~cWalker() = default;

void cWalker::BuildModel(const std::string& scene) {
    cResourcePtr<cSceneResource> model(scene);
    if (model && model->GetRoot())
        BuildFromNode(model->GetRoot());
}

void cWalker::ClearPath() {
    // Reset along with the points, or a new route would start partway along or count as finished.
    m_distance = 0.0f;
    m_path.Clear();
}

void cWalker::AddPathPoint(float x, float y) { m_path.AddPoint(cVector3(x, y, 0.0f)); }

void cWalker::Update(float dt) {
    cGameObject::Update(dt);
    if (!m_moving)
        return;
    m_distance += dt * m_speed * m_speedFactor;
    cVector3 at;
    float distance = m_distance;
    m_path.GetPoint(at, distance);
    cMatrix world = GetTransform().GetWorldMatrix();
    world.m41 = at.x;
    world.m42 = at.y;
    world.m43 = kHeight;
    GetTransform().SetWorldMatrix(world);
    if (!m_path.GetPoints().empty() && m_path.GetPoints().back().end <= m_distance) {
        OnPathEnd();
        SetVisible(m_visibleAtEnd);
    }
}

void cWalker::TurnToTravel() {
    cMatrix world = GetTransform().GetWorldMatrix();
    const cVector3 p = world.GetTranslation();
    if (m_lastPosition.x < -500.0f) {
        m_lastPosition = p;
        return;
    }
    const cVector3 moved(p.x - m_lastPosition.x, p.y - m_lastPosition.y, 0.0f);
    if (Vec3Length(cVector3(moved.x, moved.y, p.z - m_lastPosition.z)) <= kTurnDistance)
        return;
    // Divided, not multiplied by the reciprocal: a move along a grid axis
    // then gives exactly 1, so a straight stretch runs at full speed.
    const float length = Vec3Length(moved);
    const cVector3 d(moved.x / length, moved.y / length, 0.0f);
    // A turn from (0, 1) to (1, 0) gives dot 0 and factor 0.4; another step along (1, 0) restores
    // 1.
    m_speedFactor = Vec3Dot(m_heading, d) == 1.0f ? 1.0f : kTurnSlowdown;
    m_heading = d;
    m_lastPosition = p;
    // Only the rotation is rewritten: for d = (1, 0) the x row becomes (0, -1, 0) and the y row
    // (1, 0, 0).
    world.m11 = d.y, world.m12 = -d.x, world.m13 = 0.0f;
    world.m21 = d.x, world.m22 = d.y, world.m23 = 0.0f;
    world.m31 = 0.0f, world.m32 = 0.0f, world.m33 = 1.0f;
    GetTransform().SetWorldMatrix(world);
}
