// The income buildings' count of the guests in range, one frame's worth:
// 30 income buildings each counting the guests of 40 owned, working hotels
// on a 64 x 48 map of 40-unit cells (positions seeded), each range made of
// three areas.
//
// Ours: cIncomeBuilding::CountGuestsInRange, which gathers the range's
// world areas once per count and tests every hotel's world area against
// them. Baseline: the count as first written, each hotel asking whether
// its footprint overlaps a child of the range (cMapObject::
// OverlapsChildren), which works the range's areas out again for every
// hotel. Both counts are checked equal for every building first.
//
// Scale: a whole level frame of hotels and income buildings, half each, at
// 1,000 buildings against 100: one frame of the large level against one
// frame of each of ten small levels, so the figure is the per-building frame
// cost at 1,000 over that at 100. The large level is the small one's town ten
// times over, the copies out of each other's reach, so each building's work
// is the same in both (on one map of ten times the area, fewer ranges would
// meet its edges, and each income building would count a fifth more hotels).
// The ten small levels are built alike and apart: both sides then read the
// objects of 1,000 buildings once a round. Ten frames of one small level read
// the same 100 buildings ten times, and from the second frame on found them
// in the core's cache, which the large level's do not fit: that figure
// measured the cache, not the growth of the work per building.
//
// The buildings are of kinds of the game's own catalogue (data/level/
// building_config.xml), so they keep the game's incomes and cycles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/support/Ratio.h"
#include "engine/core/Random.h"
#include "engine/math/Matrix.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneManager.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/HotelBuilding.h"
#include "game/level/IncomeBuilding.h"

namespace {

constexpr int kIncome = 30, kHotels = 40, kAreasPerRange = 3;
constexpr float kCell = 40.0f;
constexpr int kColumns = 64, kRows = 48;

// The game's building catalogue, read before any building asks for it.
void LoadGameCatalogue() {
    static const bool loaded = [] {
        char pattern[] = "/tmp/pellorin-rangebench-XXXXXX";
        const std::string folder = mkdtemp(pattern);
        std::filesystem::copy_file(PELLORIN_SOURCE_DIR "/data/level/building_config.xml",
                                   folder + "/building_config.xml");
        if (!cResourceManager::Instance()->AddResourceFile(folder))
            std::abort();
        const bool found = cBuildingManager::Instance()->FindKind("hotel_button_0") &&
                           cBuildingManager::Instance()->FindKind("income_button_0");
        std::filesystem::remove_all(folder);
        return found;
    }();
    if (!loaded) {
        std::fprintf(stderr, "the game's catalogue has no hotel_button_0 or income_button_0\n");
        std::abort();
    }
}

cVector3 RandomSpot() {
    return cVector3(static_cast<float>(Rand() % kColumns) * kCell, static_cast<float>(Rand() % kRows) * kCell, 0.0f);
}

// A footprint of w x h cells: the object's own box, then OnCreated snaps it.
void GiveFootprint(cMapObject* object, const cVector3& at, float w, float h) {
    object->GetTransform().SetLocalBox(cBoundBox(cVector3(-w * kCell / 2, -h * kCell / 2, 0),
                                                 cVector3(w * kCell / 2, h * kCell / 2, 0)));
    object->GetTransform().SetLocalMatrix(MatrixTranslation(at.x, at.y, at.z));
}

struct cRangeTown {
    cGameLevel* level = nullptr;
    std::vector<cHotelBuilding*> hotels;
    std::vector<cIncomeBuilding*> schools;

