// The executable: hands the command line and the game main to the entry.
#include <string>
#include <vector>

#include "platform/system/CrashReport.h"
#include "platform/system/ProcessSignals.h"
#include "engine/application/Entry.h"
#include "engine/core/StringUtils.h"
#include "game/shell/GameMain.h"

namespace {

std::string JoinArguments(int argc, char** argv) {
    return JoinCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}

} // namespace

int main(int argc, char** argv) {
    // Faults from here on leave a crash log.
    InitCrashHandler();
    SetUpProcessSignals();
    const std::string commandLine = JoinArguments(argc, argv);
    RegisterGameMain(&GameMain);
    return WinMain(nullptr, nullptr, commandLine.c_str(), kShowDefault);
}
