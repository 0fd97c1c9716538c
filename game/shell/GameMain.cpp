#include "game/shell/GameMain.h"

#include "engine/core/Config.h"
#include "platform/system/CrashReport.h"
#include "engine/render/DirectXGraphics.h"
#include "game/shell/FirstScreen.h"
#include "framework/cheats/CheatManager.h"
#include "framework/dialogs/MessageBox.h"
#include "framework/dialogs/OkMessageBox.h"
#include "game/level/BuildingManager.h"
#include "game/level/LevelEventKinds.h"
#include "engine/core/Folders.h"
#include "engine/scene/GameGeometry.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameCursors.h"
#include "game/shell/GameProfiles.h"
#include "game/shell/GameLoader.h"
#include "framework/loading/FormResources.h"
#include "framework/loading/FrameworkUtils.h"
#include "framework/text/LocalizationFolder.h"
#include "game/shell/GameTexts.h"
#include "engine/input/InputManager.h"
#include "game/shell/InputScript.h"
#include "game/shell/MainMenuForm.h"
#include "game/shell/StandInForms.h"
#include "game/shell/ScreenTracking.h"
#include "game/ui/PanelPages.h"
#include "engine/core/StringUtils.h"
#include "framework/options/Links.h"
#include "engine/render/ResourceTexture.h"
#include "game/shell/LevelButton.h"
#include "framework/profile/ProfileManager.h"
#include "engine/particles/ParticleEngines.h"
#include "engine/movie/MoviePlayer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/ResourcePacks.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/ScreenShot.h"
#include "game/shell/ScriptedScreenFunctions.h"
#include "game/ui/IconSwitcher.h"
#include "game/ui/TouristMeter.h"
#include "engine/script/ScriptServer.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/QuestManager.h"
#include "game/shell/QuestLink.h"
#include "engine/sound/SoundImpl.h"
#include "engine/sound/SoundManager.h"
#include "platform/system/SystemCalendar.h"
#include "engine/render/TextRenderer.h"
#include "engine/text/TextManager.h"
#include "framework/options/FrameworkButtonServices.h"
#include "framework/options/RatePrompt.h"
#include "engine/application/Win32Application.h"
#include "framework/profile/Profile.h"
#include "framework/reporting/ReportEvent.h"
#include "framework/reporting/ReportingAPI.h"
#include "platform/system/SystemMemory.h"
#include "platform/window/MessageBox.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

bool IsTextureTestCommand(const char* commandLine) {
    std::vector<std::string> args;
    SplitCommandLine(args, commandLine);
    return FindStringIndex(args, "-ttest") >= 0;
}

bool LoadNextTestResource(cTextureWalk& walk) {
    const auto& textures = ResourceRegistry<cResourceTexture>::GetMap();
    if (walk.names.empty() && walk.next == 0) {
        for (const auto& entry : textures)
            walk.names.push_back(entry.first);
        // A sorted walk loads in the same order every run.
        std::sort(walk.names.begin(), walk.names.end());
        walk.handles.reserve(walk.names.size());
    }
    if (walk.next >= walk.names.size())
        return false;
    walk.handles.emplace_back(walk.names[walk.next++]);
    return true;
}

std::string ReadShortcutUrl(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, 4, "URL=") != 0)
            continue;
        line.erase(0, 4);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        return line;
    }
    return std::string();
}

