// The level form on the sample level "location1": construction, start and
// restart, the settings file, the opening drop and the level functions.
#include <cmath>

#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptResource.h"
#include "engine/script/ScriptServer.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/RoadTiles.h"
#include "game/level/UpgradableBuilding.h"
#include "tests/game/level/LevelFormFixture.h"

namespace leveltest {
namespace {

// A building whose page button orders the opening drop.
class cButtonBuilding : public cBuilding {
public:
    // The button number is fixed when the building is made and handed back unchanged by
    // GetButtonIndex, so a test decides a building's place in the drop by the factory it
    // registers.
    cButtonBuilding(const std::string& name, cGameObject* owner, int button) : cBuilding(name, owner), m_button(button) {}
    int GetButtonIndex() const override { return m_button; }

private:
    int m_button;
};

// A factory gets only the kind and the owner, so the button number has no way in as a parameter.
// As a template argument it gives each number a function of its own, whose address can be
// registered for a kind.
template <int kButton>
cBuilding* MakeButtonBuilding(const std::string& kind, cGameObject* owner) {
    return new cButtonBuilding(kind, owner, kButton);
}

TEST_F(LevelForm, Location1StartsFromItsSceneScriptAndSettings) {
    // Set before the level is built and shown, because the bonus goes into the money as the level
    // starts: 12000 from the file and 5000 for this level of research make the 17000 expected on
    // the panel below.
    side.shell.researchLevels["dop"] = 1;
    cGameLevel* level = Build("location1");
    EXPECT_EQ(level->GetLocalVar("loaded"), "1") << "OnLoading ran";
    ASSERT_EQ(level->GetAmbientSounds().size(), 2u) << "OnLoading's set_sound_effect";
    EXPECT_FALSE(level->GetAmbientSounds()[0].music);
    EXPECT_EQ(level->GetAmbientSounds()[0].delay, 10000000.0f) << "an effect waits for its end, not its delay";
    EXPECT_TRUE(level->GetAmbientSounds()[1].music);
    EXPECT_EQ(level->GetAmbientSounds()[1].delay, 90.0f);
    EXPECT_EQ(level->GetLevelNumber(), 1);
    EXPECT_EQ(side.goals.text, "location1_name");
    EXPECT_EQ(side.panel.level, level);
    EXPECT_EQ(cGameLevel::GetCurrent(), level);
    ASSERT_EQ(level->GetGrid().GetWidth(), 24);
    ASSERT_EQ(level->GetGrid().GetHeight(), 12);

    // Showing the level starts it by way of a restart. The money, the workers, the medal times and
    // the armed events checked from here on are those this start leaves behind.
    level->Show();
    EXPECT_TRUE(side.panel.frozen) << "a restart freezes the panel until its start button";
    EXPECT_EQ(profile.m_money, 12000 + 5000) << "the file's money and the research bonus";
    EXPECT_EQ(profile.m_materials, 20);
    EXPECT_EQ(profile.m_workers, 4);
    EXPECT_EQ(side.panel.capacity, 8);
    EXPECT_EQ(side.panel.medalTimes[0], 420.0f);
    EXPECT_EQ(side.panel.medalTimes[2], 720.0f);
    EXPECT_EQ(side.hud.moneyText, 17000);
    EXPECT_FALSE(cBuildingManager::Instance()->IsAvailable("hotel_button_1")) << "the camp has no water for a boathouse";
    EXPECT_TRUE(cBuildingManager::Instance()->IsAvailable("raiting_button_0"));
    EXPECT_FALSE(cBuildingManager::Instance()->IsAvailable("workshop"));

    const std::vector<cBuilding*> buildings = Buildings(level);
    ASSERT_EQ(buildings.size(), 3u);
    EXPECT_EQ(buildings[0]->GetName(), "hq");
    // The rectangle is left, top, right, bottom with the last two exclusive: {2, 2, 5, 5} is the
    // nine cells of columns 2 to 4 and rows 2 to 4.
    EXPECT_EQ(level->GetGrid().GetFootprint(0), (CellRect{2, 2, 5, 5}));
    EXPECT_TRUE(buildings[0]->IsOwned());
    EXPECT_EQ(buildings[1]->GetName(), "hotel_button_0");
    EXPECT_TRUE(buildings[1]->IsOwned());
    // The cast checks which class the catalogue made for the kind. The upgrade level can only be
    // asked of that class, so a null has to end the test here.
    auto* lodge = dynamic_cast<cUpgradableBuilding*>(buildings[1]);
    ASSERT_NE(lodge, nullptr) << "the lodge is a hotel";
    EXPECT_EQ(lodge->GetLevelReached(), 1) << "the file's upgrade level";
    EXPECT_EQ(buildings[2]->GetName(), "raiting_button_0");
    EXPECT_FALSE(buildings[2]->IsOwned());
    EXPECT_EQ(buildings[2]->GetMinCost(), 2500);
    EXPECT_EQ(buildings[2]->GetMaxCost(), 2500);

    const cMapGrid& grid = level->GetGrid();
    EXPECT_EQ(grid.GetRoadTiles().size(), 36u);
    // A tile's index is the sum of the sides on which the road goes on, with rows counted
    // downwards. Cell (10, 8) lies inside the long row, so 4 + 1 = 5; at (3, 8) a branch leaves
    // upwards as well, so 8 + 4 + 1 = 13; the left end (0, 8) has only its right neighbour, 1; the
    // branch's upper end (3, 5) has only the cell below it, 2.
    struct sRoad {
        int column, row, tile;
    };
    // 8 up, 4 left, 2 down, 1 right.
    const sRoad roads[] = {{0, 8, 1}, {10, 8, 5}, {3, 8, 13}, {8, 8, 13}, {23, 8, 4}, {3, 7, 10}, {3, 5, 2}, {8, 5, 2}};
    for (const sRoad& r : roads) {
        SCOPED_TRACE(testing::Message() << "road at " << r.column << ", " << r.row);
        const MapCell* cell = grid.GetCell(Index(r.column, r.row));
        ASSERT_EQ(cell->state, kCellRoad);
        // The occupant of a road cell is an index into the list of road tiles. The state is
        // asserted first because nothing says that the occupant of another kind of cell fits this
        // list.
        EXPECT_EQ(grid.GetRoadTiles()[static_cast<size_t>(cell->occupant)]->GetTileIndex(), r.tile);
    }
    // Row 11 is the last of the twelve and touches the lake, so it has water, while row 10 just
    // above it has none. The index is row * 24 + column: 11 * 24 + 5 = 269.
    EXPECT_EQ(grid.GetCell(Index(5, 11))->water, 1);
    EXPECT_EQ(grid.GetCell(Index(5, 10))->water, 0);
    EXPECT_EQ(grid.GetCell(Index(9, 4))->cellType, "sunny");
    EXPECT_EQ(grid.GetCell(Index(17, 10))->cellType, "lakeview");
    // Each depot is a single cell, its right and bottom ends exclusive, and the two lie at the
    // ends of the long road row: columns 0 and 23 of row 8.
    EXPECT_EQ(level->GetCarDepots(), (std::vector<CellRect>{{0, 8, 1, 9}, {23, 8, 24, 9}}));

    // Sorted by time; the two sales at 30 s are one event for both lots.
    ASSERT_EQ(level->GetTimedEvents().size(), 2u);
    EXPECT_EQ(level->GetTimedEvents()[0]->GetType(), "building_sale");
    EXPECT_EQ(level->GetTimedEvents()[0]->GetTime(), 30.0f);
    EXPECT_EQ(level->GetTimedEvents()[0]->GetTargets(), (std::vector<std::string>{"110", "80"}));
    EXPECT_EQ(level->GetTimedEvents()[1]->GetType(), "sale_by_type");
    EXPECT_EQ(level->GetTimedEvents()[1]->GetTargets(), (std::vector<std::string>{"income_button_0"}));
    // The timed events are the list read from the file, the pending ones those still to fire in
    // this run. The start has just armed both, so the two lists are equally long.
    EXPECT_EQ(level->GetPendingEvents().size(), 2u);
    EXPECT_FALSE(m_log->Contains("Level \"location1\"")) << "the sample's file reads cleanly";
    EXPECT_FALSE(m_log->Contains("cMapGrid::")) << "every building of the file fits the grid";
}

TEST_F(LevelForm, ResearchBonusesApplyOncePerRestart) {
    side.shell.researchLevels = {{"dop", 3}, {"str", 2}, {"tour", 3}};
    cGameLevel* level = Build("location1");
    level->Show();
    // Show has already started the level once, so a bonus added on top of the last one would be
    // seen in the first pass: the capacity would be 10 + 2 = 12 instead of 10, and the first medal
    // time 450 + 30 = 480 instead of 450.
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart);
        level->OnRestart();
        EXPECT_EQ(profile.m_money, 17000) << "money is zeroed before Initialize reads the file again";
        EXPECT_EQ(side.panel.capacity, 8 + 2);
        EXPECT_EQ(side.panel.medalTimes[0], 450.0f);
        EXPECT_EQ(level->GetCarDepots().size(), 2u) << "the same depots are not added twice";
        EXPECT_EQ(level->GetGrid().GetBuildingCount(), 3u);
        EXPECT_TRUE(side.goals.open);
    }
    EXPECT_EQ(level->GetRepairTimeFactor(), 0.75f);
    EXPECT_EQ(level->GetUpgradeTimeFactor(), 0.75f);
    EXPECT_EQ(level->GetBuildTimeFactor(), 1.0f) << "str at level 2 leaves construction alone";
    // The tourists' level is one above the research level of "tour": 3 gives 4 here, and 1 gives 2
    // in the next test.
    EXPECT_EQ(level->GetTouristLevel(), 4);
}

