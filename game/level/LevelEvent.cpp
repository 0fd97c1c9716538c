#include "game/level/LevelEvent.h"

#include "game/level/FactoryTable.h"

namespace {

FactoryTable<LevelEventFactory>& EventFactories() {
    static FactoryTable<LevelEventFactory> table;
    return table;
}

} // namespace

bool cLevelEvent::Update(float elapsed) {
    if (elapsed < m_time)
        return false;
    Fire();
    return true;
}

namespace LevelEventTable {

void Register(const std::string& type, LevelEventFactory factory) { EventFactories().Register(type, factory); }

void Clear() { EventFactories().Clear(); }

std::unique_ptr<cLevelEvent> CreateLevelEvent(const std::string& type, const std::string& name, cGameLevel* level) {
    const LevelEventFactory factory = EventFactories().Find(type);
    return factory ? factory(type, name, level) : nullptr;
}

} // namespace LevelEventTable
