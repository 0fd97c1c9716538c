/*
 * Runs one location, from building its scene and loading its script to its closing and deletion.
 * Show starts the clocks and calls Restart; when the form has appeared the goals open, and closing
 * them lets the opening drop run, which ends by telling the script that the game has started.
 * Buildings come from the catalogue with the level as owner, and those waiting for workers are
 * polled through the busy list. Levels and queued buildings are remembered by handle, so a deleted
 * object is simply not found. During a change of levels two can exist, so shared state is released
 * only by the level that holds it.
 */
#include "game/level/GameLevel.h"

#include <cstdlib>

#include "engine/math/Matrix.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/script/ScriptInterface.h"
#include "engine/sound/SoundPlayer.h"
#include "game/level/Building.h"
#include "game/level/BuildingKind.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/GameSide.h"
#include "game/level/HotelBuilding.h"
#include "game/level/LevelEvent.h"
#include "game/level/TouristWaitBuilding.h"
#include "game/level/WalkerGround.h"
#include "game/progress/GameProfile.h"

namespace {

// The level's named sounds: key, sound resource.
const char* const kLevelSounds[][2] = {
    {"place_building", "place_building"},     {"building_process", "building_process"},
    {"demolish_process", "demolish_process"}, {"upgrade_process", "upgrade_process"},
    {"money", "financial_operation"},         {"drown", "drown_tourist"},
    {"break", "breakdown"},                   {"goal_complete", "goal_complete"},
    {"level_complete", "level_complete"},     {"process_done", "process_done"},
    {"insert_tourist", "moving_tourist"},     {"save_tourist", "save_tourist"},
    {"helicopter", "helicopter"},             {"music", "track02game"}};

// Scenes the buildings' popups are made of, held loaded while the level lives.
const char* const kPopupScenes[] = {"hotel_popup", "rating_popup", "income_popup", "help_popup", "hq_popup"};
// The position in this list is the index in m_touristTemplates, so the order must stay in step
// with m_touristVariant.
const char* const kTouristScenes[] = {"tourist", "tourist_1", "tourist_2", "tourist_3"};

// The newest level and the finished one, by script handle.
int32_t g_currentLevel = 0;
int32_t g_finishedLevel = 0;

// Gives null for an object that is gone and for a handle that belongs to something other than a
// level.
cGameLevel* LevelOf(int32_t handle) { return dynamic_cast<cGameLevel*>(ObjectHandles::Find(handle)); }

// "location12" -> 12: the digits after the name's first "n" (the whole
// name's when it has none).
int LevelNumberOf(const std::string& name) {
    // Reading stops at the first character that is not a digit, and no digits give 0. The first
    // "n" decides: "island3" would read "d3" and give 0.
    const size_t n = name.find('n');
    return std::atoi(n == std::string::npos ? name.c_str() : name.c_str() + n + 1);
}

// Builds object from the named scene when it exists; false when not.
bool BuildFromScene(cGameObject* object, const std::string& scene) {
    // The resource is held just for the build. On false the object is left as it was, so callers
    // can carry on with an empty one.
    cResourcePtr<cSceneResource> resource(scene);
    const cSceneNode* root = resource ? resource->GetRoot() : nullptr;
    if (!root)
        return false;
    object->BuildFromNode(root);
    return true;
}

} // namespace

cGameLevel* cGameLevel::GetCurrent() { return LevelOf(g_currentLevel); }
cGameLevel* cGameLevel::GetFinished() { return LevelOf(g_finishedLevel); }
void cGameLevel::SetFinishedLevel(cGameLevel* level) { g_finishedLevel = level ? ObjectHandles::Get(level) : 0; }