    cRangeTown() {
        LoadGameCatalogue();
        cMapObject::SetCellSize(kCell, kCell);
        level = new cGameLevel("bench_range", cLocationDesc(), cSceneManager::Instance()->GetRoot());
        SeedRand(11);
        for (int i = 0; i < kHotels; ++i) {
            auto* hotel = new cHotelBuilding("hotel_button_0", level);
            GiveFootprint(hotel, RandomSpot(), 2, 2);
            hotel->OnCreated();
            hotel->SetGuests(1 + Rand() % 4);
            hotels.push_back(hotel);
        }
        for (int i = 0; i < kIncome; ++i) {
            auto* school = new cIncomeBuilding("income_button_0", level);
            auto* range = new cGameObject("range_0", school);
            for (int a = 0; a < kAreasPerRange; ++a) {
                auto* area = new cGameObject("area", range);
                const float reach = (3.0f + static_cast<float>(Rand() % 4)) * kCell;
                area->GetTransform().SetLocalBox(cBoundBox(cVector3(-reach, -reach, 0), cVector3(reach, reach, 0)));
                area->GetTransform().SetLocalMatrix(
                    MatrixTranslation(static_cast<float>(a - 1) * kCell * 3, 0.0f, 0.0f));
            }
            GiveFootprint(school, RandomSpot(), 2, 2);
            school->OnCreated();
            schools.push_back(school);
        }
        level->UpdateHierarchy(true, true);
    }
    ~cRangeTown() {
        delete level;
        cMapObject::SetCellSize(0.0f, 0.0f);
    }

    // The count as first written: each hotel tests the range's children itself.
    static int CountAsWritten(cIncomeBuilding* school, const std::vector<cHotelBuilding*>& hotels) {
        int guests = 0;
        for (cHotelBuilding* hotel : hotels)
            if (hotel->IsOwned())
                guests += hotel->GuestsInRange(school->GetRange(), false);
        return guests;
    }
};

void BM_GuestsInRange(benchmark::State& state) {
    cRangeTown town;
    long long covered = 0;
    for (cIncomeBuilding* school : town.schools) {
        const int ours = school->CountGuestsInRange();
        const int written = cRangeTown::CountAsWritten(school, cHotelBuilding::ForLevel(town.level));
        if (ours != written) {
            std::fprintf(stderr, "guest counts differ: %d against %d\n", ours, written);
            std::abort();
        }
        covered += ours;
    }
    if (covered == 0) {
        std::fprintf(stderr, "no range covers a hotel: the measurement would test nothing\n");
        std::abort();
    }
    volatile int sink = 0;
    bench::RunRatio(
        state,
        bench::cRatio("guests in range: 30 income buildings x 40 hotels, areas gathered per count vs per hotel",
                      bench::kNoTarget, "us"),
        200,
        [&] {
            for (cIncomeBuilding* school : town.schools)
                sink = sink + school->CountGuestsInRange();
        },
        [&] {
            // The caller pays the same registry walk on both sides.
            for (cIncomeBuilding* school : town.schools)
                sink = sink + cRangeTown::CountAsWritten(school, cHotelBuilding::ForLevel(town.level));
        });
}
BENCHMARK(BM_GuestsInRange)->Iterations(30)->Unit(benchmark::kMicrosecond);

// A town of 100 buildings, hotels and income buildings alternating, each
// range three areas, on a square of 12 cells per building. A level holds
// copies of the one town (the same random sequence each time), laid far
// enough apart that no range reaches from one copy into another: every
// building then has the same neighbours, and the same work, in a level of
// one copy as in a level of ten.
struct cScaledTown {
    static constexpr int kTownBuildings = 100;
    static constexpr int kSide = 34;      // cells: about sqrt(12 x 100)
    static constexpr int kGap = 12;       // cells: more than a range reaches past its building
    static constexpr unsigned kSeed = 12;
    cGameLevel* level = nullptr;
    std::vector<cIncomeBuilding*> schools;
    long long guestsCounted = 0;

