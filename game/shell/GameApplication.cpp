#include "game/shell/GameApplication.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <thread>
#include <utility>

#include "engine/application/Win32Application.h"
#include "engine/core/Log.h"
#include "engine/core/Saturating.h"
#include "engine/input/InputManager.h"
#include "engine/movie/TheoraHeadStart.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ResourceImageTexture.h"
#include "engine/scene/CursorManager.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptResource.h"
#include "engine/script/ScriptServer.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/text/TextManager.h"
#include "framework/cheats/CheatManager.h"
#include "framework/dialogs/EditBoxDialog.h"
#include "framework/loading/FormResources.h"
#include "framework/notices/OkMessage.h"
#include "game/shell/DialogManager.h"
#include "game/shell/FirstScreen.h"
#include "game/shell/ScriptedScreen.h"
#include "game/shell/ShellSide.h"
#include "framework/profile/ProfileManager.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/LevelScript.h"
#include "game/progress/GameProfile.h"
#include "game/shell/GameLoader.h"
#include "game/shell/GameProfiles.h"
#include "game/shell/InputScript.h"
#include "game/shell/MainMenuForm.h"
#include "game/shell/ScreenRegistry.h"
#include "game/shell/ScreenShot.h"
#include "game/shell/ResearchFlow.h"
#include "game/shell/LevelMapForm.h"
#include "game/shell/StandInForms.h"
#include "game/shell/AwardWindow.h"
#include "game/ui/GlobalPanel.h"
#include "game/ui/PlayerGate.h"
#include "game/level/GameSide.h"
#include "game/ui/GamePanel.h"
#include "game/ui/GoalsPanel.h"
#include "game/ui/ResultsWindow.h"
#include "game/ui/ResearchLab.h"
#include "platform/system/Clock.h"
#include "platform/system/SystemMemory.h"
#include "platform/window/InputKeys.h"

cGameApplication* cGameApplication::s_instance = nullptr;

cGameApplication::cGameApplication()
    : m_stats(std::make_unique<cRenderStats>(1024.0f, 768.0f, 1.0f, 2000.0f, cVector3(0.0f, 0.0f, 0.0f))),
      m_screens(std::make_unique<cScreenRegistry>(this)) {
    cScriptServer::Instance();
    m_onLevelStop = MakeDelegate(this, &cGameApplication::OnLevelStop);
    s_instance = this;
}

cGameApplication::~cGameApplication() {
    if (cScriptServer* scripts = cScriptServer::InstanceIfCreated())
        scripts->RegisterFunction("set_tech", cDelegatePtr());
    ScriptedScreenHooks().mainMenu = cDelegatePtr();
    if (cProfileManager* profiles = cProfileManager::InstanceIfCreated()) {
        profiles->SetOnProfileCreated(nullptr);
        profiles->SetOnHideLogo(nullptr);
    }
    cGameSide& side = cGameSide::Get();
    if (side.globalPanel == m_globalPanel)
        side.globalPanel = nullptr;
    side.profile = nullptr;
    if (m_shellSide && side.shell == m_shellSide.get())
        side.shell = nullptr;
    if (s_instance == this)
        s_instance = nullptr;
}

namespace {

constexpr const char* kFailedStartReason = "its script failed as the level started";

// A location the player cannot play: the log says why, the player is told.
void TellLocationUnavailable(const std::string& name, const std::string& reason) {
    LOG_ERR("Location \"%s\" cannot run: %s\n", name.c_str(), reason.c_str());
    ShowOkMessage(sOkMessage{"location_unavailable_title", "location_unavailable_text"});
}

bool SwitchedOn(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value && std::string_view(value) != "0";
}

cGameProfile* CurrentProfile() { return cGameProfile::s_current; }

// A failed save is told to the player (once) by SaveCurrentProgress.
void SaveCurrentProfile() {
    cGameProfile* profile = CurrentProfile();
    if (profile && profile->IsValid() && SaveProgressOf(profile))
        LOG_MSG("Progress saved for %s\n", ToUtf8(profile->GetName()).c_str());
}

bool IsShown(const cGameForm* form) { return form && form->IsVisible(); }

int StateOf(const cGameForm* form) { return form ? form->GetState() : cGameForm::kHidden; }

} // namespace