namespace {

// The per-user folder that cannot take files: the player is told where and
// why, once, before anything else; the game runs on without saving. The
// text is kept for the log, which opens only later.
std::string CheckProfileFolder(const std::string& folder) {
    std::string why;
    if (CanWriteInFolder(folder, why))
        return std::string();
    const std::string text = NothingCanBeSavedText(folder, why);
    ShowMessageBox(text, "Nothing can be saved", eMessageBoxIcon::kWarning);
    return text;
}

// Answers the text the player was shown when the per-user folder cannot be
// used, else empty.
std::string LoadSettings() {
    // Cheat mode's console word is a setting: its owner binds it before the
    // settings file is read.
    cCheatManager::Instance();
    cConfig* config = cConfig::Instance();
    config->SetString(cConfig::kShortName, kGameShortName);
    if (!config->MakeProfileFolder()) {
        const std::string intended = config->GetProfileFolder();
        // Nothing is read from or written to a folder that is not there.
        config->SetString(cConfig::kEngineDirectory, "");
        return CheckProfileFolder(intended);
    }
    // A folder that can be read but not written still gives its settings.
    const std::string told = CheckProfileFolder(config->GetProfileFolder());
    // From here on a crash leaves its report in the per-user folder, not in
    // the game folder (which may not even be writable).
    SetCrashReportFolder(config->GetProfileFolder().c_str());
    config->ReadSettingsFile();
    return told;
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
    cGameScriptAPI::Instance();
    cQuestManager::Instance();
    InstallQuestLink();
    RegisterScriptedScreenFunctions();
    TextManager::Instance();
    // Starts the sound thread; without a sound device the game runs silently.
    cSoundManager::Instance();
    // The scene manager makes scenes a resource type, so it comes before the
    // resource files open: "-pack" then writes text scenes in binary form.
    cSceneManager::Instance()->SetLoadNow(false);
    RegisterObjectType("ignore_z", &cIgnoreZObject::Create);
    RegisterObjectType(cIconSwitcher::kTypeName, &cIconSwitcher::Create);
    RegisterObjectType(cTouristMeter::kTypeName, &cTouristMeter::Create);
    RegisterPanelPageTypes();
    RegisterObjectType(cLevelButton::kTypeName, &cLevelButton::Create);
    // Particle effects of both engines ("psys" and "emitter" files) and
    // their object types.
    RegisterParticleEngines();
    // Movies ("ogv"), their subtitles and the movie player object types;
    // frames are converted on the processor, so no shader is named.
    InitMoviePlayer("", 0);
    SetUpSceneCamera();
}

void LogAnalyticsEvent(const sSentEvent& event) {
    std::string values;
    for (const auto& [name, value] : event.values) {
        values.append(values.empty() ? ": " : ", ");
        values.append(name).append(" = ").append(value);
    }
    LOG_MSG("Analytics %s \"%s\"%s\n", event.ended ? "end" : (event.timed ? "timed" : "event"), event.name.c_str(),
            values.c_str());
}

// The players' profiles, once the resource packs are open. The analytics
// service comes first: its play time is a block of the profile list.
// Players' profiles are made as progress profiles.
void StartProfiles() {
    // No analytics service is configured: what would be sent goes to the log.
    SetAnalyticsListener(LogAnalyticsEvent);
    ReportingAPI::Instance();
    // The rating prompt's state is data block 0 of the global profile: it
    // registers before the profiles are read.
    cRatePromptState::Instance();
    InitGameProfiles();
}

// The current profile, and the list with the play time, which is kept only
// with it. A profile whose file did not read is not written.
// The game's screens are gone by now: a failure is told in the system's box.
void SaveProfiles() {
    if (!cProfileManager::InstanceIfCreated())
        return;
    SaveCurrentProgress(eSaveNotice::kSystemBox);
    SaveProfileListOrTell(eSaveNotice::kSystemBox);
}

// The mouse script a test run asks for; false without one, or for one
// that does not parse (logged).
bool ReadInputScript(cInputScript& script) {
    std::string error;
    const std::string text = cInputScript::Requested(&error);
    if (text.empty()) {
        if (!error.empty())
            LOG_ERR("%s: %s", cInputScript::kFileVariable, error.c_str());
        return false;
    }
    if (script.Parse(text, &error))
        return true;
    LOG_ERR("%s: %s", cInputScript::kVariable, error.c_str());
    return false;
}

// The start the run asks for: the logos and the loading screen, or, in a
// test run, every form at once so that frames count from the main menu.
cGameApplication::eStart StartMode() {
    return cGameApplication::LoadingSkipped() ? cGameApplication::eStart::kAtOnce
                                              : cGameApplication::eStart::kWithLogos;
}

// The random sequence the run starts from: the clock's, or the one a test
// run names.
unsigned StartSeed() {
    const char* value = std::getenv(cGameApplication::kSeedVariable);
    if (value && *value) {
        char* end = nullptr;
        const unsigned long seed = std::strtoul(value, &end, 10);
        if (*end == '\0' && seed <= 0xFFFFFFFFul)
            return static_cast<unsigned>(seed);
        LOG_WARN("%s=%s is not a number: the clock seeds the run", cGameApplication::kSeedVariable, value);
    }
    return static_cast<unsigned>(platform::GetUnixTime());
}

// "-ttest": every texture the resource files name is loaded, all held at
// once, then released. Answers how many loaded.
int RunTextureTest() {
    cTextureWalk walk;
    while (LoadNextTestResource(walk)) {
    }
    int loaded = 0;
    for (const auto& texture : walk.handles)
        loaded += texture.Get() != nullptr;
    LOG_MSG("Texture test: %d of %zu textures loaded\n", loaded, walk.handles.size());
    walk.handles.clear();
    return loaded;
}

// The game folder's "homepage.url", opened at exit when it names an
// address the safe shell open takes.
void OpenHomepage() {
    std::ifstream file(kHomepageFile, std::ios::binary);
    if (!file)
        return;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    LOG_MSG("Opening homepage.url\n");
    const std::string url = ReadShortcutUrl(text);
    if (url.empty()) {
        LOG_MSG("homepage.url names no address\n");
        return;
    }
    OpenUrl(url);
}

GameLoopRunner g_loopRunner = nullptr;

} // namespace

