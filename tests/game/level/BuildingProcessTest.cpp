// The building processes on a small level: construction with the workers'
// cars driving the road, sale, purchase, demolition with its question,
// cancellation; and the faults of buying without the money, of buildings
// that go while their cars drive, of sites without a route and of
// processes of no time.
#include <cmath>

#include "framework/dialogs/MessageBox.h"
#include "framework/dialogs/MessageBoxYesNo.h"
#include "tests/game/level/ProcessFixture.h"

namespace {

using Processes = ProcessFixture;

// The building hotel_button_0 stands at columns 9..10, rows 2..3: the road
// of row 2 ends beside it.
constexpr int kSiteColumn = 9;

// Follows one construction from placing to the finished building, at two car speeds. The drive
// must scale with the speed, 340 / 100 x 60 = 204 frames against 340 / 50 x 60 = 408, while the
// gap between the cars and the length of the bar stay the same.
TEST_F(Processes, ConstructionWaitsForTwoCarsDrivingTheRoadThenRunsItsBar) {
    struct sCase {
        float carSpeed;
    };
    for (const sCase& c : {sCase{100.0f}, sCase{50.0f}}) {
        SCOPED_TRACE(c.carSpeed);
        // Both rounds run on one fixture, so the reports and the award records of the first must
        // go before the second: it expects the same award to be earned again and a report list
        // holding just its own line.
        reports.clear();
        side.awards.awards.clear();
        side.awards.shown = false; // while it shows, the level's children stand still
        side.profile.m_awardCounters.clear();
        side.profile.m_awards.clear();
        // The speed counts for cars made after it is set.
        cWorkerCar::SetDefaultSpeed(c.carSpeed);
        // Going through 0 workers empties the pool, so both cars are made anew. Cars left from the
        // round before would keep their old speed.
        side.hud.SetWorkers(0, 0);
        side.hud.SetWorkers(2, 0);
        // The default is static and would reach into later tests, so it is put back at once. The
        // two cars made above keep the speed they were made with.
        cWorkerCar::SetDefaultSpeed(cWalker::kDefaultSpeed);
        side.profile.m_materials = 10;

        cBuilding* b = Stand("hotel_button_0", kSiteColumn, kRoadRow);
        b->OnPlacedByPlayer();
        b->CountForAwards();
        EXPECT_EQ(side.profile.m_materials, 6) << "the kind's materials are taken at once";
        EXPECT_EQ(side.hud.materialsText, 6);
        ASSERT_EQ(reports, (std::vector<std::string>{"OnBuild 0 owned"}));
        EXPECT_EQ(b->GetAward(), 1);
        // "builds" and "parent" take turns: the first shows while the building is going up, the
        // second once it is finished.
        EXPECT_EQ(b->FindChild("builds")->IsVisible(), true);
        EXPECT_EQ(b->FindChild("parent")->IsVisible(), false);

        // Placing only starts the process; the cars are bound and sent during a frame, so one must
        // pass before they are looked at.
        Frame();
        ASSERT_NE(Car(0), nullptr);
        ASSERT_NE(Car(1), nullptr);
        EXPECT_TRUE(Car(0)->IsVisible() && Car(1)->IsVisible());
        EXPECT_TRUE(Car(0)->IsBoundFor(b) && Car(1)->IsBoundFor(b));
        EXPECT_EQ(side.profile.m_busyWorkers, 2);
        // Both cars are bound in the same frame and would drive as one. The second is held back by
        // a longer delay instead.
        EXPECT_NEAR(Car(1)->GetDelay() - Car(0)->GetDelay(), cWorkerPool::kDepartureGap, 1e-4);
        // The route runs over the road cells of row 2, then up to the building's edge.
        const auto& points = Car(0)->GetPath().GetPoints();
        // Nine points lie on the road cells of columns 0 to 8, and the tenth is the left edge of
        // the building at column 9. The loop below leaves out that last point because it lies on a
        // cell border.
        ASSERT_EQ(points.size(), 10u);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            int32_t column = -1, row = -1;
            ASSERT_TRUE(grid->WorldToCell(points[i].position.x, points[i].position.y, column, row));
            EXPECT_EQ(row, kRoadRow);
            EXPECT_EQ(column, static_cast<int>(i));
        }
        EXPECT_NEAR(points.back().position.x, kSiteColumn * kCell, 1e-3);
        const float length = Car(0)->GetPath().GetLength();
        EXPECT_NEAR(length, 340.0f, 1e-3);

        ASSERT_EQ(b->GetProgressBar() != nullptr, true);
        const int first = FramesUntil([&] { return b->GetWorkersArrived() >= 1; }, 2000);
        // Counted from the first arrival and not from the start, so only the departure gap is left
        // in it, whatever the speed of the cars.
        const int second = FramesUntil([&] { return b->GetWorkersArrived() >= 2; }, 100);
        // One frame at 0.4 of the speed after the first turn.
        EXPECT_NEAR(first, length / c.carSpeed * 60.0f, 3.0f);
        EXPECT_NEAR(second, cWorkerPool::kDepartureGap * 60.0f, 2.0f);
        EXPECT_FALSE(Car(0)->IsVisible()) << "a car hides where it arrives";

        // The bar runs the building time (2 s) from the second arrival.
        const int built = FramesUntil([&] { return b->GetState() == cBuilding::kWorking; }, 400);
        EXPECT_NEAR(built, 2.0f * 60.0f, 3.0f);
        EXPECT_EQ(reports.back(), "OnBuildComplete 0 owned") << "the script sees the state before it ends";
        EXPECT_EQ(side.awards.awards, std::vector<int>{1});
        // The award is held by the building while it goes up, handed over on completion and then
        // set back to 0, so it can't be given twice.
        EXPECT_EQ(b->GetAward(), 0);
        EXPECT_EQ(side.profile.m_busyWorkers, 0);
        EXPECT_TRUE(Car(0)->IsFree() && Car(1)->IsFree());
        EXPECT_FALSE(b->FindChild("builds")->IsVisible());
        EXPECT_TRUE(b->FindChild("parent")->IsVisible());
        // The next round puts its building on the same cells, so this one is removed and given a
        // frame first.
        level->RemoveBuilding(b);
        Frame();
    }
}