bool cGameApplication::StatsRequested() { return SwitchedOn(kShowStatsVariable); }

bool cGameApplication::LoadingSkipped() { return SwitchedOn(kSkipLoadingVariable); }

int cGameApplication::DrawEvery() {
    const char* value = std::getenv(kDrawEveryVariable);
    if (!value || !*value)
        return 1;
    const int every = std::atoi(value);
    if (every < 1 || every > 100) {
        LOG_WARN("%s=%s is not 1 to 100: every frame is drawn", kDrawEveryVariable, value);
        return 1;
    }
    return every;
}

int cGameApplication::LoaderStepDelay() {
    const char* value = std::getenv(kLoaderStepVariable);
    const int ms = value ? std::atoi(value) : 0;
    return std::clamp(ms, 0, 60000);
}

void cGameApplication::Start(eStart how) {
    cProfileManager* profiles = cProfileManager::Instance();
    profiles->SetOnProfileCreated([this](const wstring16& name) { OnProfileCreated(name); });
    profiles->SetOnHideLogo([this](cGameForm* form) { HideLogo(form); });

    {
        // The transition form that covers the way between the main menu and the map.
        cResourcePtr<cSceneResource> shadow(kEffectScene);
        cScopedLock lock(cSceneManager::Instance()->GetLock());
        m_effect = new cGameForm(kEffectName, cSceneManager::Instance()->GetFormParent());
        if (shadow && shadow->GetRoot())
            m_effect->BuildFromNode(shadow->GetRoot());
        else
            LOG_MSG("The transition scene \"%s\" is missing\n", kEffectScene);
    }

    const wstring16 title = TextManager::Instance()->GetText("game_title");
    if (!title.empty())
        cWin32Application::Instance()->SetTitle(title);

    cScriptServer::Instance()->RegisterFunction("set_tech", MakeDelegate(this, &cGameApplication::SetTech));
    m_shellSide = std::make_unique<cShellSide>(*this);
    cGameSide::Get().shell = m_shellSide.get();
    // The mini-games' "menu" button leads where the panel's does.
    ScriptedScreenHooks().mainMenu = MakeDelegate(this, &cGameApplication::OnMainMenu);
    cGameLoader::Start(this, how, std::chrono::milliseconds(LoaderStepDelay()));
}

bool cGameApplication::Update(float step) {
    ++m_frames;
    m_gameTime += step;
    if (m_inputScript)
        m_inputScript->Play(m_frames);
    m_stats->Update(step);
    if (m_globalPanel && m_researchLab)
        m_globalPanel->SetEnabled(!IsShown(m_researchLab));
    cInputManager::Instance()->Update(step);
    // A level that closed itself is gone from the flow, and goes now rather
    // than at its parent's update later in this frame: its memory is then
    // free before the next frames and the map's answers to its end need it.
    if (m_level && !m_level->IsVisible()) {
        if (m_level->IsMarkedForDeletion()) {
            delete m_level;
            m_levelDrainFrames = kLevelDrainFrames;
        }
        m_level = nullptr;
    }
    if (m_level && m_level->HasStartFailed())
        LeaveFailedLevel();
    UpdateProgress(step);
    UpdateDebugKeys();
    cSceneManager* scene = cSceneManager::Instance();
    scene->ProcessInput();
    UpdateMapScreens(step);
    BuildScreensAhead();
    scene->Update(step);
    if (cCursorManager* cursors = cCursorManager::InstanceIfCreated())
        cursors->Update(step);
    cSoundPlayer::Instance()->ReleaseFinished();
    // The game never ends the loop itself; quitting goes through the window.
    return true;
}

