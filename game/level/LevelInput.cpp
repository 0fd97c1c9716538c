#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/InputManager.h"
#include "engine/scene/PointerInput.h"
#include "engine/scene/SceneManager.h"
#include "framework/cheats/CheatManager.h"
#include "game/level/Building.h"
#include "game/level/BuildingKind.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/level/MapObject.h"
#include "game/level/QuestControl.h"
#include "game/progress/GameProfile.h"
#include "platform/window/InputKeys.h"

// The player's mouse on the level: the placement cursor of build mode,
// placing, roads, demolition, the click that calls the rescue helicopter,
// the saved-tourist award and the testers' key that marks the goals done.

namespace {

eBuildTool BuildTool() {
    const iGamePanel* panel = cGameSide::Get().panel;
    return panel ? panel->GetBuildTool() : eBuildTool::kNone;
}

bool GoalsKeyPressed() {
    const cCheatManager* cheats = cCheatManager::InstanceIfCreated();
    const cInputManager* input = cInputManager::InstanceIfCreated();
    return cheats && cheats->IsEnabled() && input && input->Keyboard().IsPressed(kKeyF8);
}

// Escape puts the chosen building, road or demolition tool away.
bool CancelKeyPressed() {
    const cInputManager* input = cInputManager::InstanceIfCreated();
    return input && input->Keyboard().IsPressed(kKeyEscape);
}

// The panel's band along the bottom of the screen covers the map: a pointer
// there is on the panel, and the ghost must not follow it over the panel.
bool PointerOverPanelBand() {
    const iGamePanel* panel = cGameSide::Get().panel;
    const cSceneManager* scene = cSceneManager::Existing();
    if (!panel || !scene)
        return false;
    // The screen is y up, as the band's top.
    const float top = panel->GetAreaTop();
    return top >= 0.0f && scene->GetPickRay().origin.y < top;
}

// A click on the building page belongs to the page.
bool PointerOnInfoPage() {
    iGamePanel* panel = cGameSide::Get().panel;
    const iBuildingInfoPage* page = panel ? panel->GetInfoPage() : nullptr;
    return page && page->IsUnderPointer();
}

} // namespace

bool cGameLevel::PointerCell(int32_t& column, int32_t& row) const {
    const cSceneManager* scene = cSceneManager::Existing();
    if (!scene || m_grid.IsEmpty())
        return false;
    // Where the pick ray meets the ground's plane (a ray along the plane
    // keeps its origin).
    const cRay& ray = scene->GetPickRay();
    cVector3 point = ray.origin;
    const float ground = m_grid.GetWorldBox().Center().z;
    if (std::fabs(ray.direction.z) > 1e-6f)
        point = ray.PointAt((ground - ray.origin.z) / ray.direction.z);
    return m_grid.WorldToCell(point.x, point.y, column, row);
}

void cGameLevel::PreInput() {
    cGameForm::PreInput();
    m_placementAllowed = false;
    m_placementCell = 0;
    const cGameSide& side = cGameSide::Get();
    if (BuildTool() != eBuildTool::kPlaceBuilding)
        return;
    int32_t column = 0, row = 0;
    if (PointerOverPanelBand() || !PointerCell(column, row)) {
        if (side.buildMode)
            side.buildMode->UpdateGhost(GhostAway());
        return;
    }
    m_grid.SetBuildMode(true);
    // The kind's size; a kind without one (or none) takes the ghost's.
    const BuildingKind* kind = side.panel->GetKindInPlacement();
    int w = kind ? kind->width : 0, h = kind ? kind->height : 0;
    if (w <= 0 || h <= 0) {
        cBoundBox ghost = side.panel->GetGhostBox();
        cMapObject::SnapToCells(ghost, w, h);
    }
    const int32_t x0 = column - w / 2, y0 = row - h / 2;
    const CellRect footprint{x0, y0, x0 + w, y0 + h};
    m_placementAllowed = m_grid.CanPlace(footprint, kind ? kind->pad_type : BuildingKind::kPadNone) && w > 0 && h > 0;
    m_placementCell = x0 + m_grid.GetWidth() * y0;
    const cVector3 first = m_grid.CellToWorld(x0, y0), last = m_grid.CellToWorld(x0 + w - 1, y0 + h - 1);
    if (side.buildMode) {
        side.buildMode->UpdateGhost((first + last) * 0.5f);
        side.buildMode->ShowPlacement(m_placementAllowed);
    }
}