cGameLevel::cGameLevel(const std::string& name, const cLocationDesc& location, cGameObject* parent)
    : cGameForm(name, parent), m_location(location), m_levelNumber(LevelNumberOf(name)) {
    // The ground the panel, the popups and every window stand on.
    SetBackdrop(true);
    // Comes before the steps below because the grid takes its "field" child from this scene.
    BuildScene();
    const cGameSide& side = cGameSide::Get();
    if (side.panel) {
        side.panel->SetLevel(this);
        // The panel's lock follows the level's freeze: a level that went
        // while its script or a dialog held it frozen does not freeze this one.
        side.panel->SetLocked(false);
    }
    if (side.goals)
        side.goals->SetText(name + "_name");
    cTouristWaitBuilding::CreateFor(this);
    CreateEffectChildren();
    m_grid.Init(FindChild("field"), this, this);
    InstallWalkerGround();
    if (side.hud)
        side.hud->SetWorkers(0, 0);
    if (side.panel) {
        side.panel->BindEvent("on_build", MakeDelegate(this, &cGameLevel::EnterBuildMode));
        side.panel->BindEvent("on_cancel_build", MakeDelegate(this, &cGameLevel::LeaveBuildMode));
    }
    // The script API, properties and functions are set up before the script loads, so that code
    // run during the load can already use them.
    cGameScriptAPI::Instance()->SetLevel(this);
    RegisterProperties();
    RegisterScriptFunctions();
    RegisterCustomBuildingFunctions();
    m_starting = true;
    if (m_script.Load(name)) {
        // A script that failed while loading does not get its OnLoading call.
        m_startFailed = m_script.HasFailed();
        if (!m_startFailed)
            CallStartFunction("OnLoading");
    }
    m_starting = false;
    m_onGoalClosed = MakeDelegate(this, &cGameLevel::OnGoalClosed);
    // A closed level still waiting for its deletion goes now; asking twice
    // is harmless, so the shell may ask as well.
    if (cGameLevel* previous = GetCurrent(); previous && previous->GetState() == kClosed)
        previous->MarkForDeletion();
    // Until this line GetCurrent still answers the previous level, even while the new script
    // loads; the check above depends on that.
    g_currentLevel = ObjectHandles::Get(this);
    // Runs after the script has loaded, so a sound set under one of these keys during the load is
    // replaced.
    for (const auto& [key, resource] : kLevelSounds)
        SetSound(key, resource);
    if (iInGameMenu* menu = side.panel ? side.panel->GetInGameMenu() : nullptr) {
        menu->BindEvent("on_restart", MakeDelegate(this, &cGameLevel::OnRestart));
        menu->BindEvent("on_map", MakeDelegate(this, &cGameLevel::OnMap));
    }
}

cGameLevel::~cGameLevel() {
    const cGameSide& side = cGameSide::Get();
    if (side.buildMode)
        side.buildMode->Stop();
    // A newer level may have taken the panel already, and its claim must not be cleared.
    if (side.panel && side.panel->GetLevel() == this)
        side.panel->SetLevel(nullptr);
    // Peek can answer 0 for an object without a handle; the tests below then at most set a zero to
    // zero.
    const int32_t self = ObjectHandles::Peek(this);
    if (g_currentLevel == self)
        g_currentLevel = 0;
    if (g_finishedLevel == self)
        g_finishedLevel = 0;
    // Does not create the API just to have it forget a level.
    if (cGameScriptAPI* api = cGameScriptAPI::InstanceIfCreated())
        api->ForgetLevel(this);
    // The buildings die with the object tree after this; none may be left
    // selected on a page that outlives the level.
    if (cBuilding* selected = cBuilding::GetSelected(); selected && selected->GetLevel() == this)
        cBuilding::DeselectBuilding();
    cWalkerGround::Remove(this);
}

void cGameLevel::BuildScene() {
    // Both scenes are built onto the level itself, so their children end up side by side. A scene
    // that does not exist adds nothing.
    BuildFromScene(this, GetName());
    BuildFromScene(this, "stuff");
    LoadMaterials();
}

