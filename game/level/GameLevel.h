#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneResource.h"
#include "engine/scene/GameForm.h"
#include "engine/sound/SoundResource.h"
#include "game/level/HumanWalker.h"
#include "game/level/LevelScript.h"
#include "game/level/MapGrid.h"
#include "game/progress/LocationDesc.h"
#include "game/progress/ProgressBlock.h"

class cBuilding;
class cGameProfile;
class cGameObject;
class cGameWindow;
class cLevelEvent;
class cRoadTile;
class cScriptArgs;
class cScriptInterface;
class cXmlNode;

// The form of one playing level: its scene, its map grid with buildings and
// roads, its timed events, its Lua script with the level's script
// functions, its named sounds and the opening drop of the player's
// buildings.
//
// Life: the shell builds it (name, location), attaches it under the camera,
// binds "on_level_stop" and shows it. Show starts the level and restarts
// it: the panel freezes, the script's "Initialize" reads the settings file,
// research bonuses apply. When the transition form has gone the goals
// window opens; closing it lets the owned buildings drop one by one, then
// "on_game_started" runs. "on_restart" of the in-game menu restarts,
// "on_map" fires "on_level_stop". A level is deleted only through
// MarkForDeletion (idempotent): by itself once closed, or by the next level
// when it finds this one closed.
//
// Pointers to the level are never kept past it: the buildings hold it as
// their scene parent, the busy list holds buildings by script handle, the
// current-level pointers (s_current, the panel's, the script functions')
// are cleared by the destructor.
//
// Threads: main thread only.
class cGameLevel : public cGameForm, public iGridHost {
public:
    // Seconds between two buildings of the opening drop.
    static constexpr float kFallInterval = 0.3f;
    // The workers' car pool never grows past this, whatever a file says.
    static constexpr int kMaxWorkers = 200;
    // At most this many car depots are kept (a restart adds none twice).
    static constexpr size_t kMaxCarDepots = 256;
    // "dop_1" adds this to the starting money at every restart.
    static constexpr int kResearchMoneyBonus = 5000;
    // Logged, with the level's name, when snow begins to fall on a level
    // that has snow and when one of its eagles takes off.
    static constexpr const char* kSnowLine = "Snow falls on ";
    static constexpr const char* kEagleLine = "An eagle glides over ";

    // The newest level, or null (none built, or it is gone).
    static cGameLevel* GetCurrent();
    // The level whose play has ended (completed, or left for the map), or null.
    static cGameLevel* GetFinished();

    // Builds the level's scene, grid and script (calls "OnLoading") for the
    // location. parent is normally null (the shell attaches the level); the
    // tests of the buildings use a stub level under the camera.
    cGameLevel(const std::string& name, const cLocationDesc& location, cGameObject* parent = nullptr);
    ~cGameLevel() override;

    // cGameForm
    void Show() override;  // Start
    void Close() override; // Stop
    void Update(float dt) override;
    bool AppearStep(float dt) override;
    bool DisappearStep(float dt) override;
    void OnStateChanged(int state) override;

    // Puts the level back to its starting state (grid, stock, script
    // "Initialize", timed events, research bonuses, opening drop).
    void Restart();
    // The in-game menu's restart: the catalogue and a fresh script state are
    // loaded again, then Restart, then the goals window opens.
    void OnRestart();
    // The in-game menu's "on_map": the level counts as finished and fires
    // "on_level_stop".
    void OnMap();
    void OpenGoals();
    void OnGoalClosed();

    // Reads the settings resource (load_xml): buildings, cells, roads, car
    // depots, timed events, the level's numbers. A missing resource still
    // clears the availability map and the timed events.
    void LoadSettings(const std::string& resource);
    // The same from a document's root element.
    void LoadSettings(const cXmlNode* root);

    // Gives every road tile the piece of its current tile index: a child
    // geometry with the model named by the field's "road_model" property
    // followed by the index (none while the field names none).
    void RefreshRoadPieces();

