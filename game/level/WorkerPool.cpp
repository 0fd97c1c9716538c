#include "game/level/WorkerPool.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/ObjectHandles.h"
#include "game/level/Building.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/level/MapGrid.h"
#include "game/level/WalkerGround.h"
#include "game/level/WorkerCar.h"
#include "game/progress/GameProfile.h"

namespace {

const cMapGrid* GridOf(const cBuilding* building) {
    const cWalkerGround* ground = building ? cWalkerGround::For(building->GetLevel()) : nullptr;
    return ground ? ground->grid : nullptr;
}

} // namespace

cWorkerPool::cWorkerPool(cGameObject* owner) : m_owner(ObjectHandles::Get(owner)) {}

cWorkerPool::~cWorkerPool() { ClearCars(); }

cWorkerCar* cWorkerPool::GetCar(size_t i) const {
    return i < m_cars.size() ? dynamic_cast<cWorkerCar*>(ObjectHandles::Find(m_cars[i])) : nullptr;
}

int32_t& cWorkerPool::Busy() {
    cGameProfile* profile = cGameSide::Get().profile;
    return profile ? profile->m_busyWorkers : m_ownBusy;
}

int cWorkerPool::GetBusyWorkers() const { return const_cast<cWorkerPool*>(this)->Busy(); }

void cWorkerPool::Changed() {
    if (m_onChanged)
        m_onChanged();
}

void cWorkerPool::ClearCars() {
    // The display may be inside a scene walk: the cars go at their
    // parent's next update and are out of sight until then.
    for (int32_t id : m_cars)
        if (cGameObject* car = ObjectHandles::Find(id)) {
            car->SetVisible(false);
            car->MarkForDeletion();
        }
    m_cars.clear();
}

void cWorkerPool::SetWorkers(int total) {
    if (total > kMaxCars) {
        LOG_WARN("The worker pool makes %i cars for %i workers", kMaxCars, total);
        total = kMaxCars;
    }
    total = std::max(total, 0);
    if (static_cast<size_t>(total) < m_cars.size()) {
        // The cars out on a job go with the rebuilt pool: their workers come back first.
        for (size_t i = 0; i < m_cars.size(); ++i)
            if (cWorkerCar* car = GetCar(i); car && !car->IsFree()) {
                car->Return();
                --Busy();
            }
        ClearCars();
        Changed();
    }
    cGameObject* owner = ObjectHandles::Find(m_owner);
    while (owner && m_cars.size() < static_cast<size_t>(total)) {
        auto* car = new cWorkerCar(owner, this);
        car->SetVisible(false);
        m_cars.push_back(ObjectHandles::Get(car));
    }
}

bool cWorkerPool::IsKnownUnreachable(const cBuilding* building) const {
    const int32_t id = ObjectHandles::Peek(building);
    const cMapGrid* grid = GridOf(building);
    return std::any_of(m_unreachable.begin(), m_unreachable.end(), [&](const sUnreachable& entry) {
        return entry.building == id && entry.grid == grid && grid && entry.changes == grid->GetChangeCount();
    });
}

bool cWorkerPool::DispatchWorkers(int count, cBuilding* building) {
    // Asked every frame by a waiting site: one no route reaches at all
    // costs nothing until the grid changes.
    if (!building || IsKnownUnreachable(building))
        return false;
    // What every car is asked about the site, looked up once per call.
    const int32_t target = ObjectHandles::Peek(building);
    const cWalkerGround* ground = cWalkerGround::For(building->GetLevel());
    cMapGrid* grid = ground ? ground->grid : nullptr;
    const CellRect& site = building->GetFootprint();
    // A parked car plans its way from the work cells, over free ground
    // where no road leads; one still out in sight must have a road from
    // where it stands.
    auto candidate = [&](const cWorkerCar& car) {
        return car.IsFree() && (!car.IsVisible() || (grid && grid->HasRoute(car.GetCell(), site)));
    };
    // The cars are counted first: a site keeps asking while too few can go,
    // and that answer needs no list.
    size_t found = 0;
    for (size_t i = 0; i < m_cars.size(); ++i) {
        const cWorkerCar* car = GetCar(i);
        if (!car)
            continue;
        if (car->IsBoundTo(target))
            return false;
        found += candidate(*car);
    }
    count = std::max(count, 0);
    if (found < static_cast<size_t>(count))
        return false;
    std::vector<cWorkerCar*> candidates;
    for (size_t i = 0; i < m_cars.size() && candidates.size() < static_cast<size_t>(count); ++i)
        if (cWorkerCar* car = GetCar(i); car && candidate(*car))
            candidates.push_back(car);
    for (int k = 0; k < count; ++k) {
        ++Busy();
        cWorkerCar* car = candidates[static_cast<size_t>(k)];
        car->SendTo(building, kDepartureGap * static_cast<float>(k));
        // A car that found no route came straight back (and recalled the
        // site's workers): the others would find none either.
        if (IsKnownUnreachable(building)) {
            Changed();
            return false;
        }
    }
    Changed();
    return true;
}

void cWorkerPool::RecallWorker(cBuilding* building) {
    if (!building)
        return;
    for (size_t i = 0; i < m_cars.size(); ++i)
        if (cWorkerCar* car = GetCar(i); car && car->IsBoundFor(building)) {
            car->Return();
            --Busy();
        }
    Changed();
}

void cWorkerPool::OnNoRoute(cBuilding* building) {
    if (const cMapGrid* grid = GridOf(building)) {
        const int32_t id = ObjectHandles::Get(building);
        m_unreachable.erase(std::remove_if(m_unreachable.begin(), m_unreachable.end(),
                                           [&](const sUnreachable& entry) {
                                               return entry.building == id || !ObjectHandles::Find(entry.building);
                                           }),
                            m_unreachable.end());
        m_unreachable.push_back({id, grid, grid->GetChangeCount()});
    }
    RecallWorker(building);
}
