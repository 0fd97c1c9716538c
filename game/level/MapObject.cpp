#include "game/level/MapObject.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Matrix.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/SceneResource.h"
#include "game/level/BuildingKind.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameSide.h"

namespace {

float g_cellWidth = 0.0f;
float g_cellHeight = 0.0f;

constexpr const char* kBarName = "progress";
constexpr const char* kBarClock = "build";
// The bar floats this far in front of its building.
constexpr float kBarLift = 20.0f;
// Footprints shrink by this much a side before overlapping.
constexpr float kOverlapInset = 2.0f;

bool UsableCellSize() {
    return std::isfinite(g_cellWidth) && std::isfinite(g_cellHeight) && g_cellWidth > 0.0f && g_cellHeight > 0.0f;
}

// Where the origin lies across an extent, as a share of it; 0 for an empty
// extent (a model without geometry), which would otherwise divide by zero.
float OriginShare(float low, float high) {
    const float extent = high - low;
    return extent > 0.0f && std::isfinite(extent) ? -low / extent : 0.0f;
}

// Whole cells across an extent; 0 when nothing fits a cell.
int CellsAcross(float extent, float cell) {
    if (!(extent > 0.0f) || !std::isfinite(extent))
        return 0;
    const double cells = std::ceil(static_cast<double>(extent) / cell);
    return cells > 1024.0 ? 1024 : static_cast<int>(cells);
}

cBoundBox MovedAndShrunk(const cBoundBox& box, const cVector3& by) {
    const cVector3 inset(kOverlapInset, kOverlapInset, 0.0f);
    return cBoundBox(box.min + by + inset, box.max + by - inset);
}

// The bounds of what the object shows, in its own space: its model's box,
// or (a scene's root carries no model) the boxes of its visible
// descendants moved into its space.
void AddShownBounds(const cGameObject* object, const cMatrix& toRoot, cBoundBox& out) {
    cBoundBox own = object->GetTransform().GetLocalBox();
    if (!own.IsEmpty()) {
        own.Transform(toRoot);
        out.AddBox(own);
    }
    for (const cGameObject* child : object->GetChildren())
        if (child->IsVisible())
            AddShownBounds(child, child->GetTransform().GetLocalMatrix() * toRoot, out);
}

// Room left free at each side of a footprint, so that the bars of two
// buildings side by side never meet.
constexpr float kBarMargin = 4.0f;

// The x range the bar's pieces cover, relative to the bar's origin.
void BarExtent(const cGameObject* node, float offsetX, float& minX, float& maxX) {
    for (const cGameObject* child : node->GetChildren()) {
        const float x = offsetX + child->GetTransform().GetLocalMatrix().GetTranslation().x;
        const cBoundBox& box = child->GetTransform().GetLocalBox();
        if (!box.IsEmpty()) {
            minX = std::min(minX, x + box.min.x);
            maxX = std::max(maxX, x + box.max.x);
        }
        BarExtent(child, x, minX, maxX);
    }
}

} // namespace

cMapObject::cMapObject(const std::string& name, cGameObject* owner) : cGameGeometry(name, owner) {
    // Never brings a catalogue back to life during teardown.
    if (const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated())
        m_kind = catalogue->FindKind(name);
    if (m_kind)
        SetFootprintSize(m_kind->width, m_kind->height);
}

cMapObject::~cMapObject() = default;

void cMapObject::SetCellSize(float width, float height) {
    g_cellWidth = width;
    g_cellHeight = height;
}
float cMapObject::GetCellWidth() { return g_cellWidth; }
float cMapObject::GetCellHeight() { return g_cellHeight; }

void cMapObject::OnCreated() {
    LoadMaterials();
    m_footprintBox = cBoundBox();
    AddShownBounds(this, cMatrix(), m_footprintBox);
    if (m_footprintBox.IsEmpty())
        m_footprintBox = cBoundBox(cVector3(0, 0, 0), cVector3(0, 0, 0));
    int wide = 0, high = 0;
    if (m_kind && m_kind->width > 0 && m_kind->height > 0) {
        wide = m_kind->width;
        high = m_kind->height;
        ResizeToCells(m_footprintBox, wide, high);
    } else {
        SnapToCells(m_footprintBox, wide, high);
    }
    GetTransform().SetLocalBox(m_footprintBox);
    SetFootprintSize(wide, high);
}

void cMapObject::SnapToCells(cBoundBox& box, int& cellsWide, int& cellsHigh) {
    cellsWide = cellsHigh = 0;
    if (!UsableCellSize() || box.IsEmpty())
        return;
    cellsWide = CellsAcross(box.max.x - box.min.x, g_cellWidth);
    cellsHigh = CellsAcross(box.max.y - box.min.y, g_cellHeight);
    ResizeToCells(box, cellsWide, cellsHigh);
}

void cMapObject::ResizeToCells(cBoundBox& box, int cellsWide, int cellsHigh) {
    // Before any grid exists there is no cell to stretch to: the model's box stays.
    if (!UsableCellSize())
        return;
    const float rx = OriginShare(box.min.x, box.max.x);
    const float ry = OriginShare(box.min.y, box.max.y);
    const float w = g_cellWidth * static_cast<float>(cellsWide);
    const float h = g_cellHeight * static_cast<float>(cellsHigh);
    box.min.x = -w * rx;
    box.max.x = w * (1.0f - rx);
    box.min.y = -h * ry;
    box.max.y = h * (1.0f - ry);
}