    // Plays the level's sound of that key once; a key without a sound
    // plays nothing (and is remembered as one).
    void PlaySound(const std::string& key);
    void StopSound(const std::string& key);
    // Sets what a key plays (the sound resource's name).
    void SetSound(const std::string& key, const std::string& resource);
    // Calls the level script's global function with the object's script
    // handle; false without a script.
    bool CallScript(const std::string& function, cGameObject* object);
    // Calls it with no argument; false without a script.
    bool CallScript(const std::string& function);

    // Buildings whose process waits for or uses workers, in order.
    void AddBusyBuilding(cBuilding* building);
    void RemoveBusyBuilding(cBuilding* building);
    // The live ones; buildings gone since are dropped.
    std::list<cBuilding*> GetBusyBuildings() const;
    // Takes the building off the grid and the busy list, deselects it and
    // deletes it at its parent's next update.
    void RemoveBuilding(cBuilding* building);
    // Once a frame: each busy building waits for its workers; those whose
    // bar started leave the list.
    void UpdateBusyBuildings();
    // The walkers and cars of this level move on its grid from its car
    // depots; called once the settings have laid them out.
    void InstallWalkerGround();

    // iGridHost: the level makes its buildings through the catalogue.
    int GetPlacementPadType() const override;
    iGridBuilding* CreateBuilding(const std::string& kind) override;
    iGridBuilding* CreateCustomBuilding(const std::string& name) override;
    void OnPlayerPlacing(iGridBuilding* building) override;
    void OnPlayerPlaced(iGridBuilding* building) override;

    // The level's script functions, registered with the game script
    // functions by the constructor; each takes the call's arguments.
    void ScriptLoadXml(cScriptArgs* args);
    void ScriptGetLocVar(cScriptArgs* args);
    void ScriptSetLocVar(cScriptArgs* args);
    void ScriptPlaySound(cScriptArgs* args);
    void ScriptStartAnimation(cScriptArgs* args);
    void ScriptSetSoundEffect(cScriptArgs* args);
    void ScriptStopLevel(cScriptArgs* args);
    void ScriptStartRandomAt(cScriptArgs* args);
    void ScriptSetFall(cScriptArgs* args);
    void ScriptAllowDemolish(cScriptArgs* args);
    void ScriptAllowDrown(cScriptArgs* args);
    void ScriptPlayTime(cScriptArgs* args);

    // One ambient sound of set_sound_effect.
    struct AmbientSound {
        cSoundHandle sound;
        bool music = false;
        float delay = 0.0f;
    };

