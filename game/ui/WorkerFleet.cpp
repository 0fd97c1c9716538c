/*
 * Keeps a pool of owned car handles near a wanted size and picks from it for jobs. The wanted size
 * is stored apart from the real count, so the pool may run over it while cars are out, or under it
 * while no yard can supply them. The busy counter belongs to the caller and is changed only by
 * dispatch and recall.
 */
#include "game/ui/WorkerFleet.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"

namespace {

bool IsParkedIdle(const iWorkerCar& car) {
    return car.IsFree() && !car.IsVisible();
}

} // namespace

cWorkerFleet::~cWorkerFleet() = default;

void cWorkerFleet::SetYard(iWorkerYard* yard) {
    if (yard == m_yard)
        return;
    const int wanted = m_wanted;
    m_cars.clear();
    m_yard = yard;
    Resize(wanted);
}

void cWorkerFleet::Resize(int total) {
    total = std::max(total, 0);
    if (total > kMaxCars) {
        if (!m_capLogged)
            LOG_WARN("The workers' pool stops at %d cars (%d asked)", kMaxCars, total);
        m_capLogged = true;
        total = kMaxCars;
    }
    // Stored before trimming, which reads it, and kept even without a yard, so that SetYard can
    // build that many later.
    m_wanted = total;
    Trim();
    while (static_cast<int>(m_cars.size()) < m_wanted && m_yard) {
        std::unique_ptr<iWorkerCar> car = m_yard->CreateCar();
        if (!car)
            break;
        m_cars.push_back(std::move(car));
    }
}

// Going from 10 to 3 with 5 cars out removes the 5 parked ones and leaves 5 until more return.
void cWorkerFleet::Trim() {
    // From the back, so the cars that stay keep their order (the dispatch
    // walks them in pool order).
    for (size_t i = m_cars.size(); i > 0 && static_cast<int>(m_cars.size()) > m_wanted; --i)
        if (IsParkedIdle(*m_cars[i - 1]))
            m_cars.erase(m_cars.begin() + static_cast<std::ptrdiff_t>(i - 1));
}

void cWorkerFleet::Clear() {
    m_cars.clear();
    m_wanted = 0;
}

bool cWorkerFleet::Dispatch(int count, cBuilding* building, int32_t& busy) {
    if (count < 0 || !building)
        return false;
    // Candidates are gathered over the whole pool before any is sent, so a refusal leaves cars and
    // busy untouched.
    m_candidates.clear();
    for (const auto& car : m_cars) {
        if (car->GetTarget() == building)
            return false;
        if (!car->IsFree())
            continue;
        if (!car->IsVisible() || (m_yard && m_yard->HasRoute(*car, building)))
            m_candidates.push_back(car.get());
    }
    if (m_candidates.size() < static_cast<size_t>(count))
        return false;
    for (int k = 0; k < count; ++k) {
        if (busy < std::numeric_limits<int32_t>::max())
            ++busy;
        // Three cars get delays of 0, 0.25 and 0.5.
        m_candidates[static_cast<size_t>(k)]->SendTo(building, 0.25f * static_cast<float>(k));
    }
    return true;
}

int cWorkerFleet::Recall(cBuilding* building, int32_t& busy) {
    int recalled = 0;
    if (!building)
        return 0;
    for (const auto& car : m_cars)
        if (car->GetTarget() == building) {
            car->Return();
            busy = std::max(busy - 1, 0);
            ++recalled;
        }
    return recalled;
}
