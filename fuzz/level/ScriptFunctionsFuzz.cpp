// The game's, the level's and the quests' script functions called from Lua
// with whatever arguments a script could pass (fuzz/ScriptCalls.h), from the
// level's own script at the moments a location's script runs: its start
// ("OnLoading", "Initialize"), the goals window's close, the game's start,
// "OnTimer" each second of play, the buildings' callbacks, a restart from
// the in-game menu, and between the frames of the level a player works
// (build mode, the start button, clicks over the map). Each input starts
// from nothing: a fresh player, a level of 24 x 16 cells shown as the shell
// shows it, a fresh script state, fresh engine services and the same random
// sequence, all gone when the input ends, so no call reaches into the next
// input and every input replays alone as it ran. An input runs at most 64
// calls and a fixed number of frames; every call ends (the engine's limits
// apply), the state's stack is as it was, and the level's grid keeps its
// buildings inside it.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "engine/scene/GameGeometry.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/SceneManager.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptResource.h"
#include "engine/script/ScriptServer.h"
#include "fuzz/FuzzLevelSide.h"
#include "fuzz/FuzzPlayer.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScriptCalls.h"
#include "game/level/GameLevel.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/QuestManager.h"

namespace {

using fuzz_level::cLevelSide;

constexpr const char* kLevelName = "fuzz_level";
constexpr const char* kCallsFunction = "fuzz_calls";
constexpr int kMaxCalls = 64;
constexpr int kFrames = 120;
constexpr float kFrame = 0.25f;

// The level's script: every function the level calls runs the input's next
// calls, as a location's script acts at those moments.
constexpr const char kLevelScript[] = R"(
function OnLoading() fuzz_calls(2) end
function Initialize() fuzz_calls(4) end
function on_goal_closed() fuzz_calls(2) end
function on_game_started() fuzz_calls(2) end
function OnTimer(seconds) fuzz_calls(2) end
function OnBuild(building) fuzz_calls(1) end
function OnBuildComplete(building) fuzz_calls(2) end
function OnUpgradeComplete(building) fuzz_calls(1) end
function OnSellComplete(building) fuzz_calls(1) end
function OnDemolishComplete(building) fuzz_calls(1) end
function OnRepairComplete(building) fuzz_calls(1) end
function OnForSale(building) fuzz_calls(1) end
function OnInsertTourist(building) fuzz_calls(1) end
function OnTouristDrow(tourist) fuzz_calls(1) end
function OnLevelComplete() fuzz_calls(2) end
function OnPreLevelComplete() fuzz_calls(2) end
function on_timer() fuzz_calls(1) end
function main() fuzz_calls(1) end
)";

// The input being run and what of it is left.
struct sRun {
    script_calls::cInput* in = nullptr;
    script_calls::sCallSet set;
    int calls = 0;
    bool inside = false;
};
sRun* g_run = nullptr;

void RunCalls(lua_State* L, int count) {
    sRun* run = g_run;
    // A call that makes the level call its script again waits its turn.
    if (!run || run->inside || !L)
        return;
    run->inside = true;
    if (run->set.functions.empty()) {
        run->set.functions = script_calls::EngineFunctions(L);
        std::erase(run->set.functions, std::string(kCallsFunction));
        FuzzRequire(!run->set.functions.empty());
    }
    for (int i = 0; i < count && run->calls < kMaxCalls && !run->in->Empty(); ++i, ++run->calls)
        script_calls::CallOne(L, run->set, *run->in);
    run->inside = false;
}

void FuzzCalls(cScriptArgs* args) {
    int count = 0;
    args->GetInt(1, count);
    RunCalls(args->GetState(), count);
}

cGameLevel* Live(int32_t handle) { return dynamic_cast<cGameLevel*>(ObjectHandles::Find(handle)); }

// The level as the game makes it, its field given after the scene it lacks.
cGameLevel* MakeLevel() {
    auto* level = new cGameLevel(kLevelName, cLocationDesc());
    auto* field = new cGameGeometry("field", level);
    field->Properties().SetByName("width", "24");
    field->Properties().SetByName("height", "16");
    field->GetTransform().SetLocalBox(cBoundBox(cVector3(0, 0, 0), cVector3(960, 640, 0)));
    level->UpdateHierarchy(true, true);
    level->GetGrid().Init(field, level, level);
    return level;
}