// The counterpart of the test above: without the bonuses the same file gives 17000 - 5000 = 12000
// for the money, 10 - 2 = 8 for the capacity and a repair factor of 1.
TEST_F(LevelForm, WithoutResearchTheStartIsTheFilesAlone) {
    side.shell.researchLevels = {{"dop", 0}, {"str", 0}, {"tour", 1}};
    cGameLevel* level = Build("location1");
    level->Show();
    EXPECT_EQ(profile.m_money, 12000);
    EXPECT_EQ(side.panel.capacity, 8);
    EXPECT_EQ(level->GetRepairTimeFactor(), 1.0f);
    EXPECT_EQ(level->GetTouristLevel(), 2);
}

TEST_F(LevelForm, OwnedBuildingsDropInButtonOrderThenTheGameStarts) {
    cBuildingManager* catalogue = cBuildingManager::Instance();
    // The factories must be in the catalogue before the level reads droptest_settings, since the
    // type of each building element picks the factory that makes it. The numbers are deliberately
    // not in the order of the file.
    catalogue->RegisterFactory("rating", &MakeButtonBuilding<20>);
    catalogue->RegisterFactory("plain", &MakeButtonBuilding<-1>);
    catalogue->RegisterFactory("hotel", &MakeButtonBuilding<10>);
    catalogue->RegisterFactory("hidden", &MakeButtonBuilding<0>);
    cGameLevel* level = Build("droptest");
    level->Show();
    const std::vector<cBuilding*> placed = Buildings(level);
    ASSERT_EQ(placed.size(), 6u);
    // Worked out from the file: the six buildings have the buttons 20, -1, 10, -1, 0 and 10. The
    // one with button 0 and the last, which is not owned, never drop. The others go by rising
    // button, -1, -1, 10, 20, and the two equal ones keep the order of the file, so placed[1]
    // comes before placed[3].
    const std::vector<cBuilding*> order{placed[1], placed[3], placed[2], placed[0]};
    EXPECT_EQ(level->GetFallingBuildings(), order);

    AppearAndCloseGoals(level);
    EXPECT_TRUE(level->IsFallEnabled());
    std::vector<int> dropFrames;
    int frame = 0;
    // The bound of 200 frames, a little over three seconds, ends the loop when the game never
    // starts; the checks after it then fail instead of the test hanging.
    for (; frame < 200 && !level->IsGameStarted(); ++frame) {
        const size_t before = level->GetFallingBuildings().size();
        Steps(1);
        // A building leaves the list when it drops. Two leaving in one frame would add a single
        // entry here, and the count of four below would not be reached.
        if (level->GetFallingBuildings().size() < before)
            dropFrames.push_back(frame);
    }
    ASSERT_EQ(dropFrames.size(), 4u);
    // A drop can only happen on a frame, so the time between two of them is a whole number of
    // steps and may miss the interval by up to one step. The extra half step takes up the rounding
    // of the float sums.
    for (size_t i = 1; i < dropFrames.size(); ++i)
        EXPECT_NEAR((dropFrames[i] - dropFrames[i - 1]) * kStep, cGameLevel::kFallInterval, 1.5 * kStep);
    EXPECT_TRUE(level->IsGameStarted());
    EXPECT_EQ(level->GetLocalVar("started"), "1") << "on_game_started ran";
    EXPECT_EQ(level->GetLocalVar("goals_read"), "1") << "on_goal_closed ran";
}

