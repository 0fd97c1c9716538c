/*
 * Starts the program and winds it down: WinMain prepares the heap, language and working folder,
 * calls the registered game function, then destroys the singletons once the game has returned. The
 * game function must be registered before WinMain reaches that call.
 */
#include "engine/application/Entry.h"

#include <vector>

#include "engine/core/FileSearch.h"
#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "engine/core/ShellOpen.h"
#include "engine/core/Singleton.h"
#include "engine/core/StringUtils.h"
#include "platform/system/SystemMemory.h"

namespace {
GameMainFunction g_gameMain = nullptr;
} // namespace

void RegisterGameMain(GameMainFunction gameMain) { g_gameMain = gameMain; }

void ChooseGameFolder() {
    if (!cFileSearch("*data*").IsEmpty())
        return;
    // Needs its own search, because "resources.dat" does not contain "data" and the first pattern
    // misses it.
    if (!cFileSearch("resources.dat").IsEmpty())
        return;
    SetCurrentDir(GetExeFolder());
}

std::string FindLanguageSwitch(const char* commandLine) {
    if (!commandLine)
        return std::string();
    std::vector<std::string> args;
    SplitCommandLine(args, commandLine);
    const int at = FindStringIndex(args, "-loc");
    // For "-loc en" the index is 0 and "en" is returned; a "-loc" at the very end has no value and
    // counts as absent.
    if (at < 0 || at + 1 >= static_cast<int>(args.size()))
        return std::string();
    return args[at + 1];
}

int WinMain(void* instance, void* /*previousInstance*/, const char* commandLine, int showCommand) {
    SetUpProcessHeap();
    // Also drops any language forced earlier.
    SetCommandLineLanguage(std::string());

    cWindowParams params;
    params.instance = instance;
    params.showCommand = showCommand;
    params.parentWindow = nullptr;
    params.commandLine = commandLine;
    params.singleInstance = true;

    ChooseGameFolder();
    if (commandLine)
        SetCommandLineLanguage(FindLanguageSwitch(commandLine));

    // Stays 1 when no game is registered, so that case also skips OpenBetaUrl and is returned as a
    // failure.
    int result = 1;
    if (g_gameMain)
        result = g_gameMain(params);
    else
        LOG_ERR("No game to run");

    if (result == 0)
        OpenBetaUrl();
    SingletoneBase::DestroyAll();
    return result;
}
