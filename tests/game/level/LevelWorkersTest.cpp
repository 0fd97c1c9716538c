// The sample level's own grid, car depots and update drive a placed
// building's construction: the grid's placement starts it, the level's
// frame sends the cars along the camp road and runs the bar.
#include "game/level/HotelBuilding.h"
#include "game/level/WorkerCar.h"
#include "game/level/WorkerPool.h"
#include "tests/game/level/LevelFormFixture.h"

namespace leveltest {
namespace {

TEST_F(LevelForm, APlacedHotelIsBuiltOnceTwoCarsCameAlongTheCampRoad) {
    side.hud.MakePool(camera);
    cGameLevel* level = Build("location1");
    AppearAndCloseGoals(level);
    Steps(120); // the opening drop
    side.panel.frozen = false; // the player pressed "start"
    ASSERT_EQ(side.hud.pool->GetCarCount(), 4u) << "one car per worker of the settings";
    const int materials = profile.m_materials;

    // Just below the road of row 8, between the two depots at its ends.
    auto* hotel = dynamic_cast<cBuilding*>(level->GetGrid().PlaceBuilding(Index(10, 9), "hotel_button_0", false));
    ASSERT_NE(hotel, nullptr);
    EXPECT_EQ(hotel->GetState(), cBuilding::kUnderConstruction);
    EXPECT_EQ(profile.m_materials, materials - 4);
    Steps(1);
    int bound = 0;
    for (size_t i = 0; i < side.hud.pool->GetCarCount(); ++i)
        bound += side.hud.pool->GetCar(i)->IsBoundFor(hotel);
    EXPECT_EQ(bound, 2);
    EXPECT_EQ(profile.m_busyWorkers, 2);

    int frames = 0;
    while (frames < 60 * 60 && hotel->GetState() != cBuilding::kWorking) {
        Steps(1);
        ++frames;
    }
    // Not before the second car came 400 units along the road from the
    // nearer depot at the script's worker_speed of 120 (the sample has no bar
    // scene yet, so the bar ends at once).
    EXPECT_EQ(cWorkerCar::GetDefaultSpeed(), 120.0f);
    EXPECT_GT(frames, 400 * 60 / 120 + 15);
    EXPECT_LT(frames, 20 * 60) << hotel->GetWorkersArrived() << " workers arrived";
    EXPECT_EQ(profile.m_busyWorkers, 0);
}

// No road joins the meadow above the camp to the depots: a lodge placed
// there is built by the parked cars, which cross the open ground, and fills
// with guests like one by the road; one standing there at the opening gets
// its opening guests.
TEST_F(LevelForm, ALodgeOffEveryRoadIsBuiltAndFillsLikeOneByTheRoad) {
    side.hud.MakePool(camera);
    cGameLevel* level = Build("location1");
    AppearAndCloseGoals(level);
    cMapGrid& grid = level->GetGrid();
    auto* standing = dynamic_cast<cHotelBuilding*>(grid.PlaceBuilding(Index(20, 2), "hotel_button_0", true));
    ASSERT_NE(standing, nullptr);
    Steps(120); // the opening drop fills the lodges at once
    side.panel.frozen = false;
    EXPECT_GT(standing->GetGuests(), 0) << "opening guests off the road too";

    auto* byRoad = dynamic_cast<cHotelBuilding*>(grid.PlaceBuilding(Index(12, 9), "hotel_button_0", false));
    auto* offRoad = dynamic_cast<cHotelBuilding*>(grid.PlaceBuilding(Index(16, 2), "hotel_button_0", false));
    ASSERT_NE(byRoad, nullptr);
    ASSERT_NE(offRoad, nullptr);
    side.panel.capacity += 40; // room for every bed
    int carsForOffRoad = 0;
    for (int frame = 0; frame < 60 * 60 && (byRoad->GetGuests() < 4 || offRoad->GetGuests() < 4); ++frame) {
        Steps(1);
        if (side.awards.shown) // the first building's award holds the level
            side.awards.CloseByPlayer();
        for (size_t i = 0; i < side.hud.pool->GetCarCount(); ++i)
            carsForOffRoad += side.hud.pool->GetCar(i)->IsBoundFor(offRoad);
    }
    for (cHotelBuilding* lodge : {byRoad, offRoad}) {
        EXPECT_EQ(lodge->GetState(), cBuilding::kWorking);
        EXPECT_EQ(lodge->GetGuests(), 4);
    }
    EXPECT_GT(carsForOffRoad, 0);
    EXPECT_EQ(standing->GetGuests(), 4);
    EXPECT_EQ(profile.m_busyWorkers, 0);
}

// Roads two cells deep (a boardwalk along a shore road): each corner that
// four road cells share gets a patch of road from each of them, and only
// such corners do.
TEST_F(LevelForm, RoadsTwoCellsDeepPaveTheCornersTheyShare) {
    cGameLevel* level = Build("location1");
    AppearAndCloseGoals(level);
    cMapGrid& grid = level->GetGrid();
    // A block of 3 x 2 below the camp road's row 8, cells 4..6 of row 9:
    // with the road above, two rows of three pieces each.
    for (int column = 4; column <= 6; ++column)
        grid.PlaceRoad(Index(column, 9));
    level->RefreshRoadPieces();
    auto fills = [&](int column, int row) {
        std::string shown;
        const MapCell* cell = grid.GetCell(Index(column, row));
        if (!cell || cell->state != kCellRoad)
            return std::string("no road");
        const cGameObject* tile = grid.GetRoadTiles()[static_cast<size_t>(cell->occupant)];
        const cGameObject* piece = tile->FindChild("piece");
        if (!piece)
            return std::string("no piece");
        for (const char* corner : {"ul", "ur", "dl", "dr"})
            if (const cGameObject* fill = piece->FindChild(std::string("fill_") + corner); fill && fill->IsVisible())
                shown += std::string(shown.empty() ? "" : " ") + corner;
        return shown;
    };
    const struct {
        int column, row;
        const char* fills;
    } cases[] = {
        {4, 8, "dr"}, {5, 8, "dl dr"}, {6, 8, "dl"}, {4, 9, "ur"}, {5, 9, "ul ur"}, {6, 9, "ul"},
        {3, 8, ""},   // beside the block: its lane to the office goes up, no corner is shared
        {10, 8, ""},  // a plain stretch of road
        {8, 7, ""},   // the lane up to the first lodge
    };
    for (const auto& c : cases)
        EXPECT_EQ(fills(c.column, c.row), c.fills) << "road at " << c.column << ", " << c.row;
}

} // namespace
} // namespace leveltest