TEST_F(LevelForm, SettingsCellsAndBuildingsFollowTheirAttributes) {
    cGameLevel* level = Build("location1");
    struct sCase {
        const char* what;
        const char* xml;
        // The cell looked at after the load. For the negative indices it is cell 0, where an index
        // clamped to the grid would have landed.
        int cell;
        bool available;
        int water;
        const char* cellType;
    };
    // A cell element writes its flags as a whole, a missing attribute counting as its default: in
    // the first case the second element names no water, and so takes away what the first one set.
    // The two negative indices differ only in the order of the attributes, so that a flag read
    // before its index is known cannot slip through.
    const sCase cases[] = {
        {"a later element rewrites water", R"(<cell index="5" water="True"/><cell index="5" unavailable="True"/>)", 5,
         false, 0, ""},
        {"a negative index after the flags changes nothing", R"(<cell water="True" index="-3"/>)", 0, true, 0, ""},
        {"a negative index before the flags changes nothing", R"(<cell index="-1" water="True"/>)", 0, true, 0, ""},
        {"the later of two cell types", R"(<cell index="7" sunny="True" lakeview="True"/>)", 7, true, 0, "lakeview"},
        {"a type in lower case is no type", R"(<cell index="9" sunny="true"/>)", 9, true, 0, ""},
        {"an unknown name is no type", R"(<cell index="11" meadow="True"/>)", 11, true, 0, ""},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one level, so the grid is emptied before each. The cell types are also
        // cleared by hand, since a type left from an earlier load would pass for one that this
        // case had set; GetCells gives a const view, hence the cast.
        level->GetGrid().Init(nullptr, nullptr, nullptr);
        for (MapCell& cell : const_cast<std::vector<MapCell>&>(level->GetGrid().GetCells()))
            cell.cellType.clear();
        Load(level, std::string("<l><cells>") + c.xml + "</cells></l>");
        const MapCell* cell = level->GetGrid().GetCell(c.cell);
        EXPECT_EQ(cell->available, c.available);
        EXPECT_EQ(cell->water, c.water);
        EXPECT_EQ(cell->cellType, c.cellType);
    }
}