bool cGameLevel::IsInputRefused() const {
    const iShell* shell = cGameSide::Get().shell;
    return !questcontrol::IsControlAllowed() || questcontrol::IsWaitingForClick() ||
           (shell && shell->IsDialogRunning()) || !m_gameStarted || cSceneManager::IsClickTaken();
}

bool cGameLevel::OnInput() {
    if (IsInputRefused())
        return true;
    if (GoalsKeyPressed()) {
        if (iGoalsPanel* goals = cGameSide::Get().goals)
            goals->SetForcedDone(true);
        return false;
    }
    CheckSavedTouristAward();
    if (BuildTool() != eBuildTool::kNone && CancelKeyPressed()) {
        if (iBuildMode* buildMode = cGameSide::Get().buildMode)
            buildMode->Stop();
        return false;
    }
    if (pointer::LeftPressed()) {
        if (ClickTourist())
            return false;
        if (!PointerOnInfoPage())
            ClickGround();
    }
    int32_t column = 0, row = 0;
    if (pointer::LeftDown() && BuildTool() == eBuildTool::kLayRoad && PointerCell(column, row)) {
        const size_t roads = m_grid.GetRoadTiles().size();
        m_grid.PlaceRoad(column + m_grid.GetWidth() * row);
        // A laid road needs its piece, and its neighbours' pieces their new shape.
        if (m_grid.GetRoadTiles().size() != roads)
            RefreshRoadPieces();
    }
    return cGameForm::OnInput();
}

void cGameLevel::CheckSavedTouristAward() {
    if (m_rescueState != kRescueFlyAway || m_savedAwardChecked)
        return;
    m_savedAwardChecked = true;
    const cGameSide& side = cGameSide::Get();
    const int32_t award = side.profile ? side.profile->AddSavedTourist() : 0;
    if (award != 0 && side.awards)
        side.awards->ShowAward(award);
}

bool cGameLevel::ClickTourist() {
    cGameObject* tourist = CurrentTourist();
    if (!tourist || !tourist->IsVisible() || m_rescueState != kRescueIdle)
        return false;
    cGameObject* area = tourist->FindByPath("tourist/click_area");
    if (!area)
        return false;
    area->LoadMaterials();
    if (!pointer::HitsOwnModel(*area))
        return false;
    tourist->Animator().PauseClip("build");
    tourist->Motion().StopMotion("build");
    cGameObject* figure = tourist->FindChild("tourist");
    figure->SetVisible(false);
    if (cGameObject* rescue = tourist->FindChild("rescue"))
        rescue->SetVisible(true);
    // The helicopter waits right of the screen, at the first pose of "safe".
    const cGameObject* focus = figure->FindChild("focus");
    cMatrix start = (focus ? focus : figure)->GetTransform().GetWorldMatrix();
    const cVector3 entry = HelicopterEntry();
    start.m41 = entry.x;
    start.m42 = entry.y;
    start.m43 = entry.z;
    m_helicopter->GetTransform().SetWorldMatrix(start);
    m_helicopter->SetVisible(true);
    m_helicopter->Motion().Play("safe");
    m_helicopter->Motion().StopMotion("safe");
    m_helicopter->Animator().PlayClip("safe");
    m_helicopter->Animator().PauseClip("safe");
    m_rescueState = kRescueFlyIn;
    LOG_MSG("%s\n", kRescueLine);
    PlaySound("helicopter");
    PlaySound("save_tourist");
    m_savedAwardChecked = false;
    return true;
}

void cGameLevel::ClickGround() {
    const cGameSide& side = cGameSide::Get();
    if (BuildTool() == eBuildTool::kDemolish) {
        int32_t column = 0, row = 0;
        if (PointerCell(column, row))
            m_grid.DemolishAt(column + m_grid.GetWidth() * row);
        return;
    }
    cBuilding::DeselectBuilding();
    // Without a kind there is nothing to place, whatever the cursor said.
    const BuildingKind* kind = side.panel ? side.panel->GetKindInPlacement() : nullptr;
    if (!m_placementAllowed || !kind)
        return;
    PlaySound("place_building");
    m_grid.PlaceBuilding(m_placementCell, kind->name, false);
    if (side.buildMode)
        side.buildMode->Stop();
    // The panel's "start" button hides itself with the flag.
    side.panel->SetFrozen(false);
}