// Quests, the blueprint research and the map's refresh after the lab run
// only once the main menu exists, for a current player, away from the menu.
void cGameApplication::UpdateProgress(float step) {
    if (!m_mainMenu || !CurrentProfile() || m_mainMenu->IsVisible())
        return;
    if (QuestsMayRun())
        quest_gate::Update(step);
    UpdateResearch(step);
    const int labState = StateOf(m_researchLab);
    if (m_refreshMapAfterLab && labState != cGameForm::kAppear && labState != cGameForm::kWorking) {
        if (m_levelMap)
            m_levelMap->Refresh();
        m_refreshMapAfterLab = false;
    }
}

bool cGameApplication::QuestsMayRun() const {
    if (!m_mainMenu || !CurrentProfile() || m_mainMenu->IsVisible())
        return false;
    // A quest's timer or click check must not move the story on under a
    // dialog, a document or a mini-game.
    if (const cDialogManager* dialogs = cDialogManager::InstanceIfCreated(); dialogs && dialogs->IsDialogRunning())
        return false;
    const bool levelReady = !m_level || m_level->GetState() == cGameForm::kWorking;
    const int panelState = StateOf(m_globalPanel);
    return m_globalPanel && !IsShown(m_effect) && panelState != cGameForm::kAppear &&
           panelState != cGameForm::kDisappear && levelReady;
}

void cGameApplication::UpdateResearch(float step) {
    if (AdvanceResearchTimer(*CurrentProfile(), step) && m_levelMap)
        m_levelMap->Refresh();
}

void cGameApplication::UpdateDebugKeys() {
    if (!cCheatManager::Instance()->IsEnabled())
        return;
    cInputManager* input = cInputManager::Instance();
    if (input->IsCodePressed(kKeyF1))
        m_showStats = !m_showStats;
    if (input->IsCodePressed(kKeyF9))
        AddWealthGift();
    if (input->IsCodePressed(kKeyF7))
        AddPointsGift();
}

void cGameApplication::AddWealthGift() {
    if (cGameProfile* profile = CurrentProfile())
        profile->m_wealth = SaturatingAdd(profile->m_wealth, kWealthGift);
}

void cGameApplication::AddPointsGift() {
    if (cGameProfile* profile = CurrentProfile())
        profile->m_researchPoints = SaturatingAdd(profile->m_researchPoints, kPointsGift);
}

bool cGameApplication::IsReady() {
    cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated();
    return graphics && graphics->IsDeviceReady();
}

void cGameApplication::Render() {
    if (m_drawEvery > 1 && m_frames % m_drawEvery != 0)
        return;
    RenderFrame();
    if (!m_theoraAhead)
        m_theoraAhead = std::make_unique<cTheoraHeadStart>();
    // Without vertical sync (the default, and always headless) the loop would
    // spin as fast as the processor allows.
    if (const double now = GetMonotonicSeconds(); m_presentDue > 0.0 && now < m_presentDue)
        std::this_thread::sleep_for(std::chrono::duration<double>(m_presentDue - now));
    m_presentDue = NextPresentDue(m_presentDue, GetMonotonicSeconds());
}

double cGameApplication::NextPresentDue(double due, double now) {
    if (due <= 0.0 || now - due >= kFrameSeconds)
        return now + kFrameSeconds;
    return due + kFrameSeconds;
}

void cGameApplication::RenderFrame() {
    if (cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated(); graphics && graphics->IsDeviceReady()) {
        graphics->BeginFrame();
        cSceneManager::Instance()->Render();
        if (cCursorManager* cursors = cCursorManager::InstanceIfCreated())
            cursors->DrawCursor();
        if (m_showStats)
            m_stats->Draw();
        if (m_screenShot)
            m_screenShot->Capture();
        graphics->EndFrame();
        // Once the driver has begun frames enough without the level, the
        // level's draws it held are free as well: the heap gives the pages
        // back, and what comes next (the map's answer to the level's end,
        // an opening movie) starts from there instead of on top of them.
        if (m_levelDrainFrames > 0 && --m_levelDrainFrames == 0)
            ReturnFreeHeapPages();
    }
}