TEST_F(LevelForm, IndicesOutsideTheGridAreRefusedWithALogLine) {
    cGameLevel* level = Build("location1");
    // The grid has 24 * 12 = 288 cells, with indices 0 to 287. Index 384 would be the start of row
    // 16.
    Load(level, R"(<l>
        <buildings><building index="384" type="hq" player_own="True"/><building index="-2" type="hq"/></buildings>
        <cells><cell index="384" road="True" work="True"/><cell index="100000" water="True"/></cells>
    </l>)");
    EXPECT_EQ(level->GetGrid().GetBuildingCount(), 0u);
    EXPECT_TRUE(level->GetGrid().GetRoadTiles().empty());
    EXPECT_TRUE(level->GetCarDepots().empty());
    // One line for each of the four elements, however many flags it carries: the cell with both a
    // road and a work flag is reported once.
    EXPECT_EQ(m_log->Count("outside the 24 x 12 grid"), 4);

    // Past the int range: clamped, so refused, not wrapped onto cell 50
    // (4294967346 is 2^32 + 50).
    m_log->Clear();
    // The negative index is 50 - 2^32, so cutting it to 32 bits would give cell 50 as well. Both
    // signs have to be caught before the number is narrowed.
    Load(level, R"(<l>
        <buildings><building index="4294967346" type="hq"/><building index="-4294967246" type="hq"/></buildings>
        <cells><cell index="4294967346" water="True" road="True" work="True"/></cells>
    </l>)");
    EXPECT_EQ(level->GetGrid().GetBuildingCount(), 0u);
    EXPECT_EQ(level->GetGrid().GetCell(50)->water, 0);
    EXPECT_TRUE(level->GetGrid().GetRoadTiles().empty());
    EXPECT_TRUE(level->GetCarDepots().empty());
    EXPECT_EQ(m_log->Count("outside the 24 x 12 grid"), 3);
}