void LimitScript(cGameLevel* level) {
    if (cScriptInterface* script = level ? level->GetScriptInterface() : nullptr)
        script->SetLimits(2'000'000, size_t{32} << 20);
}

void CheckLevel(const cGameLevel& level) {
    const cMapGrid& grid = level.GetGrid();
    for (size_t i = 0; i < grid.GetBuildingCount(); ++i) {
        const CellRect& rect = grid.GetFootprint(i);
        FuzzRequire(rect.x0 >= 0 && rect.y0 >= 0 && rect.x1 <= grid.GetWidth() && rect.y1 <= grid.GetHeight());
    }
}

// The player's part of frame f: the goals read, the start pressed, each
// kind placed over the map, a road, a demolition, a restart from the menu
// halfway.
void PlayerStep(cLevelSide& side, int32_t level, int frame, float& x, float& y, bool& down) {
    x = 500.0f;
    y = 400.0f;
    down = false;
    if (frame == 3 || frame == 63)
        side.goals.Close();
    if (frame == 6 || frame == 66)
        side.panel.SetFrozen(false);
    if (frame >= 10 && frame < 50) {
        const int step = frame - 10;
        const auto& kinds = fuzz_level::kPlacedKinds;
        if (step % 8 == 0)
            side.panel.Choose(eBuildTool::kPlaceBuilding, kinds[(step / 8) % std::size(kinds)]);
        x = 80.0f + 110.0f * static_cast<float>(step % 8);
        y = 80.0f + 60.0f * static_cast<float>(step / 8);
        down = step % 2 == 1;
    }
    if (frame == 50)
        side.panel.Choose(eBuildTool::kLayRoad, std::string());
    if (frame >= 50 && frame < 56) {
        x = 100.0f + 40.0f * static_cast<float>(frame - 50);
        y = 500.0f;
        down = true;
    }
    if (frame == 56)
        side.panel.Choose(eBuildTool::kDemolish, std::string());
    if (frame == 57) {
        // Where the first kind was placed.
        x = 190.0f;
        y = 80.0f;
        down = true;
    }
    if (frame == 58)
        side.panel.Choose(eBuildTool::kNone, std::string());
    if (frame == 60 && Live(level)) {
        side.panel.menu.Click("on_restart");
        LimitScript(Live(level));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const cFuzzPlayer player;
    cLevelSide side;
    cGameScriptAPI::Instance();
    cQuestManager::Instance();
    cScriptServer::Instance()->RegisterFunction(kCallsFunction, MakeFunctionDelegate(&FuzzCalls));
    const fuzz_level::cHeldResource script(cScriptResource::kTypeName, kLevelName, kLevelScript,
                                           sizeof kLevelScript - 1);

    script_calls::cInput in(data, size);
    sRun run;
    run.in = &in;
    run.set.names = {kLevelName, "field",        "hotel",           "quest",      "arrow",
                     "on_timer", "main",         "hotel_button_0",  "OnTimer",    "on_game_started",
                     "hq",       "income_button_0", "raiting_button_1"};
    g_run = &run;

    cGameLevel* made = MakeLevel();
    const int32_t level = ObjectHandles::Get(made);
    LimitScript(made);
    side.Show(made);
    for (int frame = 0; frame < kFrames && Live(level); ++frame) {
        float x = 0.0f, y = 0.0f;
        bool down = false;
        PlayerStep(side, level, frame, x, y, down);
        cLevelSide::Frame(x, y, down, kFrame);
        // Between frames, as a quest's or a dialog's script acts on the level.
        if (cGameLevel* live = Live(level); live && live->GetScriptInterface())
            RunCalls(live->GetScriptInterface()->GetState(), 1);
        if (cGameLevel* live = Live(level))
            CheckLevel(*live);
    }

    // The level goes as a finished one does, with whatever the calls left:
    // back to the map from the in-game menu.
    if (Live(level))
        side.panel.menu.Click("on_map");
    for (int i = 0; i < 10 && Live(level); ++i)
        cLevelSide::Frame(500.0f, 400.0f, false, kFrame);
    if (cGameLevel* left = Live(level)) {
        if (left->GetParent())
            left->MarkForDeletion();
        else
            delete left;
        cSceneManager::Instance()->Update(0.0f);
    }
    g_run = nullptr;
    return 0;
}