void cGameApplication::UpdateInactive() {
    cSceneManager::Instance()->Update(0.0f);
    // Sounds that ended while the window was away still give back their voices.
    cSoundPlayer::Instance()->ReleaseFinished();
}

void cGameApplication::OnFormArrived(cGameObject* form) {
    if (!form)
        return;
    // Text objects take their localised texts and fonts now that both are there.
    ReloadResourcesTree(form);
    if (auto* panel = dynamic_cast<cGamePanel*>(form)) {
        m_gamePanel = panel;
        // The level reaches the panel and its resource display from now on.
        panel->InstallIntoGameSide();
    }
    else if (auto* results = dynamic_cast<cResultsWindow*>(form)) {
        m_resultsWindow = results;
        results->InstallIntoGameSide();
    }
    else if (auto* map = dynamic_cast<cLevelMapForm*>(form))
        m_levelMap = map;
    else if (auto* lab = dynamic_cast<cResearchLabForm*>(form))
        m_researchLab = lab;
    else if (auto* global = dynamic_cast<cGlobalPanel*>(form)) {
        m_globalPanel = global;
        cGameSide::Get().globalPanel = global;
    }
    else if (auto* room = dynamic_cast<cAwardRoom*>(form))
        m_awardRoom = room;
    else if (form->GetName() == kFirstScreenScene)
        PrepareScreenForm(static_cast<cGameForm*>(form));
    ConnectMapScreens();
    ConnectResearchScreens();
    ConnectAwardsAndTechnologies(form);
}

cGameForm* cGameApplication::GetScreen(const std::string& name) { return m_screens->Get(name); }

void cGameApplication::OnPlay(cGameObject*) {
    m_returningToMenu = false;
    SaveCurrentProfile();
    if (m_mainMenu)
        m_mainMenu->Close();
    ShowLevelMap();
    LOG_MSG("The game goes from the main menu to the levels map\n");
}

void cGameApplication::OnShowAwards(cGameObject*) {
    GetScreen(cAwardRoom::kFormName);
    if (!m_awardRoom)
        return;
    m_awardRoom->Show();
    // Over the levels map the research tree's buttons would be drawn over
    // the room's lower left: they go while it shows.
    if (IsShown(m_globalPanel)) {
        m_globalPanel->GetResearchTree().SetHidden(true);
        m_awardRoom->BindEvent(cAwardRoom::kCloseEvent, MakeDelegate(this, &cGameApplication::OnAwardRoomClosed));
    }
    LOG_MSG("%s\n", kAwardRoomShownLine);
}

void cGameApplication::OnAwardRoomClosed(cGameObject*) {
    if (m_globalPanel)
        m_globalPanel->GetResearchTree().SetHidden(false);
}

void cGameApplication::OnMainMenu(cGameObject*) {
    SetSystemCursorBox();
    m_returningToMenu = true;
    quest_gate::HideMarkers();
    // Scripted screens (mini-games, dialogs) go without calling back.
    cPlayerGate::CloseDialogs();
    if (m_level)
        m_level->Close();
    if (m_levelMap)
        m_levelMap->Close();
    if (IsShown(m_globalPanel))
        m_globalPanel->Close();
    if (m_mainMenu)
        m_mainMenu->Show();
    m_level = nullptr;
    cGameSide::Get().profile = nullptr;
    SaveCurrentProfile();
}

void cGameApplication::SetSystemCursorBox() {
    if (m_mainMenu)
        ShowSystemCursorOption(m_mainMenu->GetOptionsWindow());
}