TEST_F(LevelForm, SettingsBuildingsOnTakenCellsAndOverlongFilesAreRefused) {
    cGameLevel* level = Build("location1");
    // The office at 50 (column 2, row 2) covers columns 2 to 4 and rows 2 to 4. Index 76 is 3 * 24
    // + 4, column 4 of row 3, and so inside it; 200 is the road cell; 55 is column 7 of row 2,
    // clear of both. Two of the four buildings remain.
    Load(level, R"(<l>
        <cells><cell index="200" road="True"/></cells>
        <buildings>
            <building index="50" type="hq" player_own="True"/>
            <building index="76" type="hotel_button_0" player_own="True"/>
            <building index="200" type="hotel_button_0"/>
            <building index="55" type="hotel_button_0"/>
        </buildings>
    </l>)");
    const cMapGrid& grid = level->GetGrid();
    ASSERT_EQ(grid.GetBuildingCount(), 2u);
    EXPECT_EQ(grid.GetBuilding(0)->GetKindName(), "hq");
    EXPECT_EQ(grid.GetBuilding(1)->GetKindName(), "hotel_button_0");
    EXPECT_EQ(grid.GetFootprint(1).x0, 7) << "the hotel beside the office stands";
    EXPECT_EQ(m_log->Count("\"hotel_button_0\" at cell 76 covers cells already taken"), 1);
    EXPECT_EQ(m_log->Count("\"hotel_button_0\" at cell 200 covers cells already taken"), 1);

    std::string many = "<l><settings money=\"4000\"/><buildings>";
    for (int i = 0; i < 1001; ++i)
        many += "<building index=\"" + std::to_string(i % 300) + "\" type=\"hq\"/>";
    many += "</buildings></l>";
    level->GetGrid().Init(nullptr, nullptr, nullptr);
    // The money is put to 0 and the grid emptied first, so that anything taken from the refused
    // file would show. Its settings element stands before the buildings, which means that they
    // must be counted before the money is read.
    profile.m_money = 0;
    Load(level, many);
    EXPECT_EQ(level->GetGrid().GetBuildingCount(), 0u);
    EXPECT_EQ(profile.m_money, 0) << "nothing of the file is taken";
    EXPECT_EQ(m_log->Count("settings with 1001 buildings refused (at most 1000)"), 1);
}

TEST_F(LevelForm, MissingSettingsAreNamedInTheLog) {
    Build("location1");
    // The chunk runs in a script state of its own, not the level's. The function still finds the
    // level, because the level functions act on the current level whichever state calls them.
    RunScript("load_xml('no_such_settings')");
    EXPECT_TRUE(m_log->Contains("Level \"location1\": settings \"no_such_settings\" not found"));
}

TEST_F(LevelForm, TimedEventsSortMergeAndRefuseTimesThatAreNoNumber) {
    cGameLevel* level = Build("location1");
    // Of the seven records three events are left. The nan and inf times are refused, as a nan has
    // no place in a sorted order and an inf would never come; the unknown type has no maker; the
    // second sale at 30 joins the first. The other type at 30 stays separate and, the times being
    // equal, keeps its place after the sale.
    Load(level, R"(<l><events>
        <e time="30" type="building_sale" target="4" duration="5"/>
        <e time="10" type="sale_by_type" target="hotel_button_0"/>
        <e time="nan" type="building_sale" target="7"/>
        <e time="30" type="building_sale" target="9" duration="99"/>
        <e time="30" type="sale_by_type" target="income_button_0"/>
        <e time="20" type="no_such_type" target="1"/>
        <e time="inf" type="sale_by_type" target="x"/>
    </events></l>)");
    const auto& events = level->GetTimedEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->GetTime(), 10.0f);
    EXPECT_EQ(events[1]->GetType(), "building_sale");
    EXPECT_EQ(events[1]->GetTargets(), (std::vector<std::string>{"4", "9"}));
    EXPECT_EQ(events[1]->GetDuration(), 5.0f) << "a merged record's duration is ignored";
    EXPECT_EQ(events[2]->GetType(), "sale_by_type");
    EXPECT_EQ(events[2]->GetTime(), 30.0f);
    EXPECT_EQ(m_log->Count("without a finite time"), 2);
    EXPECT_TRUE(level->GetPendingEvents().empty()) << "a load during play arms nothing until the next restart";
}

// Only the head of the pending events is looked at each frame: events of a
// second "events" element must not wait behind later ones of the first.
TEST_F(LevelForm, TimedEventsOfSeveralElementsKeepOneTimeOrder) {
    cGameLevel* level = Build("location1");
    Load(level, R"(<l>
        <events><e time="30" type="building_sale" target="4"/><e time="50" type="sale_by_type" target="k"/></events>
        <events><e time="10" type="sale_by_type" target="j"/><e time="40" type="building_sale" target="9"/></events>
    </l>)");
    // Sorting each element alone and appending it would give 30, 50, 10, 40, and the event at 10
    // would be held up until the one at 50 had fired.
    std::vector<float> times;
    for (const auto& event : level->GetTimedEvents())
        times.push_back(event->GetTime());
    EXPECT_EQ(times, (std::vector<float>{10.0f, 30.0f, 40.0f, 50.0f}));
}

