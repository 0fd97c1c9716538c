// Walkers on the small level: holiday-makers spawned on their timer and
// walking road cells only, the levels they cannot walk, sprites by
// heading, the slowdown after a turn, and the suitcase tourist's arrival
// and its demolished hotel.
#include "engine/scene/ObjectHandles.h"
#include "game/level/HumanWalker.h"
#include "game/level/SuitcaseWalker.h"
#include "tests/game/level/ProcessFixture.h"

namespace {

using Walkers = ProcessFixture;

// The spawner is updated by hand and the level is not, so no walker moves on or fades and the live
// count can only rise.
TEST_F(Walkers, HolidayMakersComeEveryTwoSecondsUpToFifteen) {
    cHolidayMakerSpawner spawner;
    std::vector<int> spawnFrames;
    // 300 frames are 5 s: one holiday-maker at once, then one after 2 s and one after 4 s, hence
    // three.
    for (int frame = 1; frame <= 300; ++frame) {
        const int before = cHumanWalker::GetLiveCount();
        spawner.Update(level, kStep);
        if (cHumanWalker::GetLiveCount() > before)
            spawnFrames.push_back(frame);
    }
    ASSERT_EQ(spawnFrames.size(), 3u);
    EXPECT_EQ(spawnFrames[0], 1);
    EXPECT_NEAR(spawnFrames[1] - spawnFrames[0], 120, 1);
    EXPECT_NEAR(spawnFrames[2] - spawnFrames[1], 120, 1);
    // Frames longer than the interval: one due each time, none once 15 live.
    for (int i = 0; i < 20; ++i)
        spawner.Update(level, cHolidayMakerSpawner::kInterval + 0.01f);
    EXPECT_EQ(cHumanWalker::GetLiveCount(), cHolidayMakerSpawner::kMaxLive);
}

TEST_F(Walkers, AHolidayMakerWalksRoadCellsOnlyThenFadesOut) {
    cHumanWalker* walker = cHumanWalker::Spawn(level);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->GetParent(), level);
    EXPECT_EQ(walker->GetSpeed(), cHumanWalker::kSpeed);
    ASSERT_FALSE(walker->GetPath().GetPoints().empty());
    // The points are world positions, so each is turned back into a cell. The assertion also fails
    // for a point off the grid.
    for (const cPath::Point& point : walker->GetPath().GetPoints()) {
        int32_t column = -1, row = -1;
        ASSERT_TRUE(grid->WorldToCell(point.position.x, point.position.y, column, row));
        EXPECT_EQ(grid->GetCell(Index(column, row))->state, kCellRoad);
    }
    // The walker is deleted after its fade, so its end is watched by handle and not through the
    // pointer.
    const int32_t handle = ObjectHandles::Get(walker);
    bool walkedRight = false;
    const int ended = FramesUntil(
        [&] {
            // Remembered over the whole walk, because the last sprite depends on the way the path
            // ends.
            walkedRight = walkedRight || walker->GetSprite() == cHumanWalker::kRight;
            return walker->HasPathEnded();
        },
        60 * 60);
    ASSERT_GT(ended, 0);
    EXPECT_TRUE(walkedRight) << "the road runs toward +x";
    // About a second of fading, then the level deletes it.
    EXPECT_GT(FramesUntil([&] { return ObjectHandles::Find(handle) == nullptr; }, 120), 50);
}

