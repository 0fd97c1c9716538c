#pragma once
#include <string>

// The name of the localisation pack or folder to open after "data": base
// followed by "localization." and the language code when something of that
// exact name (or its pack, that name + ".pack") is in the current
// directory; else base + "localization.en" when that is there; else base +
// "localization".
std::string ChooseLocalizationFolder(const std::string& base);
