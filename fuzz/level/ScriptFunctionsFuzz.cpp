// The game's, the level's and the quests' script functions called from Lua
// with whatever arguments a script could pass (fuzz/ScriptCalls.h).
// Each input starts from nothing: a fresh player, a level of 24 x 16 cells,
// a fresh script state and fresh engine services, all gone when the input
// ends, so no call reaches into the next input and every input replays
// alone as it ran. Every call ends (the engine's limits apply), the state's
// stack is as it was, and the level's grid keeps its buildings inside it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/SceneManager.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScriptCalls.h"
#include "game/level/GameLevel.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/GameSide.h"
#include "game/level/QuestManager.h"
#include "game/progress/GameProfile.h"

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
    // The log is a service too: made again below, it is quieted each time.
    cLog::Instance()->SetEnabled(false);
    auto profile = std::make_unique<cGameProfile>();
    cGameSide side;
    side.profile = profile.get();
    cGameSide::Install(side);
    cGameProfile::s_current = profile.get();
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
    // then every service, and what the calls made in the scene with them.
    level->MarkForDeletion();
    cSceneManager::Instance()->Update(0.0f);
    cScriptServer::ReleaseInterface(script);
    cGameSide::Clear();
    SingletoneBase::DestroyAll();
    cGameProfile::s_current = nullptr;
    return 0;
}
