// The level's script functions for its scripted buildings: build_custom
// places one, custom_command runs one of its methods.
#include "engine/scene/ObjectHandles.h"
#include "engine/script/ScriptArgs.h"
#include "game/level/GameLevel.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/ScriptArgReaders.h"
#include "game/level/ScriptedBuilding.h"

void cGameLevel::RegisterCustomBuildingFunctions() {
    cGameScriptAPI* api = cGameScriptAPI::Instance();
    api->RegisterLevelFunction("build_custom", MakeDelegate(this, &cGameLevel::ScriptBuildCustom));
    api->RegisterLevelFunction("custom_command", MakeDelegate(this, &cGameLevel::ScriptCustomCommand));
}

iGridBuilding* cGameLevel::CreateCustomBuilding(const std::string& name) { return new cCustomBuilding(this, name); }

void cGameLevel::ScriptBuildCustom(cScriptArgs* args) {
    // A refused cell (outside the grid, or taken) gives the script nil.
    auto* building = dynamic_cast<cCustomBuilding*>(m_grid.PlaceCustomBuilding(scriptarg::Int(args, 1), scriptarg::Text(args, 2)));
    if (building)
        args->PushInt(ObjectHandles::Get(building));
}

void cGameLevel::ScriptCustomCommand(cScriptArgs* args) {
    if (cCustomBuilding* building = cCustomBuilding::Find(scriptarg::Int(args, 1), this))
        building->RunCommand(scriptarg::Text(args, 2), args);
}