TEST_F(LevelForm, TimedEventsFireAtTheirLevelTimeOnce) {
    cGameLevel* level = Build("location1");
    AppearAndCloseGoals(level);
    side.panel.frozen = false;
    cRecordedEvent::fired.clear();
    // Ten steps are a sixth of a second, so the level's time passes 30 within them and the frames
    // after that show that the event does not fire again. The recorded number is the event's own
    // time, not the moment it fired.
    level->SetElapsed(29.9f);
    Steps(10);
    EXPECT_EQ(cRecordedEvent::fired, (std::vector<std::string>{"building_sale@30"}));
    level->SetElapsed(50.0f);
    Steps(2);
    EXPECT_EQ(cRecordedEvent::fired, (std::vector<std::string>{"building_sale@30", "sale_by_type@45"}));
    EXPECT_TRUE(level->GetPendingEvents().empty());
}

TEST_F(LevelForm, SettingsNumbersDefaultsAndBounds) {
    cGameLevel* level = Build("location1");
    EXPECT_EQ(level->GetDrownProbability(), 0.0f) << "no built-in drowning before a file sets it";
    Load(level, R"(<l><settings workers="1000000" road_load="7" random_event_check="33" drown_probability="12.5"
                      unknown="x" max_people="40"/></l>)");
    EXPECT_EQ(profile.m_workers, cGameLevel::kMaxWorkers);
    EXPECT_EQ(m_log->Count("1000000 workers asked"), 1);
    EXPECT_EQ(side.hud.workers, cGameLevel::kMaxWorkers);
    EXPECT_EQ(level->GetRandomEventCheck(), 33.0f);
    EXPECT_EQ(level->GetDrownProbability(), 12.5f);
    EXPECT_EQ(profile.m_maxPeople, 40);
    EXPECT_EQ(level->Properties().GetString("unknown"), "x");

    // Numbers past the int range stop at its ends instead of wrapping; within
    // it money and materials are what the file says.
    Load(level, R"(<l><settings money="3000000000" materials="-2147483649" max_people="99999999999"/></l>)");
    // Wrapped to 32 bits, 3000000000 would be -1294967296 and -2147483649 would be 2147483647:
    // riches turned into debt and the other way round.
    EXPECT_EQ(profile.m_money, 2147483647);
    // The lowest int is written as a difference because 2147483648 does not fit an int, so that a
    // minus sign in front of it would negate a wider type.
    EXPECT_EQ(profile.m_materials, -2147483647 - 1);
    EXPECT_EQ(profile.m_maxPeople, 2147483647);
    Load(level, R"(<l><settings money="-5" materials="123456789"/></l>)");
    EXPECT_EQ(profile.m_money, -5);
    EXPECT_EQ(profile.m_materials, 123456789);
}

TEST_F(LevelForm, LevelNumberIsTheNumberAfterTheFirstN) {
    // In "location7" the first n ends the word, so the rest is the number. "12" has no n and is
    // read from its start. In "snow3" the first n is the second letter, and the rest, "ow3", does
    // not begin with a digit, which gives 0.
    const std::pair<const char*, int> cases[] = {{"location7", 7}, {"location12", 12}, {"12", 12}, {"snow3", 0}};
    for (const auto& [name, number] : cases) {
        SCOPED_TRACE(name);
        cGameLevel level(name, cLocationDesc());
        EXPECT_EQ(level.GetLevelNumber(), number);
    }
}