// A car at speed 0 (or below, or NaN) never arrives and its site waits for
// ever: such a speed is refused and the cars keep the one they had.
TEST_F(Processes, ACarSpeedNoCarCouldArriveAtIsRefused) {
    struct sCase {
        const char* what;
        float speed;
    };
    // NaN answers false to every ordered comparison, so a check such as speed <= 0 would let it
    // through, and infinity passes any check for being above zero. Each therefore has a row of its
    // own beside the plain bad values.
    const sCase cases[] = {
        {"zero", 0.0f},
        {"negative", -50.0f},
        {"not a number", std::nanf("")},
        {"infinite", INFINITY},
        {"past the largest", cWorkerCar::kMaxSpeed * 2.0f},
    };
    // An accepted speed comes first, so that the rows can show it being kept.
    ASSERT_TRUE(cWorkerCar::SetDefaultSpeed(75.0f));
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_log->Clear();
        EXPECT_FALSE(cWorkerCar::SetDefaultSpeed(c.speed));
        EXPECT_EQ(cWorkerCar::GetDefaultSpeed(), 75.0f);
        EXPECT_EQ(m_log->Count("Worker car speed"), 1);
        EXPECT_TRUE(m_log->Contains("the cars keep 75"));
    }
    side.hud.SetWorkers(0, 0);
    side.hud.SetWorkers(2, 0);
    cWorkerCar::SetDefaultSpeed(cWalker::kDefaultSpeed);
    // These cars were made after the refusals and before the default was put back, so their speed
    // shows what the refused calls left behind.
    EXPECT_EQ(Car(0)->GetSpeed(), 75.0f);
    cBuilding* b = Stand("hotel_button_0", kSiteColumn, kRoadRow);
    b->StartConstruction();
    // A count above 0 means that the state was reached within the 2000 frames allowed.
    EXPECT_GT(FramesUntil([&] { return b->GetState() == cBuilding::kWorking; }, 2000), 0);
}