TEST_F(Walkers, LevelsWhereNoHolidayMakerCanWalkMakeNone) {
    // A 4 x 4 field: no cell lies 10 cells from any start.
    auto* small = new cGameGeometry("small_field", level);
    small->Properties().SetByName("width", "4");
    small->Properties().SetByName("height", "4");
    // 160 units over 4 cells, so a cell is 40 units wide.
    small->GetTransform().SetLocalBox(cBoundBox(cVector3(0, 0, 0), cVector3(160, 160, 0)));
    manager->GetRoot()->UpdateHierarchy(true, true);
    cMapGrid smallGrid;
    smallGrid.Init(small, level, nullptr);
    // The small field does have a road, which leaves the missing distance as the reason for the
    // failure.
    smallGrid.PlaceRoad(1);

    struct sCase {
        const char* what;
        cMapGrid* ground;
        std::vector<CellRect> workCells;
        bool removeRoads;
    };
    // The case that removes the roads must stay last, since nothing puts them back. The others
    // need them, or they would fail for the wrong reason.
    const sCase cases[] = {
        {"no work cells", grid.get(), {}, false},
        {"no target far enough", &smallGrid, {CellRect{0, 0, 1, 1}}, false},
        {"no road on any route", grid.get(), {CellRect{0, kRoadRow, 1, kRoadRow + 1}}, true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.removeRoads)
            for (int column = 1; column <= kRoadEnd; ++column)
                grid->EditCell(Index(column, kRoadRow))->state = kCellFree;
        cWalkerGround::Install(level, c.ground, c.workCells);
        EXPECT_EQ(cHumanWalker::Spawn(level), nullptr);
        // A failed spawn must give its place back. Otherwise failures would use up the limit of 15
        // until no one came at all.
        EXPECT_EQ(cHumanWalker::GetLiveCount(), 0) << "no place is kept by a figure that cannot walk";
    }
}

TEST_F(Walkers, SpriteFollowsTheHeading) {
    struct sCase {
        const char* travel;
        // The argument points backward, so {0, 1, 0} belongs to a walker heading for -y and gives
        // the upward sprite.
        cVector3 back; // pointing back along the way
        int sprite;
    };
    // The square root of one half: both parts are equal, which is exactly the border between two
    // sprites.
    const float d = 0.70710678f;
    // The last two rows fix the border. At 45 degrees the sideways sprite wins. At 44 the y part,
    // 0.719, is still larger than the x part, 0.695, and the upward one stays.
    const sCase cases[] = {
        {"toward -y", {0, 1, 0}, cHumanWalker::kUp},
        {"toward +y", {0, -1, 0}, cHumanWalker::kDown},
        {"toward +x", {-1, 0, 0}, cHumanWalker::kRight},
        {"toward -x", {1, 0, 0}, cHumanWalker::kLeft},
        {"45 degrees from -y toward +x", {-d, d, 0}, cHumanWalker::kRight},
        {"44 degrees from -y", {-0.69465837f, 0.71933980f, 0}, cHumanWalker::kUp},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.travel);
        EXPECT_EQ(cHumanWalker::SpriteForHeading(c.back), c.sprite);
    }
}

// Counts how often an event fires. The event holds a delegate to the object, so the counter must
// be there for as long as the event can be raised.
struct sCounter {
    int hits = 0;
    void Hit(cGameObject*) { ++hits; }
};

// A hotel that records its tourists.
class cRecordingHotel : public cBuilding, public iTouristHotel {
public:
    explicit cRecordingHotel(cGameObject* level) : cBuilding("hotel_button_0", level) {}
    void AddTouristOnTheWay(int n) override { onTheWay += n; }
    void InsertTourist() override { ++inserted; }
    int onTheWay = 0, inserted = 0;
};

