// Ten minutes of the sample level "location1", headless: 36,000 frames at
// 1/60 s with the generator seeded, a fixed build order placed through the
// grid as the player would, stock handed out as the script's add_param
// would, and the fake resource display paying the frame's income every
// 10 s. Every 10 s the run writes money, tourists, capacity and income;
// the rows must equal tests/fixtures/level/location1_10min.csv.
//
// The player also does what the level waits for: closes an award window
// within the second (while one is up the camp stands still), and every
// 30 s clicks whatever of theirs has broken down (the breakdowns start at
// the fourth minute). A quest sets the guest goal to 12 and raises the money goal, which the
// sample meets by 160 s with its guest goal, so that the upgrades, the
// breakdowns and repairs are played before the script ends the level; from
// then on nothing earns and the last rows stay flat.
//
// The curve changes whenever the level's economy does. To write the file
// anew on purpose, run this test with PELLORIN_WRITE_GOLDEN=1 in the
// environment (it then rewrites the CSV in the source tree and reports itself
// skipped), look at the difference, and give the reason in the commit.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "engine/script/ScriptInterface.h"
#include "game/level/HotelBuilding.h"
#include "game/level/IncomeBuilding.h"
#include "game/level/RatingBuilding.h"
#include "game/level/TouristWaitBuilding.h"
#include "game/level/UnstableBuilding.h"
#include "tests/game/level/LevelFormFixture.h"

namespace leveltest {
namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kSeconds = 600;
constexpr int kRowEvery = 10;
constexpr int kRepairEvery = 30;
constexpr const char* kGolden = "/tests/fixtures/level/location1_10min.csv";

// Range areas for the income building, which the sample level does not
// model yet: close by at level 0, most of the camp from level 1.
const char* const kZones = R"(
mesh zone_near xyz,tex1
part lodge
quad -60 -60 60 60 0 uv 0 0 1 1

mesh zone_wide xyz,tex1
part lodge
quad -400 -400 400 400 0 uv 0 0 1 1
)";

class GoldenRun : public LevelForm {
protected:
    void SetUp() override {
        LevelForm::SetUp();
        if (HasFatalFailure())
            return;
        test::MakeDirs(m_dir / "golden/models");
        gscenefix::cGSceneBuilder builder;
        std::string error;
        ASSERT_TRUE(gscenefix::BuildFromText(kZones, builder, &error)) << error;
        ASSERT_TRUE(builder.WriteFile(m_dir / "golden/models/golden_zones.gscene", &error)) << error;
        test::WriteFile(m_dir / "golden/income_button_0.rscene", R"(<income_button_0>
            <geometry name="body" model="location1_models.lodge"/>
            <object name="range_0"><geometry name="zone" model="golden_zones.zone_near"/></object>
            <object name="range_1"><geometry name="zone" model="golden_zones.zone_wide"/></object>
            <object name="quantity"/></income_button_0>)");
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("golden"));
        cBuildingManager::Instance()->AddKindModel("income_button_0");
        // The upgrades the player has researched.
        side.shell.researchLevels["hotel_button_0"] = 2;
        side.shell.researchLevels["income_button_0"] = 1;
    }

    cBuilding* Place(cGameLevel* level, int column, int row, const char* kind) {
        return dynamic_cast<cBuilding*>(level->GetGrid().PlaceBuilding(Index(column, row), kind, false));
    }
    // The player clicks each broken building of theirs; a click repairs it
    // when the stock covers the repair.
    void RepairBroken(cGameLevel* level) {
        for (cUnstableBuilding* building : cUnstableBuilding::ForLevel(level))
            if (building->IsOwned() && building->IsBroken() && building->GetState() == cBuilding::kWorking) {
                building->Select();
                building->BindPanelActions();
            }
    }
    // What add_param("materials"/"workers", n) gives the player.
    void AddStock(int materials, int workers) {
        profile.m_materials += materials;
        side.hud.SetMaterials(profile.m_materials);
        if (workers != 0) {
            profile.m_workers += workers;
            side.hud.SetWorkers(profile.m_workers, profile.m_busyWorkers);
        }
    }
};

