#pragma once
#include <map>
#include <set>
#include <string>

#include "engine/core/Singleton.h"
#include "engine/resources/Resource.h"
#include "engine/scene/SceneResource.h"
#include "game/level/BuildingConfig.h"
#include "game/level/FactoryTable.h"

class cBuilding;
class cGameObject;

// Makes the building object of a kind under its owner (the level); null
// lets the catalogue make a plain building.
using BuildingFactory = cBuilding* (*)(const std::string& kind, cGameObject* owner);

// The catalogue of building kinds: the records of building_config, the
// model scene of each kind, the factories that make buildings by kind name,
// the kinds the current level allows (with their upgrade limits), the
// cell-type bonuses, the research records and the six progress-bar scenes.
//
// Teardown: the game main makes the catalogue die before the scene manager,
// so buildings may outlive it. A building keeps what it needs of its kind
// and never reads the catalogue from its destructor.
//
// Threads: main thread only.
class cBuildingManager : public Singletone<cBuildingManager> {
public:
    static constexpr const char* kConfigName = "building_config";
    // The progress-bar scenes, in their order.
    enum eBar { kDemolishingBar, kBuildingBar, kUpgradingBar, kRepairingBar, kSellBar, kNoRoad, kBarCount };
    static constexpr const char* kBarScenes[kBarCount] = {"demolishing_bars", "building_bars", "upgrading_bars",
                                                         "repairing_bars", "sell_bars", "no_road"};
    static constexpr const char* kPreviewName = "buildings";

    const BuildingKind* FindKind(const std::string& name) const;
    // Null when the kind has no model scene loaded.
    cSceneResource* FindModel(const std::string& name) const;
    const float* FindCellTypeValue(const std::string& name) const;
    const ResearchRecord* FindResearch(const std::string& building) const;
    const sBuildingConfig& GetConfig() const { return m_config; }

    // Reads "building_config" (logged when missing) and clears the
    // availability map. Kind records are replaced by name, never removed.
    void LoadConfig();
    // The same from a document already at hand.
    void LoadConfig(const cXmlNode& root);

    // "name" or "name#N": the name and its base (up to the first "#") become
    // available, and the base's upgrade limit becomes the highest researched
    // level of base#1..base#3 (0 when none).
    void MakeAvailable(const std::string& name);
    bool IsAvailable(const std::string& name) const;
    void ClearAvailability() { m_available.clear(); }
    // 0..3; 0 for a name without a recorded limit.
    int GetUpgradeLimit(const std::string& name) const;

    // Factories by kind name; a name registered again means its newest factory.
    void RegisterFactory(const std::string& kind, BuildingFactory factory) { m_factories.Register(kind, factory); }
    // The factory of the ground plots ("ground_W_H"); without one they are
    // plain buildings named "ground".
    void SetGroundFactory(BuildingFactory factory) { m_groundFactory = factory; }
    // A new building of the kind under owner, built from the kind's model
    // and playing "working". A kind without a model is logged once and
    // gets a building without geometry whose footprint is the kind's.
    cBuilding* CreateBuilding(const std::string& kind, cGameObject* owner);
    // Only the kind's factory, no model: null when the kind has none.
    cBuilding* CreateFromFactory(const std::string& kind, cGameObject* owner);

    // Loads the scene of that name as the kind's model; when the preview
    // object exists and lacks it, attaches it there.
    void AddKindModel(const std::string& name);
    // The "buildings" object under parent (made once, out of view) holding
    // one hidden child per kind model.
    cGameObject* GetPreviewScene(cGameObject* parent);

    cSceneResource* GetBar(eBar bar) const { return m_bars[bar].Get(); }

private:
    friend class Singletone<cBuildingManager>;
    cBuildingManager();
    ~cBuildingManager() override;

    void RegisterBuildingClasses();
    void AttachPreviewModel(cGameObject* preview, const std::string& name, const cSceneNode* root);
    static void AddEffectScenes(cGameObject* building);

    FactoryTable<BuildingFactory> m_factories;
    BuildingFactory m_groundFactory = nullptr;
    sBuildingConfig m_config;
    std::map<std::string, bool> m_available;
    std::map<std::string, int> m_upgradeLimits;
    std::map<std::string, cResourcePtr<cSceneResource>> m_models;
    // The preview object's handle: the scene owns the object and may delete it.
    int m_preview = 0;
    cResourcePtr<cSceneResource> m_bars[kBarCount];
    // Kinds whose missing model was logged already.
    std::set<std::string> m_reportedWithoutModel;
};
