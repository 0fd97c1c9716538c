/*
 * Holds what is needed to make buildings by kind name and joins it in CreateBuilding: a factory
 * picks the class, and the kind's model scene gives the geometry. The constructor loads the start
 * models and bars, then reads the configuration and registers the factories. Models live in
 * m_models, which feeds both the new buildings and the hidden preview models under one shared
 * object. What a level allows is kept apart from the kind records, so it can be cleared without
 * losing them.
 */
#include "game/level/BuildingManager.h"

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "engine/resources/XmlResource.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/SceneManager.h"
#include "game/level/Building.h"
#include "game/level/GameSide.h"
#include "game/level/GroundPlot.h"
#include "game/level/HotelBuilding.h"
#include "game/level/IncomeBuilding.h"
#include "game/level/RatingBuilding.h"
#include "game/level/TouristWaitBuilding.h"

namespace {

// The kind models the catalogue tries at start; others come from levels.
const char* const kStartModels[] = {
    "hotel_button_0",   "hotel_button_1",   "hotel_button_2",   "hotel_button_3",   "hotel_button_4",
    "income_button_0",  "income_button_1",  "income_button_2",  "income_button_3",  "income_button_4",
    "income_button_5",  "raiting_button_0", "raiting_button_1", "raiting_button_2", "raiting_button_3",
    "raiting_button_4", "raiting_button_5", "ground_3_3",       "ground_4_4",       "ground_5_5",
    "ground_6_6",       "ground_9_5",       "ground_9_6"};

// Children of a preview model that would show more than the plain model.
const char* const kPreviewHidden[] = {"lux",    "builds", "parent", "info",    "not_owned", "sales",
                                      "cost",   "range_1", "range_2", "range_3", "light"};

// The scenes built under a building's "pb/sfx", each held only while built.
const char* const kEffectScenes[] = {"sale_sfx", "buy_house_sfx"};

constexpr const char* kGroundPrefix = "ground_";
constexpr const char* kGroundName = "ground";

// Without a shell nothing counts as researched, so the limits worked out by MakeAvailable come out
// as 0.
bool IsResearched(const std::string& requirement) {
    const iShell* shell = cGameSide::Get().shell;
    return shell && shell->IsResearched(requirement);
}

void HideChild(cGameObject* parent, const char* name) {
    if (cGameObject* child = parent->FindChild(name))
        child->SetVisible(false);
}

} // namespace

cBuildingManager::cBuildingManager() {
    m_groundFactory = &cGroundBuilding::Create;
    // No preview object has been made yet, so these calls just fill m_models; GetPreviewScene
    // attaches the loaded models later.
    for (const char* name : kStartModels)
        AddKindModel(name);
    for (int i = 0; i < kBarCount; ++i)
        m_bars[i].SetByName(kBarScenes[i]);
    LoadConfig();
    RegisterBuildingClasses();
}

// Names run from 0 to count - 1, so the hotels are "hotel_button_0" to "hotel_button_4". A family
// that grows needs its count raised here, or the extra kind finds no factory and CreateBuilding
// makes a plain cBuilding.
void cBuildingManager::RegisterBuildingClasses() {
    RegisterFactory(cTouristWaitBuilding::kKind, &cTouristWaitBuilding::Create);
    struct sFamily {
        const char* prefix;
        int count;
        BuildingFactory factory;
    };
    const sFamily families[] = {{"hotel_button_", 5, &cHotelBuilding::Create},
                                {"raiting_button_", 6, &cRatingBuilding::Create},
                                {"income_button_", 6, &cIncomeBuilding::Create}};
    for (const sFamily& family : families)
        for (int i = 0; i < family.count; ++i)
            RegisterFactory(family.prefix + std::to_string(i), family.factory);
}

cBuildingManager::~cBuildingManager() {
    for (cResourcePtr<cSceneResource>& bar : m_bars)
        bar.Reset();
    m_models.clear();
    m_factories.Clear();
}

const BuildingKind* cBuildingManager::FindKind(const std::string& name) const {
    auto it = m_config.kinds.find(name);
    return it == m_config.kinds.end() ? nullptr : &it->second;
}

// AddKindModel makes the map entry before it loads the scene, so a name can be present with
// nothing loaded. Callers must test the result, not the presence of the name.
cSceneResource* cBuildingManager::FindModel(const std::string& name) const {
    auto it = m_models.find(name);
    return it == m_models.end() ? nullptr : it->second.Get();
}

const float* cBuildingManager::FindCellTypeValue(const std::string& name) const {
    auto it = m_config.cellTypes.find(name);
    return it == m_config.cellTypes.end() ? nullptr : &it->second;
}

const ResearchRecord* cBuildingManager::FindResearch(const std::string& building) const {
    auto it = m_config.researches.find(building);
    return it == m_config.researches.end() ? nullptr : &it->second;
}

void cBuildingManager::LoadConfig() {
    cResourcePtr<cXmlResource> config(kConfigName);
    if (!config) {
        // Old availability is dropped even when the document is missing, while kind records read
        // earlier stay in m_config.
        m_available.clear();
        LOG_ERR("The building catalogue has no \"%s\": no building kinds", kConfigName);
        return;
    }
    LoadConfig(config->GetDocument().GetRoot());
}

void cBuildingManager::LoadConfig(const cXmlNode& root) {
    m_available.clear();
    ReadBuildingConfig(root, m_config);
}