void cGameLevel::CreateEffectChildren() {
    m_helicopter = new cGameObject("helicopter", this);
    BuildFromScene(m_helicopter, "helicopter");
    m_helicopter->SetVisible(false);
    // The outer "helicopter" is the holder made here, the inner one comes from the scene. The flag
    // records whether the scene really brought it.
    m_parts.helicopterModel = m_helicopter->FindChild("helicopter") != nullptr;
    for (const char* scene : kPopupScenes)
        m_popupScenes.emplace_back(scene);
    m_incomePopup = new cGameObject("income", this);
    BuildFromScene(m_incomePopup, "income_tourist");
    m_incomePopup->SetVisible(false);
    for (int i = 0; i < 4; ++i) {
        auto* holder = new cGameObject("tourist", this);
        // The template is the scene's first child. When the scene is missing or empty the holder
        // stands in, so each template pointer is valid and can be hidden or searched without a
        // test.
        cGameObject* first = BuildFromScene(holder, kTouristScenes[i]) && !holder->GetChildren().empty() ? holder->GetChildren().front() : nullptr;
        m_touristTemplates[i] = first ? first : holder;
        m_touristTemplates[i]->SetVisible(false);
        m_parts.touristFocus[i] = m_touristTemplates[i]->FindByPath("tourist/focus") != nullptr;
        m_parts.touristClickArea[i] = m_touristTemplates[i]->FindByPath("tourist/click_area") != nullptr;
    }
}

// An animation name may exist as a motion, as a clip or as both, so both players are started.
void cGameLevel::PlayOnLevel(const std::string& name) {
    Motion().Play(name);
    Animator().PlayClip(name);
}

void cGameLevel::Show() {
    if (const cSoundHandle& music = m_sounds["music"])
        cSoundPlayer::Instance()->PlayMusic(music, 0.0f, 1.0f, true);
    cGameForm::Show();
    PlayOnLevel("start");
    // Reset at each Show; RunOpeningDrop zeroes the elapsed time once more when play begins.
    m_levelElapsed = 0.0f;
    const cGameSide& side = cGameSide::Get();
    if (side.hud)
        side.hud->RefreshFromProfile();
    m_drownTimer = 0.0f;
    m_timerCountdown = -1.0f;
    StartEffectClocks();
    if (side.panel) {
        side.panel->SelectFirstPage();
        side.panel->SetEnabled(true);
    }
    CreatePeriodicEvents();
    // Comes last, after the clocks and the periodic events have been set up.
    Restart();
}

void cGameLevel::Close() {
    // A newer level that has taken the panel over keeps it working.
    if (iGamePanel* panel = cGameSide::Get().panel; panel && panel->GetLevel() == this)
        panel->SetEnabled(false);
    GetTransform().SetLocalMatrix(MatrixTranslation(0.0f, 0.0f, -300.0f));
    cGameForm::Close();
    // Ends the polling for workers, though the buildings themselves live until the level is
    // deleted.
    m_busyBuildings.clear();
    if (cGameObject* tourist = m_touristTemplates[m_touristVariant])
        tourist->SetVisible(false);
    if (iShell* shell = cGameSide::Get().shell)
        shell->SaveProfile();
}

// Works in stages over several calls: wait while the transition form appears, close it once it is
// working, wait while it disappears, and only then step the level's own appearance. Without a
// transition form the last stage starts at once.
bool cGameLevel::AppearStep(float dt) {
    iShell* shell = cGameSide::Get().shell;
    cGameForm* effect = shell ? shell->GetTransitionForm() : nullptr;
    if (effect && effect->GetState() == kAppear)
        return false;
    if (effect && effect->GetState() == kWorking)
        effect->Close();
    if ((effect && effect->GetState() == kDisappear) || !cGameForm::AppearStep(dt))
        return false;
    OpenGoals();
    return true;
}

