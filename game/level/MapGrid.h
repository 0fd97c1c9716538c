#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "game/level/MapCell.h"
#include "game/level/PathSearch.h"

class cGameObject;
class cGridOverlay;
class cRoadTile;

// What the grid asks of a building standing on it.
class iGridBuilding {
public:
    virtual ~iGridBuilding() = default;
    // Cells the building covers, from its kind or its model.
    virtual void GetFootprintSize(int32_t& width, int32_t& height) const = 0;
    // Where the grid put it: the cells, then the world position of its
    // centre (the building's world matrix becomes that translation, its
    // hierarchy is refreshed and its motion takes the pose as its base).
    virtual void SetFootprint(const CellRect& rect) = 0;
    virtual void PlaceAt(const cVector3& world) = 0;
    virtual void AddCellType(const std::string& name) = 0;
    virtual const std::string& GetKindName() const = 0;
    virtual bool IsOwnedByPlayer() const = 0;
    // Build mode shows the ranges of the player's buildings.
    virtual void ShowRange(bool show) = 0;
    virtual void AskDemolish() = 0;
    // The grid is reset: the building goes with it.
    virtual void DestroyByGrid() = 0;
};

// What the grid asks of the level that holds it.
class iGridHost {
public:
    virtual ~iGridHost() = default;
    // Pad type of the kind the player is placing; kPadNone when there is none.
    virtual int GetPlacementPadType() const = 0;
    // A building of the catalogue's kind, or null when the kind is unknown.
    virtual iGridBuilding* CreateBuilding(const std::string& kind) = 0;
    // A scripted building named name, or null.
    virtual iGridBuilding* CreateCustomBuilding(const std::string& name) = 0;
    // The player placed it (its cells are taken, it is not listed yet):
    // construction starts and the script hears of it.
    virtual void OnPlayerPlacing(iGridBuilding* building) = 0;
    // Once listed: it counts toward the awards of its kind.
    virtual void OnPlayerPlaced(iGridBuilding* building) = 0;
};

// Receives a path, cell centre by cell centre, from the start side.
class iPathReceiver {
public:
    virtual ~iPathReceiver() = default;
    virtual void AddPathPoint(float x, float y) = 0;
};

// A level's ground as a rectangle of cells (index = row x width + column,
// row 0 at the top, the largest y): water, bonus types, and what stands on
// each cell (nothing, a building or a road tile). It places and removes
// buildings and road tiles, converts between the world and cells, tests
// footprints, draws the build-mode overlay and finds paths and road routes.
//
// A plain member of the level, main thread only. A grid that was refused
// (bad size, more cells than the overlay can address) is empty: every query
// answers "outside" or nothing, every placement does nothing.
class cMapGrid {
public:
    // Sides are 1..kMaxSide cells and the whole grid at most kMaxCells: the
    // overlay addresses its 4 vertices per cell with 16-bit indices.
    static constexpr int32_t kMaxSide = 1024;
    static constexpr int32_t kMaxCells = 16384;

    cMapGrid();
    ~cMapGrid();
    cMapGrid(const cMapGrid&) = delete;
    cMapGrid& operator=(const cMapGrid&) = delete;

    // The first call with a field object sets the grid up from it (its
    // "width" and "height" properties and its model's box) and hangs the
    // overlay under it; road tiles go under owner. Every call then resets:
    // all cells available, free and dry, buildings and road tiles gone,
    // build mode off. A restart calls it with nulls.
    void Init(cGameObject* field, cGameObject* owner, iGridHost* host);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetCellCount() const { return m_width * m_height; }
    bool IsEmpty() const { return m_cells.empty(); }
    // Null for an index outside the grid. Reading costs nothing: what the
    // grid remembers of its roads stays valid.
    const MapCell* GetCell(int32_t index) const;
    // The same for writing: a write may change roads, so the road routes
    // are brought up to date before the next route question (only around
    // the cells written, for a few of them) and the change count grows.
    MapCell* EditCell(int32_t index);
    const std::vector<MapCell>& GetCells() const { return m_cells; }
    pathsearch::GridView View() const { return {m_width, m_height, m_cells.data()}; }
    float GetCellWidth() const { return m_cellWidth; }
    float GetCellHeight() const { return m_cellHeight; }
    const cBoundBox& GetWorldBox() const { return m_worldBox; }
    cGameObject* GetField() const { return m_field; }

    // The size of one cell of the newest grid, for footprints of map objects
    // made from their models; zero before any grid (or after it went).
    static cVector3 GetCellSize();

    // False outside the world box; a point on the right or bottom edge is in
    // the last column or row.
    bool WorldToCell(float x, float y, int32_t& column, int32_t& row) const;
    cVector3 CellToWorld(int32_t column, int32_t row) const;

    // Footprint test for a kind of that pad type (kPadNone fits nowhere):
    // flags the cells for the overlay and rebuilds it.
    bool CanPlace(const CellRect& rect, int padType);

