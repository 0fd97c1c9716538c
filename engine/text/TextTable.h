#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/StringUtils.h"

// Three levels of names down to a UTF-16 text. Names compare byte-wise; the
// maps are transparent so lookups by string_view allocate nothing.
using cTextPhrases = std::map<std::string, wstring16, std::less<>>;
using cTextSections = std::map<std::string, cTextPhrases, std::less<>>;
using cTextTable = std::map<std::string, cTextSections, std::less<>>;

// The parts of a text key: the last "\" or "/" splits off the name, the one
// before it splits the group from the subgroup; a part the key does not give
// is "default". The views point into the key or at static text.
struct cTextKey {
    std::string_view group;
    std::string_view subgroup;
    std::string_view name;
};
cTextKey SplitTextKey(std::string_view key);

// The text under the three names, or null.
const wstring16* FindText(const cTextTable& table, std::string_view group, std::string_view subgroup,
                          std::string_view name);
