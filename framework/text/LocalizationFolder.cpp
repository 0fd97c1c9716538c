#include "framework/text/LocalizationFolder.h"

#include "engine/core/FileSearch.h"
#include "engine/core/Folders.h"

namespace {

// Listed as a folder, a file or a written-out pack. Wildcards in a code
// would list other names: a name holding one is never present.
bool LocalisationPresent(const std::string& name) {
    if (name.find_first_of("*?") != std::string::npos)
        return false;
    return !cFileSearch(name).IsEmpty() || !cFileSearch(name + kPackFileSuffix).m_files.empty();
}

} // namespace

std::string ChooseLocalizationFolder(const std::string& base) {
    const std::string code = GetLanguage();
    const std::string own = base + "localization." + code;
    if (!code.empty() && LocalisationPresent(own))
        return own;
    const std::string english = base + "localization.en";
    if (LocalisationPresent(english))
        return english;
    return base + "localization";
}