void cGameApplication::OnLevelRun(cGameObject* sender) {
    if (!sender)
        return;
    const std::string name = sender->GetName();
    cResourcePtr<cSceneResource> levelScene(name);
    if (!levelScene || !levelScene->GetRoot()) {
        LOG_MSG("Location \"%s\" has no level scene\n", name.c_str());
        // The map closed itself to run the level: it comes back (with its
        // panel) at the next frame, as this runs inside its last disappear step.
        m_showMapAgain = true;
        return;
    }
    // Without its script, or with one that fails as the level starts, a
    // level has no money, goals or buttons: the player would stand on an
    // empty level with no way on.
    if (std::string reason; !cLevelScript::Check(name, reason) || !StartLevel(name, reason)) {
        TellLocationUnavailable(name, reason);
        m_showMapAgain = true;
        return;
    }
}

void cGameApplication::LeaveFailedLevel() {
    TellLocationUnavailable(m_level->GetName(), kFailedStartReason);
    // Left as the main menu leaves it: closed, forgotten here, gone by itself.
    m_level->Close();
    m_level = nullptr;
    ShowLevelMap();
    SaveCurrentProfile();
}

bool cGameApplication::StartLevel(const std::string& name, std::string& reason) {
    // The level's panel, results and award windows are there before it runs.
    GetScreen(cGamePanel::kFormName);
    // A location the map does not describe still plays, with no requirements.
    cLocationDesc location;
    if (m_levelMap)
        location = m_levelMap->GetLocation(name);
    else
        location.Load(name);
    // The level spends and earns through the current player's progress.
    cGameSide::Get().profile = CurrentProfile();
    // The previous level goes before the new one takes the panel and the
    // script functions over: at its parent's next update, or at once while
    // it is still on its way into the tree (which drops its request).
    if (m_level && m_level->GetParent())
        m_level->MarkForDeletion();
    else
        delete m_level;
    m_level = nullptr;
    m_levelStarting = true;
    m_askedWhileStarting.clear();
    auto* level = new cGameLevel(name, location);
    if (!level->HasStartFailed() && m_askedWhileStarting.empty()) {
        m_level = level;
        m_level->BindEvent("on_level_stop", m_onLevelStop);
        if (m_gamePanel)
            m_gamePanel->Show();
        m_level->Show();
    }
    m_levelStarting = false;
    // Asked again: showing the level runs its Initialize, which may fail or ask too.
    if (level->HasStartFailed() || !m_askedWhileStarting.empty()) {
        reason = level->HasStartFailed() ? kFailedStartReason
                                         : "its script asked for \"" + m_askedWhileStarting + "\" as the level started";
        m_level = nullptr;
        // Not in the tree yet: it goes at once, and the panel shown for it.
        delete level;
        if (m_gamePanel && m_gamePanel->IsVisible()) {
            m_gamePanel->Close();
            m_gamePanel->SelectState(cGameForm::kHidden);
        }
        return false;
    }
    if (m_gamePanel)
        m_gamePanel->GetGoals().SetLocation(location);
    cSceneManager* scene = cSceneManager::Instance();
    scene->QueueReparent(m_level, scene->GetFormParent(), MakeDelegate(this, &cGameApplication::OnLevelArrived));
    // Pictures decoded ahead for the first screens that no screen took by
    // now were wrong guesses; the level should not carry them.
    cResourceImageTexture::DropUnclaimedDecodes();
    LOG_MSG("%s%s\n", kLevelShownLine, name.c_str());
    return true;
}

void cGameApplication::RequestLevel(const std::string& location) {
    if (m_levelStarting) {
        // Carried out after this start, the same ask would come again from
        // the next level's start: a new level every frame, without end.
        if (m_askedWhileStarting.empty())
            m_askedWhileStarting = location.empty() ? "(no name)" : location;
        return;
    }
    if (location.empty()) {
        LOG_WARN("A script asked for a level without a name\n");
        return;
    }
    if (!m_levelRequest.empty()) {
        LOG_WARN("A script asked for the level \"%s\" while \"%s\" waits: it is not run\n", location.c_str(),
                 m_levelRequest.c_str());
        return;
    }
    m_levelRequest = location;
}