TEST_F(Processes, TheConstructionResearchShortensTheBar) {
    // A restart applies the construction research, which the fake shell holds.
    level->Restart();
    ASSERT_EQ(level->GetBuildTimeFactor(), 0.75f);
    side.panel.frozen = false;
    side.profile.m_materials = 10;
    cBuilding* b = Stand("hotel_button_0", kSiteColumn, kRoadRow);
    b->OnPlacedByPlayer();
    ASSERT_GT(FramesUntil([&] { return b->GetWorkersArrived() >= 2; }, 2000), 0);
    // Counting starts at the second arrival, so the drive isn't in it: 2 s x 0.75 = 1.5 s, or 90
    // frames. The full 120 frames would be far outside the tolerance of 3.
    const int built = FramesUntil([&] { return b->GetState() == cBuilding::kWorking; }, 400);
    EXPECT_NEAR(built, 1.5f * 60.0f, 3.0f);
}

// A sale needs no workers, so its 2 s bar starts without waiting for a car. The value of 1000 is
// paid out, and the price to buy the building back becomes 1000 + 10% = 1100.
TEST_F(Processes, SaleTakesNoWorkersPaysTheValueAndOffersItBackAtTenPercentMore) {
    cBuilding* b = Stand("hotel_button_0", kSiteColumn, kRoadRow);
    b->StartSell();
    EXPECT_EQ(b->GetCancelName(), "cancel_sell");
    Frame();
    EXPECT_FALSE(Car(0)->IsVisible()) << "no car goes to a sale";
    EXPECT_EQ(b->GetWorkersNeeded(), 0);
    const int sold = FramesUntil([&] { return !b->IsOwned(); }, 400);
    EXPECT_NEAR(sold, 2.0f * 60.0f, 3.0f);
    EXPECT_EQ(side.hud.money, 1000);
    // The script is called while the building still counts as owned, although IsOwned is already
    // false when the wait above ends.
    EXPECT_EQ(reports, (std::vector<std::string>{"OnSellComplete 1 owned"}));
    EXPECT_EQ(b->FindByPath("pb/sfx/income/money")->Properties().GetString("text"), "+1000");
    // Lowest and highest cost are the same, which leaves the sale no range to pick a price from.
    EXPECT_EQ(b->GetMinCost(), 1100);
    EXPECT_EQ(b->GetMaxCost(), 1100);
    b->OnForSale(20.0f);
    EXPECT_EQ(b->GetSalePrice(), 1100) << "a fixed price stays exact";
}

TEST_F(Processes, BuyingTakesThePriceOnlyWhenTheMoneyCoversIt) {
    struct sCase {
        int money;
        bool bought;
    };
    // The first two rows sit on either side of the border: 1099 is one short and buys nothing,
    // while 1100 is just enough and leaves 0. With 5000 the rest is 3900.
    const sCase cases[] = {{1099, false}, {1100, true}, {5000, true}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.money);
        cBuilding* b = Stand("hotel_button_0", kSiteColumn, kRoadRow);
        b->SetOwned(false);
        b->SetCosts(1100, 1100);
        b->OnForSale(20.0f);
        side.hud.money = c.money;
        // Switched on beforehand so that the purchase can be seen to switch it off; a refused one
        // must leave it, and the price sign, as they were.
        side.panel.pointerHint = true;
        b->Buy();
        EXPECT_EQ(b->IsOwned(), c.bought);
        EXPECT_EQ(side.hud.money, c.bought ? c.money - 1100 : c.money);
        EXPECT_EQ(b->FindChild("cost")->IsVisible(), !c.bought);
        EXPECT_EQ(side.panel.pointerHint, !c.bought);
        level->RemoveBuilding(b);
        Frame();
    }
}

