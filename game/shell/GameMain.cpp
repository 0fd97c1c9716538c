#include "game/shell/GameMain.h"

#include "engine/core/Config.h"
#include "platform/system/CrashReport.h"
#include "engine/render/DirectXGraphics.h"
#include "game/shell/FirstScreen.h"
#include "framework/cheats/CheatManager.h"
#include "framework/dialogs/MessageBox.h"
#include "framework/dialogs/OkMessageBox.h"
#include "game/level/BuildingManager.h"
#include "engine/core/Folders.h"
#include "engine/scene/GameGeometry.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameCursors.h"
#include "game/shell/GameProfiles.h"
#include "game/shell/GameLoader.h"
#include "framework/loading/FrameworkUtils.h"
#include "framework/text/LocalizationFolder.h"
#include "game/shell/GameTexts.h"
#include "engine/input/InputManager.h"
#include "game/shell/InputScript.h"
#include "game/shell/LevelButton.h"
#include "game/shell/MainMenuScreen.h"
#include "framework/profile/ProfileManager.h"
#include "engine/particles/ParticleEngines.h"
#include "engine/movie/MoviePlayer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/ResourcePacks.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/ScreenShot.h"
#include "engine/script/ScriptServer.h"
#include "engine/sound/SoundManager.h"
#include "platform/system/SystemCalendar.h"
#include "engine/render/TextRenderer.h"
#include "engine/text/TextManager.h"
#include "framework/options/FrameworkButtonServices.h"
#include "framework/options/RatePrompt.h"
#include "engine/application/Win32Application.h"
#include "framework/profile/Profile.h"
#include "framework/reporting/ReportingAPI.h"
#include "platform/window/MessageBox.h"

namespace {

void LoadSettings() {
    // Cheat mode's console word is a setting: its owner binds it before the
    // settings file is read.
    cCheatManager::Instance();
    cConfig* config = cConfig::Instance();
    config->SetString(cConfig::kShortName, kGameShortName);
    if (!config->MakeProfileFolder()) {
        ShowMessageBox(config->GetLoadError(), "Error", eMessageBoxIcon::kError);
        return;
    }
    // From here on a crash leaves its report in the per-user folder, not in
    // the game folder (which may not even be writable).
    SetCrashReportFolder(config->GetProfileFolder().c_str());
    config->ReadSettingsFile();
}

void OpenLog() {
    cLog::Instance()->Open(true, true);
    LOG_MSG("Version: %s\n", GetBuildDateString().c_str());
    // Crash sections are appended to the log from now on.
    SetCrashLogFile(cLog::Instance()->GetFilePath().c_str());
}

void SaveSettings() { cConfig::Instance()->Save(); }

// The engine services the game uses, in their start-up order.
void CreateServices() {
    // The graphics device draws the 1024 by 768 design screen, letterboxed
    // into whatever mode the settings ask for. It always starts in a window:
    // full screen is the player's choice, kept with the player's profile and
    // applied once that is read, never the first run's default.
    SetUpProfileDefaults();
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    graphics->SetVirtualScreen({0, 0, 1024, 768});
    cVideoSettings windowed = graphics->GetConfiguredSettings();
    windowed.window = true;
    if (!graphics->CreateDevice(windowed))
        LOG_ERR("The graphics device could not be created");
    // Text is laid out and drawn through the one text renderer.
    cTextRenderer::Instance();
    cInputManager::Instance()->Init(false);
    cScriptServer::Instance();
    TextManager::Instance();
    // Starts the sound thread; without a sound device the game runs silently.
    cSoundManager::Instance();
    // The scene manager makes scenes a resource type, so it comes before the
    // resource files open: "-pack" then writes text scenes in binary form.
    cSceneManager::Instance()->SetLoadNow(false);
    RegisterObjectType("ignore_z", &cIgnoreZObject::Create);
    RegisterObjectType(cLevelButton::kTypeName, &cLevelButton::Create);
    // Particle effects of both engines ("psys" and "emitter" files) and
    // their object types.
    RegisterParticleEngines();
    // Movies ("ogv"), their subtitles and the movie player object types;
    // frames are converted on the processor, so no shader is named.
    InitMoviePlayer("", 0);
    SetUpSceneCamera();
}

// The players' profiles, once the resource packs are open. The analytics
// service comes first: its play time is a block of the profile list.
// Players' profiles are made as progress profiles.
void StartProfiles() {
    ReportingAPI::Instance();
    // The rating prompt's state is data block 0 of the global profile: it
    // registers before the profiles are read.
    cRatePromptState::Instance();
    InitGameProfiles();
}

// The current profile, and the list with the play time, which is kept only
// with it. A profile whose file did not read is not written.
void SaveProfiles() {
    cProfileManager* profiles = cProfileManager::InstanceIfCreated();
    if (!profiles)
        return;
    SaveCurrentProgress();
    profiles->SaveProfileList();
}

// The mouse script a test run asks for; false without one, or for one
// that does not parse (logged).
bool ReadInputScript(cInputScript& script) {
    const std::string text = cInputScript::Requested();
    if (text.empty())
        return false;
    std::string error;
    if (script.Parse(text, &error))
        return true;
    LOG_ERR("%s: %s", cInputScript::kVariable, error.c_str());
    return false;
}

// The screens: logos, then the loading screen while its thread builds the
// first screen, which follows it. A test run may ask for the first screen
// at once, so that its frames count from there.
void StartScreens() {
    if (cGameApplication::LoadingSkipped()) {
        // The main menu's name entry asks through the shared dialogs.
        CreateMessageBoxes();
        if (!ShowMainMenu())
            ShowFirstScreen(kFirstScreenScene);
        return;
    }
    auto* loader =
        new cGameLoader(kFirstScreenScene, true, std::chrono::milliseconds(cGameApplication::LoaderStepDelay()));
    loader->Resume();
}

} // namespace

