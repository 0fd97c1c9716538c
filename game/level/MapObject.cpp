#include "game/level/MapObject.h"

#include "game/level/BuildingKind.h"
#include "game/level/BuildingManager.h"

cMapObject::cMapObject(const std::string& name, cGameObject* owner)
    : cGameGeometry(name, owner), m_kind(cBuildingManager::Instance()->FindKind(name)) {
    if (m_kind) {
        m_cellsWide = m_kind->width;
        m_cellsHigh = m_kind->height;
    }
}