void SetGameLoopRunner(GameLoopRunner runner) { g_loopRunner = runner; }

int GameMain(const cWindowParams& params) {
    ResetSaveNotices();
    const std::string nothingSaved = LoadSettings();

    cWin32Application* app = cWin32Application::Instance();
    // Before the log opens: a second copy must not rotate the log files of
    // the copy that is running.
    if (params.singleInstance) {
        if (!app->TakeSingleInstanceLock(kGameApplicationId))
            return 0;
        // No other copy saves into the folder now: what a killed save left
        // there is stale. Only the holder of the lock may say so.
        const std::string& folder = cConfig::Instance()->GetProfileFolder();
        if (!folder.empty() && app->HoldsSingleInstanceLock())
            RemoveStaleTempFiles(folder);
    }
    // The sound device opens while the window and the graphics device are
    // made; the sound manager takes it over.
    cSoundDeviceHeadStart soundHeadStart;

    OpenLog();
    if (!nothingSaved.empty())
        LOG_ERR("%s", nothingSaved.c_str());
    SeedRand(StartSeed());

    const bool created = app->Create(params, kGameApplicationId, kStartCaption);
    if (!created) {
        SaveSettings();
        return 1;
    }

    CreateServices();

    // Resource packs or folders; "-pack" writes them out as packs and ends
    // without the game and without saving settings.
    const std::string localisation = ChooseLocalizationFolder("");
    // The start reads the font list for its listing, for the fonts' pages
    // and for each font it loads: it is parsed once, and let go once the
    // first screen is built.
    std::optional<cResourceManager::cListReuseScope> listReuse(std::in_place);
    OpenGameResourceFiles(localisation);
    if (IsPackCommand(params.commandLine))
        return WriteResourcePacks({"data", localisation}, PackModeOf(params.commandLine)) ? 0 : 1;
    if (IsTextureTestCommand(params.commandLine)) {
        RunTextureTest();
        return 0;
    }

    // Built at once, the main menu is the first screen: its scene and models
    // are read now, and its pictures decode on the other cores while the
    // catalogue, the texts and the dialogs are made.
    std::optional<cSceneLoadAhead> menuAhead;
    if (StartMode() == cGameApplication::eStart::kAtOnce)
        menuAhead.emplace(cMainMenuForm::kScene);

    // The building catalogue reads its configuration and models from the
    // packs. It dies before the scene manager: buildings in the scene may
    // outlive it, never the other way round.
    SingletoneBase::DestroyBefore(cBuildingManager::Instance(), cSceneManager::Instance());
    // Its gestures object lives in the scene.
    SingletoneBase::DestroyBefore(cCheatManager::Instance(), cSceneManager::Instance());
    // The quests hold their scripts as resources.
    SingletoneBase::DestroyBefore(cQuestManager::Instance(), cResourceManager::Instance());

    // The players' profiles need the game data (the research list): after
    // the resource files, and never in a run that only writes packs.
    InstallOkMessageBox();
    StartProfiles();
    // Texts, fonts and cursors as the game configuration names them.
    if (!cFrameworkUtils::LoadGameConfig(GameTextGroups(GetLanguage()))) {
        SaveSettings();
        return 1;
    }
    LoadLanguageTexts(GetLanguage());
    RegisterLevelEventKinds();
    InstallScreenTracking();
    InstallPlayerGate();
    SetTextBoxToScreen();
    SetUpGameCursors();

    {
        // The api buttons' links, reports and rating prompt, for the run.
        cFrameworkButtonServices buttonServices;
        cGameApplication handler;
        handler.Start(StartMode());
        listReuse.reset();
        menuAhead.reset();
        cScreenShot shot;
        const std::string shotPath = cScreenShot::RequestedPath();
        if (!shotPath.empty())
            handler.SetScreenShot(&shot);
        cInputScript mouse;
        if (ReadInputScript(mouse))
            handler.SetInputScript(&mouse);
        handler.ShowRenderStats(cGameApplication::StatsRequested());
        handler.SetDrawEvery(cGameApplication::DrawEvery());
        LOG_MSG("Starting the message loop");
        if (g_loopRunner)
            g_loopRunner(handler);
        else
            app->Run(&handler);
        // The loader thread builds with the services that go at exit.
        if (cGameLoading* loading = cGameLoading::Current())
            loading->Stop();
        if (!shotPath.empty())
            shot.WritePng(shotPath);
        SaveProfiles();
        OpenHomepage();
    }
    RemovePlayerGate();
    RemoveScreenTracking();
    UnbindSystemCursorOption();
    SaveSettings();
    return 0;
}