TEST_F(Walkers, ATouristSlowsAfterATurnAndMovesIntoItsHotel) {
    auto* hotel = new cRecordingHotel(level);
    hotel->SetFootprint(CellRect{9, kRoadRow, 11, kRoadRow + 2});
    auto* tourist = cSuitcaseWalker::Spawn(hotel, level);
    ASSERT_NE(tourist, nullptr);
    EXPECT_EQ(tourist->GetParent(), level);
    // The place is booked at the spawn and not on arrival.
    EXPECT_EQ(hotel->onTheWay, 1);
    sCounter reached;
    tourist->BindEvent("on_reach_target", MakeDelegate(&reached, &sCounter::Hit));
    // The work cell in column 0 and the road cells in columns 1 to 8, the hotel beginning in
    // column 9, make 9 points.
    ASSERT_EQ(tourist->GetPath().GetPoints().size(), 9u) << "work cell and road to the cell before the hotel";

    // 200 units a second: 20 in a tenth; 8 in the tenth after the first turn.
    const float expected[] = {20.0f, 40.0f, 48.0f, 68.0f, 88.0f};
    for (float distance : expected) {
        // Updated directly, so that only these five steps of a tenth move the tourist.
        tourist->Update(0.1f);
        EXPECT_NEAR(tourist->GetDistance(), distance, 1e-3);
    }
    EXPECT_NEAR(tourist->GetHeading().x, 1.0f, 1e-6);

    Frames(120);
    EXPECT_EQ(hotel->inserted, 1);
    // The walker still exists for some of these 120 frames after arriving, so one hit shows that
    // it does not report again.
    EXPECT_EQ(reached.hits, 1) << "hidden at the hotel, it reports once";
    EXPECT_FALSE(tourist->IsVisible());
}

// A tourist with no way to its hotel would stand at the origin for ever
// and hold one of the hotel's places: none is made.
TEST_F(Walkers, NoTouristIsMadeWithoutARouteToItsHotel) {
    struct sCase {
        const char* what;
        bool ground, workCells, closed;
    };
    // The closed case comes last: it turns the road cells of two columns into free ones, and no
    // later case restores them.
    const sCase cases[] = {
        {"no ground", false, true, false},
        {"no work cells", true, false, false},
        {"no path", true, true, true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* hotel = new cRecordingHotel(level);
        hotel->SetFootprint(CellRect{9, kRoadRow, 11, kRoadRow + 2});
        std::vector<CellRect> work;
        if (c.workCells)
            work.push_back({0, kRoadRow, 1, kRoadRow + 1});
        if (c.ground)
            cWalkerGround::Install(level, grid.get(), work);
        else
            cWalkerGround::Remove(level);
        // Columns 6 and 7 closed from top to bottom: nothing reaches the hotel.
        for (int row = 0; row < kRows; ++row)
            for (int column : {6, 7}) {
                MapCell& cell = *grid->EditCell(Index(column, row));
                // Written in the other cases too, so they run on an open field and fail only for
                // the reason they name.
                cell.available = !c.closed;
                if (c.closed)
                    cell.state = kCellFree;
            }
        // Counted after the hotel is added, so any difference afterwards would be a figure left
        // behind by the failed spawn.
        const size_t children = level->GetChildren().size();
        EXPECT_EQ(cSuitcaseWalker::Spawn(hotel, level), nullptr);
        EXPECT_EQ(hotel->onTheWay, 0);
        EXPECT_EQ(level->GetChildren().size(), children);
    }
    EXPECT_EQ(cSuitcaseWalker::Spawn(nullptr, level), nullptr) << "no hotel";
}

// The event repeats for as long as the hotel is being demolished, so whoever listens has to act on
// the first and put up with the rest.
TEST_F(Walkers, ATouristTellsOfItsHotelsDemolitionOnEveryUpdate) {
    auto* hotel = new cRecordingHotel(level);
    hotel->SetFootprint(CellRect{9, kRoadRow, 11, kRoadRow + 2});
    auto* tourist = cSuitcaseWalker::Spawn(hotel, level);
    ASSERT_NE(tourist, nullptr);
    sCounter told;
    tourist->BindEvent("on_demolish_hotel", MakeDelegate(&told, &sCounter::Hit));
    Frames(3);
    EXPECT_EQ(told.hits, 0);
    hotel->StartDemolish();
    Frames(3);
    // Three frames, three hits: one for each update.
    EXPECT_EQ(told.hits, 3);
    // The tourist outlives its hotel here. GetHotel then gives null and not a dangling pointer,
    // and the event falls silent.
    delete hotel;
    Frames(2);
    EXPECT_EQ(told.hits, 3) << "a hotel that went is not found";
    EXPECT_EQ(tourist->GetHotel(), nullptr);
}

} // namespace