TEST_F(LevelForm, LevelFunctionsReachTheNewestLevelAndNothingOnceItIsGone) {
    cGameLevel* first = Build("location1");
    RunScript("set_loc_var('who', 'first')");
    EXPECT_EQ(first->GetLocalVar("who"), "first");
    // The level is followed by its handle because the pointer must not be used once the level is
    // deleted; looking up the handle then gives null.
    const int32_t firstHandle = ObjectHandles::Get(first);
    // Closed: the level asks for its deletion, the next level asks again.
    first->SelectState(cGameForm::kClosed);
    ASSERT_EQ(ObjectHandles::Find(firstHandle), first) << "deleted at its parent's next update";
    cGameLevel* second = Build("location1");
    RunScript("set_loc_var('who', 'second'); start_random_at(60); allow_demolish(true); allow_drow(false); "
              "set_fall(true); play_time(12)");
    EXPECT_EQ(second->GetLocalVar("who"), "second");
    EXPECT_EQ(second->GetStartRandomAt(), 60.0f);
    EXPECT_TRUE(second->IsDemolishAllowed());
    EXPECT_FALSE(second->IsDrownAllowed());
    EXPECT_TRUE(second->IsFallEnabled());
    EXPECT_EQ(second->GetElapsed(), 12.0f);
    Steps(1);
    EXPECT_EQ(ObjectHandles::Find(firstHandle), nullptr) << "deleted once, whoever asked";

    const int32_t secondHandle = ObjectHandles::Get(second);
    // Asked twice before the parent's update, the deletion must still happen once, as with the
    // first level, which asked for itself and was asked again by its successor.
    second->MarkForDeletion();
    second->MarkForDeletion();
    Steps(1);
    ASSERT_EQ(ObjectHandles::Find(secondHandle), nullptr);
    EXPECT_EQ(cGameLevel::GetCurrent(), nullptr);
    EXPECT_EQ(side.panel.level, nullptr);
    EXPECT_EQ(cGameScriptAPI::Instance()->GetLevel(), nullptr);
    // With no level the functions do nothing and get_loc_var returns no value, so the global stays
    // nil. That differs from a variable never set on a living level, which reads as an empty
    // string.
    RunScript("set_loc_var('who', 'nobody'); load_xml('location1_settings'); result = get_loc_var('who')");
    lua_getglobal(m_questScript->GetState(), "result");
    EXPECT_TRUE(lua_isnil(m_questScript->GetState(), -1)) << "no level answered";
    lua_pop(m_questScript->GetState(), 1);
}

TEST_F(LevelForm, StopLevelAndLocalVariables) {
    cGameLevel* level = Build("location1");
    RunScript("stop_level(true); before = get_loc_var('never'); set_loc_var('n', 'five'); after = get_loc_var('n')");
    EXPECT_TRUE(level->IsDialogOpen());
    EXPECT_TRUE(side.panel.locked);
    lua_State* state = m_questScript->GetState();
    lua_getglobal(state, "before");
    lua_getglobal(state, "after");
    // The globals were pushed in turn, so "before" lies under "after", at -2. Both are popped at
    // the end to leave the state's stack as it was.
    EXPECT_STREQ(lua_tostring(state, -2), "");
    EXPECT_STREQ(lua_tostring(state, -1), "five");
    lua_pop(state, 2);
    RunScript("stop_level(false)");
    EXPECT_FALSE(level->IsDialogOpen());
    EXPECT_FALSE(side.panel.locked);
}

// A level that goes while its script holds it frozen (the player left
// through a story screen's menu button) leaves the next level running.
TEST_F(LevelForm, TheNextLevelIsNotFrozenByTheOneBefore) {
    cGameLevel* level = Build("location1");
    RunScript("stop_level(true)");
    ASSERT_TRUE(side.panel.locked);
    // The level closes without stop_level(false), so its own dialog flag is never taken back by
    // the script. The lock on the panel outlives the level unless it is released on the way.
    level->Close();
    cGameLevel* next = Build("location1");
    EXPECT_FALSE(next->IsDialogOpen());
    EXPECT_FALSE(side.panel.locked);
}

TEST_F(LevelForm, SoundEffectsRefuseMusicWithoutADelayAndNeverPileUp) {
    cGameLevel* level = Build("location1");
    ASSERT_EQ(level->GetAmbientSounds().size(), 2u);
    // A music entry without a positive delay would start again every frame.
    for (const char* delay : {"0", "-5", "0/0"}) {
        // In Lua 0/0 is a nan, which is neither above nor below zero: a test for "zero or less"
        // would let it through, one for "not above zero" refuses it.
        SCOPED_TRACE(delay);
        m_log->Clear();
        RunScript(std::string("set_sound_effect('lake_waves', true, ") + delay + ")");
        EXPECT_EQ(level->GetAmbientSounds().size(), 2u);
        EXPECT_EQ(m_log->Count("set_sound_effect: music \"lake_waves\" with a delay of"), 1);
    }
    // OnTimer naming its sounds each second keeps one entry each.
    for (int i = 0; i < 50; ++i)
        RunScript("set_sound_effect('camp_tune', true, " + std::to_string(60 + i) + ") set_sound_effect('lake_waves', false, 0)");
    // An entry is known by its sound and its music flag together, so each call rewrites the one
    // that is there. The last pass has i = 49, which leaves a delay of 60 + 49 = 109.
    ASSERT_EQ(level->GetAmbientSounds().size(), 2u);
    EXPECT_EQ(level->GetAmbientSounds()[1].delay, 109.0f) << "the last delay given";
    RunScript("set_sound_effect('camp_tune', false, 0)");
    ASSERT_EQ(level->GetAmbientSounds().size(), 3u) << "the same sound as an effect is an entry of its own";
    EXPECT_FALSE(level->GetAmbientSounds()[2].music);
}

