#pragma once
#include <string>

#include <lua.hpp>

// One argument queued for the next call of a script function.
struct cScriptValue {
    enum Kind { kInt, kFloat, kString };

    Kind kind = kInt;
    union {
        int i;
        float f;
    } number{0};
    std::string text;

    static cScriptValue Int(int v) {
        cScriptValue s;
        s.kind = kInt;
        s.number.i = v;
        return s;
    }
    static cScriptValue Float(float v) {
        cScriptValue s;
        s.kind = kFloat;
        s.number.f = v;
        return s;
    }
    static cScriptValue String(const std::string& v) {
        cScriptValue s;
        s.kind = kString;
        s.text = v;
        return s;
    }
};

namespace script_value {
// Lua numbers are doubles; scripts may hand over values no int or float can
// hold. These saturate instead of relying on an out-of-range conversion.
int NumberToInt(lua_Number n);
float NumberToFloat(lua_Number n);
// The text Lua itself would give a number ("%.14g"), made without touching a state.
std::string NumberToText(lua_Number n);
} // namespace script_value
