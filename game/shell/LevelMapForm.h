#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Resource.h"
#include "engine/scene/GameForm.h"
#include "engine/script/ScriptResource.h"
#include "engine/sound/SoundResource.h"
#include "game/progress/LocationDesc.h"

class cHintManager;
class cSceneLoadAhead;
class cLevelMapEffect;
class cScriptArgs;

// The levels map: the locations with their cups, the routes between the
// islands with their buy buttons, the bonus objects; it decides from the
// player's progress which locations show, which are open and which can be
// played, keeps the profile's totals of income and tourists, and starts a
// level with a zoom into it.
//
// The scene "map" holds, under "zoom_parent/zoom_parent_scale": the location
// buttons "location1", "location2", ... (type "level_button"), the routes
// "route_1", ..., "shadow" (a disabled-looking copy of every location under
// the same names) and "bonus" (the bonus objects); and as direct children the
// routes' buy buttons "buy_route_N". The map's motions and clips "start" and
// "zoom_<island>" play on show and on entering a level.
//
// Every location's description is read at construction (cLocationDesc); a
// name the map did not read gets an entry with every number 0 and no
// required level or quest. Requirement and income figures are taken in the
// range 0..10,000,000 and the totals never wrap.
//
// Events: "on_level_run" (with the location button, once the map has closed
// after the zoom), "on_buy_route" (with the route), "on_click_disabled_level"
// (with the shadow copy clicked), "on_run" (with the map, on every show).
// Script functions: run_level(name), apply_bonus(name), remove_bonus(name).
//
// Main thread only.
class cLevelMapForm : public cGameForm {
public:
    static constexpr const char* kFormName = "map";
    static constexpr const char* kSceneName = "map";
    static constexpr const char* kZoomParent = "zoom_parent/zoom_parent_scale";
    static constexpr const char* kLevelRunEvent = "on_level_run";
    static constexpr const char* kBuyRouteEvent = "on_buy_route";
    static constexpr const char* kDisabledLevelEvent = "on_click_disabled_level";
    static constexpr const char* kRunEvent = "on_run";
    static constexpr const char* kZoomSound = "level_start";
    // Requirement and income figures of a location are read within this range.
    static constexpr int32_t kMaxFigure = 10000000;
    // The locations show in groups of this many.
    static constexpr int kGroupSize = 5;

    cLevelMapForm(const std::string& name, cGameObject* parent);
    ~cLevelMapForm() override;

    // The forms the map works with (either may be null): the global panel,
    // closed when a location is chosen and shown once the map has appeared;
    // the transition form, shown while the map leaves and waited for.
    void SetGlobalPanel(cGameForm* panel) { m_globalPanel = panel; }
    void SetEffectForm(cGameForm* effect) { m_effectForm = effect; }
    // More bonus objects: the children of holder (the global panel's "line/bonus").
    void AddBonusObjects(cGameObject* holder);

    void Refresh();
    // Reads the location's description into the table; false when the
    // location has no XML resource (the entry keeps 0 money and points).
    bool LoadLocation(const std::string& name);
    bool IsLocationPlayable(const cLocationDesc& location) const;
    // The required level has a cup and the required route is bought.
    bool IsLocationOpen(const cLocationDesc& location) const;
    // The first five locations, and five more for each group of five with
    // a cup on one of its locations.
    void ShowLocationButtons();

    void OnLocationClick(cGameObject* button);
    // Chooses the location for play (unless a quest takes it): the global
    // panel closes, the map stops taking clicks and zooms in at its next updates.
    void StartLocation(const std::string& name);
    // A script's run_level from the map, carried out by the shell: the zoom
    // into the location as for the player's click (no quest is asked), only
    // while the map works; whether the location is open is the script's
    // business. False when it does not start.
    bool ZoomInto(const std::string& name);
    // The global panel's start: the next location when it can be played,
    // else its shadow copy is reported as a disabled click.
    void OnStartClick(cGameObject* sender);
    void OnBuyRouteClick(cGameObject* button);
    void OnFakeFinalClick(cGameObject* sender);
    // Fires "on_level_run" for a location of the map; false for another name.
    bool RunLevel(const std::string& name);
    void ApplyBonus(const std::string& name);
    void RemoveBonus(const std::string& name);

    // The table's entry, made as the default entry when missing.
    cLocationDesc& GetLocation(const std::string& name);
    const cLocationDesc* FindLocation(const std::string& name) const;
    const std::map<std::string, cLocationDesc>& GetLocations() const { return m_table; }
    cGameObject* FindLocationButton(const std::string& name) const;
    cGameObject* FindRoute(const std::string& name) const;
    cGameObject* FindShadow(const std::string& name) const;
    const std::vector<cGameObject*>& GetLocationButtons() const { return m_locations; }
    const std::string& GetPendingLocation() const { return m_pendingLocation; }
    const std::string& GetZoomAnimation() const { return m_zoom; }
    cHintManager* GetHintManager() const { return m_hints; }

    void Show() override;
    void Close() override;
    void Update(float dt) override;
    bool OnInput() override;
    bool AppearStep(float dt) override;
    bool DisappearStep(float dt) override;
    void OnStateChanged(int state) override;

    // Levels-map objects: the unlock effect and the panel it waits for.
    cLevelMapEffect* GetEffect() const { return m_effect; }
    cGameForm* GetGlobalPanel() const { return m_globalPanel; }

private:
    void Build(const cSceneNode* root);
    void AddLocationButton(cGameObject* button, const cSceneNode* cup, const cSceneNode* sfx);
    void RefreshBonuses();
    void RefreshLocation(const std::string& name, const cLocationDesc& location);
    void RefreshRoutes();
    void ReportDisabledClick();
    void BeginZoom(const std::string& name);
    void DropLevelAhead();
    void FireWith(const char* event, cGameObject* object);
    void CallMainScript(const char* function);
    void RegisterScriptFunctions(bool on);
    void ScriptRunLevel(cScriptArgs* args);
    void ScriptApplyBonus(cScriptArgs* args);
    void ScriptRemoveBonus(cScriptArgs* args);
    bool IsEffectAppearing() const;
    // Each time the map starts working: the awards for the results of all
    // the locations, announced in the award window.
    void CheckAwards();

    cGameObject* m_zoomParent = nullptr;
    cGameObject* m_shadow = nullptr;
    std::vector<cGameObject*> m_bonuses;
    std::vector<cGameObject*> m_locations;
    std::vector<cGameObject*> m_routes;
    std::map<std::string, cLocationDesc> m_table;
    cHintManager* m_hints = nullptr;
    cResourcePtr<cScriptResource> m_mainScript;
    cSoundHandle m_zoomSound;
    std::string m_pendingLocation;
    // The pending location's scene and textures, loaded while the map zooms in on it.
    std::unique_ptr<cSceneLoadAhead> m_levelAhead;
    std::string m_zoom;
    bool m_zoomStart = false;
    bool m_awardCheck = false;
    cGameForm* m_globalPanel = nullptr;
    cGameForm* m_effectForm = nullptr;
    // Levels-map objects.
    cLevelMapEffect* m_effect = nullptr;
};
