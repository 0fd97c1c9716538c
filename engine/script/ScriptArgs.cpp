/*
 * Reads the arguments of a script's call from the Lua stack by index and pushes the results above
 * them, counting each push. The index check uses the current stack top, which pushes raise too, so
 * arguments are to be read before the first result is pushed.
 */
#include "engine/script/ScriptArgs.h"

#include "engine/script/ScriptValue.h"

int cScriptArgs::GetCount() const {
    return lua_gettop(m_state);
}

bool cScriptArgs::IsArgument(int index) const {
    // Index 0 and negative indexes would address slots that are not arguments.
    return index >= 1 && index <= lua_gettop(m_state);
}

bool cScriptArgs::GetBool(int index, bool& out) const {
    out = false;
    if (!IsArgument(index))
        return false;
    // Lua's truth rule: nil and false give false, while 0 and the empty string give true.
    out = lua_toboolean(m_state, index) != 0;
    return true;
}

bool cScriptArgs::GetInt(int index, int& out) const {
    out = 0;
    if (!IsArgument(index))
        return false;
    out = script_value::NumberToInt(lua_tonumber(m_state, index));
    return true;
}

bool cScriptArgs::GetFloat(int index, float& out) const {
    out = 0.0f;
    if (!IsArgument(index))
        return false;
    out = script_value::NumberToFloat(lua_tonumber(m_state, index));
    return true;
}

bool cScriptArgs::GetString(int index, std::string& out) const {
    out.clear();
    if (!IsArgument(index))
        return false;
    const int type = lua_type(m_state, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return true;
    size_t length = 0;
    // Converts a number in its stack slot, so its type is string afterwards.
    const char* text = lua_tolstring(m_state, index, &length);
    if (text)
        out.assign(text, length);
    return true;
}

// Runs before the count goes up: with LUA_MINSTACK at 20, the first 19 results pass unchecked and
// the 20th asks for a slot.
void cScriptArgs::MakeRoom() {
    // A C function is promised LUA_MINSTACK free slots; an engine function
    // pushing more results must not write past the stack.
    if (m_results >= LUA_MINSTACK - 1 && !lua_checkstack(m_state, 1))
        luaL_error(m_state, "too many results from %s", std::string(m_name).c_str());
}

void cScriptArgs::PushInt(int value) {
    MakeRoom();
    lua_pushinteger(m_state, value);
    ++m_results;
}

void cScriptArgs::PushBool(bool value) {
    MakeRoom();
    lua_pushboolean(m_state, value ? 1 : 0);
    ++m_results;
}

void cScriptArgs::PushFloat(float value) {
    MakeRoom();
    lua_pushnumber(m_state, static_cast<lua_Number>(value));
    ++m_results;
}

void cScriptArgs::PushString(const std::string& value) {
    MakeRoom();
    // The explicit length keeps embedded zero bytes.
    lua_pushlstring(m_state, value.data(), value.size());
    ++m_results;
}
