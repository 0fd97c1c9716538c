// The command line on arbitrary bytes (up to the first zero byte, as the
// program gets it): the language after "-loc", the language the game then
// uses in a game folder that holds "localization.de" and "localization.fr",
// and the "-pack" and "-compress" switches, which count as whole arguments.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/application/Entry.h"
#include "engine/core/Folders.h"
#include "engine/core/StringUtils.h"
#include "engine/resources/Archiver.h"
#include "engine/resources/ResourcePacks.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The game folder, made once. Inputs run inside it and leave the current
// directory as they found it: libFuzzer reads its corpus and writes what it
// finds by relative paths.
const std::string& GameFolder() {
    static const std::string game = [] {
        QuietFuzzLog();
        const std::string folder = FuzzTempFolder();
        for (const char* language : {"de", "fr"})
            FuzzRequire(CreateDirectoryTree(folder + "/localization." + language));
        return folder;
    }();
    return game;
}

std::string LanguageInGameFolder(const std::string& code) {
    const std::string previous = GetCurrentDir();
    FuzzRequire(SetCurrentDir(GameFolder()));
    SetCommandLineLanguage(code);
    const std::string language = GetLanguage();
    SetCommandLineLanguage(std::string());
    FuzzRequire(SetCurrentDir(previous));
    return language;
}

// The language is always one of the game's own localisation folders as the
// folder spells it, or "en".
void CheckLanguage(const std::string& commandLine) {
    const std::string code = FindLanguageSwitch(commandLine.c_str());
    std::vector<std::string> args;
    SplitCommandLine(args, commandLine.c_str());
    const int at = FindStringIndex(args, "-loc");
    FuzzRequire(code == (at >= 0 && at + 1 < static_cast<int>(args.size()) ? args[at + 1] : std::string()));
    const std::string language = LanguageInGameFolder(code);
    FuzzRequire(language == "en" || language == "de" || language == "fr");
}

// A switch counts only as a whole argument: "-compressed9" is not "-compress".
void CheckPackSwitches(const std::string& commandLine) {
    const char* line = commandLine.c_str();
    std::vector<std::string> args;
    SplitCommandLine(args, line);
    const bool pack = FindStringIndex(args, "-pack") >= 0;
    const bool compress = FindStringIndex(args, "-compress") >= 0;
    FuzzRequire(IsPackCommand(line) == pack);
    FuzzRequire(PackModeOf(line) == (compress ? cArchiver::kModeDefault : cArchiver::kModeStore));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const std::string commandLine(text, size ? strnlen(text, size) : 0);
    CheckLanguage(commandLine);
    CheckPackSwitches(commandLine);
    return 0;
}
