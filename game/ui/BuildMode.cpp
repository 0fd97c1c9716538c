/*
 * Keeps the state between picking a building or tool on the panel and using it on the map. Start
 * presses the button, then brings a preview out as the ghost, toggles demolition or just stores
 * the tool; Stop and Reset both go back to no tool, and only Stop fires an event. Ghost and
 * preview root are held as handles and looked up at each use, and a lookup that finds nothing is
 * skipped. Owner and pressed button are plain pointers, so they must stay alive while they are
 * set.
 */
#include "game/ui/BuildMode.h"

#include "engine/math/Matrix.h"
#include "engine/scene/CursorManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectHandles.h"
#include "game/level/BuildingManager.h"

namespace {

void SetCursorNamed(const char* name) {
    if (cCursorManager* cursors = cCursorManager::InstanceIfCreated())
        cursors->SetCursorName(name);
}

void ShowPush(cGameObject* button, bool shown) {
    if (cGameObject* push = button->FindChild("push"))
        push->SetVisible(shown);
}

// Collects the boxes of the object and its visible descendants relative to origin: a part from x
// 110 to 150 with the origin at 100 adds 10 to 50. A hidden child drops out with everything below
// it, and empty boxes add no points.
void AddShownBoxes(cGameObject* object, const cVector3& origin, cBoundBox& box) {
    const cBoundBox& world = object->GetTransform().GetWorldBox();
    if (!world.IsEmpty()) {
        box.AddPoint(world.min - origin);
        box.AddPoint(world.max - origin);
    }
    for (cGameObject* child : object->GetChildren())
        if (child->IsVisible())
            AddShownBoxes(child, origin, box);
}

// What the ghost covers, relative to its origin: a kind's model is a group
// of parts, so its own box alone is usually empty.
cBoundBox GhostBox(cGameObject* ghost) {
    // The update comes first so that the boxes and the origin read below describe the same
    // placement.
    ghost->UpdateHierarchy(true, false);
    cBoundBox box;
    AddShownBoxes(ghost, ghost->GetTransform().GetWorldMatrix().GetTranslation(), box);
    return box;
}

void SetColour(cGameObject* object, const float (&colour)[4]) {
    object->GetTransform().SetColour(colour[0], colour[1], colour[2], colour[3]);
}

} // namespace

void cBuildMode::Init(cGameObject* owner, cGameObject* previews) {
    m_owner = owner;
    m_previews = previews ? ObjectHandles::Get(previews) : 0;
}

cGameObject* cBuildMode::GetGhost() const {
    return ObjectHandles::Find(m_ghost);
}

void cBuildMode::SetPressedButton(cGameObject* button) {
    if (button == m_pressed)
        return;
    // The old button is released before the new one is pressed. It is dereferenced here, so
    // whoever destroys a pressed button has to release it first.
    if (m_pressed) {
        ShowPush(m_pressed, false);
        m_pressed->SetEnabled(true);
    }
    m_pressed = button;
    if (m_pressed) {
        ShowPush(m_pressed, true);
        m_pressed->SetEnabled(false);
    }
}

cGameObject* cBuildMode::FindPreview(const std::string& kindName) const {
    cGameObject* previews = ObjectHandles::Find(m_previews);
    // An empty name, which Start passes when there is no button, never reaches the search.
    return previews && !kindName.empty() ? previews->FindChild(kindName) : nullptr;
}

void cBuildMode::ParkGhost() {
    cGameObject* ghost = GetGhost();
    // Cleared before the test, so a ghost that no longer exists is forgotten as well.
    m_ghost = 0;
    if (!ghost)
        return;
    ghost->SetVisible(false);
    // With kParkedAt at -1000 this is (-1000, -1000, 1000); the sign of the depth is turned.
    ghost->GetTransform().SetLocalMatrix(MatrixTranslation(kParkedAt, kParkedAt, -kParkedAt));
}

void cBuildMode::Start(cGameObject* button, eBuildTool tool) {
    // Has to come before StartPlacing, which releases the button again when there is no preview;
    // the other way round it would stay pressed with nothing to place.
    SetPressedButton(button);
    if (tool == eBuildTool::kPlaceBuilding)
        StartPlacing(button ? button->GetName() : std::string());
    else if (tool == eBuildTool::kDemolish)
        ToggleDemolish();
    else
        m_tool = tool;
}

void cBuildMode::StartPlacing(const std::string& kindName) {
    SetCursorNamed("cursor");
    // A ghost still out from an earlier button would stay on the map.
    ParkGhost();
    cGameObject* preview = FindPreview(kindName);
    m_tool = eBuildTool::kPlaceBuilding;
    if (!preview) {
        // Nothing to place: no kind the level could build, no button that
        // looks as if it would.
        m_kind = nullptr;
        m_ghostBox = cBoundBox();
        SetPressedButton(nullptr);
        return;
    }
    preview->LoadMaterials();
    m_ghost = ObjectHandles::Get(preview);
    preview->SetVisible(true);
    SetColour(preview, kGhostColour);
    // Hidden before the box is measured, because AddShownBoxes would otherwise count it as part of
    // the building.
    if (cGameObject* quantity = preview->FindChild("quantity"))
        quantity->SetVisible(false);
    m_ghostBox = GhostBox(preview);
    m_kind = cBuildingManager::Instance()->FindKind(kindName);
    // Fired last, when tool, ghost, box and kind are already set for whoever reads them. The path
    // without a preview fires nothing.
    if (m_owner)
        m_owner->FireEvent("on_build");
}

// Choosing demolition a second time leaves it, with the cursor put back and the cancel event
// fired.
void cBuildMode::ToggleDemolish() {
    if (m_tool == eBuildTool::kDemolish) {
        SetCursorNamed("cursor");
        if (m_owner)
            m_owner->FireEvent("on_cancel_build");
        m_tool = eBuildTool::kNone;
        return;
    }
    // A building's ghost from placing before has no business on the map now.
    ParkGhost();
    SetCursorNamed("demolish");
    if (m_owner)
        m_owner->FireEvent("on_build");
    m_tool = eBuildTool::kDemolish;
}

void cBuildMode::Stop() {
    // Keeps a repeated call from firing "on_cancel_build" twice.
    if (m_tool == eBuildTool::kNone)
        return;
    SetCursorNamed("cursor");
    m_tool = eBuildTool::kNone;
    ParkGhost();
    if (m_owner)
        m_owner->FireEvent("on_cancel_build");
    SetPressedButton(nullptr);
}

// Unlike Stop it runs without a tool too, clears the kind and the ghost box, and leaves the cursor
// alone.
void cBuildMode::Reset() {
    m_tool = eBuildTool::kNone;
    m_kind = nullptr;
    m_ghostBox = cBoundBox();
    ParkGhost();
    SetPressedButton(nullptr);
}

void cBuildMode::UpdateGhost(const cVector3& point) {
    cGameObject* ghost = GetGhost();
    if (!ghost)
        return;
    const cVector3 centre = m_ghostBox.IsEmpty() ? cVector3(0, 0, 0) : m_ghostBox.Center();
    ghost->GetTransform().SetWorldMatrix(MatrixTranslation(point.x + centre.x, point.y + centre.y, kGhostDepth));
}

void cBuildMode::ShowPlacement(bool allowed) {
    // The tint stays until the next call or until StartPlacing sets kGhostColour again. Without a
    // ghost, as while demolishing, nothing happens.
    if (cGameObject* ghost = GetGhost())
        SetColour(ghost, allowed ? kAllowedColour : kRefusedColour);
}