int GameMain(const cWindowParams& params) {
    LoadSettings();

    cWin32Application* app = cWin32Application::Instance();
    // Before the log opens: a second copy must not rotate the log files of
    // the copy that is running.
    if (params.singleInstance) {
        if (!app->TakeSingleInstanceLock(kGameApplicationId))
            return 0;
        // No other copy saves into the folder now: what a killed save left
        // there is stale.
        const std::string& folder = cConfig::Instance()->GetProfileFolder();
        if (!folder.empty())
            RemoveStaleTempFiles(folder);
    }

    OpenLog();
    SeedRand(static_cast<unsigned>(platform::GetUnixTime()));

    if (!app->Create(params, kGameApplicationId, kStartCaption)) {
        SaveSettings();
        return 1;
    }

    CreateServices();

    // Resource packs or folders; "-pack" writes them out as packs and ends
    // without the game and without saving settings.
    const std::string localisation = ChooseLocalizationFolder("");
    OpenGameResourceFiles(localisation);
    if (IsPackCommand(params.commandLine))
        return WriteResourcePacks({"data", localisation}, PackModeOf(params.commandLine)) ? 0 : 1;

    // The building catalogue reads its configuration and models from the
    // packs. It dies before the scene manager: buildings in the scene may
    // outlive it, never the other way round.
    SingletoneBase::DestroyBefore(cBuildingManager::Instance(), cSceneManager::Instance());
    // Its gestures object lives in the scene.
    SingletoneBase::DestroyBefore(cCheatManager::Instance(), cSceneManager::Instance());

    // The players' profiles need the game data (the research list): after
    // the resource files, and never in a run that only writes packs.
    InstallOkMessageBox();
    StartProfiles();
    // Texts, fonts and cursors as the game configuration names them.
    if (!cFrameworkUtils::LoadGameConfig(GameTextGroups(GetLanguage()))) {
        SaveSettings();
        return 1;
    }
    SetTextBoxToScreen();
    SetUpGameCursors();
    StartScreens();

    {
        // The api buttons' links, reports and rating prompt, for the run.
        cFrameworkButtonServices buttonServices;
        cGameApplication handler;
        cScreenShot shot;
        const std::string shotPath = cScreenShot::RequestedPath();
        if (!shotPath.empty())
            handler.SetScreenShot(&shot);
        cInputScript mouse;
        if (ReadInputScript(mouse))
            handler.SetInputScript(&mouse);
        handler.ShowRenderStats(cGameApplication::StatsRequested());
        LOG_MSG("Starting the message loop");
        app->Run(&handler);
        // The loader thread builds with the services that go at exit.
        if (cGameLoading* loading = cGameLoading::Current())
            loading->Stop();
        if (!shotPath.empty())
            shot.WritePng(shotPath);
    }

    SaveProfiles();
    SaveSettings();
    return 0;
}
