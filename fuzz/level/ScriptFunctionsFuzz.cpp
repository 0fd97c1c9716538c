// The game's, the level's and the quests' script functions called from Lua
// with whatever arguments a script could pass (fuzz/ScriptCalls.h).
// Each input starts from nothing: a fresh player, a level of 24 x 16 cells,
// a fresh script state and fresh engine services, all gone when the input
// ends, so no call reaches into the next input and every input replays
// alone as it ran. Every call ends (the engine's limits apply), the state's
// stack is as it was, and the level's grid keeps its buildings inside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/GameGeometry.h"
#include "engine/scene/SceneManager.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "fuzz/FuzzPlayer.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScriptCalls.h"
#include "game/level/GameLevel.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/QuestManager.h"

namespace {

cGameLevel* MakeLevel() {
    cSceneManager* manager = cSceneManager::Instance();
    auto* level = new cGameLevel("fuzz_level", cLocationDesc(), manager->GetRoot());
    auto* field = new cGameGeometry("field", level);
    field->Properties().SetByName("width", "24");
    field->Properties().SetByName("height", "16");
    field->GetTransform().SetLocalBox(cBoundBox(cVector3(0, 0, 0), cVector3(960, 640, 0)));
    manager->GetRoot()->UpdateHierarchy(true, true);
    level->GetGrid().Init(field, level, level);
    return level;
}

void CheckLevel(const cGameLevel& level) {
    const cMapGrid& grid = level.GetGrid();
    for (size_t i = 0; i < grid.GetBuildingCount(); ++i) {
        const CellRect& rect = grid.GetFootprint(i);
        FuzzRequire(rect.x0 >= 0 && rect.y0 >= 0 && rect.x1 <= grid.GetWidth() && rect.y1 <= grid.GetHeight());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const cFuzzPlayer player;
    cGameScriptAPI::Instance();
    cQuestManager::Instance();
    cGameLevel* level = MakeLevel();
    cScriptInterface* script = cScriptServer::Instance()->CreateInterface();
    script->SetName("fuzz_calls");
    script->SetLimits(2'000'000, size_t{32} << 20);

    script_calls::sCallSet set;
    set.functions = script_calls::EngineFunctions(script->GetState());
    set.names = {"fuzz_level", "field", "hotel", "quest", "arrow", "on_timer", "main"};
    script_calls::cInput in(data, size);
    script_calls::CallAll(script->GetState(), set, in);
    CheckLevel(*level);

    // The level goes as a finished one does, with whatever the calls left;
    // the player's end takes the services.
    level->MarkForDeletion();
    cSceneManager::Instance()->Update(0.0f);
    cScriptServer::ReleaseInterface(script);
    return 0;
}