void cGameApplication::ApplyLevelRequest() {
    if (m_levelRequest.empty())
        return;
    const std::string name = std::exchange(m_levelRequest, std::string());
    const int levelState = StateOf(m_level);
    if (m_level && !m_level->IsCompleted() && (levelState == cGameForm::kAppear || levelState == cGameForm::kWorking)) {
        if (m_levelMap && m_levelMap->RunLevel(name))
            return;
    } else if (!m_level && m_levelMap && m_levelMap->ZoomInto(name)) {
        return;
    }
    LOG_WARN("A script asked for the level \"%s\": it cannot start from here\n", name.c_str());
}

void cGameApplication::UpdateMapScreens(float step) {
    ApplyLevelRequest();
    if (m_showMapAgain && m_levelMap && !m_levelMap->IsVisible()) {
        m_showMapAgain = false;
        ShowLevelMap();
    }
    if (m_globalPanel)
        m_globalPanel->UpdateIncome(step);
}

// A group of screens built in the frame that first shows one of them makes
// that frame late by the whole building (the map's group or the level's
// takes 5 to 13 ms here): instead the group comes while the screen before it
// stands still, the map's under the main menu and the level's under the map.
// Nothing shows for it: the screens arrive hidden, and each reads the
// player's progress when it is shown, not when it is built. A player quicker
// than this still gets them built at once.
void cGameApplication::BuildScreensAhead() {
    const char* next = nullptr;
    int state = cGameForm::kHidden;
    if (IsShown(m_mainMenu)) {
        next = cLevelMapForm::kFormName;
        state = m_mainMenu->GetState();
    } else if (IsShown(m_levelMap) && !m_level) {
        next = cGamePanel::kFormName;
        state = m_levelMap->GetState();
    }
    if (!next || state != cGameForm::kWorking || m_screens->IsBuilt(next)) {
        m_quietFrames = 0;
        return;
    }
    if (++m_quietFrames < kQuietFramesBeforeBuilding)
        return;
    m_quietFrames = 0;
    m_screens->Get(next);
}

void cGameApplication::ShowLevelMap() {
    GetScreen(cLevelMapForm::kFormName);
    if (!m_levelMap)
        return;
    // The map's scripts (the trial house's round, the quests' rewards) change
    // the player's progress as a level's do, also before the first level.
    cGameSide::Get().profile = CurrentProfile();
    m_levelMap->Show();
    LOG_MSG("%s\n", kMapShownLine);
}

void cGameApplication::ConnectMapScreens() {
    if (!m_levelMap || !m_globalPanel || m_mapConnected)
        return;
    m_mapConnected = true;
    m_levelMap->SetGlobalPanel(m_globalPanel);
    m_levelMap->SetEffectForm(m_effect);
    m_globalPanel->FindAndBind("line/start", "on_click", MakeDelegate(m_levelMap, &cLevelMapForm::OnStartClick));
    m_levelMap->AddBonusObjects(m_globalPanel->FindByPath("line/bonus"));
}

void cGameApplication::OnLevelArrived(cGameObject* level) {
    if (level && level == m_level)
        m_level->Show();
}

void cGameApplication::OnLevelStop(cGameObject*) {
    cGameProfile* profile = CurrentProfile();
    if (m_level) {
        LOG_MSG("The level %s hands back to the levels map\n", m_level->GetName().c_str());
        if (profile)
            profile->m_completedLevel = m_level->GetName();
        m_level->Close();
    }
    if (profile)
        profile->UnlockResearches();
    ShowLevelMap();
    SaveCurrentProfile();
}

void cGameApplication::OnOpenResearchLab(cGameObject*) {
    quest_gate::HideMarkers();
    GetScreen(cResearchLabForm::kFormName);
    if (m_researchLab)
        m_researchLab->Show();
    if (m_levelMap)
        m_levelMap->Close();
    m_refreshMapAfterLab = true;
}