    bool IsCompleted() const { return m_finished; }
    void SetCompleted(bool completed) { m_finished = completed; }
    // The script stopped with an error while the level was made or
    // (re)started: its chunk, "OnLoading" or "Initialize". Such a level has
    // lost its goals and cannot be won; the shell does not run it.
    bool HasStartFailed() const { return m_startFailed; }
    int GetLevelNumber() const { return m_levelNumber; }
    float GetElapsed() const { return m_levelElapsed; }
    void SetElapsed(float seconds) { m_levelElapsed = seconds; }
    const cLocationDesc& GetLocation() const { return m_location; }
    cMapGrid& GetGrid() { return m_grid; }
    const cMapGrid& GetGrid() const { return m_grid; }
    // The script's state, or null without a script.
    cScriptInterface* GetScriptInterface() const { return m_script.GetInterface(); }
    const std::vector<CellRect>& GetCarDepots() const { return m_carDepots; }
    // The settings file's timed events in firing order, and those of them
    // not fired since the last restart.
    const std::vector<std::unique_ptr<cLevelEvent>>& GetTimedEvents() const { return m_timedEvents; }
    const std::list<cLevelEvent*>& GetPendingEvents() const { return m_pendingEvents; }
    // Owned buildings still to drop, in dropping order.
    std::vector<cBuilding*> GetFallingBuildings() const;
    const std::vector<AmbientSound>& GetAmbientSounds() const { return m_ambientSounds; }
    std::string GetLocalVar(const std::string& name) const;
    size_t GetLocalVarCount() const { return m_localVars.size(); }
    bool IsFallEnabled() const { return m_fallEnabled; }
    bool IsGameStarted() const { return m_gameStarted; }
    bool IsDialogOpen() const { return m_dialogOpen; }
    bool IsDemolishAllowed() const { return m_demolishAllowed; }
    bool IsDrownAllowed() const { return m_drownAllowed; }
    float GetStartRandomAt() const { return m_startRandomAt; }
    float GetDrownProbability() const { return m_drownProbability; }
    float GetDrownCheck() const { return m_drownCheck; }
    float GetRepairCheck() const { return m_repairCheck; }
    float GetRefillCheck() const { return m_refillCheck; }
    float GetRandomEventCheck() const { return m_randomEventCheck; }
    float GetRepairTimeFactor() const { return m_repairTimeFactor; }
    float GetUpgradeTimeFactor() const { return m_upgradeTimeFactor; }
    float GetBuildTimeFactor() const { return m_buildTimeFactor; }
    int GetTouristLevel() const { return m_touristLevel; }
    bool HasInitialTourists() const { return m_initialTourists; }
    void ClearInitialTourists() { m_initialTourists = false; }
    // Which template children the scene gave; the frame steps that need
    // them skip themselves when they are missing.
    struct sTemplateParts {
        bool helicopterModel = false; // "helicopter/helicopter"
        bool touristFocus[4] = {};    // template's "tourist/focus"
        bool touristClickArea[4] = {};  // template's "tourist/click_area"
    };
    const sTemplateParts& GetTemplateParts() const { return m_parts; }
    cGameObject* GetTouristTemplate(int i) const { return i >= 0 && i < 4 ? m_touristTemplates[i] : nullptr; }
    cGameObject* GetHelicopter() const { return m_helicopter; }

