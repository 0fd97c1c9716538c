/*
 * Keeps a level's rectangle of cells in step with the buildings and road tiles standing on it.
 * Setup from a field object fixes the cell size, the world box and the overlay, and a reset then
 * puts the cells in their starting state. Placement works out a footprint, checks its cells, then
 * marks them with the position of the building or tile in its list, so lists and cell occupants
 * must change together. Changes to what stands on the cells raise a count, and road changes also
 * update or drop the road labels.
 */
#include "game/level/MapGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/PropertyValue.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ModelVisual.h"
#include "game/level/GridOverlay.h"
#include "game/level/MapObject.h"
#include "game/level/RoadTiles.h"

namespace {

// The cell size map objects read: the newest grid's, until that grid goes.
cVector3 g_cellSize;
const cMapGrid* g_cellSizeGrid = nullptr;

// The field's model box in its own space: the visual's bounds, else the
// box the transform was given.
cBoundBox FieldBox(cGameObject* field) {
    // A visual with an empty box falls through to the transform's box, just like a field without a
    // visual.
    if (cVisual* visual = field->GetVisual())
        if (!visual->GetBoundingBox().IsEmpty())
            return visual->GetBoundingBox();
    return field->GetTransform().GetLocalBox();
}

bool UsableSize(int32_t width, int32_t height, const cBoundBox& box) {
    // The sides are tested first, so the product is at most 1024 x 1024 and cannot overflow. A 128
    // x 128 field has exactly 16384 cells and passes; 1024 x 17 has 17408 and is refused.
    if (width < 1 || height < 1 || width > cMapGrid::kMaxSide || height > cMapGrid::kMaxSide ||
        width * height > cMapGrid::kMaxCells)
        return false;
    const cVector3 size = box.Size();
    // WorldToCell divides by the cell sizes made from this box, so a flat or non-finite one must
    // not get through. Depth does not matter, as cells divide only x and y.
    return !box.IsEmpty() && std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0.0f && size.y > 0.0f;
}

} // namespace

cMapGrid::cMapGrid() = default;

cMapGrid::~cMapGrid() {
    // Tiles and buildings belong to the scene tree; only parentless tiles are ours.
    for (cRoadTile* tile : m_roadTiles)
        if (!tile->GetParent())
            delete tile;
    // An older grid that goes after a newer one was set up must leave the newer grid's size alone.
    if (g_cellSizeGrid == this) {
        g_cellSize = cVector3();
        g_cellSizeGrid = nullptr;
        cMapObject::SetCellSize(0.0f, 0.0f);
    }
}

cVector3 cMapGrid::GetCellSize() { return g_cellSize; }

// Only the first field is taken up, with its owner and host; later calls just reset. A refused
// field is kept too, so setup is not tried again, and the zero sizes make Reset leave no cells.
void cMapGrid::Init(cGameObject* field, cGameObject* owner, iGridHost* host) {
    if (!m_field && field) {
        m_field = field;
        m_owner = owner;
        m_host = host;
        field->LoadMaterials();
        field->SetVisible(false);
        if (!SetUpFromField(field)) {
            m_width = m_height = 0;
            m_cellWidth = m_cellHeight = 0.0f;
        }
    }
    Reset();
}

bool cMapGrid::SetUpFromField(cGameObject* field) {
    // Clamped, so a side past the int range is refused rather than wrapped to a usable one.
    const int32_t width = TextToInt(field->Properties().GetString("width"));
    const int32_t height = TextToInt(field->Properties().GetString("height"));
    const cBoundBox box = FieldBox(field);
    if (!UsableSize(width, height, box)) {
        LOG_ERR("cMapGrid::Init:\tfield \"%s\" of %i x %i cells refused (sides 1..%i, at most %i cells, a model box "
                "of positive size)",
                field->GetName().c_str(), width, height, kMaxSide, kMaxCells);
        return false;
    }
    m_width = width;
    m_height = height;
    m_localBox = box;
    // A box from x -320 to 320 with 10 columns gives cells 64 wide.
    m_cellWidth = (box.max.x - box.min.x) / static_cast<float>(width);
    m_cellHeight = (box.max.y - box.min.y) / static_cast<float>(height);
    // Shared only once the field is accepted, so a refused grid leaves an earlier grid's size in
    // force.
    g_cellSize = cVector3(m_cellWidth, m_cellHeight, 0.0f);
    g_cellSizeGrid = this;
    // Models without a kind's size are measured in this grid's cells.
    cMapObject::SetCellSize(m_cellWidth, m_cellHeight);

    // The overlay must get the model before SetModel below empties the field. A field without one
    // hands over a default instance.
    const cModelInstance* model = field->GetVisual() ? field->GetVisual()->GetModel() : nullptr;
    m_overlay = new cGridOverlay(field, width, height, box, model ? *model : cModelInstance());
    // The overlay replaces what the field showed: its model only gave the box and the material.
    field->SetModel("");
    // Taken once here, so the field has to stay where it is for world positions and cells to
    // agree.
    m_worldBox = box;
    m_worldBox.Transform(field->GetTransform().GetWorldMatrix());
    return true;
}