bool cMapObject::OverlapsChildren(cGameObject* object) {
    if (!object)
        return false;
    const cBoundBox a = MovedAndShrunk(m_footprintBox, GetTransform().GetWorldMatrix().GetTranslation());
    for (cGameObject* child : object->GetChildren()) {
        const cBoundBox& local = child->GetTransform().GetLocalBox();
        if (local.IsEmpty())
            continue;
        const cBoundBox b = MovedAndShrunk(local, child->GetTransform().GetWorldMatrix().GetTranslation());
        if (RectOverlap(a, b))
            return true;
    }
    return false;
}

cBoundBox cMapObject::GetWorldArea() const {
    return MovedAndShrunk(m_footprintBox, GetTransform().GetWorldMatrix().GetTranslation());
}

void cMapObject::CollectChildAreas(const cGameObject* object, std::vector<cBoundBox>& out) {
    out.clear();
    if (!object)
        return;
    for (const cGameObject* child : object->GetChildren()) {
        const cBoundBox& local = child->GetTransform().GetLocalBox();
        if (!local.IsEmpty())
            out.push_back(MovedAndShrunk(local, child->GetTransform().GetWorldMatrix().GetTranslation()));
    }
}

// The progress bar.

cGameObject* cMapObject::GetProgressBar() const { return ObjectHandles::Find(m_bar); }

void cMapObject::StartProgressBar(const cSceneResource* barScene, float duration) {
    ReleaseProgressBar();
    auto* bar = new cGameObject(kBarName, this);
    if (barScene && barScene->GetRoot())
        bar->BuildFromNode(barScene->GetRoot());
    cVector3 at(0.0f, 0.0f, 0.0f);
    if (const cGameObject* pb = FindChild("pb"))
        at = pb->GetTransform().GetLocalMatrix().GetTranslation();
    cMatrix place;
    place.MakeTranslation(at.x, at.y, at.z - kBarLift);
    // One bar scene serves every size of building: over a narrow one it is
    // narrowed and moved inside the footprint, or it ran into the bar of
    // the building beside it.
    float barMin = INFINITY, barMax = -INFINITY;
    BarExtent(bar, 0.0f, barMin, barMax);
    const cBoundBox& footprint = m_footprintBox;
    const float left = footprint.min.x + kBarMargin, right = footprint.max.x - kBarMargin;
    if (barMin < barMax && !footprint.IsEmpty() && left < right) {
        const float scale = std::min(1.0f, (right - left) / (barMax - barMin));
        float x = at.x;
        if (x + scale * barMin < left)
            x = left - scale * barMin;
        else if (x + scale * barMax > right)
            x = right - scale * barMax;
        place = MatrixScaling(scale, 1.0f, 1.0f) * MatrixTranslation(x, at.y, at.z - kBarLift);
    }
    bar->GetTransform().SetLocalMatrix(place);
    // A process of no time (a kind or a script saying 0 or less) ends at the
    // next update, with no clip of zero length to play.
    m_barInstant = !(duration > 0.0f && std::isfinite(duration));
    if (!m_barInstant) {
        bar->Animator().SetClipDuration(kBarClock, duration);
        bar->Motion().SetMotionParam(kBarClock, duration);
        // Held at its start (empty) until the workers arrive and it runs.
        bar->Motion().Play(kBarClock);
        bar->Motion().Stop();
    }
    m_bar = ObjectHandles::Get(bar);
    m_barArmed = false;
}

void cMapObject::RestartProgressBar() {
    cGameObject* bar = GetProgressBar();
    if (!bar)
        return;
    if (!m_barInstant) {
        bar->Animator().PlayClip(kBarClock);
        bar->Motion().Play(kBarClock);
    }
    m_barArmed = true;
}

void cMapObject::ReleaseProgressBar() {
    if (cGameObject* bar = GetProgressBar()) {
        // Inside a scene walk an object is never deleted at once: it goes
        // at this object's next update and is out of sight until then.
        bar->SetVisible(false);
        bar->MarkForDeletion();
    }
    m_bar = 0;
    m_barArmed = false;
}

void cMapObject::Update(float dt) {
    cGameGeometry::Update(dt);
    ApplyBusy();
    cGameObject* bar = GetProgressBar();
    if (!bar || !m_barArmed || m_barPaused)
        return;
    if (bar->Animator().IsPlaying() || bar->Motion().IsPlaying())
        return;
    bar->MarkForDeletion();
    m_bar = 0;
    m_barArmed = false;
    OnProcessComplete();
}

void cMapObject::ApplyBusy() {
    const bool busy = IsPlayHeld();
    if (busy == m_barPaused || !GetProgressBar())
        return;
    m_barPaused = busy;
    if (busy) {
        Animator().Pause();
        Motion().Stop();
    } else {
        Animator().Resume();
        Motion().Resume();
    }
}