    // Frame update and input
    static constexpr float kHelicopterSpeed = 400.0f;
    // Logged when a click on a tourist in the water sends the helicopter.
    static constexpr const char* kRescueLine = "The helicopter flies out to a tourist in the water";
    static constexpr float kTouristDepth = -1000.0f;
    static constexpr float kTimerPeriod = 1.0f;
    // Followed by the reward.
    static constexpr const char* kTouristRescuedLine = "Tourist rescued, reward ";
    enum eRescue { kRescueIdle = 0, kRescueFlyIn = 1, kRescueLanding = 2, kRescueLiftOff = 3, kRescueFlyAway = 4 };
    // Where the helicopter comes from, right of the screen.
    static cVector3 HelicopterEntry() { return cVector3(1200.0f, 384.0f, 0.0f); }
    // Where the ghost goes while the pointer is off the grid.
    static cVector3 GhostAway() { return cVector3(-1000.0f, -1000.0f, 1000.0f); }
    static int RescueReward(int variant);
    // The placement cursor of build mode; the click hooks of the level.
    void PreInput() override;
    bool OnInput() override;
    // A tourist falls into a random water cell (the drowning event).
    void DrownTourist();
    // The random events run: the level time beyond all three medal times,
    // or the elapsed time beyond start_random_at.
    bool IsRandomGateOpen() const;
    // The periodic checks, run while the random gate is open.
    void AddPeriodicEvent(std::unique_ptr<cLevelEvent> event);
    const std::vector<std::unique_ptr<cLevelEvent>>& GetPeriodicEvents() const { return m_periodicEvents; }
    int GetRescueState() const { return m_rescueState; }
    int GetTouristVariant() const { return m_touristVariant; }
    bool IsSinking() const { return m_sinking; }
    const CellRect& GetDrownRect() const { return m_drownRect; }
    int32_t GetPlacementCell() const { return m_placementCell; }
    bool IsPlacementAllowed() const { return m_placementAllowed; }
    float GetSnowTimer() const { return m_snowTimer; }
    float GetEagleTimer() const { return m_eagleTimer; }
    cGameObject* GetRewardText() const { return m_incomePopup; }
    // Events and completion
    // The five event kinds' checks, made anew by every Show: drowning,
    // refill, breakdown, then one sale by type per kind that asks for it.
    void CreatePeriodicEvents();
    // The frame's events: the level time advances by step (0 while frozen),
    // due timed events fire in time order, and while the random gate is open
    // the periodic checks gather step and the built-in drown check runs.
    void UpdateLevelEvents(float step);
    // level_complete: grades the time, records the cup, research points and
    // awards in the profile, freezes the level and shows the results.
    void LevelComplete();
    // The awards the results earn across the game's locations; each new one
    // is shown with then as the award window's close handler.
    void CheckCompletionAwards(cGameProfile& profile, const cDelegatePtr& then);
    void ShowResults();
    // The results window closed: the script hears "OnLevelComplete" (or
    // "OnPreLevelComplete" every fifth level), then "on_level_stop" fires.
    void OnResultsClosed();
    // Whether the newest completion opened the award window.
    static bool WasAwardShown();
    // The level whose play has ended becomes GetFinished()'s answer.
    static void SetFinishedLevel(cGameLevel* level);
    // A dialog of display_dlg: its window (by handle; 0 when the scene did
    // not exist), its level and the script function called when it closes.
    struct sLevelDialog {
        cGameLevel* level = nullptr;
        int32_t window = 0;
        std::string callback;
        bool open = false;
        void OnClose() { level->CloseDialog(this); }
    };
    // Opens the scene as a modal window under the level and freezes the
    // level until its "back/close" is clicked. A missing scene, or one
    // without that button, opens nothing and freezes nothing; its callback
    // still runs, once.
    sLevelDialog* ShowDialog(const std::string& scene, const std::string& callback);
    // Closes the dialog and calls its callback; a second close does nothing.
    // The level thaws when its last dialog has closed and stop_level holds
    // it no longer.
    void CloseDialog(sLevelDialog* dialog);
    int GetOpenDialogCount() const { return m_openDialogs; }
    void ScriptBuildingCount(cScriptArgs* args);
    void ScriptUpgrade(cScriptArgs* args);
    void ScriptSetBuildingParam(cScriptArgs* args);
    void ScriptLevelComplete(cScriptArgs* args);
    void ScriptBreakBuilding(cScriptArgs* args);
    void ScriptDisplayDlg(cScriptArgs* args);
    // Scripted buildings (LevelCustomFunctions.cpp)
    void ScriptBuildCustom(cScriptArgs* args);
    void ScriptCustomCommand(cScriptArgs* args);

private:
    void AddRoadCornerFills(cRoadTile& tile, cGameObject& piece, const std::string& model);
    void BuildScene();
    void CreateEffectChildren();
    void RegisterProperties();
    void RegisterScriptFunctions();
    void ApplyResearchBonuses();
    void PrepareOpeningDrop();
    void RunOpeningDrop(float dt);
    void ReadBuilding(const cXmlNode& element);
    void ReadCell(const cXmlNode& element);
    void ReadEvents(const cXmlNode& events);
    void AddCarDepot(const CellRect& depot);
    void ShowStockOnHud();
    void EnterBuildMode() { m_grid.SetBuildMode(true); }
    void LeaveBuildMode() { m_grid.SetBuildMode(false); }
    void PlayOnLevel(const std::string& name);
    // Runs one of the script's start functions ("OnLoading", "Initialize");
    // one that stops with an error fails the start.
    void CallStartFunction(const char* function);