void cMapGrid::Reset() {
    m_cells.resize(static_cast<size_t>(GetCellCount()));
    // Fields are cleared one by one because assigning a fresh MapCell would wipe the bonus type.
    for (MapCell& cell : m_cells) {
        cell.available = true;
        cell.state = kCellFree;
        cell.water = 0;
        cell.placement = kPlaceNone;
        cell.occupant = -1;
    }
    for (PlacedBuilding& placed : m_buildings)
        placed.building->DestroyByGrid();
    m_buildings.clear();
    for (cRoadTile* tile : m_roadTiles) {
        if (tile->GetParent())
            tile->Detach();
        else
            delete tile;
    }
    m_roadTiles.clear();
    // The tile table must match the cell count before RebuildOverlay writes into it. 0xFF is none
    // of the tiles 0 to 3 and is overwritten there.
    m_tiles.assign(m_cells.size(), 0xFF);
    m_roadLabelsValid = false;
    ++m_changes;
    if (m_field)
        m_field->SetVisible(false);
    RebuildOverlay();
}

MapCell* cMapGrid::EditCell(int32_t index) {
    ++m_changes;
    if (index < 0 || index >= GetCellCount())
        return nullptr;
    // While the labels are valid, each written cell is noted so that only its surroundings need
    // relabelling. Once 64 are noted, the next write drops the labels instead, and nothing more is
    // noted until they are valid again.
    if (m_roadLabelsValid) {
        if (m_editedCells.size() < kMaxEditedCells)
            m_editedCells.push_back(index);
        else
            m_roadLabelsValid = false;
    }
    // The cell is noted before the caller writes, so a pointer kept for later writes would bypass
    // both the count and the labels.
    return &m_cells[static_cast<size_t>(index)];
}

const MapCell* cMapGrid::GetCell(int32_t index) const {
    return index >= 0 && index < GetCellCount() ? &m_cells[static_cast<size_t>(index)] : nullptr;
}

bool cMapGrid::WorldToCell(float x, float y, int32_t& column, int32_t& row) const {
    // The negated test makes a NaN coordinate count as outside, since comparisons with NaN are
    // false.
    if (m_cells.empty() || !(x >= m_worldBox.min.x && x <= m_worldBox.max.x && y >= m_worldBox.min.y &&
                             y <= m_worldBox.max.y))
        return false;
    // A point exactly on the right edge divides to the width itself and is pulled back: with 10
    // cells of 64 starting at x 0, x 640 gives 10, then column 9.
    column = std::min(static_cast<int32_t>((x - m_worldBox.min.x) / m_cellWidth), m_width - 1);
    row = std::min(static_cast<int32_t>((m_worldBox.max.y - y) / m_cellHeight), m_height - 1);
    return true;
}

// World y falls as the row grows. With the box's left at 0, its top at 640 and cells of 64, column
// 2 of row 1 has its corner at (128, 576) and its centre at (160, 544). The indices are not
// checked.
cVector3 cMapGrid::CellToWorld(int32_t column, int32_t row) const {
    const float left = m_worldBox.min.x + static_cast<float>(column) * m_cellWidth;
    const float top = m_worldBox.max.y - static_cast<float>(row) * m_cellHeight;
    return {left + m_cellWidth * 0.5f, top - m_cellHeight * 0.5f, 0.0f};
}

