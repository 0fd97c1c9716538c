// The workers' cars against fake cars with the fields the display reads and
// a route table (car cell, building) -> route.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "game/ui/WorkerFleet.h"
#include "tests/support/LogCapture.h"

namespace {

// Runs a cWorkerFleet against a fake yard and fake cars, checking which cars leave, how the
// caller's busy count moves and how the pool grows and shrinks. The fleet gets its cars from the
// yard and asks it about routes, while the test sets the cars' fields directly to stage a
// situation. Yard and cars write to one shared FleetLog, so creations, sends and destructions can
// still be counted once a car is gone. A car that was sent out stays busy until the test parks it.
struct FleetLog {
    int created = 0;
    int destroyed = 0;
    std::vector<std::pair<int, float>> sends; // car id, delay
};

class FakeCar : public iWorkerCar {
public:
    FakeCar(FleetLog& log, int id) : m_log(log), id(id) {}
    ~FakeCar() override { ++m_log.destroyed; }
    cBuilding* GetTarget() const override { return target; }
    bool IsFree() const override { return free; }
    bool IsVisible() const override { return visible; }
    // Takes the order without checking that the car is free, so a wrong choice by the fleet shows
    // up in sends.
    void SendTo(cBuilding* building, float delay) override {
        target = building;
        free = false;
        visible = true;
        m_log.sends.push_back({id, delay});
    }
    void Return() override { target = nullptr; } // still driving home: not free yet
    // The car arrives home.
    void Park() {
        free = true;
        visible = false;
        target = nullptr;
    }

    FleetLog& m_log;
    int id;
    int cell = 0;
    cBuilding* target = nullptr;
    bool free = true;
    bool visible = false;
};

class RouteTableYard : public iWorkerYard {
public:
    explicit RouteTableYard(FleetLog& log) : m_log(log) {}
    std::unique_ptr<iWorkerCar> CreateCar() override {
        // The id is the count before this car, so ids start at 0 and run on across yards that
        // share the log.
        return std::make_unique<FakeCar>(m_log, m_log.created++);
    }
    bool HasRoute(const iWorkerCar& car, cBuilding* building) override {
        ++questions;
        // The cast holds because CreateCar makes nothing but FakeCars.
        const auto it = routes.find({static_cast<const FakeCar&>(car).cell, building});
        // A pair missing from the table means no route, just like one stored as false.
        return it != routes.end() && it->second;
    }
    std::map<std::pair<int, cBuilding*>, bool> routes;
    int questions = 0;

private:
    FleetLog& m_log;
};

// Buildings are only compared, never followed: any distinct addresses do.
cBuilding* const kSite = reinterpret_cast<cBuilding*>(0x1000);
cBuilding* const kOtherSite = reinterpret_cast<cBuilding*>(0x2000);

class WorkerFleetTest : public ::testing::Test {
protected:
    FakeCar& Car(size_t i) { return static_cast<FakeCar&>(*fleet.GetCar(i)); }

