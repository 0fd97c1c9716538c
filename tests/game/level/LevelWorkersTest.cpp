// The sample level's own grid, car depots and update drive a placed
// building's construction: the grid's placement starts it, the level's
// frame sends the cars along the camp road and runs the bar.
#include <cstdlib>
#include <vector>

#include "game/level/HotelBuilding.h"
#include "game/level/WorkerCar.h"
#include "game/level/WorkerPool.h"
#include "game/ui/TouristMeter.h"
#include "tests/game/level/LevelFormFixture.h"
#include "tests/game/level/support/SceneReadBack.h"

namespace leveltest {
namespace {

TEST_F(LevelForm, APlacedHotelIsBuiltOnceTwoCarsCameAlongTheCampRoad) {
    cGameLevel* level = StartWithCars();
    ASSERT_NE(level, nullptr);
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

// The meter's row and a box in world units.
cBoundBox WorldBox(cGameObject* object, const cBoundBox& local) {
    cBoundBox box = local;
    box.Transform(object->GetTransform().GetWorldMatrix());
    return box;
}

// The sample level with the game's workers display and a figure of its own
// for it (the sample's draws a people model, which this level lacks).
class WorkersSite : public LevelForm {
protected:
    void WriteContent() override {
        RegisterObjectType(cTouristMeter::kTypeName, &cTouristMeter::Create);
        test::WriteFile(m_dir / "game/worker_figure.rscene",
                        R"(<worker_figure><geometry name="figure" model="location1_models.worker"/></worker_figure>)");
    }
};

// The ski school of the sample, placed by the road: its "workers" display
// shows each worker's figure as the cars come, in front of the site and
// below the bar, until the school stands.
TEST_F(WorkersSite, ASiteShowsTheWorkersArrivedUntilTheBuildingStands) {
    cGameLevel* level = StartWithCars();
    ASSERT_NE(level, nullptr);

    auto* school = dynamic_cast<cBuilding*>(level->GetGrid().PlaceBuilding(Index(10, 9), "income_button_0", false));
    ASSERT_NE(school, nullptr);
    auto* meter = dynamic_cast<cTouristMeter*>(school->FindChild("workers"));
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(meter->GetModel(), nullptr);
    EXPECT_FALSE(meter->IsVisible()) << "hidden until the process waits for its workers";
    ASSERT_EQ(school->GetWorkersNeeded(), 2);

    // Each frame's count is the arrivals the site had when the level asked
    // it; the bar runs once both are there.
    std::vector<int> shown;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        Steps(1);
        ASSERT_TRUE(meter->IsVisible()) << "frame " << frame;
        if (shown.empty() || shown.back() != meter->GetTourists())
            shown.push_back(meter->GetTourists());
        if (school->GetWorkersArrived() == 2 && meter->GetTourists() == 2)
            break;
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));

    // Two figures side by side from the row's left end, on its middle line,
    // inside the school's cells and below its bar.
    Steps(1);
    const std::vector<uint32_t> pixels = test::DrawAndReadBack(kWidth, kHeight);
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    EXPECT_EQ(meter->GetDrawnCopies(), 2);
    const cBoundBox row = WorldBox(meter, meter->GetTransform().GetLocalBox());
    const float feet = (row.min.y + row.max.y) * 0.5f;
    const auto isWorker = [&](float x, float y) {
        const int px = static_cast<int>(x / 2.0f), py = static_cast<int>((640.0f - y) / 2.0f);
        const uint32_t got = pixels[static_cast<size_t>(py * kWidth + px)];
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((kWorker >> shift) & 0xFF)) > 4)
                return false;
        return true;
    };
    EXPECT_TRUE(isWorker(row.min.x + 5.0f, feet + 10.0f)) << "the first figure";
    EXPECT_TRUE(isWorker(row.min.x + 15.0f, feet + 10.0f)) << "the second figure";
    EXPECT_FALSE(isWorker(row.min.x + 25.0f, feet + 10.0f)) << "no third";
    const cBoundBox cells = WorldBox(school, school->GetFootprintBox());
    EXPECT_GE(row.min.x, cells.min.x);
    EXPECT_LE(row.max.x, cells.max.x);
    EXPECT_GE(row.min.y, cells.min.y);
    cGameObject* bar = school->GetProgressBar();
    ASSERT_NE(bar, nullptr);
    cGameObject* frame = bar->FindChild("frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_LT(feet + 20.0f, WorldBox(frame, frame->GetTransform().GetLocalBox()).min.y) << "the figures stay under the bar";

    for (int frames = 0; frames < 60 * 60 && school->GetState() != cBuilding::kWorking; ++frames) {
        Steps(1);
        if (school->GetState() != cBuilding::kWorking) {
            ASSERT_TRUE(meter->IsVisible());
        }
    }
    ASSERT_EQ(school->GetState(), cBuilding::kWorking);
    EXPECT_FALSE(meter->IsVisible()) << "the display goes when the school stands";
    EXPECT_EQ(meter->GetTourists(), 2) << "its count is left as it was";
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
