// The tourist arrival point on the level stub: the opening fill, the
// suitcase tourists of play, drops of the capacity, and two levels alive at
// once.
#include "engine/scene/ObjectHandles.h"
#include "game/level/SuitcaseWalker.h"
#include "tests/game/level/EarningFixture.h"

namespace {

// Adds the two phases of a level to the shared fixture. Open restarts with the panel frozen, the
// phase in which tourists are put straight into hotels, and Play unfreezes it, after which they
// walk. Tests usually open with capacity 0, build their hotels and raise the capacity last, so
// that no tourist is placed before the scene is ready.
class TouristArrival : public EarningFixture {
protected:
    // Restarted with that capacity, the panel frozen as at a level's start.
    void Open(int capacity) {
        Restart();
        side.panel.capacity = capacity;
        // Reset by hand, because the arrival point works from the difference between capacity and
        // this count.
        side.panel.tourists = 0;
    }
    void Play() { side.panel.frozen = false; }
};

// Ten tourists for two hotels of 6 places: the one built last takes 6, the older one the other 4.
TEST_F(TouristArrival, TheOpeningFillsTheNewestHotelsFirstAndCountsNoArrivals) {
    Open(0);
    cHotelBuilding* first = Hotel("hotel_button_2", 2);
    cHotelBuilding* second = Hotel("hotel_button_2", 5);
    side.panel.capacity = 10;
    Frame();
    EXPECT_EQ(second->GetGuests(), 6);
    EXPECT_EQ(first->GetGuests(), 4);
    EXPECT_EQ(side.panel.tourists, 10);
    EXPECT_EQ(side.hud.bags, 0);
    EXPECT_EQ(side.hud.pendingArrivals, 0);
    // Capacity added while still frozen is placed at once.
    side.panel.capacity = 12;
    // Two more places, 12 in all, go to the older hotel because the newer one is full: 4 + 2 = 6.
    Frame();
    EXPECT_EQ(first->GetGuests(), 6);
    Play();
    Frame();
    EXPECT_FALSE(level->HasInitialTourists()) << "the first unfrozen frame ends the opening";
    EXPECT_TRUE(Arrivals()->GetWalkers().empty());
}

// In play the order is the reverse of the opening: the oldest hotel with room comes first. The
// older one has 4 of 6 guests, so it can take two of the three tourists due.
TEST_F(TouristArrival, DuringPlayTouristsLeaveOneEveryFifthOfASecondToTheOldestHotelWithRoom) {
    Open(0);
    cHotelBuilding* older = Hotel("hotel_button_2", 2, 4); // 2 free
    cHotelBuilding* newer = Hotel("hotel_button_2", 5, 6); // full
    side.panel.tourists = 10;
    Play();
    side.panel.capacity = 13; // 3 free places
    // The first tourist leaves on the very first frame. The interval applies from the second one
    // on.
    Frame();
    std::vector<cSuitcaseWalker*> walkers = Arrivals()->GetWalkers();
    ASSERT_EQ(walkers.size(), 1u);
    EXPECT_EQ(walkers[0]->GetHotel(), older);
    EXPECT_EQ(side.panel.tourists, 11) << "counted from the moment it is sent";
    EXPECT_EQ(side.hud.pendingArrivals, 1);
    EXPECT_EQ(Arrivals()->GetWalkers().size(), 1u);
    // Twelve frames of 1/60 s make exactly 0.2 s, but the timer has to fall below 0, which takes
    // the thirteenth.
    const int frames = FramesUntil([&] { return Arrivals()->GetWalkers().size() == 2; }, 60);
    EXPECT_EQ(frames, 13) << "0.2 s at 1/60 s a frame, the timer below 0";
    Frames(30);
    // The sum of walkers under way and guests stays right whether or not a walker has arrived by
    // now: 4 + 2 = 6, the hotel's limit.
    EXPECT_EQ(older->GetIncoming() + older->GetGuests(), 6);
    EXPECT_EQ(side.hud.bags, 1) << "the third place waits for a hotel with room";
    (void)newer;
}

TEST_F(TouristArrival, WalkersMoveInOnArrival) {
    Open(0);
    cHotelBuilding* hotel = Hotel("hotel_button_2", 2);
    Play();
    side.panel.capacity = 1;
    // The limit is 20 s of frames, and a result of 0 or less means the guest never came.
    ASSERT_GT(FramesUntil([&] { return hotel->GetGuests() == 1; }, 60 * 20), 0);
    EXPECT_EQ(hotel->GetIncoming(), 0);
    // The guest is counted on arrival, but the walker leaves the list by the next frame.
    Frame();
    EXPECT_TRUE(Arrivals()->GetWalkers().empty());
}

// Tourists are taken away in a fixed order: walkers first, then guests from the newest hotel, then
// from older ones.
TEST_F(TouristArrival, ADropOfTheCapacityTakesWalkersThenTheNewestGuests) {
    Open(0);
    cHotelBuilding* older = Hotel("hotel_button_2", 2, 2);
    cHotelBuilding* newer = Hotel("hotel_button_2", 5, 2);
    side.panel.tourists = 4;
    Play();
    side.panel.capacity = 6;
    // One walker leaves on frame 1 and the next 13 frames later, so frame 14 is the first with
    // both under way.
    Frames(14);
    std::vector<cSuitcaseWalker*> walkers = Arrivals()->GetWalkers();
    ASSERT_EQ(walkers.size(), 2u);
    // The pointers are good for one more frame only. The handles can still be asked about after
    // the walkers are deleted.
    const int32_t ids[] = {ObjectHandles::Get(walkers[0]), ObjectHandles::Get(walkers[1])};
    // From 6 down to 1: two walkers, both guests of the newer hotel and one of the older one make
    // 5, which leaves one guest.
    side.panel.capacity = 1; // 5 fewer
    Frame();
    EXPECT_TRUE(Arrivals()->GetWalkers().empty());
    EXPECT_FALSE(walkers[0]->IsVisible()) << "taken away inside the child update: hidden at once";
    EXPECT_EQ(older->GetIncoming(), 0);
    EXPECT_EQ(newer->GetGuests(), 0);
    EXPECT_EQ(older->GetGuests(), 1);
    EXPECT_EQ(side.panel.tourists, 1);
    EXPECT_EQ(side.hud.bags, 0);
    Frames(2);
    for (int32_t id : ids)
        EXPECT_EQ(ObjectHandles::Find(id), nullptr) << "deleted at a later update";
}

TEST_F(TouristArrival, MoreTouristsThanTheCapacityShowNoNegativeBags) {
    // More tourists than the guests and walkers account for, at the
    // opening and during play.
    for (bool opening : {true, false}) {
        SCOPED_TRACE(opening ? "opening" : "play");
        // Restarts for each phase, so the second pass does not inherit hotels or tourists from the
        // first.
        Open(0);
        Hotel("hotel_button_2", 2, 1);
        // Five counted but only one guest to show for them. Capacity 2 minus 5 would be -3, and
        // the display must stop at 0.
        side.panel.tourists = 5;
        side.panel.frozen = opening;
        side.panel.capacity = 2;
        Frame();
        EXPECT_EQ(side.hud.bags, 0);
        if (!opening) {
            // Asked in play only: the free places are held at 0 there, not just the number shown.
            EXPECT_EQ(Arrivals()->GetLastFree(), 0);
        }
    }
}

// A tourist sent where no route leads stood at the origin for ever and kept
// a place of its hotel taken: no tourist goes there, and a hotel that can be
// reached takes the guests meanwhile. Open ground is way enough again.
TEST_F(TouristArrival, AHotelNoRouteReachesGetsNoTouristsUntilTheWayOpens) {
    Open(0);
    cHotelBuilding* cut = Hotel("hotel_button_2", 9);
    // Columns 6 and 7 closed from top to bottom.
    auto close = [&](bool closed) {
        for (int row = 0; row < kRows; ++row)
            for (int column : {6, 7}) {
                MapCell& cell = *grid->EditCell(Index(column, row));
                cell.available = !closed;
                cell.state = kCellFree;
            }
    };
    close(true);
    // Ends the opening, where tourists would be placed without walking and the missing route would
    // not matter.
    level->ClearInitialTourists();
    Play();
    side.panel.capacity = 3;
    Frames(30);
    // Not one place is used up by the cut-off hotel: nobody is under way, nobody is counted and
    // all three still wait.
    EXPECT_TRUE(Arrivals()->GetWalkers().empty());
    EXPECT_EQ(cut->GetIncoming(), 0);
    EXPECT_EQ(side.panel.tourists, 0);
    EXPECT_EQ(side.hud.bags, 3) << "the tourists still wait";
    EXPECT_TRUE(Arrivals()->IsUnreachable(cut));

    // Built later, so by age the cut-off hotel would come first. It is passed over because it
    // cannot be reached.
    cHotelBuilding* near = Hotel("hotel_button_2", 2);
    Frame();
    std::vector<cSuitcaseWalker*> walkers = Arrivals()->GetWalkers();
    ASSERT_EQ(walkers.size(), 1u);
    EXPECT_EQ(walkers[0]->GetHotel(), near) << "the first hotel with room that can be reached";

    // Waits until all three have moved in, so that the one place added next is the only one free.
    ASSERT_GT(FramesUntil([&] { return Arrivals()->GetWalkers().empty(); }, 60 * 20), 0);
    side.panel.capacity = 4;
    close(false);
    Frame();
    // The mark is dropped when the grid changes. If it were kept, the hotel would stay empty after
    // its way had opened.
    EXPECT_FALSE(Arrivals()->IsUnreachable(cut)) << "the grid changed";
    ASSERT_GT(FramesUntil([&] { return cut->GetIncoming() == 1; }, 60), 0);
    EXPECT_GT(FramesUntil([&] { return cut->GetGuests() == 1; }, 60 * 20), 0);
    // The hotel near by still has room, 3 of 6, yet gets nobody: once both can be reached, the
    // older one is served first again.
    EXPECT_EQ(near->GetGuests(), 3);
}

TEST_F(TouristArrival, AWalkerWhoseHotelIsDemolishedDisappears) {
    Open(0);
    cHotelBuilding* hotel = Hotel("hotel_button_2", 6);
    Play();
    side.panel.capacity = 1;
    Frame();
    ASSERT_EQ(Arrivals()->GetWalkers().size(), 1u);
    EXPECT_EQ(side.panel.tourists, 1);
    // The tourist was counted when sent, so a demolition on the way has to take him off the count
    // again.
    hotel->StartDemolish();
    Frames(2);
    EXPECT_TRUE(Arrivals()->GetWalkers().empty());
    EXPECT_EQ(side.panel.tourists, 0);
    // A walker reports the demolition on each update. Were it handled each time, the count would
    // go below 0 in these frames.
    Frames(10);
    EXPECT_EQ(side.panel.tourists, 0) << "counted once, whatever fires again";
}

TEST_F(TouristArrival, NothingIsSentWhileFrozenOrAfterPlayEnded) {
    struct Case {
        const char* name;
        bool frozen, over;
    } cases[] = {{"frozen", true, false}, {"play over", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(0);
        Hotel("hotel_button_2", 2);
        // Without this the frozen case would still be in the opening and fill the hotel at once.
        level->ClearInitialTourists();
        side.panel.frozen = c.frozen;
        if (c.over)
            level->OnMap();
        side.panel.capacity = 3;
        Frames(30);
        EXPECT_TRUE(Arrivals()->GetWalkers().empty());
        EXPECT_EQ(side.panel.tourists, 0);
    }
}

TEST_F(TouristArrival, HugeCapacitiesAndPlacesAreCapped) {
    Open(0);
    cHotelBuilding* hotel = Hotel("hotel_button_3", 2);
    // Near the top of a 32-bit int, where adding to it could overflow: places and guests must stop
    // at kMaxPlaces.
    side.panel.capacity = 2000000000;
    EXPECT_EQ(hotel->GetMaxPeople(), cHotelBuilding::kMaxPlaces);
    Frame();
    EXPECT_EQ(hotel->GetGuests(), cHotelBuilding::kMaxPlaces);
    EXPECT_EQ(side.hud.bags, 0);
}

TEST_F(TouristArrival, EachLevelFillsOnlyItsOwnHotels) {
    Open(0);
    cHotelBuilding* ours = Hotel("hotel_button_2", 2);
    // A second level alive at once, as during a change of level, with a
    // hotel of its own registered after ours.
    auto* other = new cGameLevel("stub", cLocationDesc(), level->GetParent());
    // CreateBuilding returns the general building type, so the cast also checks that this name
    // makes a hotel.
    auto* theirs = dynamic_cast<cHotelBuilding*>(cBuildingManager::Instance()->CreateBuilding("hotel_button_2", other));
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(cTouristWaitBuilding::ForLevel(other), nullptr);
    EXPECT_NE(cTouristWaitBuilding::ForLevel(other), Arrivals());
    side.panel.capacity = 4;
    Frame();
    // Were hotels shared between levels, the newest one, theirs, would be filled first. All four
    // guests in ours show that they are kept apart.
    EXPECT_EQ(ours->GetGuests(), 4);
    EXPECT_EQ(theirs->GetGuests(), 0);
    EXPECT_EQ(cHotelBuilding::ForLevel(level).size(), 1u);
}

TEST_F(TouristArrival, AHotelTakenOffTheMapTakesNoTouristsAndOffersNoBeds) {
    Open(0);
    cHotelBuilding* staying = Hotel("hotel_button_2", 2);
    cHotelBuilding* going = Hotel("hotel_button_2", 5);
    going->Break();
    // Two hotels of 6 places: a broken one still counts with its beds until it is taken off the
    // map.
    EXPECT_EQ(cHotelBuilding::CountFreePlaces(level), 12);
    EXPECT_TRUE(cUnstableBuilding::AnyBroken(level));
    // Taken off the map as a finished demolition or a restart's clearing
    // does: deleted at the level's next update, out of play at once.
    level->RemoveBuilding(going);
    // Checked with no frame in between, since the hotel still exists in memory but must already be
    // left out of all counts.
    EXPECT_EQ(cHotelBuilding::CountFreePlaces(level), 6);
    EXPECT_FALSE(cUnstableBuilding::AnyBroken(level));
    EXPECT_EQ(cHotelBuilding::ForLevel(level), std::vector<cHotelBuilding*>{staying});
    side.panel.capacity = 10;
    Frame();
    EXPECT_EQ(staying->GetGuests(), 6);
    EXPECT_EQ(side.panel.tourists, 6) << "every tourist counted has a bed";
    // Ten wanted and 6 beds: the other 4 wait as bags and are not counted as tourists.
    EXPECT_EQ(side.hud.bags, 4);
}

} // namespace