// Waits until the transition form, shown by OnStateChanged, has fully appeared, so the panel is
// closed behind it and not in view.
bool cGameLevel::DisappearStep(float dt) {
    iShell* shell = cGameSide::Get().shell;
    cGameForm* effect = shell ? shell->GetTransitionForm() : nullptr;
    if ((effect && effect->GetState() == kAppear) || !cGameForm::DisappearStep(dt))
        return false;
    if (iGamePanel* panel = cGameSide::Get().panel)
        panel->Close();
    if (effect)
        effect->Close();
    return true;
}

void cGameLevel::OnStateChanged(int state) {
    cGameForm::OnStateChanged(state);
    if (state == kAppear) {
        // The transition form covers the change: no appear animation.
        Motion().StopMotion("appear");
        Animator().PauseClip("appear");
    } else if (state == kDisappear) {
        iShell* shell = cGameSide::Get().shell;
        if (cGameForm* effect = shell ? shell->GetTransitionForm() : nullptr)
            effect->Show();
    } else if (state == kClosed) {
        MarkForDeletion();
    }
}

void cGameLevel::OpenGoals() {
    if (iGoalsPanel* goals = cGameSide::Get().goals)
        goals->OpenWithCallback(m_onGoalClosed);
}

// This is what releases RunOpeningDrop: before the goals are closed no building falls and the
// script gets no "on_game_started".
void cGameLevel::OnGoalClosed() {
    m_fallEnabled = true;
    CallScript("on_goal_closed");
}

void cGameLevel::OnMap() {
    // Recorded before the event fires, so that a listener can already ask GetFinished.
    g_finishedLevel = ObjectHandles::Get(this);
    FireEvent("on_level_stop");
}

// Drops the queued buildings one at a time, kFallInterval apart. When the queue is empty it waits
// for the level's own "fall" animation, then starts the game once.
void cGameLevel::RunOpeningDrop(float dt) {
    if (m_gameStarted || !m_fallEnabled)
        return;
    m_fallTimer -= dt;
    if (m_fallingBuildings.empty()) {
        if (Animator().IsPlayingClip("fall") || Motion().IsPlayingMotion("fall"))
            return;
        // The script runs while m_gameStarted is still false.
        CallScript("on_game_started");
        m_gameStarted = true;
        // If the script has left the panel frozen, the elapsed time is not reset here.
        if (iGamePanel* panel = cGameSide::Get().panel; !panel || !panel->IsFrozen())
            m_levelElapsed = 0.0f;
        return;
    }
    if (m_fallTimer >= 0.0f)
        return;
    // The interval is set afresh, not added: a timer at 0.02 with a dt of 0.05 reaches -0.03, and
    // that overshoot is dropped. A long frame therefore never releases two buildings.
    m_fallTimer = kFallInterval;
    const int32_t next = m_fallingBuildings.front();
    // Taken off the queue before the lookup, so a building deleted meanwhile uses up its turn but
    // cannot block those behind it.
    m_fallingBuildings.erase(m_fallingBuildings.begin());
    if (cGameObject* building = ObjectHandles::Find(next)) {
        building->Animator().PlayClip("fall");
        building->Motion().Play("fall");
    }
}

std::vector<cBuilding*> cGameLevel::GetFallingBuildings() const {
    std::vector<cBuilding*> live;
    for (int32_t id : m_fallingBuildings)
        if (auto* building = dynamic_cast<cBuilding*>(ObjectHandles::Find(id)))
            live.push_back(building);
    return live;
}

void cGameLevel::SetSound(const std::string& key, const std::string& resource) {
    m_sounds[key].SetByName(resource);
}

// A key without a loaded sound is silent rather than an error.
void cGameLevel::PlaySound(const std::string& key) {
    const cSoundHandle& sound = m_sounds[key];
    if (sound)
        cSoundPlayer::Instance()->PlayEffect(sound, false, 0.0f, 1.0f);
}

void cGameLevel::StopSound(const std::string& key) {
    const cSoundHandle& sound = m_sounds[key];
    if (sound)
        cSoundPlayer::Instance()->StopEffect(sound, 0.0f);
}