// One bad cell fails the whole test, but the loop goes on so that every cell of the footprint
// inside the grid gets its flag. Flags outside the rectangle stay until SetBuildMode or Reset
// clears them.
bool cMapGrid::CanPlace(const CellRect& rect, int padType) {
    const bool out = rect.x0 < 0 || rect.x1 > m_width || rect.y0 < 0 || rect.y1 > m_height;
    bool result = !out;
    const CellRect in = ClipToGrid(rect, m_width, m_height);
    for (int32_t y = in.y0; y < in.y1; ++y) {
        for (int32_t x = in.x0; x < in.x1; ++x) {
            MapCell& cell = m_cells[static_cast<size_t>(y * m_width + x)];
            if (out) {
                cell.placement = kPlaceBlocked;
                continue;
            }
            bool ok = false;
            if (cell.available && cell.state == kCellFree) {
                const bool wet = cell.water == 1;
                // Shore kinds stand on land with their bottom row in the water.
                const bool bottomRow = y == rect.y1 - 1;
                // A shore footprint over rows 4 to 6 needs rows 4 and 5 dry and row 6 wet.
                // kPadNone matches none of the three cases, so its cells are blocked.
                ok = (padType == kPadLand && !wet) || (padType == kPadWater && wet) ||
                     (padType == kPadShore && wet == bottomRow);
            }
            cell.placement = ok ? kPlaceFits : kPlaceBlocked;
            result = result && ok;
        }
    }
    RebuildOverlay();
    return result;
}

bool cMapGrid::FootprintAt(int32_t index, iGridBuilding* building, CellRect& rect) const {
    int32_t w = 0, h = 0;
    building->GetFootprintSize(w, h);
    // An empty grid has a cell count of 0, so this also returns before the divisions by m_width.
    if (index < 0 || index >= GetCellCount() || w < 1 || h < 1)
        return false;
    // The index names the top left cell. On a grid 10 wide, index 27 with a 3 x 2 building gives
    // columns 7 to 9 and rows 2 to 3, which fits; 4 wide would make x1 11 and fail.
    rect.x0 = index % m_width;
    rect.y0 = index / m_width;
    rect.x1 = rect.x0 + w;
    rect.y1 = rect.y0 + h;
    return rect.x1 <= m_width && rect.y1 <= m_height;
}

// Cells are read without bounds checks, so FootprintAt must have accepted the rectangle first.
// Availability and water are tested by CanPlace, not here.
bool cMapGrid::AreCellsFree(const CellRect& rect) const {
    for (int32_t y = rect.y0; y < rect.y1; ++y)
        for (int32_t x = rect.x0; x < rect.x1; ++x)
            if (m_cells[static_cast<size_t>(y * m_width + x)].state != kCellFree)
                return false;
    return true;
}

// Must run before the building is added to m_buildings: the list's current size is the position
// written into the cells, and the push that follows fills it.
void cMapGrid::Occupy(iGridBuilding* building, const CellRect& rect, float z, bool applyCellTypes) {
    building->SetFootprint(rect);
    ++m_changes;
    // Midway between the centres of the two corner cells: columns 2 to 4 give the centre of column
    // 3.
    const cVector3 a = CellToWorld(rect.x0, rect.y0), b = CellToWorld(rect.x1 - 1, rect.y1 - 1);
    building->PlaceAt(cVector3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, z));
    const auto position = static_cast<int32_t>(m_buildings.size());
    for (int32_t y = rect.y0; y < rect.y1; ++y) {
        for (int32_t x = rect.x0; x < rect.x1; ++x) {
            MapCell& cell = m_cells[static_cast<size_t>(y * m_width + x)];
            // A road built over stops joining its neighbours.
            if (cell.state == kCellRoad)
                m_roadLabelsValid = false;
            cell.state = kCellBuilding;
            cell.occupant = position;
            if (applyCellTypes && !cell.cellType.empty())
                building->AddCellType(cell.cellType);
        }
    }
}

iGridBuilding* cMapGrid::PlaceBuilding(int32_t index, const std::string& kind, bool prebuilt) {
    if (m_cells.empty())
        return nullptr; // a refused grid said so once
    // The footprint is known only from a created building, so each refusal after this point must
    // give it back through DestroyByGrid.
    iGridBuilding* building = m_host ? m_host->CreateBuilding(kind) : nullptr;
    if (!building) {
        LOG_ERR("cMapGrid::PlaceBuilding:\tno building of kind \"%s\" at cell %i", kind.c_str(), index);
        return nullptr;
    }
    CellRect rect;
    if (!FootprintAt(index, building, rect)) {
        LOG_ERR("cMapGrid::PlaceBuilding:\t\"%s\" at cell %i leaves the %i x %i grid", kind.c_str(), index, m_width,
                m_height);
        building->DestroyByGrid();
        return nullptr;
    }
    if (!AreCellsFree(rect)) {
        // Two buildings on one cell would both count their guests and
        // income, and the cells would name only the later one.
        LOG_ERR("cMapGrid::PlaceBuilding:\t\"%s\" at cell %i covers cells already taken, refused", kind.c_str(),
                index);
        building->DestroyByGrid();
        return nullptr;
    }
    const float fieldZ = m_field ? m_field->GetTransform().GetWorldMatrix().m43 : 0.0f;
    // Each building already listed moves the new one 1 unit further in z: the first goes to fieldZ
    // - 5, the third to fieldZ - 7.
    Occupy(building, rect, fieldZ - 5.0f - static_cast<float>(m_buildings.size()), true);
    // The cells already name the next list position, so this call must not add or remove
    // buildings.
    if (!prebuilt)
        m_host->OnPlayerPlacing(building);
    m_buildings.push_back({building, rect});
    RefreshRoadTiles();
    // Outside build mode the redraw can wait, because SetBuildMode rebuilds the overlay when it
    // shows the field.
    if (IsBuildMode())
        RebuildOverlay();
    if (!prebuilt)
        m_host->OnPlayerPlaced(building);
    return building;
}

