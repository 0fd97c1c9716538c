// The "no road" sign: a building the player owns that no road joins to a
// depot of the workers' cars waits for them in vain and takes no guests
// (and the player cannot lay roads), so it says why over itself.
#include "engine/math/Matrix.h"
#include "engine/scene/ObjectHandles.h"
#include "game/level/Building.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/WalkerGround.h"

namespace {

constexpr const char* kSignName = "no_road";
constexpr const char* kSignPulse = "build";
// In front of the building's own models and its process bar.
constexpr float kSignLift = 30.0f;

bool NeedsRoad(const cBuilding& building) {
    return building.IsOwnedByPlayer() && building.GetKindName() != "hq" &&
           building.GetState() != cBuilding::kBeingDemolished;
}

} // namespace

bool cBuilding::IsNoRoadSignShown() const {
    const cGameObject* sign = ObjectHandles::Find(m_noRoadSign);
    return sign && sign->IsVisible();
}

void cBuilding::SetNoRoad(eNoRoad reason, bool holds) {
    m_noRoadReasons = holds ? (m_noRoadReasons | reason) : (m_noRoadReasons & ~reason);
    ShowNoRoadSign(m_noRoadReasons != 0);
}

void cBuilding::ShowNoRoadSign(bool show) {
    cGameObject* sign = ObjectHandles::Find(m_noRoadSign);
    if (!show || sign) {
        if (sign && sign->IsVisible() != show)
            sign->SetVisible(show);
        return;
    }
    // Without the catalogue's scene the sign stands empty: what it tells
    // stays known to the building and its callers all the same.
    const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
    const cSceneResource* scene = catalogue ? catalogue->GetBar(cBuildingManager::kNoRoad) : nullptr;
    sign = new cGameObject(kSignName, this);
    if (scene && scene->GetRoot())
        sign->BuildFromNode(scene->GetRoot());
    sign->GetTransform().SetLocalMatrix(MatrixTranslation(0.0f, 0.0f, -kSignLift));
    sign->LoadMaterials();
    // The sign's own part pulses.
    for (cGameObject* part : sign->GetChildren())
        part->Motion().Play(kSignPulse);
    m_noRoadSign = ObjectHandles::Get(sign);
}

void cGameLevel::RefreshRoadSigns() {
    const cWalkerGround* ground = cWalkerGround::For(this);
    for (size_t i = 0; i < m_grid.GetBuildingCount(); ++i) {
        auto* building = dynamic_cast<cBuilding*>(m_grid.GetBuilding(i));
        if (!building)
            continue;
        const bool cutOff = NeedsRoad(*building) && ground && ground->IsCutOff(m_grid.GetFootprint(i));
        building->SetNoRoad(cBuilding::kNoRoadForCars, cutOff);
    }
}