TEST_F(Processes, DemolitionAsksThenRefundsFourFifthsOfTheMaterialsAfterItsAnimation) {
    CreateMessageBoxes();
    // The new boxes become ready only through an update of the scene. A step of no time does that
    // without moving anything else along.
    manager->Update(0.0f);
    ASSERT_TRUE(AreMessageBoxesReady());
    cBuilding* notOwned = Stand("hotel_button_0", 3, 4);
    notOwned->SetOwned(false);
    notOwned->AskDemolish();
    EXPECT_FALSE(IsAnyMessageBoxVisible()) << "only the player's own buildings ask";

    cBuilding* b = Stand("hotel_button_0", kSiteColumn, kRoadRow);
    b->AskDemolish();
    EXPECT_TRUE(IsAnyMessageBoxVisible());
    // Exactly one stop: the question for the building that isn't owned ended before it touched the
    // build mode.
    EXPECT_EQ(side.buildMode.stops, 1);
    cGameObject* box = manager->GetCamera()->FindChild(cMessageBoxYesNo::kFormName);
    ASSERT_NE(box, nullptr);
    // Calls the handler behind the Yes button, standing in for a click. The demolition starts with
    // this answer and not with the question.
    InvokeDelegate(box->GetEventHandler(cMessageBoxYesNo::kOnYes));
    EXPECT_EQ(b->GetState(), cBuilding::kBeingDemolished);
    EXPECT_EQ(b->GetCancelName(), "cancel_demolish");
    CloseMessageBoxes();

    ASSERT_GT(FramesUntil([&] { return b->GetWorkersArrived() >= 1; }, 2000), 0);
    // The bar runs for 1 s, or 60 frames, once the single car has arrived. At its end the building
    // is locked, and from then on cancelling has no effect.
    const int locked = FramesUntil([&] { return b->IsLocked(); }, 200);
    EXPECT_NEAR(locked, 60.0f, 3.0f);
    b->CancelProcess();
    EXPECT_EQ(b->GetState(), cBuilding::kBeingDemolished) << "a demolition past its bar stays";
    EXPECT_EQ(side.profile.m_materials, 10) << "nothing comes back before the animation ends";

    // The wait ends when the building is marked, while it can still be read. The lines after it
    // look only at the reports, the profile and the level, since the building may go at any later
    // frame.
    const int gone = FramesUntil([&] { return b->IsMarkedForDeletion(); }, 200);
    EXPECT_NEAR(gone, 30.0f, 3.0f);
    EXPECT_EQ(reports.back(), "OnDemolishComplete 4 owned");
    // 0.8 x 4 = 3.2 is cut to 3, and 10 + 3 = 13.
    EXPECT_EQ(side.profile.m_materials, 13) << "trunc(0.8 x 4) back";
    EXPECT_TRUE(level->GetBusyBuildings().empty());
    EXPECT_EQ(side.profile.m_busyWorkers, 0);
}

TEST_F(Processes, CancellingTurnsTheCarsBackAndKeepsTheBuilding) {
    cBuilding* b = Stand("hotel_button_0", kSiteColumn, kRoadRow);
    b->StartDemolish();
    // Half a second is well short of the drive, so the car is still under way when the process is
    // cancelled.
    Frames(30);
    ASSERT_TRUE(Car(0)->IsBoundFor(b));
    ASSERT_EQ(side.profile.m_busyWorkers, 1);
    b->CancelProcess();
    EXPECT_EQ(b->GetState(), cBuilding::kWorking);
    EXPECT_TRUE(b->IsOwned());
    EXPECT_EQ(b->GetProgressBar(), nullptr);
    EXPECT_TRUE(b->GetCancelName().empty());
    EXPECT_TRUE(Car(0)->IsFree());
    EXPECT_TRUE(Car(0)->IsFading()) << "a recalled car fades where it stands";
    // The worker is free the moment the process is cancelled, although the car stays visible until
    // it has faded out.
    EXPECT_EQ(side.profile.m_busyWorkers, 0);
    Frames(100);
    EXPECT_FALSE(Car(0)->IsVisible());
    EXPECT_TRUE(level->GetBusyBuildings().empty());
    // A cancelled demolition gives no materials back, as the building is still there.
    EXPECT_EQ(side.profile.m_materials, 10);
}

