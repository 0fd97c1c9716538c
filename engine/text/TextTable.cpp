/*
 * Splits text keys from the right and finds texts level by level, using searches that never add
 * entries to the maps.
 */
#include "engine/text/TextTable.h"

namespace {
constexpr std::string_view kDefault = "default";
constexpr std::string_view kSeparators = "\\/";
} // namespace

cTextKey SplitTextKey(std::string_view key) {
    // The whole key starts out as the name. "a/b/c/d" gives group "a/b", subgroup "c" and name
    // "d"; "c/d" keeps the default group.
    cTextKey parts{kDefault, kDefault, key};
    const size_t last = key.find_last_of(kSeparators);
    if (last == std::string_view::npos)
        return parts;
    const std::string_view rest = key.substr(0, last);
    parts.name = key.substr(last + 1);
    const size_t before = rest.find_last_of(kSeparators);
    if (before == std::string_view::npos) {
        parts.subgroup = rest;
    } else {
        parts.group = rest.substr(0, before);
        parts.subgroup = rest.substr(before + 1);
    }
    return parts;
}

const wstring16* FindText(const cTextTable& table, std::string_view group, std::string_view subgroup,
                          std::string_view name) {
    auto g = table.find(group);
    if (g == table.end())
        return nullptr;
    auto s = g->second.find(subgroup);
    if (s == g->second.end())
        return nullptr;
    auto p = s->second.find(name);
    // The pointer leads into the map: later insertions leave it valid, erasing the phrase does
    // not.
    return p == s->second.end() ? nullptr : &p->second;
}