    // Declared before the fleet so that it is destroyed after it: the dying cars still count
    // themselves here.
    FleetLog log;
    RouteTableYard yard{log};
    cWorkerFleet fleet{&yard};
    test::LogCapture logLines;
};

TEST_F(WorkerFleetTest, DispatchSendsOnlyWhenEnoughFreeCarsCanReachTheSite) {
    struct sCase {
        const char* what;
        int count;
        bool firstOnMap, firstHasRoute, secondBusy;
        bool sent;
        int busyAfter;
    };
    // Busy starts at 2 and grows by the count only if the cars leave: 2 + 3 = 5, or 2 + 2 = 4 for
    // two. A refused dispatch leaves it at 2.
    const sCase cases[] = {
        {"three parked cars need no route", 3, false, false, false, true, 5},
        {"a car on the map without a route does not count", 3, true, false, false, false, 2},
        {"a car on the map with a route counts", 3, true, true, false, true, 5},
        {"a busy car never counts", 3, false, false, true, false, 2},
        {"two of three free cars suffice for two", 2, false, false, true, true, 4},
        {"a negative count sends nothing", -1, false, false, false, false, 2},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the last row's cars, whose changed fields would otherwise carry over.
        fleet.Clear();
        log.sends.clear();
        fleet.Resize(3);
        // Separate cells let the single route entry, for cell 0, concern the first car alone.
        for (size_t i = 0; i < 3; ++i)
            Car(i).cell = static_cast<int>(i);
        // Still free but out on the map, which is the state where a route is asked for.
        Car(0).visible = c.firstOnMap;
        yard.routes = {{{0, kSite}, c.firstHasRoute}};
        if (c.secondBusy) {
            Car(1).free = false;
            Car(1).target = kOtherSite;
        }
        int32_t busy = 2;
        EXPECT_EQ(fleet.Dispatch(c.count, kSite, busy), c.sent);
        EXPECT_EQ(busy, c.busyAfter);
        if (!c.sent) {
            EXPECT_TRUE(log.sends.empty()) << "nothing leaves when not all can";
        }
    }
}

TEST_F(WorkerFleetTest, CarsLeaveAQuarterSecondApartAndASiteIsServedOnce) {
    fleet.Resize(4);
    int32_t busy = 0;
    ASSERT_TRUE(fleet.Dispatch(3, kSite, busy));
    // The delay follows the order of leaving: the third car waits 2 * 0.25 = 0.5.
    EXPECT_EQ(log.sends, (std::vector<std::pair<int, float>>{{0, 0.0f}, {1, 0.25f}, {2, 0.5f}}));
    EXPECT_EQ(busy, 3);
    EXPECT_FALSE(fleet.Dispatch(1, kSite, busy)) << "workers are already on their way";
    EXPECT_EQ(busy, 3);
    EXPECT_TRUE(fleet.Dispatch(1, kOtherSite, busy));
    EXPECT_FALSE(fleet.Dispatch(1, nullptr, busy)) << "no site, no dispatch";

    EXPECT_EQ(fleet.Recall(kSite, busy), 3);
    // Four cars were out, three for kSite and one for kOtherSite, so 4 - 3 leaves 1.
    EXPECT_EQ(busy, 1);
    // The three recalled cars now have a null target too and must not be matched by it.
    EXPECT_EQ(fleet.Recall(nullptr, busy), 0) << "free cars have no target; none is called home";
    int32_t none = 0;
    EXPECT_EQ(fleet.Recall(kOtherSite, none), 1);
    EXPECT_EQ(none, 0) << "busy never goes below zero";
}

TEST_F(WorkerFleetTest, ShrinkingKeepsCarsOutOnJobsUntilTheyComeBack) {
    fleet.Resize(5);
    int32_t busy = 0;
    ASSERT_TRUE(fleet.Dispatch(2, kSite, busy));
    fleet.Resize(1);
    EXPECT_EQ(fleet.GetCarCount(), 2u) << "the idle cars went, the two out on the job stay";
    EXPECT_EQ(log.destroyed, 3);
    EXPECT_EQ(Car(0).GetTarget(), kSite);
    EXPECT_EQ(Car(1).GetTarget(), kSite);

    // Parking alone does not remove the car; Trim does, down to the size last asked for, here 1.
    Car(1).Park();
    fleet.Trim();
    EXPECT_EQ(fleet.GetCarCount(), 1u) << "a car that came back goes";
    EXPECT_EQ(Car(0).id, 0);
    Car(0).Park();
    fleet.Trim();
    EXPECT_EQ(fleet.GetCarCount(), 1u) << "the wanted size stays";

    fleet.Resize(3);
    EXPECT_EQ(fleet.GetCarCount(), 3u);
    // Five cars at first, then two more to bring the one that stayed up to three.
    EXPECT_EQ(log.created, 7);
    // A negative size counts as zero, and as no car is out on a job, none stays.
    fleet.Resize(-4);
    EXPECT_EQ(fleet.GetCarCount(), 0u);
}

TEST_F(WorkerFleetTest, ThePoolIsCappedAndTheCapLoggedOnce) {
    fleet.Resize(1000000000);
    EXPECT_EQ(fleet.GetCarCount(), static_cast<size_t>(cWorkerFleet::kMaxCars));
    // Goes over the cap a second time, so a message per call would be counted twice.
    fleet.Resize(cWorkerFleet::kMaxCars + 1);
    EXPECT_EQ(logLines.Count("workers' pool stops at 500 cars"), 1);
}

TEST_F(WorkerFleetTest, ANewYardReplacesTheOldLevelsCars) {
    fleet.Resize(2);
    RouteTableYard other(log);
    fleet.SetYard(&other);
    EXPECT_EQ(log.destroyed, 2);
    EXPECT_EQ(fleet.GetCarCount(), 2u);
    // Two cars from the first yard and two from the new one; both yards count in the same log.
    EXPECT_EQ(log.created, 4);

    cWorkerFleet late;
    // The fleet remembers the wanted size even though it can make no cars, and SetYard fills the
    // pool from it.
    late.Resize(3);
    EXPECT_EQ(late.GetCarCount(), 0u) << "without a yard no car can be made";
    late.SetYard(&yard);
    EXPECT_EQ(late.GetCarCount(), 3u) << "the workers counted before the level came get their cars";
}

} // namespace