TEST_F(Processes, AVisibleFreeCarIsSentOnlyWhereTheRoadsReach) {
    cBuilding* b = Stand("hotel_button_0", kSiteColumn, kRoadRow);
    b->StartConstruction();
    // Long enough for the second car to have left too, and too short for the first to arrive. Both
    // are then visible and free after the cancel, which is the case this test needs.
    Frames(90);
    b->CancelProcess();
    ASSERT_TRUE(Car(0)->IsVisible() && Car(0)->IsFree() && Car(1)->IsVisible());
    // A visible car would have to start from where it stands, so the checks below rely on it
    // standing on the road.
    ASSERT_EQ(Car(0)->GetCell().y0, kRoadRow) << "recalled on the road";

    // Off the road: no road cell beside it, so no fading car can go.
    cBuilding* hut = Stand("hut", 3, 4);
    hut->StartDemolish();
    Frame();
    EXPECT_FALSE(Car(0)->IsBoundFor(hut) || Car(1)->IsBoundFor(hut));
    // Once faded out they are parked, and a parked car needs no route.
    ASSERT_GT(FramesUntil([&] { return !Car(0)->IsVisible() && !Car(1)->IsVisible(); }, 200), 0);
    Frame();
    EXPECT_TRUE(Car(0)->IsBoundFor(hut));

    // Beside the road: a visible free car goes at once.
    hut->CancelProcess();
    ASSERT_TRUE(Car(0)->IsVisible());
    cBuilding* other = Stand("hotel_button_0", kSiteColumn, kRoadRow);
    level->RemoveBuilding(b);
    other->StartDemolish();
    Frame();
    EXPECT_TRUE(Car(0)->IsBoundFor(other));
}

// Deletes the building directly instead of going through the level. The workers must be free
// straight after the delete, with no frame in between, and the frames that follow would expose a
// car still holding a pointer to the dead building.
TEST_F(Processes, ABuildingThatGoesWhileItsCarsDriveFreesThem) {
    cBuilding* b = Stand("hotel_button_0", kSiteColumn, kRoadRow);
    b->StartConstruction();
    Frames(30);
    ASSERT_EQ(side.profile.m_busyWorkers, 2);
    delete b;
    EXPECT_EQ(side.profile.m_busyWorkers, 0);
    EXPECT_TRUE(Car(0)->IsFree() && Car(1)->IsFree());
    Frames(200);
    EXPECT_EQ(Car(0)->GetTarget(), nullptr);
}

TEST_F(Processes, AShrinkingPoolFreesTheWorkersOfCarsOutOnJobs) {
    cBuilding* b = Stand("hotel_button_0", kSiteColumn, kRoadRow);
    b->StartConstruction();
    Frames(30);
    ASSERT_EQ(side.profile.m_busyWorkers, 2);
    // Shrinking from two cars to one ends the job of the car that stays as well. The busy count
    // falls to 0 and not to 1, and the site has to ask for its workers again.
    side.hud.SetWorkers(1, side.profile.m_busyWorkers);
    EXPECT_EQ(side.profile.m_busyWorkers, 0);
    EXPECT_EQ(Pool().GetCarCount(), 1u);
    // One car cannot serve a site that needs two: the building keeps waiting.
    Frames(300);
    EXPECT_EQ(side.profile.m_busyWorkers, 0);
    EXPECT_EQ(b->GetWorkersArrived(), 0);
    // The site gets its workers together or not at all, so the one free car isn't bound to wait
    // there for a second that can't come.
    EXPECT_FALSE(Car(0)->IsBoundFor(b));
}