TEST_F(LevelForm, TheLevelEnablesThePanelAsItStartsAndDisablesItAsItCloses) {
    side.panel.enabled = false;
    cGameLevel* first = Build("location1");
    EXPECT_FALSE(side.panel.enabled) << "not before it starts";
    first->Show();
    EXPECT_TRUE(side.panel.enabled);
    first->Close();
    EXPECT_FALSE(side.panel.enabled);

    cGameLevel* older = Build("location1");
    older->Show();
    cGameLevel* newer = Build("location1");
    newer->Show();
    // The levels close in the order they were built, so the older one goes while the panel belongs
    // to the newer. A level may disable the panel only while it is the one that holds it.
    older->Close();
    EXPECT_TRUE(side.panel.enabled) << "the newer level has the panel";
    newer->Close();
    EXPECT_FALSE(side.panel.enabled);
}

TEST_F(LevelForm, RestartGivesTheLevelAFreshScriptAndLeavesOtherHoldersTheirs) {
    cGameLevel* level = Build("location1");
    level->Show();
    // Someone else (a quest, a dialog form) holds the script resource.
    cResourcePtr<cScriptResource> held("location1");
    ASSERT_TRUE(held);
    cScriptInterface* theirs = held->GetInterface();
    ASSERT_NE(theirs, nullptr);
    cScriptInterface* before = level->GetScriptInterface();
    ASSERT_NE(before, theirs) << "the level runs a state of its own";
    // The marker tells the old state from the new one. Comparing the pointers would not do, since
    // a new state could be given the address of one already freed.
    before->Run("marker = 1");
    level->OnRestart();
    cScriptInterface* after = level->GetScriptInterface();
    ASSERT_NE(after, nullptr);
    lua_getglobal(after->GetState(), "marker");
    EXPECT_TRUE(lua_isnil(after->GetState(), -1)) << "a fresh state";
    lua_pop(after->GetState(), 1);
    EXPECT_TRUE(cScriptServer::Instance()->IsInterfaceLive(theirs));
    EXPECT_EQ(held->GetInterface(), theirs);
    EXPECT_EQ(level->GetLocalVar("loaded"), "1") << "OnLoading is not called again";
}

TEST_F(LevelForm, TheLevelRecordsWhichEffectChildrenItsScenesGave) {
    cGameLevel* level = Build("location1");
    const cGameLevel::sTemplateParts& parts = level->GetTemplateParts();
    EXPECT_TRUE(parts.helicopterModel);
    EXPECT_FALSE(level->GetHelicopter()->IsVisible());
    // The fixture writes a scene for tourist 1 alone, with a "focus" object inside its figure, so
    // only that entry is true.
    const bool focus[4] = {false, true, false, false};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parts.touristFocus[i], focus[i]);
        EXPECT_FALSE(parts.touristClickArea[i]);
        ASSERT_NE(level->GetTouristTemplate(i), nullptr);
        EXPECT_FALSE(level->GetTouristTemplate(i)->IsVisible());
    }
    EXPECT_EQ(level->GetTouristTemplate(1)->GetName(), "figure") << "a scene's template is its first child";
    EXPECT_EQ(level->GetTouristTemplate(0)->GetName(), "tourist") << "without a scene, the made object itself";
}

TEST_F(LevelForm, OnMapFinishesTheLevelAndFiresItsStopEvent) {
    struct sStops {
        int count = 0;
        void OnStop() { ++count; }
    } stops;
    cGameLevel* level = Build("location1");
    level->BindEvent("on_level_stop", MakeDelegate(&stops, &sStops::OnStop));
    // The fake menu stands in for the player's click. The level hooks itself to the menu and to
    // the panel's events when it is built, so no Show is needed here.
    side.panel.menu.Fire("on_map");
    EXPECT_EQ(stops.count, 1);
    EXPECT_EQ(cGameLevel::GetFinished(), level);
    side.panel.menu.Fire("on_restart");
    EXPECT_TRUE(side.goals.open);
    // The build buttons arrive through the panel's table of events, not its menu. The entry is
    // invoked without a check, so the level must have bound both names by now.
    side.panel.events["on_build"]->Invoke(0);
    EXPECT_TRUE(level->GetGrid().IsBuildMode());
    side.panel.events["on_cancel_build"]->Invoke(0);
    EXPECT_FALSE(level->GetGrid().IsBuildMode());
}

} // namespace
} // namespace leveltest