    explicit cScaledTown(int copies) {
        level = new cGameLevel("bench_scale_" + std::to_string(copies), cLocationDesc(),
                               cSceneManager::Instance()->GetRoot());
        const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(copies))));
        for (int copy = 0; copy < copies; ++copy) {
            const float x0 = static_cast<float>((copy % perRow) * (kSide + kGap)) * kCell;
            const float y0 = static_cast<float>((copy / perRow) * (kSide + kGap)) * kCell;
            SeedRand(kSeed);
            AddTown(x0, y0);
        }
        level->UpdateHierarchy(true, true);
    }
    void AddTown(float x0, float y0) {
        auto spot = [x0, y0] {
            const float x = static_cast<float>(Rand() % kSide) * kCell;
            return cVector3(x0 + x, y0 + static_cast<float>(Rand() % kSide) * kCell, 0.0f);
        };
        for (int i = 0; i < kTownBuildings; ++i) {
            if (i % 2 == 0) {
                auto* hotel = new cHotelBuilding("hotel_button_0", level);
                GiveFootprint(hotel, spot(), 2, 2);
                hotel->OnCreated();
                hotel->SetGuests(1 + Rand() % 4);
                continue;
            }
            auto* school = new cIncomeBuilding("income_button_0", level);
            auto* range = new cGameObject("range_0", school);
            for (int a = 0; a < kAreasPerRange; ++a) {
                auto* area = new cGameObject("area", range);
                const float reach = (3.0f + static_cast<float>(Rand() % 4)) * kCell;
                area->GetTransform().SetLocalBox(cBoundBox(cVector3(-reach, -reach, 0), cVector3(reach, reach, 0)));
                area->GetTransform().SetLocalMatrix(
                    MatrixTranslation(static_cast<float>(a - 1) * kCell * 3, 0.0f, 0.0f));
            }
            GiveFootprint(school, spot(), 2, 2);
            school->OnCreated();
            schools.push_back(school);
        }
    }
    ~cScaledTown() { delete level; }
    void Frame() {
        level->Update(1.0f / 60.0f);
        level->UpdateHierarchy(false, false);
    }
    // The (range, hotel) pairs that meet, over all income buildings.
    long long InRange() const {
        long long pairs = 0;
        for (cIncomeBuilding* school : schools)
            for (cHotelBuilding* hotel : cHotelBuilding::ForLevel(level))
                pairs += hotel->GuestsInRange(school->GetRange(), false) > 0;
        return pairs;
    }
    long long Quantities() const {
        long long sum = 0;
        for (const cIncomeBuilding* school : schools)
            sum += school->GetQuantity();
        return sum;
    }
};

void BM_GuestRangeScale(benchmark::State& state) {
    LoadGameCatalogue();
    cMapObject::SetCellSize(kCell, kCell);
    {
        constexpr int kCopies = 10;
        cScaledTown large(kCopies);
        std::vector<std::unique_ptr<cScaledTown>> small;
        for (int i = 0; i < kCopies; ++i)
            small.push_back(std::make_unique<cScaledTown>(1));
        std::vector<cScaledTown*> towns{&large};
        for (auto& town : small)
            towns.push_back(town.get());
        for (cScaledTown* town : towns)
            town->Frame();
        // Every income building counted as the first written count does.
        for (cScaledTown* town : towns)
            for (cIncomeBuilding* school : town->schools)
                if (school->GetQuantity() != cRangeTown::CountAsWritten(school, cHotelBuilding::ForLevel(town->level))) {
                    std::fprintf(stderr, "a quantity differs from the first written count\n");
                    std::abort();
                }
        for (cScaledTown* town : towns)
            if (town->Quantities() == 0) {
                std::fprintf(stderr, "no range covers a hotel: the measurement would test nothing\n");
                std::abort();
            }
        // The copies out of each other's reach: every income building meets
        // as many hotels in the large level as in a small one.
        const long long largePairs = large.InRange(), smallPairs = small.front()->InRange();
        for (auto& town : small)
            if (town->InRange() != smallPairs) {
                std::fprintf(stderr, "the small levels differ\n");
                std::abort();
            }
        if (largePairs != kCopies * smallPairs) {
            std::fprintf(stderr, "the large level's ranges meet %lld hotels, ten small ones %lld\n", largePairs,
                         kCopies * smallPairs);
            std::abort();
        }
        state.counters["hotels_in_range_large"] =
            static_cast<double>(largePairs) / static_cast<double>(large.schools.size());
        state.counters["hotels_in_range_small"] =
            static_cast<double>(smallPairs) / static_cast<double>(small.front()->schools.size());
        bench::RunRatio(state,
                        bench::cRatio("level frame per building: 1,000 hotels and income buildings vs 100", 1.3, "us"),
                        3, [&] { large.Frame(); },
                        [&] {
                            for (auto& town : small)
                                town->Frame();
                        });
    }
    cMapObject::SetCellSize(0.0f, 0.0f);
}
BENCHMARK(BM_GuestRangeScale)->Iterations(25)->Unit(benchmark::kMicrosecond);

} // namespace
