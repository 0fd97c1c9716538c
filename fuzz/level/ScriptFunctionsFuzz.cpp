// The game's, the level's and the quests' script functions called from Lua
// with whatever arguments a script could pass: each input is a list of
// calls, each naming a function by its number among the engine functions the
// state sees and giving up to eight arguments of any Lua type (nil, booleans,
// integers, floats with infinities and NaN, strings, tables, functions). A
// level of 24 x 16 cells is made for each input and goes with it, so no call
// reaches into the next input. Every call ends (the engine's limits apply),
// the state's stack is as it was, and the level's grid keeps its buildings
// inside it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/core/Singleton.h"
#include "engine/scene/GameGeometry.h"
#include "engine/scene/SceneManager.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "fuzz/FuzzSupport.h"
#include "game/level/GameLevel.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/GameSide.h"
#include "game/level/QuestManager.h"
#include "game/progress/GameProfile.h"

namespace {

class cInput {
public:
    cInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t Word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return value;
    }
    std::string Text(size_t length) {
        length = std::min(length, m_size - std::min(m_at, m_size));
        std::string text(reinterpret_cast<const char*>(m_data + m_at), length);
        m_at += length;
        return text;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

struct sWorld {
    std::unique_ptr<cGameProfile> profile;
    cScriptInterface* script = nullptr;
    std::vector<std::string> functions;
};

sWorld& World() {
    static sWorld* world = [] {
        auto* made = new sWorld;
        cGameScriptAPI::Instance();
        cQuestManager::Instance();
        // The singletons go before the function tables they were made from
        // (registered after those, this runs before their destruction).
        std::atexit([] { SingletoneBase::DestroyAll(); });
        return made;
    }();
    return *world;
}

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

// The engine functions the state sees, sorted, so a number names the same
// function in every run.
std::vector<std::string> EngineFunctions(lua_State* L) {
    std::vector<std::string> names;
    cScriptServer* server = cScriptServer::Instance();
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1) && server->HasFunction(lua_tostring(L, -2)))
            names.emplace_back(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void PushArgument(lua_State* L, cInput& in) {
    static const double kFloats[] = {0.0,
                                     -0.0,
                                     0.5,
                                     -1.0,
                                     1e10,
                                     -1e10,
                                     2147483648.0,
                                     -2147483649.0,
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::denorm_min()};
    switch (in.Byte() % 9) {
    case 0: lua_pushnil(L); break;
    case 1: lua_pushboolean(L, in.Byte() & 1); break;
    case 2: lua_pushinteger(L, static_cast<int32_t>(in.Word())); break;
    case 3: lua_pushnumber(L, kFloats[in.Byte() % std::size(kFloats)]); break;
    case 4: {
        float f;
        const uint32_t bits = in.Word();
        std::memcpy(&f, &bits, sizeof f);
        lua_pushnumber(L, f);
        break;
    }
    case 5: lua_pushstring(L, in.Text(in.Byte()).c_str()); break;
    case 6: {
        const std::string text = in.Text(in.Byte());
        lua_pushlstring(L, text.data(), text.size()); // may hold zero bytes
        break;
    }
    case 7: lua_newtable(L); break;
    default: lua_pushvalue(L, LUA_GLOBALSINDEX); break;
    }
}

// One call, protected as a script's own would be by the call that runs it.
void CallOne(sWorld& world, cInput& in) {
    lua_State* L = world.script->GetState();
    const int top = lua_gettop(L);
    const std::string& name = world.functions[in.Byte() % world.functions.size()];
    lua_getfield(L, LUA_GLOBALSINDEX, name.c_str());
    const int count = in.Byte() % 9;
    for (int i = 0; i < count; ++i)
        PushArgument(L, in);
    lua_pcall(L, count, LUA_MULTRET, 0);
    lua_settop(L, top);
    FuzzRequire(lua_gettop(L) == top);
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
    QuietFuzzLog();
    sWorld& world = World();
    // A fresh player for each input: what the calls changed goes with it.
    world.profile = std::make_unique<cGameProfile>();
    cGameSide side;
    side.profile = world.profile.get();
    cGameSide::Install(side);
    cGameProfile::s_current = world.profile.get();
    cGameLevel* level = MakeLevel();
    if (!world.script) {
        world.script = cScriptServer::Instance()->CreateInterface();
        world.script->SetName("fuzz_calls");
        world.script->SetLimits(2'000'000, size_t{32} << 20);
    }
    world.functions = EngineFunctions(world.script->GetState());
    FuzzRequire(!world.functions.empty());
    cInput in(data, size);
    for (int calls = 0; calls < 64 && !in.Empty(); ++calls)
        CallOne(world, in);
    CheckLevel(*level);
    // The level goes as a finished one does, with whatever the calls left.
    level->MarkForDeletion();
    cSceneManager::Instance()->Update(0.0f);
    return 0;
}