    // Creates a building of the kind through the host and puts its footprint
    // at the cell index; prebuilt ones (from the level file) skip
    // construction, the script event and award counting. Null, with a log
    // line, when the kind is unknown or the footprint leaves the grid.
    iGridBuilding* PlaceBuilding(int32_t index, const std::string& kind, bool prebuilt);
    iGridBuilding* PlaceCustomBuilding(int32_t index, const std::string& name);
    // A road tile on an available, free, dry cell; otherwise nothing.
    void PlaceRoad(int32_t index);
    // Frees the building's cells; a building the grid does not hold changes nothing.
    void RemoveBuilding(iGridBuilding* building);
    void DemolishAt(int32_t index);
    iGridBuilding* BuildingAt(int32_t index) const;
    size_t GetBuildingCount() const { return m_buildings.size(); }
    iGridBuilding* GetBuilding(size_t i) const { return m_buildings[i].building; }
    const CellRect& GetFootprint(size_t i) const { return m_buildings[i].rect; }
    const std::vector<cRoadTile*>& GetRoadTiles() const { return m_roadTiles; }
    // A random available, free water cell at least two columns from either
    // side (the level drops falling tourists there), or -1.
    int32_t RandomWaterCell() const;

    void SetBuildMode(bool on);
    bool IsBuildMode() const;
    // Recomputes every cell's overlay tile; the overlay uploads what changed
    // when it is next drawn.
    void RebuildOverlay();
    // The overlay tile of a cell (0..3 in the 2 x 2 atlas), -1 outside.
    int GetOverlayTile(int32_t index) const;
    cGridOverlay* GetOverlay() const { return m_overlay; }

    // Paths: the walker gets the cell centres from a source cell to the cell
    // next to the target, preferring roads, then free ground, then ground
    // under buildings; nothing when the target cannot be reached.
    void FindPath(const std::vector<CellRect>& sources, const CellRect& target, iPathReceiver& walker);
    // The same path as cell indices, from the source side; false without one.
    bool FindPathCells(const std::vector<CellRect>& sources, const CellRect& target, std::vector<int32_t>& cells);
    // Whether a and b are joined by road cells alone (cells of a and b
    // themselves do not carry the route). Answered from the connected road
    // pieces, labelled again only after the roads changed, so a worker
    // dispatch that asks for every car costs no search per call.
    bool HasRoute(const CellRect& a, const CellRect& b);
    // Grows with every change of the cells (roads, buildings, cells written
    // through EditCell, a reset): whoever remembers an answer of the grid
    // keeps it only while the count stays the same.
    uint32_t GetChangeCount() const { return m_changes; }
    // The cost table the last path search left (for tests and measurements).
    const std::vector<int32_t>& GetLastCostTable() const { return m_search.table; }

private:
    struct PlacedBuilding {
        iGridBuilding* building;
        CellRect rect;
    };

    bool SetUpFromField(cGameObject* field);
    void Reset();
    bool FootprintAt(int32_t index, iGridBuilding* building, CellRect& rect) const;
    // No building and no road on any cell of the rectangle (inside the grid).
    bool AreCellsFree(const CellRect& rect) const;
    void Occupy(iGridBuilding* building, const CellRect& rect, float z, bool applyCellTypes);
    void RefreshRoadTiles();
    void RefreshRoadTilesAround(int32_t index);
    int OverlayTileOf(const MapCell& cell, int padType) const;
    void LabelRoads();
    // Brings the labels up to date with the cells written since, one cell
    // at a time: a new road cell joins the pieces beside it, a road cell
    // gone may split its piece.
    void RelabelEditedCells();
    // Gives every cell of the piece to that holds start the label to.
    void FloodLabel(int32_t start, int32_t to);

    cGameObject* m_field = nullptr;
    cGameObject* m_owner = nullptr;
    iGridHost* m_host = nullptr;
    cGridOverlay* m_overlay = nullptr; // a child of the field
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<MapCell> m_cells;
    std::vector<PlacedBuilding> m_buildings;
    std::vector<cRoadTile*> m_roadTiles;
    std::vector<uint8_t> m_tiles;
    float m_cellWidth = 0.0f;
    float m_cellHeight = 0.0f;
    cBoundBox m_localBox;
    cBoundBox m_worldBox;
    pathsearch::cSearchScratch m_search;
    // Per cell the connected road piece it belongs to, -1 off the roads.
    std::vector<int32_t> m_roadLabels;
    // The labelling's provisional labels, then their pieces' numbers.
    std::vector<int32_t> m_labelParents;
    // Per road piece, the stamp of the last route question that starts beside it.
    std::vector<uint32_t> m_routeMarks;
    uint32_t m_routeStamp = 0;
    bool m_roadLabelsValid = false;
    // Cells written through EditCell while the labels were valid; past
    // kMaxEditedCells the labels are made again whole instead.
    std::vector<int32_t> m_editedCells;
    static constexpr size_t kMaxEditedCells = 64;
    uint32_t m_changes = 0;
};
