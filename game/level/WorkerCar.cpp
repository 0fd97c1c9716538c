/*
 * Drives a pooled car from the work cells to a building and then frees it for the next trip.
 * SendTo stores the building's handle and plans the route; Update counts down the delay, lets
 * cWalker::Update move the car, and turns it. At the path's end the building counts the worker and
 * the base hides the car. Return frees the car, also when PlanRoute finds no route, and Update
 * then fades it out if it was visible.
 */
#include "game/level/WorkerCar.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "engine/scene/ObjectHandles.h"
#include "game/level/Building.h"
#include "game/level/GameLevel.h"
#include "game/level/WalkerGround.h"
#include "game/level/WorkerPool.h"

namespace {

float g_carSpeed = cWalker::kDefaultSpeed;

// Hidden free cars wait here, out of sight.
constexpr float kParkedAt = -1000.0f;

const cWalkerGround* GroundOf(const cBuilding* building) {
    return building ? cWalkerGround::For(building->GetLevel()) : nullptr;
}

} // namespace

float cWorkerCar::GetDefaultSpeed() { return g_carSpeed; }
bool cWorkerCar::SetDefaultSpeed(float speed) {
    // Written as a negated range so that NaN, which fails these comparisons, is refused too.
    if (!(speed > 0.0f && speed <= kMaxSpeed)) {
        LOG_ERR("Worker car speed %g refused: it must be above 0 and at most %g; the cars keep %g",
                static_cast<double>(speed), static_cast<double>(kMaxSpeed), static_cast<double>(g_carSpeed));
        return false;
    }
    g_carSpeed = speed;
    return true;
}

cWorkerCar::cWorkerCar(cGameObject* parent, cWorkerPool* pool) : cWalker("worker", parent), m_pool(pool) {
    BuildModel("car_work");
    m_speed = g_carSpeed;
}

cWorkerCar::~cWorkerCar() = default;

cBuilding* cWorkerCar::GetTarget() const { return dynamic_cast<cBuilding*>(ObjectHandles::Find(m_target)); }

bool cWorkerCar::IsBoundFor(const cBuilding* building) const {
    return m_target != 0 && m_target == ObjectHandles::Peek(building);
}

void cWorkerCar::SendTo(cBuilding* building, float delay) {
    if (!IsVisible())
        SetVisible(true);
    m_delay = delay;
    m_target = ObjectHandles::Get(building);
    m_free = false;
    m_fading = false;
    // The target must be set first, since PlanRoute reads it. Without a route PlanRoute calls
    // Return, which frees the car again and starts a fade because the car is already visible.
    PlanRoute();
    GetTransform().SetColour(1.0f, 1.0f, 1.0f, 1.0f);
}

void cWorkerCar::PlanRoute() {
    ClearPath();
    cBuilding* building = GetTarget();
    const cWalkerGround* ground = GroundOf(building);
    if (ground && ground->grid)
        ground->grid->FindPath(ground->workCells, building->GetFootprint(), *this);
    if (m_path.GetPoints().empty()) {
        if (building)
            building->SetWorkersArrived(0);
        if (m_pool)
            m_pool->OnNoRoute(building);
        // Comes last because it clears m_target, so the car is still bound to the building during
        // the pool's callback.
        Return();
        return;
    }
    // Up to the edge of the building, not into its middle.
    cVector3 edge;
    // A non-empty path means the building was found, since the ground comes from it.
    building->GetTransform().GetWorldBox().ClosestEdgePoint(m_path.GetPoints().back().position, edge);
    AddPathPoint(edge.x, edge.y);
}

void cWorkerCar::OnPathEnd() {
    if (cBuilding* building = GetTarget())
        building->AddArrivedWorker();
}

void cWorkerCar::Return() {
    m_delay = 0.0f;
    m_target = 0;
    m_free = true;
    m_fading = false;
    if (IsVisible()) {
        m_fading = true;
        m_fadeTime = kFadeSeconds;
    } else {
        GetTransform().SetWorldMatrix(MatrixTranslation(kParkedAt, kParkedAt, 0.0f));
    }
}

void cWorkerCar::Update(float dt) {
    m_delay -= dt;
    // Set before the base update, which reads it. A delay of 0 lets the car leave on the first
    // update with dt above 0.
    m_moving = m_delay < 0.0f && !m_fading;
    cWalker::Update(dt);
    TurnToTravel();
    if (m_fading) {
        m_fadeTime -= dt;
        // With 0.75 s left of 1.5, alpha is 0.5; the clamp covers the last step, which goes below
        // 0.
        const float alpha = std::clamp(m_fadeTime / kFadeSeconds, 0.0f, 1.0f);
        GetTransform().SetColour(1.0f, 1.0f, 1.0f, alpha);
        if (m_fadeTime < 0.0f)
            SetVisible(false);
    } else if (!m_path.GetPoints().empty()) {
        TakeCellUnder(GetTarget());
    }
}

void cWorkerCar::TakeCellUnder(const cBuilding* target) {
    const cWalkerGround* ground = GroundOf(target);
    if (!ground || !ground->grid)
        return;
    const cVector3 at = GetTransform().GetWorldMatrix().GetTranslation();
    int32_t column = 0, row = 0;
    // Column 3, row 5 gives {3, 5, 4, 6}; when the conversion fails the previous cell stays.
    if (ground->grid->WorldToCell(at.x, at.y, column, row))
        m_cell = {column, row, column + 1, row + 1};
}