// Unlike PlaceBuilding, a name the host cannot create returns null without a log line, and the
// host gets no placing or placed call.
iGridBuilding* cMapGrid::PlaceCustomBuilding(int32_t index, const std::string& name) {
    iGridBuilding* building = m_host && !m_cells.empty() ? m_host->CreateCustomBuilding(name) : nullptr;
    if (!building)
        return nullptr;
    CellRect rect;
    if (!FootprintAt(index, building, rect)) {
        LOG_ERR("cMapGrid::PlaceCustomBuilding:\t\"%s\" at cell %i leaves the %i x %i grid", name.c_str(), index,
                m_width, m_height);
        building->DestroyByGrid();
        return nullptr;
    }
    if (!AreCellsFree(rect)) {
        // Standing over another building or a road would leave that one's
        // cells pointing at the wrong occupant.
        LOG_ERR("cMapGrid::PlaceCustomBuilding:\t\"%s\" at cell %i covers cells already taken", name.c_str(), index);
        building->DestroyByGrid();
        return nullptr;
    }
    const float fieldZ = m_field ? m_field->GetTransform().GetWorldMatrix().m43 : 0.0f;
    // Custom buildings all get the same depth and do not receive the bonus types of their cells.
    Occupy(building, rect, fieldZ - 5.0f, false);
    m_buildings.push_back({building, rect});
    RefreshRoadTiles();
    if (IsBuildMode())
        RebuildOverlay();
    return building;
}

void cMapGrid::PlaceRoad(int32_t index) {
    // A refused road changes nothing, so the cell is only read until then.
    const MapCell* was = GetCell(index);
    if (!was || !was->available || was->state != kCellFree || was->water != 0)
        return;
    MapCell* cell = EditCell(index);
    cell->state = kCellRoad;
    // Read before the push below, the list size is the new tile's own position.
    cell->occupant = static_cast<int32_t>(m_roadTiles.size());
    auto* tile = new cRoadTile(m_owner, this, index);
    m_roadTiles.push_back(tile);
    const float ownerZ = m_owner ? m_owner->GetTransform().GetWorldMatrix().m43 : 0.0f;
    cVector3 centre = CellToWorld(index % m_width, index / m_width);
    cMatrix world = MatrixTranslation(centre.x, centre.y, ownerZ - 3.0f);
    tile->GetTransform().SetWorldMatrix(world);
    RefreshRoadTilesAround(index);
}

void cMapGrid::RefreshRoadTiles() {
    for (cRoadTile* tile : m_roadTiles)
        tile->UpdateTile();
}

void cMapGrid::RefreshRoadTilesAround(int32_t index) {
    const int32_t x = index % m_width, y = index / m_width;
    const int32_t around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& at : around) {
        // Columns and rows are tested apart because a plain index would wrap: on a grid 10 wide,
        // the cell left of index 10 would be index 9, at the far end of the row above.
        if (at[0] < 0 || at[1] < 0 || at[0] >= m_width || at[1] >= m_height)
            continue;
        const MapCell& cell = m_cells[static_cast<size_t>(at[1] * m_width + at[0])];
        // A cell can be made a road through EditCell without a tile, so its occupant is checked
        // before use.
        if (cell.state == kCellRoad && cell.occupant >= 0 && static_cast<size_t>(cell.occupant) < m_roadTiles.size())
            m_roadTiles[static_cast<size_t>(cell.occupant)]->UpdateTile();
    }
}

