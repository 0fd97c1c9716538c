/*
 * Decides when a level event is due and makes events from factories registered by type name.
 * Update watches the time, then Fire hands the first target that Test accepts to Act; derived
 * kinds override those two.
 */
#include "game/level/LevelEvent.h"

#include "game/level/FactoryTable.h"

namespace {

FactoryTable<LevelEventFactory>& EventFactories() {
    static FactoryTable<LevelEventFactory> table;
    return table;
}

} // namespace

bool cLevelEvent::Update(float x) {
    if (m_repeat) {
        m_elapsed += x;
        if (m_elapsed < m_time)
            return false;
        m_elapsed = 0.0f;
    } else if (x < m_time) {
        // A one-shot keeps no mark of having fired, so the caller must stop updating it after the
        // first true.
        return false;
    }
    Fire();
    return true;
}

void cLevelEvent::Fire() {
    for (const std::string& target : m_targets)
        if (Test(target)) {
            Act(target);
            return;
        }
}

bool cLevelEvent::Test(const std::string&) { return false; }

void cLevelEvent::Act(const std::string&) {}

namespace LevelEventTable {

void Register(const std::string& type, LevelEventFactory factory) { EventFactories().Register(type, factory); }

void Clear() { EventFactories().Clear(); }

std::unique_ptr<cLevelEvent> CreateLevelEvent(const std::string& type, const std::string& name, cGameLevel* level) {
    const LevelEventFactory factory = EventFactories().Find(type);
    return factory ? factory(type, name, level) : nullptr;
}

} // namespace LevelEventTable
