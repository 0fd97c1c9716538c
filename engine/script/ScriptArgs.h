#pragma once
#include <string>
#include <string_view>

#include <lua.hpp>

// The arguments and results of one call of an engine function from a script.
// It lives on the stack of that call only; argument indexes are those of the
// Lua stack, starting at 1.
class cScriptArgs {
public:
    cScriptArgs(lua_State* state, std::string_view name) : m_state(state), m_name(name) {}

    lua_State* GetState() const { return m_state; }
    // The called function's name; valid for the duration of the call.
    std::string_view GetName() const { return m_name; }

    int GetCount() const;

    // Each getter answers whether the argument is there. A missing argument
    // reads as false, 0, 0.0 or the empty text; GetString also gives the empty
    // text for a value that is neither text nor a number.
    bool GetBool(int index, bool& out) const;
    bool GetInt(int index, int& out) const;
    bool GetFloat(int index, float& out) const;
    bool GetString(int index, std::string& out) const;

    void PushInt(int value);
    void PushBool(bool value);
    void PushFloat(float value);
    void PushString(const std::string& value);

    int GetResultCount() const { return m_results; }

private:
    bool IsArgument(int index) const;
    void MakeRoom();

    lua_State* m_state;
    std::string_view m_name;
    int m_results = 0;
};
