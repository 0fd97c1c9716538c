#pragma once
#include <string>

#include "engine/script/ScriptArgs.h"

// The game's script functions read their arguments by 1-based position; a
// missing one, or one of the wrong kind, reads as 0, false or "".
namespace scriptarg {

inline std::string Text(const cScriptArgs* args, int index) {
    std::string out;
    args->GetString(index, out);
    return out;
}
inline int Int(const cScriptArgs* args, int index) {
    int out = 0;
    args->GetInt(index, out);
    return out;
}
inline float Float(const cScriptArgs* args, int index) {
    float out = 0.0f;
    args->GetFloat(index, out);
    return out;
}
inline bool Bool(const cScriptArgs* args, int index) {
    bool out = false;
    args->GetBool(index, out);
    return out;
}

} // namespace scriptarg