void cMapGrid::RemoveBuilding(iGridBuilding* building) {
    auto it = std::find_if(m_buildings.begin(), m_buildings.end(),
                           [building](const PlacedBuilding& placed) { return placed.building == building; });
    if (it == m_buildings.end())
        return;
    const auto i = static_cast<int32_t>(it - m_buildings.begin());
    m_buildings.erase(it);
    ++m_changes;
    // Erasing moves later buildings down one position, and their cells must follow: after position
    // 2 goes, cells that named 3 name 2. The building object itself is not touched.
    for (MapCell& cell : m_cells) {
        if (cell.state != kCellBuilding)
            continue;
        if (cell.occupant == i) {
            cell.state = kCellFree;
            cell.occupant = -1;
        } else if (cell.occupant > i) {
            --cell.occupant;
        }
    }
    // Setting the mode it already has clears the placement flags and redraws the overlay with the
    // freed cells.
    SetBuildMode(IsBuildMode());
}

void cMapGrid::DemolishAt(int32_t index) {
    // A cell written directly (state 1 without a building) names none.
    const MapCell* cell = GetCell(index);
    const bool held = cell && cell->state == kCellBuilding && cell->occupant >= 0 &&
                      static_cast<size_t>(cell->occupant) < m_buildings.size();
    iGridBuilding* building = held ? m_buildings[static_cast<size_t>(cell->occupant)].building : nullptr;
    // The building is only asked; freeing its cells is RemoveBuilding's work. The "hq" kind is
    // never asked.
    if (building && building->GetKindName() != "hq")
        building->AskDemolish();
    SetBuildMode(IsBuildMode());
}

// Goes by the stored footprints rather than the cells' occupants, so states written through
// EditCell do not change the answer.
iGridBuilding* cMapGrid::BuildingAt(int32_t index) const {
    if (index < 0 || index >= GetCellCount())
        return nullptr;
    const int32_t column = index % m_width, row = index / m_width;
    for (const PlacedBuilding& placed : m_buildings)
        if (placed.rect.Contains(column, row))
            return placed.building;
    return nullptr;
}

int32_t cMapGrid::RandomWaterCell() const {
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < GetCellCount(); ++i) {
        const int32_t column = i % m_width;
        const MapCell& cell = m_cells[static_cast<size_t>(i)];
        // On a grid 10 wide this admits columns 2 to 7; one narrower than 5 has no candidates and
        // gives -1.
        if (column >= 2 && column <= m_width - 3 && cell.water == 1 && cell.available && cell.state == kCellFree)
            candidates.push_back(i);
    }
    if (candidates.empty())
        return -1;
    return candidates[static_cast<size_t>(Rand()) % candidates.size()];
}

void cMapGrid::SetBuildMode(bool on) {
    for (PlacedBuilding& placed : m_buildings)
        placed.building->ShowRange(on && placed.building->IsOwnedByPlayer());
    for (MapCell& cell : m_cells)
        cell.placement = kPlaceNone;
    // The field's visibility is the mode itself, which IsBuildMode reads back. Without a field the
    // mode stays off.
    if (m_field)
        m_field->SetVisible(on);
    RebuildOverlay();
}

bool cMapGrid::IsBuildMode() const { return m_field && m_field->IsVisible(); }

// The first match wins. For a land kind, water shows 0 even when flagged as blocked. Taken or
// unavailable cells show 3 when flagged and 0 otherwise. Free cells show 1 untested, 2 fitting or
// 3 blocked.
int cMapGrid::OverlayTileOf(const MapCell& cell, int padType) const {
    if (padType == kPadLand && cell.water == 1)
        return 0;
    if (!cell.available || cell.state != kCellFree)
        return cell.placement != kPlaceNone ? 3 : 0;
    return cell.placement == kPlaceNone ? 1 : cell.placement == kPlaceFits ? 2 : 3;
}

void cMapGrid::RebuildOverlay() {
    // No kind in placement (or no host) counts as a kind that fits nowhere.
    const int padType = m_host ? m_host->GetPlacementPadType() : kPadNone;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const int tile = OverlayTileOf(m_cells[i], padType);
        // Stored even without an overlay, so GetOverlayTile can answer from the table alone.
        m_tiles[i] = static_cast<uint8_t>(tile);
        if (m_overlay)
            m_overlay->SetTile(static_cast<int32_t>(i), tile);
    }
}

int cMapGrid::GetOverlayTile(int32_t index) const {
    return index >= 0 && index < GetCellCount() ? m_tiles[static_cast<size_t>(index)] : -1;
}
