// The executable: hands the command line and the game main to the entry.
#include <string>

#include "platform/system/CrashReport.h"
#include "engine/application/Entry.h"
#include "game/shell/GameMain.h"

#include "platform/system/SanitizerDefaults.h"

namespace {

// One command-line text as the entry splits it: arguments separated by
// blanks, an argument with blanks in quotes.
std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!line.empty())
            line += ' ';
        if (arg.find_first_of(" \t") != std::string::npos)
            line += '"' + arg + '"';
        else
            line += arg;
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    // Faults from here on leave a crash log.
    InitCrashHandler();
    const std::string commandLine = JoinArguments(argc, argv);
    RegisterGameMain(&GameMain);
    return WinMain(nullptr, nullptr, commandLine.c_str(), kShowDefault);
}
