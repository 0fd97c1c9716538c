#include "game/level/BuildingKind.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/level/LevelEvent.h"
#include "game/level/LevelEventKinds.h"
#include "game/progress/GameProfile.h"

// The level's side of its events: the periodic checks made at every start,
// the gate that holds them back while a medal can still be earned, and the
// frame step of both lists.

namespace {

// The periodic checks' own sale offers last this long.
constexpr float kPeriodicSaleSeconds = 20.0f;

std::unique_ptr<cLevelEvent> Periodic(std::unique_ptr<cLevelEvent> event, float interval) {
    if (event) {
        event->SetRepeating(true);
        event->SetTime(interval);
    }
    return event;
}

} // namespace

void cGameLevel::CreatePeriodicEvents() {
    RetireEvents(m_periodicEvents);
    if (auto drown = Periodic(LevelEventTable::CreateLevelEvent("drown_tourist", "drown", this), m_drownCheck)) {
        drown->AddTarget("1"); // the kind takes no target, but a firing offers one
        m_periodicEvents.push_back(std::move(drown));
    }
    auto stock = Periodic(std::make_unique<cRunOutOfStockEvent>(this), m_refillCheck);
    auto breakdown = Periodic(std::make_unique<cBreakdownEvent>(this), m_repairCheck);
    std::vector<std::unique_ptr<cLevelEvent>> sales;
    for (const auto& [name, kind] : cBuildingManager::Instance()->GetConfig().kinds) {
        if (kind.periodicity_buy_time > 0.0f)
            if (auto sale = Periodic(LevelEventTable::CreateLevelEvent("sale_by_type", "sale", this),
                                     kind.periodicity_buy_time)) {
                sale->SetDuration(kPeriodicSaleSeconds);
                sale->AddTarget(name);
                sales.push_back(std::move(sale));
            }
        stock->AddTarget(name);
        breakdown->AddTarget(name);
    }
    m_periodicEvents.push_back(std::move(stock));
    m_periodicEvents.push_back(std::move(breakdown));
    for (auto& sale : sales)
        m_periodicEvents.push_back(std::move(sale));
}

void cGameLevel::UpdateLevelEvents(float step) {
    m_levelElapsed += step;
    bool gateOpen = false;
    {
        sEventWalk walk(m_eventWalks);
        FirePendingEvents();
        gateOpen = IsRandomGateOpen();
        // By index, the list read anew each time: a callback may make the
        // checks anew.
        for (size_t i = 0; gateOpen && i < m_periodicEvents.size(); ++i)
            m_periodicEvents[i]->Update(step);
    }
    if (m_eventWalks == 0)
        m_retiredEvents.clear();
    if (gateOpen)
        RunDrownCheck();
}

void cGameLevel::FirePendingEvents() {
    while (!m_pendingEvents.empty()) {
        // Off the list before it fires: a script it calls back may load the
        // settings again, which empties the list.
        cLevelEvent* event = m_pendingEvents.front();
        m_pendingEvents.pop_front();
        if (!event->Update(m_levelElapsed)) {
            m_pendingEvents.push_front(event); // not due, nothing was called
            return;
        }
    }
}

void cGameLevel::RetireEvents(std::vector<std::unique_ptr<cLevelEvent>>& events) {
    // An event whose firing led here is still running: it dies once the
    // frame's walk over the events is over.
    if (m_eventWalks > 0)
        for (auto& event : events)
            m_retiredEvents.push_back(std::move(event));
    events.clear();
}
