#pragma once
// Engine functions called from Lua with whatever arguments a script could
// pass, read from the fuzzer's bytes. An input is a list of calls; a call
// names a function by its number among the engine functions the state sees
// and gives up to eight arguments of any Lua type: nil, booleans, integers,
// floats with infinities and NaN, strings (with zero bytes too), tables,
// Lua functions, engine functions, and names the target's content knows
// (its scenes, dialogs, objects and callbacks), so calls can reach the
// content as well as miss it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/script/ScriptServer.h"
#include "fuzz/FuzzSupport.h"

namespace script_calls {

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

// The engine functions the state sees, sorted, so a number names the same
// function in every run.
inline std::vector<std::string> EngineFunctions(lua_State* L) {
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

struct sCallSet {
    std::vector<std::string> functions; // EngineFunctions of the state
    std::vector<std::string> names;     // what the content knows
};

// Lua functions a script might hand over where a name or a value is wanted:
// one that answers its arguments, one that fails, one that builds a table.
inline void PushLuaFunction(lua_State* L, uint8_t which) {
    static const char* const kChunks[] = {"return ...", "error('raised by the argument')",
                                          "local t = {} for i = 1, 50 do t[i] = i end return t"};
    const char* chunk = kChunks[which % std::size(kChunks)];
    if (luaL_loadbuffer(L, chunk, std::strlen(chunk), "argument") != 0) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

inline void PushArgument(lua_State* L, const sCallSet& set, cInput& in) {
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
    switch (in.Byte() % 12) {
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
    case 8: lua_pushvalue(L, LUA_GLOBALSINDEX); break;
    case 9: PushLuaFunction(L, in.Byte()); break;
    case 10: lua_getfield(L, LUA_GLOBALSINDEX, set.functions[in.Byte() % set.functions.size()].c_str()); break;
    default:
        if (set.names.empty())
            lua_pushnil(L);
        else
            lua_pushstring(L, set.names[in.Byte() % set.names.size()].c_str());
        break;
    }
}

// One call, protected as a script's own would be by the call that runs it;
// the state's stack is left as it was.
inline void CallOne(lua_State* L, const sCallSet& set, cInput& in) {
    const int top = lua_gettop(L);
    const std::string& name = set.functions[in.Byte() % set.functions.size()];
    lua_getfield(L, LUA_GLOBALSINDEX, name.c_str());
    const int count = in.Byte() % 9;
    for (int i = 0; i < count; ++i)
        PushArgument(L, set, in);
    lua_pcall(L, count, LUA_MULTRET, 0);
    lua_settop(L, top);
    FuzzRequire(lua_gettop(L) == top);
}

// Up to 64 calls, as many as the input holds.
inline void CallAll(lua_State* L, const sCallSet& set, cInput& in) {
    FuzzRequire(!set.functions.empty());
    for (int calls = 0; calls < 64 && !in.Empty(); ++calls)
        CallOne(L, set, in);
}

} // namespace script_calls
