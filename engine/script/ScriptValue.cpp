/*
 * Converts Lua numbers to int, float and text without needing a Lua state.
 */
#include "engine/script/ScriptValue.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

namespace script_value {

int NumberToInt(lua_Number n) {
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(n))
        return 0;
    if (n >= static_cast<lua_Number>(INT_MAX))
        return INT_MAX;
    if (n <= static_cast<lua_Number>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(n);
}

float NumberToFloat(lua_Number n) {
    // NaN passes both tests and stays NaN.
    if (n > static_cast<lua_Number>(FLT_MAX))
        return HUGE_VALF;
    if (n < -static_cast<lua_Number>(FLT_MAX))
        return -HUGE_VALF;
    return static_cast<float>(n);
}

std::string NumberToText(lua_Number n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, LUA_NUMBER_FMT, n);
    return buffer;
}

} // namespace script_value