// The number of cars is capped however many workers are asked for, and the log names both numbers.
TEST_F(Processes, APoolForAMillionWorkersMakesTwoHundredCars) {
    side.hud.SetWorkers(1000000, 0);
    EXPECT_EQ(Pool().GetCarCount(), static_cast<size_t>(cWorkerPool::kMaxCars));
    EXPECT_TRUE(m_log->Contains("makes 200 cars for 1000000 workers"));
}

TEST_F(Processes, ASiteWithoutARouteWaitsAndIsTriedAgainOnceTheGridChanges) {
    // Columns 6..7 of every row closed: nothing reaches the right side.
    for (int row = 0; row < kRows; ++row)
        for (int column : {6, 7})
            if (row != kRoadRow)
                grid->EditCell(Index(column, row))->available = false;
    // The two road cells lose their road state as well as being closed, which completes the wall
    // across the grid from top to bottom.
    for (int column : {6, 7}) {
        grid->EditCell(Index(column, kRoadRow))->state = kCellFree;
        grid->EditCell(Index(column, kRoadRow))->available = false;
    }
    cBuilding* b = Stand("hotel_button_0", kSiteColumn, kRoadRow);
    b->StartConstruction();
    Frame();
    EXPECT_EQ(side.profile.m_busyWorkers, 0);
    EXPECT_TRUE(Car(0)->IsFree());
    // Read after the closing edits. The equal count further down shows that the grid didn't change
    // during the 300 frames, so the site had no reason to try again.
    const uint32_t changes = grid->GetChangeCount();
    Frames(300);
    EXPECT_EQ(b->GetWorkersArrived(), 0);
    EXPECT_EQ(grid->GetChangeCount(), changes);
    EXPECT_FALSE(Car(0)->IsVisible()) << "no car is sent again on an unchanged grid";

    // Only the available flag is put back, and the cells stay without road. That is enough for the
    // site to get its car in the very next frame.
    grid->EditCell(Index(6, kRoadRow))->available = true;
    grid->EditCell(Index(7, kRoadRow))->available = true;
    Frame();
    EXPECT_TRUE(Car(0)->IsBoundFor(b));
    EXPECT_GT(FramesUntil([&] { return b->GetState() == cBuilding::kWorking; }, 2000), 0);
}

// A kind the game has no model for stands on its kind's footprint, and the
// car drives to that footprint's edge: the building gets built.
TEST_F(Processes, AKindWithoutAModelIsBuiltLikeAnyOther) {
    cBuilding* shed = Stand("shed", kSiteColumn, kRoadRow);
    ASSERT_EQ(shed->GetCellsWide(), 2);
    ASSERT_EQ(shed->GetCellsHigh(), 1);
    const cBoundBox& box = shed->GetTransform().GetWorldBox();
    EXPECT_NEAR(box.max.x - box.min.x, 2 * kCell, 1e-3) << "its box is its footprint";
    EXPECT_NEAR(box.max.y - box.min.y, kCell, 1e-3);
    shed->OnPlacedByPlayer();
    const int built = FramesUntil([&] { return shed->GetState() == cBuilding::kWorking; }, 1000);
    EXPECT_GT(built, 60) << "the car's drive and the 1 s bar";
    EXPECT_EQ(reports.back(), "OnBuildComplete 0 owned");
    EXPECT_EQ(side.profile.m_busyWorkers, 0);
}

// Even a process of no time isn't ended inside the call that starts it: the end comes from a
// frame, at the first or the second. The script thus hears of the placing before it hears of the
// completion.
TEST_F(Processes, AProcessOfNoTimeEndsAtTheNextFrames) {
    cBuilding* hut = Stand("hut", 3, 4);
    hut->OnPlacedByPlayer();
    const int built = FramesUntil([&] { return hut->GetState() == cBuilding::kWorking; }, 10);
    EXPECT_GE(built, 1);
    EXPECT_LE(built, 2);
    EXPECT_EQ(reports.back(), "OnBuildComplete 0 owned");
}

} // namespace
