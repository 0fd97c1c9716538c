#pragma once
// The game's own scene object types, registered with the scene manager as
// the game registers them at start-up, so a scene target builds them from
// its input as the game would.
#include "engine/scene/GameGeometry.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/LevelButton.h"
#include "game/ui/IconSwitcher.h"
#include "game/ui/PanelPages.h"
#include "game/ui/TouristMeter.h"

inline void RegisterGameObjectTypesForFuzz() {
    RegisterObjectType("ignore_z", &cIgnoreZObject::Create);
    RegisterObjectType(cIconSwitcher::kTypeName, &cIconSwitcher::Create);
    RegisterObjectType(cTouristMeter::kTypeName, &cTouristMeter::Create);
    RegisterPanelPageTypes();
    RegisterObjectType(cLevelButton::kTypeName, &cLevelButton::Create);
}