// For "hotel_button_2#1" the base is "hotel_button_2". The walk goes from level 3 down and stops
// at the first researched one: with #2 researched and #3 not, the limit is 2, whether or not #1
// is. A name without "#" is its own base, because substr then takes the whole string.
void cBuildingManager::MakeAvailable(const std::string& name) {
    const std::string base = name.substr(0, name.find('#'));
    int limit = 0;
    for (int level = 3; level >= 1 && limit == 0; --level)
        if (IsResearched(base + "#" + std::to_string(level)))
            limit = level;
    m_upgradeLimits[base] = limit;
    m_available[base] = true;
    m_available[name] = true;
}

// Presence of the key is the answer; the stored value is true wherever it is written.
bool cBuildingManager::IsAvailable(const std::string& name) const { return m_available.count(name) != 0; }

int cBuildingManager::GetUpgradeLimit(const std::string& name) const {
    auto it = m_upgradeLimits.find(name);
    return it == m_upgradeLimits.end() ? 0 : it->second;
}

// The ground prefix is not looked at here, unlike in CreateBuilding: "ground_3_3" yields a
// building only if a factory was registered under that very name.
cBuilding* cBuildingManager::CreateFromFactory(const std::string& kind, cGameObject* owner) {
    BuildingFactory factory = m_factories.Find(kind);
    return factory ? factory(kind, owner) : nullptr;
}

cBuilding* cBuildingManager::CreateBuilding(const std::string& kind, cGameObject* owner) {
    // Compares just the first seven characters, so "ground_9_5" matches, while a plain "ground" is
    // too short and does not.
    const bool ground = kind.compare(0, std::char_traits<char>::length(kGroundPrefix), kGroundPrefix) == 0;
    BuildingFactory factory = ground ? m_groundFactory : m_factories.Find(kind);
    // Both arms produce a temporary string, and binding it to the const reference keeps it alive
    // to the end of the method.
    const std::string& objectName = ground ? std::string(kGroundName) : kind;
    cBuilding* building = factory ? factory(kind, owner) : nullptr;
    if (!building)
        building = new cBuilding(objectName, owner);

    cSceneResource* model = FindModel(kind);
    const cSceneNode* root = model ? model->GetRoot() : nullptr;
    if (!root) {
        // The building stands without geometry: its footprint is the kind's,
        // one cell when the kind gives none either.
        if (m_reportedWithoutModel.insert(kind).second)
            LOG_ERR("Building kind \"%s\" has no model: its buildings have no geometry", kind.c_str());
        // Set up as an empty model would leave it: its box is then its
        // footprint, which the worker cars drive to.
        building->OnCreated();
        // Both sides are replaced together, so a footprint of 3 by 0 also becomes 1 by 1.
        if (building->GetCellsWide() == 0 || building->GetCellsHigh() == 0)
            building->SetFootprintSize(1, 1);
        return building;
    }
    // The model comes first because AddEffectScenes looks for its "pb" child, and the animation
    // starts once the whole tree stands.
    building->BuildFromNode(root);
    AddEffectScenes(building);
    building->Motion().Play("working");
    building->Animator().PlayClip("working");
    return building;
}

void cBuildingManager::AddEffectScenes(cGameObject* building) {
    cGameObject* pb = building->FindChild("pb");
    if (!pb)
        return;
    // The name and place matter: cBuilding::CompleteSale looks for "pb/sfx/income/money" to write
    // the sum into. A model without "pb" gets no effects.
    cGameObject* sfx = new cGameObject("sfx", pb);
    for (const char* name : kEffectScenes) {
        cResourcePtr<cSceneResource> scene(name);
        if (scene && scene->GetRoot())
            sfx->BuildFromNode(scene->GetRoot());
    }
}

void cBuildingManager::AddKindModel(const std::string& name) {
    cResourcePtr<cSceneResource>& model = m_models[name];
    model.SetByName(name);
    cGameObject* preview = ObjectHandles::Find(m_preview);
    // The FindChild test keeps a second call for the same name from attaching a duplicate child.
    if (preview && model && !preview->FindChild(name))
        AttachPreviewModel(preview, name, model->GetRoot());
}

// The parent counts only when an object has to be made. If the scene has deleted the old preview,
// its handle finds nothing, and a new one is filled from the models loaded so far.
cGameObject* cBuildingManager::GetPreviewScene(cGameObject* parent) {
    if (cGameObject* preview = ObjectHandles::Find(m_preview))
        return preview;
    auto* preview = new cGameObject(kPreviewName, parent);
    cMatrix outOfView;
    outOfView.MakeTranslation(-1000.0f, -1000.0f, 1000.0f);
    preview->GetTransform().SetLocalMatrix(outOfView);
    m_preview = ObjectHandles::Get(preview);
    for (const auto& [name, model] : m_models)
        if (model)
            AttachPreviewModel(preview, name, model->GetRoot());
    return preview;
}

void cBuildingManager::AttachPreviewModel(cGameObject* preview, const std::string& name, const cSceneNode* root) {
    if (!root)
        return;
    // The model's root becomes the preview's child of the kind's name,
    // whatever the scene calls its root.
    auto* model = new cGameGeometry(name, preview);
    model->BuildFromNode(root);
    // The model and its extra children are hidden separately, so making the model visible later
    // does not by itself ask for the extras to show.
    model->SetVisible(false);
    for (const char* hidden : kPreviewHidden)
        HideChild(model, hidden);
}
