#include "framework/text/LocalizationFolder.h"

#include <algorithm>

#include "engine/core/FileSearch.h"
#include "engine/core/Folders.h"
#include "engine/core/Log.h"

namespace {

constexpr size_t kMaxCodeLength = 16;

// Listed as a folder, a file or a written-out pack. Wildcards in a code
// would list other names: a name holding one is never present.
bool LocalisationPresent(const std::string& name) {
    if (name.find_first_of("*?") != std::string::npos)
        return false;
    return !cFileSearch(name).IsEmpty() || !cFileSearch(name + kPackFileSuffix).m_files.empty();
}

// A code such as "en" or "pt-BR". The code comes from the command line and
// becomes part of a path: separators or dots would open a pack elsewhere.
bool IsPlainLanguageCode(const std::string& code) {
    if (code.empty() || code.size() > kMaxCodeLength)
        return false;
    return std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

} // namespace

std::string ChooseLocalizationFolder(const std::string& base) {
    const std::string code = GetLanguage();
    const std::string own = base + "localization." + code;
    if (!code.empty() && !IsPlainLanguageCode(code))
        LOG_WARN("The language \"%s\" is not a plain language code; its localisation is not looked for\n",
                 code.c_str());
    else if (!code.empty() && LocalisationPresent(own))
        return own;
    const std::string english = base + "localization.en";
    if (LocalisationPresent(english))
        return english;
    return base + "localization";
}
