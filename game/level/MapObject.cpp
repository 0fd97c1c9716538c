#include "game/level/MapObject.h"

#include "game/level/BuildingKind.h"
#include "game/level/BuildingManager.h"

cMapObject::cMapObject(const std::string& name, cGameObject* owner) : cGameGeometry(name, owner) {
    // Never brings a catalogue back to life during teardown.
    if (const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated())
        m_kind = catalogue->FindKind(name);
    if (m_kind) {
        m_cellsWide = m_kind->width;
        m_cellsHigh = m_kind->height;
    }
}