TEST_F(GoldenRun, TenMinutesOfTheCampMatchTheGoldenCurve) {
    side.hud.MakePool(camera);
    cGameLevel* level = Build("location1");
    AppearAndCloseGoals(level);
    if (HasFatalFailure())
        return;
    std::vector<cHotelBuilding*> hotels = cHotelBuilding::ForLevel(level);
    ASSERT_EQ(hotels.size(), 1u);
    cHotelBuilding* lodge = hotels[0];
    EXPECT_EQ(lodge->GetGuests(), 4) << "the opening fills the hotel";
    EXPECT_EQ(side.hud.bags, 4);
    EXPECT_EQ(side.hud.pendingArrivals, 0);
    RunScript(R"(set_task("money", "icon_money", 100000, 0, "location1_task_money"))");
    RunScript(R"(set_task("guests", "icon_guests", 12, 0, "location1_task_guests"))");
    // The camp's own breakdowns wait for its medal times, past the run's
    // end: this run lets them start at the fourth minute.
    ASSERT_TRUE(level->GetScriptInterface()->Run("start_random_at(240)"));
    Steps(60); // the opening drop
    side.panel.frozen = false; // the player pressed "start"

    cHotelBuilding* second = nullptr;
    cIncomeBuilding* school = nullptr;
    cRatingBuilding* bench = nullptr;
    // The build order: second by second, what the player does.
    const std::map<int, std::function<void()>> plan = {
        {5, [&] { bench = dynamic_cast<cRatingBuilding*>(Place(level, 6, 9, "raiting_button_0")); }},
        {30, [&] { second = dynamic_cast<cHotelBuilding*>(Place(level, 12, 9, "hotel_button_0")); }},
        {60, [&] { school = dynamic_cast<cIncomeBuilding*>(Place(level, 14, 9, "income_button_0")); }},
        {90, [&] { AddStock(20, 2); }},
        {120, [&] { Place(level, 18, 9, "raiting_button_0"); }},
        {150, [&] { Place(level, 20, 9, "hotel_button_0"); }},
        {200, [&] { ASSERT_TRUE(second && second->StartUpgrade()); }},
        {260, [&] { ASSERT_TRUE(school && school->StartUpgrade()); }},
        {400, [&] { AddStock(10, 0); }},
        {420, [&] { ASSERT_TRUE(lodge->StartUpgrade()); }},
    };

    bool lodgeBroke = false;
    bool lodgeRepaired = false;
    std::ostringstream csv;
    csv << "seconds,money,tourists,capacity,income\n";
    for (int frame = 1; frame <= kSeconds * kFramesPerSecond; ++frame) {
        if (frame % kFramesPerSecond == 0 && side.awards.shown)
            side.awards.CloseByPlayer();
        if (frame % (kRepairEvery * kFramesPerSecond) == 0)
            RepairBroken(level);
        if (frame % kFramesPerSecond == 0)
            if (auto it = plan.find(frame / kFramesPerSecond); it != plan.end())
                it->second();
        Steps(1);
        side.hud.Update(kStep);
        lodgeRepaired = lodgeRepaired || (lodgeBroke && !lodge->IsBroken());
        lodgeBroke = lodgeBroke || lodge->IsBroken();
        if (frame % (kRowEvery * kFramesPerSecond) == 0)
            csv << frame / kFramesPerSecond << "," << side.hud.money << "," << side.panel.tourists << ","
                << side.panel.capacity << "," << side.panel.incomeTotal << "\n";
        if (frame == 31 * kFramesPerSecond) {
            ASSERT_NE(bench, nullptr);
            EXPECT_EQ(side.panel.capacity, 8 + 6) << "the bench added its people once";
        }
    }
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->GetGuests(), 0) << "suitcase tourists reached the new hotel";
    EXPECT_EQ(second->GetLevelReached(), 1);
    EXPECT_TRUE(lodgeBroke) << "the breakdowns reached the lodge";
    // Repairs wait for materials and workers that upgrades keep busy, so
    // the last breakdown may still be under repair when the run ends.
    EXPECT_TRUE(lodgeRepaired) << "the player repaired the lodge";
    EXPECT_EQ(side.awards.awards.size(), 1u) << "the second hotel built earned its award";
    EXPECT_TRUE(level->IsCompleted()) << "the script ended the level once both goals were met";

    const std::string path = test::SourceDir() + kGolden;
    if (const char* write = std::getenv("PELLORIN_WRITE_GOLDEN"); write && std::string(write) == "1") {
        std::ofstream(path) << csv.str();
        GTEST_SKIP() << "wrote " << path;
    }
    std::istringstream expected(test::ReadFile(path)), actual(csv.str());
    std::string want, got;
    for (int row = 0; std::getline(expected, want); ++row) {
        ASSERT_TRUE(std::getline(actual, got)) << "the run has fewer rows than the golden file";
        ASSERT_EQ(got, want) << "row " << row << " differs (seconds,money,tourists,capacity,income)";
    }
    EXPECT_FALSE(std::getline(actual, got)) << "the run has more rows than the golden file";
}

} // namespace
} // namespace leveltest
