// The map grid: set-up from the field and its refusals, world and cell
// conversions, footprint tests and the overlay tiles they lead to,
// buildings and roads on the cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/level/GridOverlay.h"
#include "game/level/RoadTiles.h"
#include "tests/game/level/GridFixture.h"

using namespace gridtest;

namespace {

// Gives the suite its own name over the shared GridFixture, and PlacementTest below builds on it.
// Most tests read the same way: MakeGrid sets up field and grid, Cell and Index reach single
// cells, and the host and log record what the grid asked for or refused.
class MapGridTest : public GridFixture {};

// With no box size given, the fixture's box yields cells of 40 x 40, so 24 x 16 cells span 960 x
// 640. The overlay hangs under the field and holds one quad per cell, and a good set-up logs
// nothing.
TEST_F(MapGridTest, FieldPropertiesAndBoxGiveTheCellsAndHideTheField) {
    MakeGrid("24", "16");
    EXPECT_EQ(grid->GetWidth(), 24);
    EXPECT_EQ(grid->GetHeight(), 16);
    EXPECT_EQ(grid->GetCells().size(), 24u * 16u);
    EXPECT_FLOAT_EQ(grid->GetCellWidth(), 40.0f);
    EXPECT_FLOAT_EQ(grid->GetCellHeight(), 40.0f);
    EXPECT_EQ(cMapGrid::GetCellSize(), cVector3(40, 40, 0));
    EXPECT_FALSE(field->IsVisible());
    ASSERT_NE(grid->GetOverlay(), nullptr);
    EXPECT_EQ(grid->GetOverlay()->GetParent(), field);
    EXPECT_EQ(grid->GetOverlay()->GetQuadCount(), 24u * 16u);
    EXPECT_TRUE(log->lines.empty());
}

// The cell size is static, shared by all grids, so the order in which grids come and go matters. A
// 300 x 200 box over 10 x 10 cells gives 30 x 20.
TEST_F(MapGridTest, TheCellSizeIsTheNewestLivingGrids) {
    EXPECT_EQ(cMapGrid::GetCellSize(), cVector3());
    MakeGrid("24", "16");
    // Moving the first grid out keeps it alive while MakeGrid fills the fixture's pointer again,
    // so two grids exist at once.
    auto older = std::move(grid);
    MakeGrid("10", "10", 0, 0, 300, 200);
    EXPECT_EQ(cMapGrid::GetCellSize(), cVector3(30, 20, 0));
    older.reset();
    EXPECT_EQ(cMapGrid::GetCellSize(), cVector3(30, 20, 0)) << "the older grid going leaves the newer's";
    grid.reset();
    EXPECT_EQ(cMapGrid::GetCellSize(), cVector3());
}

TEST_F(MapGridTest, OverlayQuadsReachIntoTheirRightAndLowerNeighbours) {
    MakeGrid("3", "2");
    const std::vector<OverlayVertex>& v = grid->GetOverlay()->GetVertices();
    // Six cells with four vertices each. The quads follow cell order, so cell (1, 1) of a grid
    // three wide is quad 1 * 3 + 1 = 4 and its vertices start at 16.
    ASSERT_EQ(v.size(), 24u);
    // Cell (1, 1): left 40, top 40 (the box is 0..80 high, row 1 one cell down).
    const OverlayVertex* quad = &v[4 * 4];
    // The cell itself spans x 40..80 and y 0..40. The quad keeps the left and top edges but ends
    // at y = -1 and x = 82, one unit into the row below and two into the column to the right.
    EXPECT_FLOAT_EQ(quad[0].x, 40.0f);
    EXPECT_FLOAT_EQ(quad[0].y, -1.0f);
    EXPECT_FLOAT_EQ(quad[1].y, 40.0f);
    EXPECT_FLOAT_EQ(quad[2].x, 82.0f);
    EXPECT_FLOAT_EQ(quad[3].z, -100.0f);
}

// Every field the grid cannot serve leaves it empty with one log line, and
// every later call on it is harmless.
TEST_F(MapGridTest, UnusableFieldsAreRefusedWithOneLine) {
    struct Case {
        const char* name;
        const char* width;
        const char* height;
        float boxWidth, boxHeight;
    };
    // Each case breaks one limit. 200 x 100 keeps both sides under 1024 but its 20000 cells exceed
    // the 16384 allowed, while 1025 x 1 has few cells and fails on its side alone. The flat boxes
    // would give cells of no width or no height.
    const Case cases[] = {
        {"20000 cells", "200", "100", -1, -1},  {"zero width", "0", "16", 100, 100},
        {"negative", "-4", "16", 100, 100},     {"no number", "wide", "16", 100, 100},
        {"side past 1024", "1025", "1", 100, 100}, {"flat box", "24", "16", 0, 640},
        {"box of no height", "24", "16", 960, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the single line counted below belongs to this set-up and
        // not to an earlier one.
        log->Clear();
        if (field)
            field->MarkForDeletion();
        MakeGrid(c.width, c.height, 0, 0, c.boxWidth, c.boxHeight);
        EXPECT_EQ(log->Count("cMapGrid::Init"), 1);
        EXPECT_TRUE(grid->IsEmpty());
        EXPECT_EQ(grid->GetOverlay(), nullptr);
        int32_t column = -1, row = -1;
        EXPECT_FALSE(grid->WorldToCell(10, 10, column, row));
        EXPECT_FALSE(grid->CanPlace({0, 0, 1, 1}, kPadLand));
        // Index 0 exists in every grid that has cells, so it is the index most likely to slip past
        // a range check on an empty one.
        grid->PlaceRoad(0);
        EXPECT_TRUE(grid->GetRoadTiles().empty());
        EXPECT_EQ(grid->PlaceBuilding(0, "kiosk", true), nullptr);
        EXPECT_FALSE(grid->HasRoute({0, 0, 1, 1}, {2, 2, 3, 3}));
        std::vector<int32_t> path;
        EXPECT_FALSE(grid->FindPathCells({{0, 0, 1, 1}}, {2, 2, 3, 3}, path));
        EXPECT_EQ(grid->RandomWaterCell(), -1);
        grid->SetBuildMode(true);
        // Init with null arguments is the restart call, and it too must cope with a grid that
        // never got any cells.
        grid->Init(nullptr, nullptr, nullptr);
    }
}

TEST_F(MapGridTest, TheLargestGridsAreAccepted) {
    // 128 * 128 = 16384 is exactly kMaxCells, so the limit itself is still allowed.
    MakeGrid("128", "128");
    EXPECT_EQ(grid->GetCellCount(), cMapGrid::kMaxCells);
    EXPECT_TRUE(log->lines.empty());
}

TEST_F(MapGridTest, WorldPointsMapToCellsAndBack) {
    // The box starts at (100, 50): columns grow with x, rows downwards from y = 690.
    MakeGrid("24", "16", 100, 50);
    struct Case {
        const char* name;
        float x, y;
        bool inside;
        int32_t column, row;
    };
    // The box spans x 100..1060 and y 50..690. For (185, 600), 85 / 40 gives column 2 and 90 / 40
    // gives row 2. The right and bottom edges count as inside: x = 1060 would divide to column 24
    // and is held at 23, and y = 50 would divide to row 16 and is held at 15.
    const Case cases[] = {
        {"top left corner", 100, 690, true, 0, 0},
        {"inside a cell", 185, 600, true, 2, 2},
        {"bottom right corner", 1060, 50, true, 23, 15},
        {"right edge", 1060, 400, true, 23, 7},
        {"bottom edge", 300, 50, true, 5, 15},
        {"left of the box", 99.9f, 400, false, 0, 0},
        {"above the box", 300, 690.5f, false, 0, 0},
        {"below the box", 300, 49, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t column = -1, row = -1;
        ASSERT_EQ(grid->WorldToCell(c.x, c.y, column, row), c.inside);
        // A refused point has no cell to compare, and the column and row it leaves behind are not
        // checked.
        if (!c.inside)
            continue;
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
        const cVector3 centre = grid->CellToWorld(column, row);
        // The centre is half a cell in from the cell's left and top edges: cell (2, 2) gives 100 +
        // 80 + 20 = 200 and 690 - 80 - 20 = 590.
        EXPECT_FLOAT_EQ(centre.x, 100 + 40 * column + 20.0f);
        EXPECT_FLOAT_EQ(centre.y, 690 - 40 * row - 20.0f);
        EXPECT_EQ(centre.z, 0.0f);
    }
}

TEST_F(MapGridTest, TheFieldsWorldMatrixMovesTheWorldBox) {
    // The parent is moved before the grid is made. The 160 x 160 box then lies at x 500..660, so x
    // = 20 misses it, while (520, 20) falls in column 0 and, 140 units below the top, in row 3.
    level->GetTransform().SetLocalMatrix(MatrixTranslation(500, 0, 0));
    MakeGrid("4", "4");
    int32_t column = -1, row = -1;
    EXPECT_FALSE(grid->WorldToCell(20, 20, column, row));
    ASSERT_TRUE(grid->WorldToCell(520, 20, column, row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 3);
}

// A 6 x 4 grid: row 3 is water; (4, 1) holds a kiosk; (5, 0) is unavailable.
class PlacementTest : public MapGridTest {
protected:
    // Water and availability are written after MakeGrid, since the cells exist only from then on
    // and Init resets both. The last cell is closed by hand to have an obstacle that is neither
    // water nor a building.
    void SetUp() override {
        MapGridTest::SetUp();
        MakeGrid("6", "4");
        for (int32_t x = 0; x < 6; ++x)
            Cell(x, 3).water = 1;
        ASSERT_NE(grid->PlaceBuilding(Index(4, 1), "kiosk", true), nullptr);
        Cell(5, 0).available = false;
    }
};

TEST_F(PlacementTest, FootprintsFitTheirPadType) {
    struct Case {
        const char* name;
        CellRect rect;
        int padType;
        bool fits;
    };
    // Rectangles are left, top, right, bottom with the right and bottom ends excluded, so {0, 0,
    // 2, 2} covers four cells. Shore wants water under its bottom row: rows 2 and 3 fit, rows 1
    // and 2 are both land and do not, and row 3 alone fits as well.
    const Case cases[] = {
        {"land on land", {0, 0, 2, 2}, kPadLand, true},
        {"land reaching water", {0, 2, 2, 4}, kPadLand, false},
        {"water on water", {0, 3, 3, 4}, kPadWater, true},
        {"water on land", {0, 2, 1, 3}, kPadWater, false},
        {"shore: land row above water row", {1, 2, 4, 4}, kPadShore, true},
        {"shore on two land rows", {1, 1, 4, 3}, kPadShore, false},
        {"shore wholly in water", {1, 3, 4, 4}, kPadShore, true},
        {"no kind fits nowhere", {0, 0, 1, 1}, kPadNone, false},
        {"over a building", {3, 0, 5, 2}, kPadLand, false},
        {"over an unavailable cell", {4, 0, 6, 1}, kPadLand, false},
        {"left of the grid", {-1, 0, 1, 1}, kPadLand, false},
        {"one column past the right edge", {5, 1, 7, 3}, kPadLand, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid->CanPlace(c.rect, c.padType), c.fits);
    }
}

TEST_F(PlacementTest, ARectanglePastTheEdgeBlocksEvenItsFreeInsideCells) {
    // The answer is not all CanPlace gives: it also writes a placement flag into the cells it
    // tests. Here columns 5 and 6 are asked for and column 6 does not exist, so both inside cells
    // are flagged blocked although they are free. Cell (4, 2), just outside the rectangle, stays
    // unflagged.
    EXPECT_FALSE(grid->CanPlace({5, 1, 7, 3}, kPadLand));
    EXPECT_EQ(Cell(5, 1).placement, kPlaceBlocked);
    EXPECT_EQ(Cell(5, 2).placement, kPlaceBlocked);
    EXPECT_EQ(Cell(4, 2).placement, kPlaceNone);
}

TEST_F(PlacementTest, OverlayTilesFollowThePlacementFlags) {
    grid->SetBuildMode(true);
    // The overlay takes the pad type from the host, not from CanPlace, so the two must agree for
    // the tiles to match the test.
    host.padType = kPadLand;
    EXPECT_TRUE(grid->CanPlace({0, 1, 2, 3}, kPadLand));
    // Inside the grid the flags are set cell by cell: the rectangle as a whole is refused, yet (3,
    // 1) is still flagged as fitting and only the taken cell as blocked. A rectangle over the edge
    // blocks its whole inside instead.
    EXPECT_FALSE(grid->CanPlace({3, 1, 5, 2}, kPadLand)); // (4, 1) is the kiosk
    struct Case {
        const char* name;
        int32_t column, row;
        int tile;
    };
    // Flags stay until build mode is set again, so both tests show.
    const Case cases[] = {
        {"free, not tested", 2, 0, 1},
        {"free, fits in the first test", 0, 1, 2},
        {"free, fits in the second test", 3, 1, 2},
        {"occupied and flagged", 4, 1, 3},
        {"free below the kiosk", 4, 2, 1},
        {"unavailable, not flagged", 5, 0, 0},
        {"water while a land kind is placed", 2, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid->GetOverlayTile(Index(c.column, c.row)), c.tile);
    }
    // This covers (2, 2) on land and (2, 3) on water, so the water cell is flagged blocked. The
    // checks that follow read that one flag under two pad types.
    EXPECT_FALSE(grid->CanPlace({2, 2, 3, 4}, kPadLand));
    EXPECT_EQ(grid->GetOverlayTile(Index(2, 3)), 0) << "a land kind hides water whatever its flag";
    host.padType = kPadWater;
    // Changing the host's pad type does not touch the tiles by itself. The rebuild works them out
    // again and keeps the placement flags, which is why the blocked tile appears now.
    grid->RebuildOverlay();
    EXPECT_EQ(grid->GetOverlayTile(Index(2, 3)), 3) << "the water cell's own flag shows for other kinds";
    grid->SetBuildMode(true);
    EXPECT_EQ(grid->GetOverlayTile(Index(4, 1)), 0) << "a new build mode clears the flags";
    // This cell showed 2 after the first test; with its flag gone it is back to the plain usable
    // tile.
    EXPECT_EQ(grid->GetOverlayTile(Index(0, 1)), 1);
}

TEST_F(PlacementTest, NoKindInPlacementShowsNothingAsFitting) {
    grid->SetBuildMode(true);
    host.padType = kPadNone;
    // The pad type goes through the host's getter, as it would for a player who has no kind in
    // hand. The test has to fail without leaving a single cell marked as fitting.
    EXPECT_FALSE(grid->CanPlace({0, 0, 2, 2}, host.GetPlacementPadType()));
    for (int32_t i = 0; i < grid->GetCellCount(); ++i)
        EXPECT_NE(grid->GetOverlayTile(i), 2) << i;
    EXPECT_EQ(grid->GetOverlayTile(Index(2, 3)), 1) << "water is not hidden without a land kind";
}

TEST_F(MapGridTest, BuildingsTakeTheirFootprintInPlacementOrder) {
    MakeGrid("10", "10");
    field->GetTransform().SetLocalMatrix(MatrixTranslation(0, 0, 7));
    // The field was moved to z = 7 after the grid was made, so the hierarchy is updated before any
    // placement reads the field's world position.
    cSceneManager::Instance()->GetRoot()->UpdateHierarchy(true, true);
    // The two types sit on opposite corners of the hotel's 2 x 2 footprint. The untyped cells
    // between them add nothing to the list the building receives.
    Cell(3, 5).cellType = "sunny";
    Cell(4, 6).cellType = "lakeview";
    cFakeBuilding* hotel = Fake(grid->PlaceBuilding(Index(3, 5), "hotel", true));
    ASSERT_NE(hotel, nullptr);
    cFakeBuilding* kiosk = Fake(grid->PlaceBuilding(Index(0, 0), "kiosk", true));
    ASSERT_NE(kiosk, nullptr);
    EXPECT_EQ(hotel->rect, (CellRect{3, 5, 5, 7}));
    // The position is the middle of the footprint: columns 3 and 4 meet at x = 160, and rows 5 and
    // 6 meet 240 below the top of the 400 high box.
    EXPECT_FLOAT_EQ(hotel->position.x, 160.0f);
    EXPECT_FLOAT_EQ(hotel->position.y, 400.0f - 240.0f);
    // Depth follows placement order. The first building lies 5 below the field's z and the second
    // 6 below, so buildings do not share a depth.
    EXPECT_FLOAT_EQ(hotel->position.z, 7 - 5.0f);
    EXPECT_FLOAT_EQ(kiosk->position.z, 7 - 6.0f);
    EXPECT_EQ(hotel->cellTypes, (std::vector<std::string>{"sunny", "lakeview"}));
    EXPECT_TRUE(host.events.empty()) << "prebuilt buildings start nothing";

    struct Case {
        int32_t column, row;
        iGridBuilding* building;
    };
    // The hotel owns columns 3 and 4 and rows 5 and 6, so (5, 5), (5, 6) and (3, 7) lie just past
    // its excluded ends. An index of -1, like one equal to the cell count, finds no building
    // rather than reading outside the cells.
    const Case cases[] = {{3, 5, hotel}, {4, 6, hotel}, {5, 5, nullptr}, {5, 6, nullptr}, {3, 7, nullptr},
                          {0, 0, kiosk}, {-1, 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << ", " << c.row);
        EXPECT_EQ(grid->BuildingAt(c.column < 0 ? -1 : Index(c.column, c.row)), c.building);
    }
    EXPECT_EQ(grid->BuildingAt(grid->GetCellCount()), nullptr);
}

TEST_F(MapGridTest, ThePlayersPlacementStartsConstructionThenCountsIt) {
    MakeGrid("10", "10");
    // The last argument tells a prebuilt building from one the player places. Only the player's
    // makes the host hear "placing" and then "placed", in that order.
    ASSERT_NE(grid->PlaceBuilding(Index(1, 1), "hotel", false), nullptr);
    EXPECT_EQ(host.events, (std::vector<std::string>{"placing hotel", "placed hotel"}));
    EXPECT_EQ(grid->PlaceCustomBuilding(Index(5, 5), "hq")->GetKindName(), "hq");
    EXPECT_EQ(host.events.size(), 2u) << "scripted buildings start nothing";
}

TEST_F(MapGridTest, FootprintsLeavingTheGridAreRejected) {
    MakeGrid("10", "10");
    struct Case {
        const char* name;
        int32_t index;
        const char* kind;
    };
    // Index 9 is (9, 0) and 95 is (5, 9), so a hotel two cells wide and high would reach column 10
    // or row 10. The kiosk cases fail on the index itself, and the giant fits at no index.
    const Case cases[] = {
        {"past the right edge", 9, "hotel"},   {"past the bottom", 95, "hotel"},
        {"negative index", -1, "kiosk"},       {"index past the end", 100, "kiosk"},
        {"wider than the grid", 0, "giant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        EXPECT_EQ(grid->PlaceBuilding(c.index, c.kind, false), nullptr);
        EXPECT_EQ(log->Count("cMapGrid::PlaceBuilding"), 1);
        // The host makes the building before the grid checks its footprint, so a refusal has to
        // destroy it again or it would be left over with no cell naming it.
        EXPECT_TRUE(host.made.back()->destroyed);
        EXPECT_EQ(grid->PlaceCustomBuilding(c.index, c.kind), nullptr);
        EXPECT_EQ(log->Count("cMapGrid::PlaceCustomBuilding"), 1);
    }
    EXPECT_EQ(grid->GetBuildingCount(), 0u);
    for (const MapCell& cell : grid->GetCells())
        EXPECT_EQ(cell.state, kCellFree);
    // Five cases with two refused calls each leave ten events, one destruction per building made.
    EXPECT_TRUE(host.events.size() == 10u) << "only the destructions";
    EXPECT_EQ(grid->PlaceBuilding(0, "no such kind", false), nullptr);
}

// A building over another or over a road would leave cells naming only one
// of them while both count; each placement refuses it and says which.
TEST_F(MapGridTest, FootprintsOverTakenCellsAreRejected) {
    MakeGrid("10", "10");
    // Covers columns 3 and 4 of rows 5 and 6, the cells that the first three cases run into.
    iGridBuilding* hotel = grid->PlaceBuilding(Index(3, 5), "hotel", true);
    ASSERT_NE(hotel, nullptr);
    Cell(0, 0).available = true;
    grid->PlaceRoad(Index(0, 0));
    ASSERT_EQ(Cell(0, 0).state, kCellRoad);
    struct Case {
        const char* name;
        int32_t index;
        const char* kind;
    };
    // The second hotel shares only (4, 6) with the first, and the hq starts outside at (2, 4) and
    // reaches in. One shared cell is enough to refuse, and a road counts as taken just like a
    // building.
    const Case cases[] = {
        {"the same cells", Index(3, 5), "hotel"},
        {"one corner over", Index(4, 6), "hotel"},
        {"a cell inside", Index(2, 4), "hq"},
        {"over a road", Index(0, 0), "kiosk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Prebuilt buildings get no exemption: level set-up and the player's placement are refused
        // with the same line.
        for (const bool prebuilt : {true, false}) {
            log->Clear();
            EXPECT_EQ(grid->PlaceBuilding(c.index, c.kind, prebuilt), nullptr);
            EXPECT_EQ(log->Count("\"" + std::string(c.kind) + "\" at cell " + std::to_string(c.index) +
                                 " covers cells already taken"),
                      1);
            EXPECT_TRUE(host.made.back()->destroyed);
        }
    }
    EXPECT_EQ(grid->GetBuildingCount(), 1u);
    // All four cells must still name the first hotel, which shows that a refusal happens before
    // any cell is written.
    for (const auto& [column, row] : {std::pair{3, 5}, {4, 5}, {3, 6}, {4, 6}})
        EXPECT_EQ(grid->BuildingAt(Index(column, row)), hotel);
    EXPECT_EQ(Cell(0, 0).state, kCellRoad);
    // rfind with position 0 matches only at the start of the string, so this asks that each event
    // begins with "destroy ".
    for (const std::string& event : host.events)
        EXPECT_EQ(event.rfind("destroy ", 0), 0u) << "a refused placement starts and counts nothing: " << event;
    EXPECT_NE(grid->PlaceBuilding(Index(5, 5), "hotel", true), nullptr) << "the cells beside are free";
}

TEST_F(MapGridTest, RemovingRenumbersTheLaterBuildings) {
    MakeGrid("10", "10");
    iGridBuilding* first = grid->PlaceBuilding(Index(0, 0), "hotel", true);
    grid->PlaceBuilding(Index(3, 0), "kiosk", true);
    grid->PlaceBuilding(Index(5, 5), "hotel", true);
    // Cells name their building by its place in the grid's list. Taking out entry 0 moves the
    // kiosk from 1 to 0 and the second hotel from 2 to 1, and their cells must follow or
    // BuildingAt would return the wrong building.
    grid->RemoveBuilding(first);
    EXPECT_EQ(Cell(0, 0).state, kCellFree);
    EXPECT_EQ(Cell(1, 1).occupant, -1);
    EXPECT_EQ(Cell(3, 0).occupant, 0);
    EXPECT_EQ(Cell(6, 6).occupant, 1);
    EXPECT_EQ(grid->BuildingAt(Index(0, 0)), nullptr);
}

TEST_F(MapGridTest, RemovingABuildingTheGridDoesNotHoldChangesNothing) {
    MakeGrid("10", "10");
    grid->PlaceBuilding(Index(0, 0), "hotel", true);
    grid->SetBuildMode(true);
    // Leaves a placement flag on (4, 4), so that a removal which wrongly cleared flags would show
    // in the comparison.
    grid->CanPlace({4, 4, 5, 5}, kPadLand);
    // Same kind and size as the hotel on the grid, so only a lookup by the object itself can tell
    // them apart.
    cFakeBuilding stranger("hotel", 2, 2, &host.events);
    // A copy, taken after the flag is set; a reference would change along with the grid and
    // compare equal whatever happened.
    const std::vector<MapCell> before = grid->GetCells();
    grid->RemoveBuilding(&stranger);
    grid->RemoveBuilding(nullptr);
    ASSERT_EQ(grid->GetCells().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(grid->GetCells()[i].state, before[i].state) << i;
        EXPECT_EQ(grid->GetCells()[i].occupant, before[i].occupant) << i;
        EXPECT_EQ(grid->GetCells()[i].placement, before[i].placement) << i;
    }
    EXPECT_EQ(grid->GetBuildingCount(), 1u);
}

TEST_F(MapGridTest, DemolitionIsAskedForEveryBuildingButTheHeadquarters) {
    MakeGrid("10", "10");
    grid->PlaceBuilding(Index(0, 0), "hq", true);
    grid->PlaceBuilding(Index(5, 5), "hotel", true);
    grid->PlaceRoad(Index(9, 9));
    Cell(8, 0).state = kCellBuilding; // written by hand, no building behind it
    // In order: a cell of the headquarters, one of the hotel, the road, a free cell, the cell with
    // a building state but no occupant, and an index off either end. Only the hotel leads to a
    // request, and the host is asked rather than the building removed at once.
    for (int32_t index : {Index(1, 1), Index(6, 6), Index(9, 9), Index(4, 4), Index(8, 0), -5, 1000})
        grid->DemolishAt(index);
    EXPECT_EQ(host.events, (std::vector<std::string>{"ask demolish hotel"}));
}

TEST_F(MapGridTest, BuildModeShowsTheRangesOfOwnedBuildings) {
    MakeGrid("10", "10");
    cFakeBuilding* mine = Fake(grid->PlaceBuilding(Index(0, 0), "hotel", true));
    cFakeBuilding* forSale = Fake(grid->PlaceBuilding(Index(5, 5), "hotel", true));
    // Set before build mode starts, because ownership is looked at when the mode is switched on.
    forSale->owned = false;
    grid->SetBuildMode(true);
    EXPECT_TRUE(field->IsVisible());
    EXPECT_TRUE(mine->rangeShown);
    EXPECT_FALSE(forSale->rangeShown);
    grid->SetBuildMode(false);
    EXPECT_FALSE(field->IsVisible());
    EXPECT_FALSE(mine->rangeShown);
}

TEST_F(MapGridTest, ARestartEmptiesTheGridButKeepsCellTypes) {
    MakeGrid("10", "10");
    Cell(2, 2).cellType = "sunny";
    Cell(3, 3).water = 1;
    Cell(4, 4).available = false;
    grid->PlaceBuilding(Index(0, 0), "hotel", true);
    grid->PlaceRoad(Index(9, 9));
    // Kept from before the restart, which empties the tile list. The tile is only marked for
    // deletion, so the pointer can be read until the level's next update.
    cRoadTile* tile = grid->GetRoadTiles().front();
    grid->SetBuildMode(true);
    // Null arguments mean a restart on the field the grid already has: dimensions and cell types
    // stay, while buildings, roads, water, availability and build mode go back to the start.
    grid->Init(nullptr, nullptr, nullptr);
    EXPECT_EQ(host.events, (std::vector<std::string>{"destroy hotel"}));
    EXPECT_EQ(grid->GetBuildingCount(), 0u);
    EXPECT_TRUE(grid->GetRoadTiles().empty());
    EXPECT_TRUE(tile->IsMarkedForDeletion());
    EXPECT_FALSE(field->IsVisible());
    EXPECT_EQ(Cell(2, 2).cellType, "sunny");
    for (const MapCell& cell : grid->GetCells()) {
        EXPECT_TRUE(cell.available);
        EXPECT_EQ(cell.water, 0);
        EXPECT_EQ(cell.state, kCellFree);
        EXPECT_EQ(cell.occupant, -1);
    }
    // The update is what takes marked children out of the level, so the road tile is gone after it
    // and must not be read any more.
    level->Update(0.0f);
    EXPECT_TRUE(level->GetChildren().size() == 1u) << "only the field is left";
}

TEST_F(MapGridTest, RandomWaterCellsKeepTwoColumnsClearOnEachSide) {
    MakeGrid("4", "3");
    for (int32_t i = 0; i < grid->GetCellCount(); ++i)
        grid->EditCell(i)->water = 1;
    EXPECT_EQ(grid->RandomWaterCell(), -1) << "no column satisfies 2 <= column <= 1";

    MakeGrid("8", "2");
    for (int32_t x = 0; x < 8; ++x)
        Cell(x, 1).water = 1;
    // Columns 2 to 5 of the 8 are allowed, and row 1 holds the only water. Column 3 drops out as
    // unavailable and column 5 as built over, which leaves (2, 1) and (4, 1).
    Cell(3, 1).available = false;
    grid->PlaceRoad(Index(4, 1)); // water takes no road
    // PlaceBuilding checks for room, not for the pad type, so a hotel may stand half on water
    // here.
    grid->PlaceBuilding(Index(5, 0), "hotel", true); // covers (5, 1)
    std::vector<int32_t> seen;
    // With two candidates drawn evenly, 60 draws miss one of them about once in 2^59 runs, so the
    // test needs no fixed seed.
    for (int i = 0; i < 60; ++i)
        seen.push_back(grid->RandomWaterCell());
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen, (std::vector<int32_t>{Index(2, 1), Index(4, 1)}));
}

TEST_F(MapGridTest, RoadCellsWrittenByHandDoNotTripLaterRoads) {
    MakeGrid("4", "1");
    // The state alone makes neighbours join, while the occupant stays -1. Updating the neighbours'
    // tiles must not use that -1 as a place in the tile list.
    Cell(1, 0).state = kCellRoad; // no tile behind it
    grid->PlaceRoad(Index(0, 0));
    grid->PlaceRoad(Index(2, 0));
    ASSERT_EQ(grid->GetRoadTiles().size(), 2u);
    EXPECT_EQ(grid->GetRoadTiles()[0]->GetTileIndex(), 1);
    EXPECT_EQ(grid->GetRoadTiles()[1]->GetTileIndex(), 4);
}

TEST_F(MapGridTest, RoadsGoOnlyOnAvailableFreeLand) {
    MakeGrid("6", "3");
    Cell(1, 0).water = 1;
    Cell(2, 0).available = false;
    grid->PlaceBuilding(Index(3, 0), "kiosk", true);
    // Water, an unavailable cell, a building, and the indices just before and just after the 18
    // cells.
    for (int32_t index : {Index(1, 0), Index(2, 0), Index(3, 0), -1, 18})
        grid->PlaceRoad(index);
    EXPECT_TRUE(grid->GetRoadTiles().empty());
    grid->PlaceRoad(Index(0, 0));
    // A second road on the same cell is ignored, so there is still one tile and the cell's
    // occupant still points at it.
    grid->PlaceRoad(Index(0, 0));
    ASSERT_EQ(grid->GetRoadTiles().size(), 1u);
    EXPECT_EQ(Cell(0, 0).state, kCellRoad);
    EXPECT_EQ(Cell(0, 0).occupant, 0);
    cRoadTile* tile = grid->GetRoadTiles().front();
    EXPECT_EQ(tile->GetName(), "road");
    EXPECT_EQ(tile->GetParent(), level);
    const cMatrix& world = tile->GetTransform().GetWorldMatrix();
    // The tile sits at the centre of cell (0, 0): 20 from the left and 20 below the top of the 120
    // high box, at z = -3. It hangs under the level and not under the field, which is hidden
    // outside build mode.
    EXPECT_FLOAT_EQ(world.m41, 20.0f);
    EXPECT_FLOAT_EQ(world.m42, 100.0f);
    EXPECT_FLOAT_EQ(world.m43, -3.0f);
}

// Roads laid one after another in the listed cells of a 5 x 5 grid with a
// kiosk at (4, 2); the tiles then hold these indices.
TEST_F(MapGridTest, RoadTilesJoinTheirRoadNeighbours) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> roads;
        std::vector<int> indices;
    };
    // The index adds 1 for a road to the right, 2 below, 4 to the left and 8 above, so left and
    // right make 5, above and below 10, and all four 15. In the crossing the centre comes last and
    // must update the four tiles already laid. (4, 0) must not take (0, 1), the next index, for
    // its right neighbour.
    const Case cases[] = {
        {"alone", {{2, 2}}, {0}},
        {"right neighbour joins both", {{2, 2}, {3, 2}}, {1, 4}},
        {"straight across", {{1, 2}, {2, 2}, {3, 2}}, {1, 5, 4}},
        {"straight down", {{2, 1}, {2, 2}, {2, 3}}, {2, 10, 8}},
        {"crossing", {{2, 1}, {1, 2}, {3, 2}, {2, 3}, {2, 2}}, {2, 1, 4, 8, 15}},
        {"first row has no up", {{0, 0}, {0, 1}}, {2, 8}},
        {"last column has no right", {{4, 0}, {3, 0}}, {4, 1}},
        {"a building does not join", {{3, 2}}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeGrid("5", "5");
        grid->PlaceBuilding(Index(4, 2), "kiosk", true);
        for (const auto& [x, y] : c.roads)
            grid->PlaceRoad(Index(x, y));
        ASSERT_EQ(grid->GetRoadTiles().size(), c.indices.size());
        for (size_t i = 0; i < c.indices.size(); ++i)
            EXPECT_EQ(grid->GetRoadTiles()[i]->GetTileIndex(), c.indices[i]) << "road " << i;
    }
}

} // namespace