void cGameApplication::OnIncreaseIncome(cGameObject*) {
    if (m_levelMap)
        m_levelMap->Refresh();
}

void cGameApplication::ShowFigure(cGameObject* menu, bool male) {
    if (male == m_lastMale)
        return;
    m_lastMale = male;
    const char* figure = m_lastMale ? "show_male" : "show_female";
    menu->Motion().Play(figure);
    menu->Animator().PlayClip(figure);
}

void cGameApplication::OnChangeProfile(cGameObject* sender) {
    cGameProfile* profile = CurrentProfile();
    if (!sender)
        return;
    // The last player removed: the name goes with them (a new one is asked for).
    if (!profile) {
        if (cGameObject* name = sender->FindDescendant("name"))
            name->Properties().SetByName("text", "");
        return;
    }
    ShowFigure(sender, profile->m_male);
    if (cGameObject* logo = sender->FindDescendant("logo"))
        logo->Properties().SetByName("logo", std::to_string(profile->m_logo));
    if (cGameObject* name = sender->FindDescendant("name"))
        name->Properties().SetByName("text", ToUtf8(profile->GetName()));
}

void cGameApplication::CallMainScript(const char* function) {
    cScriptResource* script = m_mainScript.Get();
    if (!script || !script->GetInterface()) {
        LOG_MSG("The script \"main\" is missing: %s is not called\n", function);
        return;
    }
    script->GetInterface()->Call(function);
}

cScriptResource* cGameApplication::GetMainScript() const { return m_mainScript.Get(); }

void cGameApplication::SetMainScript(const std::string& name) { m_mainScript.SetByName(name); }

void cGameApplication::OnBuyHouseClick(cGameObject*) { CallMainScript("OnBuyHouse"); }

void cGameApplication::OnTryHouseClick(cGameObject*) { CallMainScript("OnTryHouse"); }

int ParseLogoNumber(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || value < 0 || value > 99)
        return 0;
    return static_cast<int>(value);
}

void cGameApplication::OnProfileCreated(const wstring16& name) {
    cProfileManager* profiles = cProfileManager::Instance();
    profiles->SelectProfile(name, true);
    // A new player whose list could not be written plays on unsaved; the
    // player hears why once, as for every save that fails.
    if (profiles->LastRefusal() == cProfileManager::eRefusal::kNotSaved)
        SaveProfileListOrTell(eSaveNotice::kInGame);
    cGameProfile* profile = CurrentProfile();
    if (!profile)
        return;
    cGameObject* dialog = cSceneManager::Instance()->GetFormParent()->FindChild(cEditBoxDialog::kFormName);
    cGameObject* window = dialog ? dialog->FindDescendant("window_profile_small_q") : nullptr;
    cGameObject* male = window ? window->FindDescendant("male") : nullptr;
    cGameObject* logo = window ? window->FindDescendant("logo") : nullptr;
    profile->m_male = male ? male->Properties().GetString("checked") == "true" : true;
    profile->m_logo = logo ? ParseLogoNumber(logo->Properties().GetString("logo")) : 0;
    // The next new player starts from the box's first figure and emblem,
    // not from this one's.
    if (male)
        male->Properties().SetByName("checked", "true");
    if (logo)
        logo->Properties().SetByName("logo", "0");
    // The script's map functions (apply_bonus and the like) belong to the levels map.
    GetScreen(cLevelMapForm::kFormName);
    cResourcePtr<cScriptResource> main("main");
    if (main && main->GetInterface())
        main->GetInterface()->Call("on_start");
}

void cGameApplication::HideLogo(cGameForm* form) {
    if (!form)
        return;
    if (cGameObject* logo = form->FindDescendant("logo"))
        logo->SetVisible(false);
}

void cGameApplication::SetTech(cScriptArgs* args) {
    std::string name;
    if (args && args->GetString(1, name))
        if (cGameProfile* profile = CurrentProfile())
            profile->UnlockResearch(name);
    if (m_levelMap)
        m_levelMap->Refresh();
}
