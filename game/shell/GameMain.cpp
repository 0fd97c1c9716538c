#include "GameMain.h"

#include "Config.h"
#include "Folders.h"
#include "GameApplication.h"
#include "Log.h"
#include "Random.h"
#include "ResourcePacks.h"
#include "SystemCalendar.h"
#include "Win32Application.h"

namespace {

void LoadSettings() {
    cConfig* config = cConfig::Instance();
    config->SetString(cConfig::kShortName, kGameShortName);
    config->Load();
}

void OpenLog() {
    cLog::Instance()->Open(true, true);
    LOG_MSG("Version: %s\n", GetBuildDateString().c_str());
}

void SaveSettings() { cConfig::Instance()->Save(); }

} // namespace

int GameMain(const cWindowParams& params) {
    LoadSettings();
    OpenLog();
    SeedRand(static_cast<unsigned>(platform::GetUnixTime()));

    cWin32Application* app = cWin32Application::Instance();
    if (!app->Create(params, kGameApplicationId, kStartCaption)) {
        // Another copy runs, or there is no window: nothing more is built.
        SaveSettings();
        return 0;
    }

    // Resource packs or folders; "-pack" writes them out as packs and ends
    // without the game and without saving settings.
    const std::string localisation = "localization." + GetLanguage();
    OpenGameResourceFiles(localisation);
    if (IsPackCommand(params.commandLine))
        return WriteResourcePacks({"data", localisation}, PackModeOf(params.commandLine)) ? 0 : 1;

    {
        cGameApplication handler;
        app->Run(&handler);
    }

    SaveSettings();
    return 0;
}