// True means that a script interface was there to call, not that the function exists or succeeded.
// The script receives the object's handle as a number, so it never holds a pointer.
bool cGameLevel::CallScript(const std::string& function, cGameObject* object) {
    cScriptInterface* script = GetScriptInterface();
    if (!script)
        return false;
    script->PushArg(static_cast<int>(ObjectHandles::Get(object)));
    script->Call(function);
    return true;
}

void cGameLevel::CallStartFunction(const char* function) {
    cScriptInterface* script = GetScriptInterface();
    if (!script)
        return;
    // The old value is put back instead of false, because the constructor calls this while
    // m_starting is already set. A failure is only ever added here, so a later success does not
    // hide it.
    const bool starting = m_starting;
    m_starting = true;
    if (!script->Call(function))
        m_startFailed = true;
    m_starting = starting;
}

bool cGameLevel::CallScript(const std::string& function) {
    cScriptInterface* script = GetScriptInterface();
    if (!script)
        return false;
    script->Call(function);
    return true;
}

void cGameLevel::AddBusyBuilding(cBuilding* building) { m_busyBuildings.push_back(ObjectHandles::Get(building)); }

// A building without a handle cannot be on the list. Removal takes out each matching entry, so one
// added twice is gone after one call.
void cGameLevel::RemoveBusyBuilding(cBuilding* building) {
    const int32_t id = ObjectHandles::Peek(building);
    if (id != 0)
        m_busyBuildings.remove(id);
}

// Returns a separate list with deleted buildings left out, which callers may walk while the busy
// list itself changes.
std::list<cBuilding*> cGameLevel::GetBusyBuildings() const {
    std::list<cBuilding*> live;
    for (int32_t id : m_busyBuildings)
        if (auto* building = dynamic_cast<cBuilding*>(ObjectHandles::Find(id)))
            live.push_back(building);
    return live;
}

// Takes the building off the grid and the busy list at once, but leaves the object alive until its
// deferred deletion. Callers such as cBuilding::FinishDemolition rely on that.
void cGameLevel::RemoveBuilding(cBuilding* building) {
    if (!building)
        return;
    m_grid.RemoveBuilding(building);
    RemoveBusyBuilding(building);
    if (cBuilding::GetSelected() == building)
        cBuilding::DeselectBuilding();
    building->SetVisible(false);
    building->MarkForDeletion();
}


// Without a panel, or with no kind being placed, there is no pad to match and the answer is
// kPadNone.
int cGameLevel::GetPlacementPadType() const {
    iGamePanel* panel = cGameSide::Get().panel;
    const BuildingKind* kind = panel ? panel->GetKindInPlacement() : nullptr;
    return kind ? kind->pad_type : kPadNone;
}

iGridBuilding* cGameLevel::CreateBuilding(const std::string& kind) {
    return cBuildingManager::Instance()->CreateBuilding(kind, this);
}

// Starts construction, while OnPlayerPlaced counts the building for awards. A grid building that
// is not a cBuilding is passed over in both.
void cGameLevel::OnPlayerPlacing(iGridBuilding* building) {
    if (auto* placed = dynamic_cast<cBuilding*>(building))
        placed->OnPlacedByPlayer();
}

void cGameLevel::OnPlayerPlaced(iGridBuilding* building) {
    if (auto* placed = dynamic_cast<cBuilding*>(building))
        placed->CountForAwards();
}

void cGameLevel::UpdateBusyBuildings() {
    // Walks the copy from GetBusyBuildings, so removing a building whose workers are in does not
    // disturb the loop.
    for (cBuilding* building : GetBusyBuildings())
        if (building->WaitForWorkers())
            RemoveBusyBuilding(building);
}

// Hands out the address of m_grid, which dies with the level; the destructor therefore calls
// Remove first. The constructor calls this after the grid's Init.
void cGameLevel::InstallWalkerGround() { cWalkerGround::Install(this, &m_grid, m_carDepots); }
