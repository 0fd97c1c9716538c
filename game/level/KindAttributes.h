#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/level/BuildingKind.h"

// The extra attributes of a kind that the building classes read once when
// they are made. A count is never below 0 nor above limit and a time is
// finite and not below 0, whatever the file says; a building without a kind
// record takes the default.
inline int KindCount(const BuildingKind* kind, const char* attribute, int defaultValue, int limit = 1000000) {
    const int value = kind ? kind->GetInt(attribute, defaultValue) : defaultValue;
    return std::clamp(value, 0, limit);
}

inline float KindSeconds(const BuildingKind* kind, const char* attribute, float defaultValue) {
    const float value = kind ? kind->GetFloat(attribute, defaultValue) : defaultValue;
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

// The build button of a kind named prefix + N: base + N (N read with atoi
// from what remains once every prefix is taken out; 0 when nothing does).
inline int KindButtonIndex(std::string name, const std::string& prefix, int base) {
    for (size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix))
        name.erase(at, prefix.size());
    return base + std::atoi(name.c_str());
}