    cLocationDesc m_location;
    cLevelScript m_script;
    std::map<std::string, std::string> m_localVars;
    std::vector<cResourcePtr<cSceneResource>> m_popupScenes;
    std::map<std::string, cSoundHandle> m_sounds;
    std::vector<AmbientSound> m_ambientSounds;
    std::vector<std::unique_ptr<cLevelEvent>> m_timedEvents;
    std::list<cLevelEvent*> m_pendingEvents;
    std::vector<CellRect> m_carDepots;
    std::vector<int32_t> m_fallingBuildings; // script handles
    std::list<int32_t> m_busyBuildings;      // script handles
    cMapGrid m_grid;
    cHolidayMakerSpawner m_holidayMakers;
    cDelegatePtr m_onGoalClosed;
    sTemplateParts m_parts;
    cGameObject* m_touristTemplates[4] = {};
    cGameObject* m_incomePopup = nullptr;
    cGameObject* m_helicopter = nullptr;
    int m_levelNumber = 0;
    int m_touristVariant = 0;
    int m_touristLevel = 1;
    int m_rescueState = 0;
    float m_levelElapsed = 0.0f;
    float m_fallTimer = 0.0f;
    float m_ambientTimer = -1.0f;
    float m_timerCountdown = -1.0f;
    float m_drownTimer = 0.0f;
    float m_drownProbability = 0.0f;
    float m_drownCheck = 10.0f;
    float m_repairCheck = 20.0f;
    float m_refillCheck = 10.0f;
    float m_randomEventCheck = 10.0f;
    float m_startRandomAt = -1.0f;
    float m_repairTimeFactor = 1.0f;
    float m_buildTimeFactor = 1.0f;
    float m_upgradeTimeFactor = 1.0f;
    bool m_finished = false;
    bool m_startFailed = false;
    // The script runs its start (chunk, "OnLoading", "Initialize").
    bool m_starting = false;
    bool m_dialogOpen = false;
    bool IsHeld() const;
    bool m_fallEnabled = false;
    bool m_gameStarted = false;
    bool m_demolishAllowed = false;
    bool m_drownAllowed = true;
    bool m_initialTourists = false;

    // Frame update and input
    void StartEffectClocks();
    void UpdateAmbientSound(float dt);
    void RunDrownCheck();
    void ShowTouristAt(cGameObject* tourist, int32_t cell);
    void UpdateRescue(float step);
    void FlyToTourist(float step);
    void FlyAway(float step);
    void UpdateRewardText();
    void CallOnTimer(float step);
    void UpdateSnow(float step);
    void UpdateEagles(float step);
    void UpdateChildren(float dt);
    bool IsInputRefused() const;
    void CheckSavedTouristAward();
    bool ClickTourist();
    void ClickGround();
    bool PointerCell(int32_t& column, int32_t& row) const;
    cGameObject* CurrentTourist() const;
    std::vector<std::unique_ptr<cLevelEvent>> m_periodicEvents;
    // Fires the timed events that are due, in order.
    void FirePendingEvents();
    // Empties the list; while the events are being walked the old ones
    // live on in m_retiredEvents until the walk is over.
    void RetireEvents(std::vector<std::unique_ptr<cLevelEvent>>& events);
    struct sEventWalk {
        explicit sEventWalk(int& depth) : depth(depth) { ++depth; }
        ~sEventWalk() { --depth; }
        sEventWalk(const sEventWalk&) = delete;
        sEventWalk& operator=(const sEventWalk&) = delete;
        int& depth;
    };
    std::vector<std::unique_ptr<cLevelEvent>> m_retiredEvents;
    int m_eventWalks = 0;
    CellRect m_drownRect{};
    int m_ambientCurrent = -1;
    int32_t m_placementCell = 0;
    float m_snowTimer = 0.0f;
    float m_snowChangeTimer = 0.0f;
    // Set while the level's own snow falls. Only then is the level's tree
    // asked whether "snow1" still plays: asking walks every object.
    bool m_snowFalling = false;
    float m_eagleTimer = 0.0f;
    bool m_sinking = false;
    bool m_placementAllowed = false;
    bool m_savedAwardChecked = true;
    // Events and completion
    void RegisterEventScriptFunctions();
    // A building of the grid by script handle; null when none has it.
    cBuilding* GridBuildingOf(int32_t handle) const;
    // The dialog's window from its scene; null (and logged) when the scene
    // does not exist or has no close button.
    cGameWindow* BuildDialogWindow(const std::string& scene);
    // Frozen while stop_level(true) holds or a dialog is open.
    void RefreshFreeze();
    std::vector<std::unique_ptr<sLevelDialog>> m_dialogs;
    int m_openDialogs = 0;
    bool m_scriptFrozen = false;
    // Scripted buildings
    void RegisterCustomBuildingFunctions();
};
