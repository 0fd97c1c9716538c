// The earning buildings on the level stub: income with the cell bonus,
// breakdowns and repairs, upgrades within the research limit, hotels and
// their guests, income buildings counting the guests in range, rating
// buildings and the tourist capacity.
#include <initializer_list>
#include <memory>

#include "engine/math/Matrix.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "game/level/UnstableBuilding.h"
#include "tests/game/level/EarningFixture.h"

namespace {

using EarningBuildings = EarningFixture;

TEST_F(EarningBuildings, CellTypesRaiseTheIncomeEachOnce) {
    struct Case {
        std::vector<std::string> types;
        int income;
    } cases[] = {
        {{}, 100},                  // no bonus
        {{"sunny"}, 125},           // 25 per cent
        {{"shade", "lake"}, 125},   // 10 + 15
        {{"sunny", "sunny"}, 125},  // a type added twice counts once
        {{"marsh"}, 100},           // a type the catalogue does not know
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.types));
        // Added types stay with a building, so each row gets a new one. The earner's configured
        // income is 100, which makes the bonus in per cent readable straight from the result: 100
        // + 10 + 15 for shade and lake.
        auto* earner = new cUnstableBuilding("earner", level);
        for (const std::string& type : c.types)
            earner->AddCellType(type);
        EXPECT_EQ(earner->GetIncome(), c.income);
        EXPECT_EQ(earner->GetShownIncome(), c.income);
    }
}

TEST_F(EarningBuildings, AHotelEarnsPerGuestByLevelWithTheBonusAndNothingBroken) {
    struct Case {
        const char* kind;
        int level, guests;
        bool bonus, broken;
        int income;
    } cases[] = {
        {"hotel_button_1", 0, 1, false, false, 1}, // no attributes: 1 place, 1 per guest
        {"hotel_button_1", 3, 1, false, false, 1},
        {"hotel_button_0", 1, 3, true, false, 45}, // trunc(10 x 3 x 1.5)
        {"hotel_button_0", 1, 3, true, true, 0},
        {"hotel_button_0", 3, 2, false, false, 40},
    };
    int column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " level " + std::to_string(c.level));
        cHotelBuilding* hotel = Hotel(c.kind, column, c.guests);
        // A hotel is 2 cells wide, so the five rows take columns 0 to 9 and the plain hotel after
        // the loop stands at column 10.
        column += 2;
        ASSERT_NE(hotel, nullptr);
        hotel->SetLevel(c.level);
        // The catalogue gives 25, 10 and 15 per cent for these types, together 50, hence the
        // factor 1.5 in the expected 45.
        if (c.bonus)
            for (const char* type : {"sunny", "shade", "lake"}) // 0.5
                hotel->AddCellType(type);
        if (c.broken)
            hotel->Break();
        EXPECT_EQ(hotel->GetIncome(), c.income);
        hotel->SetVisible(false);
        hotel->MarkForDeletion();
    }
    cHotelBuilding* plain = Hotel("hotel_button_1", 10);
    EXPECT_EQ(plain->GetMaxPeople(), 1);
}

TEST_F(EarningBuildings, OwnedWorkingHotelsAddTheirIncomeToTheFrameTotal) {
    cHotelBuilding* a = Hotel("hotel_button_0", 0, 2); // 5 x 2
    cHotelBuilding* b = Hotel("hotel_button_0", 3, 4); // 5 x 4
    cHotelBuilding* c = Hotel("hotel_button_0", 6, 4);
    // This hotel has guests worth 5 x 4 = 20. The total of 30 is therefore a and b alone; counting
    // c would make it 50.
    c->SetOwned(false);
    Frame();
    EXPECT_EQ(side.panel.incomeTotal, 30);
    b->Break();
    Frame();
    EXPECT_EQ(side.panel.incomeTotal, 10) << "a broken hotel earns nothing";
    level->OnMap(); // the player left: play is over
    Frame();
    EXPECT_EQ(side.panel.incomeTotal, 0);
    (void)a;
}

TEST_F(EarningBuildings, AKindWithoutRepairAttributesRepairsFor2MaterialsAnd1WorkerIn5Seconds) {
    struct Case {
        int research;
        int frames;
    } cases[] = {{0, 300}, {1, 225}}; // "str_1" makes repairs take 0.75 of the time
    // The research level has to be set before Restart, because the bonuses are applied when the
    // level restarts. Restart also sets the stock to 10 materials and 2 workers and leaves the
    // panel frozen, so the panel is released by hand afterwards.
    side.shell.specialBuildings = {"str"};
    for (const Case& c : cases) {
        SCOPED_TRACE("str at " + std::to_string(c.research));
        side.shell.researchLevels["str"] = c.research;
        Restart();
        side.panel.frozen = false;
        cHotelBuilding* hotel = Hotel("hotel_button_1", 2);
        EXPECT_EQ(hotel->GetRepairMaterials(), 2);
        EXPECT_EQ(hotel->GetRepairWorkers(), 1);
        // The building reports 5 seconds in both rows; the research bonus shows only in the number
        // of frames the repair takes.
        EXPECT_FLOAT_EQ(hotel->GetRepairTime(), 5.0f);
        hotel->Break();
        hotel->Select();
        hotel->BindPanelActions(); // the player clicked the broken hotel
        // Restart left 10 materials and the repair takes its 2 as soon as it starts.
        EXPECT_EQ(side.profile.m_materials, 8);
        EXPECT_EQ(cBuilding::GetSelected(), nullptr) << "a started repair deselects";
        // Counting begins once the workers are there, so their walk is not part of the measured
        // time. At 60 frames a second, 5 seconds are 300 frames, and 0.75 of that is 225; a
        // difference of 2 frames is accepted.
        ASSERT_GT(FramesUntilWorking(hotel), 0);
        const int frames = FramesUntil([&] { return !hotel->IsBroken(); }, 600);
        EXPECT_NEAR(frames, c.frames, 2);
        EXPECT_EQ(reports.size(), 0u);
        hotel->SetVisible(false);
        hotel->MarkForDeletion();
        Frame();
    }
}

TEST_F(EarningBuildings, ABrokenBuildingIsRepairedOnlyWithTheStock) {
    cHotelBuilding* hotel = Hotel("hotel_button_1", 2);
    hotel->Select();
    hotel->Break();
    EXPECT_EQ(cBuilding::GetSelected(), nullptr) << "breaking a selected building deselects it";
    EXPECT_EQ(hotel->GetBubbleState(), 1);

    side.profile.m_materials = 1; // repair_mat is 2
    // Breaking has just deselected the hotel, so it is selected again to show that a refused
    // repair, unlike a started one, keeps the selection. One material is short of the 2 needed,
    // and none of it is taken.
    hotel->Select();
    hotel->BindPanelActions();
    EXPECT_EQ(cBuilding::GetSelected(), hotel) << "selected, not repaired";
    EXPECT_EQ(side.profile.m_materials, 1);
    EXPECT_EQ(hotel->GetProgressBar(), nullptr);

    // Exactly the price is enough: the repair starts and leaves a stock of 0.
    side.profile.m_materials = 2;
    hotel->BindPanelActions();
    EXPECT_NE(hotel->GetProgressBar(), nullptr);
    EXPECT_EQ(side.profile.m_materials, 0);
    ASSERT_GT(FramesUntil([&] { return !hotel->IsBroken(); }, 60 * 30), 0);
    // The repair ended in this frame: the breakdown event leaves it alone
    // until the next update has passed.
    EXPECT_FALSE(hotel->IsBreakTimerElapsed());
    Frame();
    EXPECT_TRUE(hotel->IsBreakTimerElapsed());
}

// A script that breaks a building from the callback of its finished process.
class BreakingScript : public EarningFixture {
protected:
    void SetUp() override {
        EarningFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it is checked here
        // before going on to the script server.
        if (HasFatalFailure())
            return;
        cScriptServer::Instance()->RegisterFunction("break_again", MakeDelegate(this, &BreakingScript::BreakAgain));
    }
    // Called from Lua with the building's handle as its first argument. The cast yields null for
    // an object of another type or for none, and then nothing is broken.
    void BreakAgain(cScriptArgs* args) {
        int handle = 0;
        args->GetInt(1, handle);
        if (auto* building = dynamic_cast<cUnstableBuilding*>(ObjectHandles::Find(handle)))
            building->Break();
    }
};

TEST_F(BreakingScript, ABreakAskedForAsARepairOrAConstructionEndsStays) {
    // The repair callback breaks the building only the first time, when the counter reaches 1, so
    // a second repair would end normally. The construction callback breaks its building each time
    // and leaves the counter alone.
    ASSERT_TRUE(level->GetScriptInterface()->Run(R"(
        repairs = 0
        function OnRepairComplete(h) repairs = repairs + 1 if repairs == 1 then break_again(h) end end
        function OnBuildComplete(h) break_again(h) end)"));
    cHotelBuilding* hotel = Hotel("hotel_button_1", 2);
    hotel->Break();
    hotel->BindPanelActions();
    // Waits for the progress bar to go, not for the breakdown to end: the callback breaks the
    // hotel again as the repair finishes, so a wait for IsBroken to turn false might never end.
    ASSERT_GT(FramesUntil([&] { return hotel->GetProgressBar() == nullptr; }, 60 * 30), 0);
    EXPECT_TRUE(hotel->IsBroken()) << "broken again by the repair's own callback";
    // A sign that is missing passes too; one that exists has to be visible, as the hotel is broken
    // once more.
    EXPECT_TRUE(hotel->FindByPath("parent/repair") == nullptr || hotel->FindByPath("parent/repair")->IsVisible());

    cHotelBuilding* built = Hotel("hotel_button_1", 6);
    built->StartConstruction();
    ASSERT_GT(FramesUntil([&] { return built->GetProgressBar() == nullptr; }, 60 * 30), 0);
    EXPECT_TRUE(built->IsBroken()) << "not taken for a repair that ended";
    lua_State* state = level->GetScriptInterface()->GetState();
    // The first hotel's repair counted 1. Had the end of the construction also been reported as a
    // repair, the counter would be 2. The pop afterwards takes the pushed value off the Lua stack
    // again.
    lua_getglobal(state, "repairs");
    EXPECT_EQ(lua_tointeger(state, -1), 1) << "no repair ended";
    lua_pop(state, 1);
}

TEST_F(EarningBuildings, UpgradesCostTheirDefaultsAndStopAtTheLimitOrWithoutStock) {
    cHotelBuilding* plain = Hotel("hotel_button_1", 0);
    // This kind has no upgrade materials or workers in its config, so the defaults apply: going
    // from a level to the next costs the number of the level reached, 1, 2 and 3 of each.
    for (int level = 0; level < 3; ++level) {
        EXPECT_EQ(plain->GetUpgradeMaterials(level), level + 1);
        EXPECT_EQ(plain->GetUpgradeWorkers(level), level + 1);
    }
    // Apart from the first row, each case has one thing that forbids the upgrade, either the
    // limit, the top level or the stock, so that a refusal can be put down to it.
    struct Case {
        const char* name;
        int limit, level, materials, workers;
        bool starts;
    } cases[] = {
        {"allowed", 2, 1, 10, 2, true},    {"at the research limit", 1, 1, 10, 2, false},
        {"no research", 0, 0, 10, 2, false}, {"at level 3", 3, 3, 10, 2, false},
        {"short of materials", 3, 1, 1, 2, false}, // level 2 needs 2 materials
        {"short of workers", 3, 2, 10, 2, false},  // level 3 needs 3 workers
    };
    side.shell.specialBuildings = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        side.shell.researchLevels["hotel_button_1"] = c.limit;
        // MakeAvailable has to follow the change of the research level, since it is what brings
        // the new limit to the manager; the assertion below confirms it arrived.
        cBuildingManager::Instance()->MakeAvailable("hotel_button_1");
        ASSERT_EQ(cBuildingManager::Instance()->GetUpgradeLimit("hotel_button_1"), c.limit);
        cHotelBuilding* hotel = Hotel("hotel_button_1", 3);
        hotel->SetLevel(c.level);
        side.profile.m_materials = c.materials;
        side.profile.m_workers = c.workers;
        EXPECT_EQ(hotel->StartUpgrade(), c.starts);
        EXPECT_EQ(hotel->IsUpgrading(), c.starts);
        // A started upgrade pays at once: from level 1 it costs 2, so 10 materials become 8. A
        // refused one takes nothing.
        EXPECT_EQ(side.profile.m_materials, c.starts ? c.materials - (c.level + 1) : c.materials);
        hotel->SetVisible(false);
        hotel->MarkForDeletion();
        Frame();
    }
}

TEST_F(EarningBuildings, ACompletedUpgradeRaisesTheLevelAndTellsTheScript) {
    side.shell.researchLevels["hotel_button_0"] = 3;
    cBuildingManager::Instance()->MakeAvailable("hotel_button_0");
    cHotelBuilding* hotel = Hotel("hotel_button_0", 2, 2);
    hotel->SetLevel(2);
    // The badges stand for the level reached, so level_2 shows and level_3 stays hidden until the
    // upgrade is complete, not merely started.
    cGameObject* badge3 = hotel->FindByPath("info/level_3");
    ASSERT_NE(badge3, nullptr);
    EXPECT_TRUE(hotel->FindByPath("info/level_2")->IsVisible());
    EXPECT_FALSE(badge3->IsVisible());
    ASSERT_TRUE(hotel->StartUpgrade());
    ASSERT_GT(FramesUntil([&] { return !hotel->IsUpgrading(); }, 60 * 30), 0);
    EXPECT_EQ(hotel->GetLevelReached(), 3);
    EXPECT_TRUE(badge3->IsVisible());
    EXPECT_EQ(hotel->GetIncome(), 40); // 20 per guest at level 3
    // The value is the level's own upgrade_cost_3, not the sum of the costs paid on the way.
    EXPECT_EQ(hotel->GetValue(), 3000);
    EXPECT_FALSE(hotel->StartUpgrade()) << "no level above 3";
}

// The property takes its value as text. Numbers outside 0 to 3 are held at the nearer end, down to
// the smallest int, and text that is no number gives 0.
TEST_F(EarningBuildings, TheUpgradeLevelPropertyKeepsToZeroToThree) {
    struct Case {
        const char* text;
        int level;
    } cases[] = {{"2", 2}, {"7", 3}, {"-1", 0}, {"-2147483648", 0}, {"x", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cHotelBuilding* hotel = Hotel("hotel_button_0", 2, 3);
        hotel->Properties().SetByName("upgrade", c.text);
        EXPECT_EQ(hotel->GetLevelReached(), c.level);
        // Every income table is read at the level kept.
        const int perGuest[] = {5, 10, 15, 20};
        // Reading the income shows that the kept level is a usable table index: "7" is held at 3
        // and gives 20 x 3 = 60, "-1" is held at 0 and gives 5 x 3 = 15.
        EXPECT_EQ(hotel->GetIncome(), perGuest[c.level] * 3);
        // The same level decides which upgrade actions are allowed: asking for 2 succeeds from
        // level 2 on.
        EXPECT_EQ(hotel->IsActionAllowed("upgrade", 2), c.level >= 2);
        hotel->SetVisible(false);
        hotel->MarkForDeletion();
        Frame();
    }
}

TEST_F(EarningBuildings, ValuesFollowTheLevelReached) {
    cHotelBuilding* hotel = Hotel("hotel_button_1", 2);
    hotel->SetLevel(2);
    // The 5 is the building's own material cost; 1 and 2 are the default costs of the upgrades to
    // levels 1 and 2.
    EXPECT_EQ(hotel->GetMaterialsValue(), 5 + 1 + 2);
    hotel->SetLevel(3);
    EXPECT_EQ(hotel->GetValue(), 3300);
}

// The button needs a level strictly below the limit: level 0 of 1 shows it, level 1 of 1 does not.
// Selling does not depend on the limit, so its button shows in each row.
TEST_F(EarningBuildings, TheUpgradeButtonShowsOnlyBelowTheResearchLimit) {
    struct Case {
        int limit, level;
        bool shown;
    } cases[] = {{1, 0, true}, {1, 1, false}, {0, 0, false}, {3, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + ", level " + std::to_string(c.level));
        side.shell.researchLevels["hotel_button_0"] = c.limit;
        cBuildingManager::Instance()->MakeAvailable("hotel_button_0");
        cHotelBuilding* hotel = Hotel("hotel_button_0", 2);
        hotel->SetLevel(c.level);
        hotel->Select();
        hotel->RefreshPanel();
        EXPECT_EQ(side.panel.page.buttons["upgrade"].visible, c.shown);
        EXPECT_TRUE(side.panel.page.buttons["sell"].visible);
        // The selection is shared by all buildings, so it is dropped before this hotel goes and
        // the next row selects its own.
        cBuilding::DeselectBuilding();
        hotel->SetVisible(false);
        hotel->MarkForDeletion();
        Frame();
    }
}

// The page's groups are plain objects here: the texts land as properties
// of the children the test gives them.
cGameObject* GroupWith(test::FakeInfoPage& page, eInfoObject which, std::initializer_list<const char*> children) {
    // The page keeps its groups, so a child that is already there is reused and not made a second
    // time. Call this before selecting a building, because selecting is what writes the texts.
    cGameObject* group = page.GetInfoObject(which);
    for (const char* name : children)
        if (!group->FindChild(name))
            new cGameObject(name, group);
    return group;
}

// The child must exist, as the result of FindChild is used unchecked; GroupWith is what creates
// it.
std::string TextOf(cGameObject* group, const char* child) {
    return group->FindChild(child)->Properties().GetString("text");
}

TEST_F(EarningBuildings, TheHotelPageShowsGuestsAndIncomeOfTheWhole) {
    cGameObject* group = GroupWith(side.panel.page, eInfoObject::kHotel, {"name", "tourists", "cur_income", "upg_income"});
    // The hotel has 4 places at 5 per guest. A full house shows one number, anything less shows
    // the present and the full figure: 2 guests give "2/4" and "10/20".
    struct Case {
        int guests;
        const char* tourists;
        const char* income;
    } cases[] = {{4, "4", "20"}, {2, "2/4", "10/20"}, {0, "0/4", "0/20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guests);
        cHotelBuilding* hotel = Hotel("hotel_button_0", 2, c.guests);
        hotel->Select();
        EXPECT_TRUE(group->IsVisible());
        EXPECT_EQ(TextOf(group, "tourists"), c.tourists);
        EXPECT_EQ(TextOf(group, "cur_income"), c.income);
        // The name is passed on as a text id, here the kind itself, and not as finished text.
        EXPECT_EQ(group->FindChild("name")->Properties().GetString("text_id"), "hotel_button_0");
        EXPECT_FALSE(group->FindChild("upg_income")->IsVisible()) << "no research: no next level";
        cBuilding::DeselectBuilding();
        hotel->SetVisible(false);
        hotel->MarkForDeletion();
        Frame();
    }
}

TEST_F(EarningBuildings, SellingOrDemolishingAHotelChecksItsGuestsOut) {
    for (bool demolish : {false, true}) {
        SCOPED_TRACE(demolish ? "demolition" : "sale");
        cHotelBuilding* hotel = Hotel("hotel_button_0", 2, 4);
        // The panel's 6 tourists include this hotel's 4 guests, so 2 remain once they have checked
        // out.
        side.panel.tourists = 6;
        demolish ? hotel->StartDemolish() : hotel->StartSell();
        ASSERT_GT(FramesUntil([&] { return hotel->GetGuests() == 0; }, 60 * 30), 0);
        EXPECT_EQ(side.panel.tourists, 2);
        // The panel now holds fewer tourists than the hotel has guests: 1 - 3 would be -2, and the
        // count stops at 0.
        side.panel.tourists = 1;
        if (!demolish) {
            hotel->SetGuests(3);
            hotel->StartSell();
            ASSERT_GT(FramesUntil([&] { return hotel->GetGuests() == 0; }, 60 * 30), 0);
            EXPECT_EQ(side.panel.tourists, 0) << "never below 0";
        }
        // Both passes use column 2, so two seconds of frames run before the next hotel is stood
        // there.
        Frames(120);
    }
}

// The first hotel was created before the second and would come first by age. Losing it and buying
// it back moves it to the end of the level's list. The money, 500, covers the price of 100.
TEST_F(EarningBuildings, AHotelBoughtBackIsFilledLast) {
    cHotelBuilding* a = Hotel("hotel_button_0", 0);
    cHotelBuilding* b = Hotel("hotel_button_0", 3);
    a->SetOwned(false);
    a->SetCosts(100, 100);
    a->OnForSale(20.0f);
    side.hud.money = 500;
    a->Buy();
    ASSERT_TRUE(a->IsOwned());
    const std::vector<cHotelBuilding*> order = cHotelBuilding::ForLevel(level);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], b);
    EXPECT_EQ(order[1], a);
}

TEST_F(EarningBuildings, ButtonIndicesComeFromTheKindNames) {
    // The index is a base for the type plus the number at the end of the kind: hotels and income
    // buildings start at 10, rating buildings at 20. A name that ends without a number adds 0.
    struct Case {
        BuildingFactory factory;
        const char* kind;
        int index;
    } cases[] = {{&cHotelBuilding::Create, "hotel_button_3", 13},
                 {&cIncomeBuilding::Create, "income_button_2", 12},
                 {&cRatingBuilding::Create, "raiting_button_4", 24},
                 {&cHotelBuilding::Create, "hotel_button_", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<cBuilding> building(c.factory(c.kind, nullptr));
        EXPECT_EQ(building->GetButtonIndex(), c.index);
    }
}

// Income buildings.

TEST_F(EarningBuildings, AnIncomeBuildingEarnsFromTheGuestsInItsRange) {
    cHotelBuilding* near1 = Hotel("hotel_button_0", 2, 3);
    cHotelBuilding* near2 = Hotel("hotel_button_0", 8, 4); // right of the range: covered from level 1
    auto* school = StandAs<cIncomeBuilding>("income_button_0", 4, 0);
    ASSERT_NE(school, nullptr);
    Frames(2); // counted, then earned a frame later
    EXPECT_EQ(school->GetQuantity(), 3);
    // Both hotels earn for themselves, 15 and 20. The school adds 20 for each of the 3 guests it
    // covers, 60, which makes 95.
    EXPECT_EQ(side.panel.incomeTotal, 5 * 3 + 5 * 4 + 20 * 3);

    // The second hotel was outside the range anyway, so losing it leaves the count at 3. It is
    // owned again before the range widens, and then its 4 guests make 7.
    near2->SetOwned(false);
    Frames(2);
    EXPECT_EQ(school->GetQuantity(), 3);
    near2->SetOwned(true);
    school->SetLevel(1); // the wider range
    Frames(2);
    EXPECT_EQ(school->GetQuantity(), 7);
    EXPECT_EQ(side.panel.incomeTotal, 5 * 3 + 5 * 4 + 20 * 7);

    school->Break();
    Frames(1);
    EXPECT_EQ(side.panel.incomeTotal, 5 * 3 + 5 * 4);
    cGameObject* group = GroupWith(side.panel.page, eInfoObject::kIncome, {"name", "income", "cur_tourists", "upg_txt"});
    school->Select();
    // Being broken, the school earns 0 now, and the second figure is what it would earn when
    // working: 20 x 7 = 140. The guest count stays at 7 through the breakdown.
    EXPECT_EQ(TextOf(group, "income"), "0/140");
    EXPECT_EQ(TextOf(group, "cur_tourists"), "7");
    (void)near1;
}

TEST_F(EarningBuildings, TheCountFollowsHotelsThatComeGoOrMove) {
    cHotelBuilding* near1 = Hotel("hotel_button_0", 2, 3);
    auto* school = StandAs<cIncomeBuilding>("income_button_0", 4, 0);
    Frames(2);
    EXPECT_EQ(school->GetQuantity(), 3);
    cHotelBuilding* added = Hotel("hotel_button_0", 6, 2);
    // CountGuestsInRange counts at the moment of the call, whereas GetQuantity is read after
    // frames have run. The 5 are 3 + 2 guests, without a frame in between.
    EXPECT_EQ(school->CountGuestsInRange(), 5) << "a hotel stood between frames";
    cMatrix away = near1->GetTransform().GetWorldMatrix();
    const cMatrix there = away;
    // m41 is the x translation of the world matrix. The range reaches 100 units each way at level
    // 0, so this puts the hotel far outside it.
    away.m41 += 1.0e5f;
    near1->GetTransform().SetWorldMatrix(away);
    Frames(2);
    EXPECT_EQ(school->GetQuantity(), 2) << "a hotel moved out of range";
    near1->GetTransform().SetWorldMatrix(there);
    // Deleted directly and counted with no frame in between, so the count must not touch the hotel
    // that is gone.
    delete added;
    EXPECT_EQ(school->CountGuestsInRange(), 3) << "the hotel moved back counts, the deleted one is gone";
    Frames(2);
    EXPECT_EQ(school->GetQuantity(), 3);
}

TEST_F(EarningBuildings, HotelsThatDoNotWorkOrAreNotOwnedAddNoGuests) {
    cHotelBuilding* hotel = Hotel("hotel_button_0", 2, 3);
    auto* school = StandAs<cIncomeBuilding>("income_button_0", 4, 0);
    // The lambdas capture nothing, which lets them be stored as plain function pointers.
    struct Case {
        const char* name;
        void (*change)(cHotelBuilding*);
    } cases[] = {
        {"not owned", [](cHotelBuilding* h) { h->SetOwned(false); }},
        {"under construction", [](cHotelBuilding* h) { h->StartConstruction(); }},
        {"being sold", [](cHotelBuilding* h) { h->StartSell(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(hotel);
        Frame();
        EXPECT_EQ(school->GetQuantity(), 0);
        EXPECT_EQ(school->CountGuestsInRange(), 0);
        // Undoes whatever the row did, so that the next one starts from an owned hotel with 3
        // guests and no process running. The count has to come back to 3 as well.
        hotel->CancelProcess();
        hotel->SetOwned(true);
        hotel->SetGuests(3);
        Frame();
        EXPECT_EQ(school->GetQuantity(), 3);
    }
}

TEST_F(EarningBuildings, TheSelectedIncomeBuildingHighlightsTheHotelsItCovers) {
    cHotelBuilding* hotel = Hotel("hotel_button_0", 2, 3);
    auto* school = StandAs<cIncomeBuilding>("income_button_0", 4, 0);
    Frame();
    EXPECT_FALSE(hotel->GetArea()->IsVisible());
    school->Select();
    school->BindPanelActions();
    // The school's range is shown and hidden directly with the selection. The hotel's area follows
    // in the frame: it appears in the frame after the selection and goes in the one after the
    // deselection.
    EXPECT_TRUE(school->GetRange()->IsVisible());
    Frame();
    EXPECT_TRUE(hotel->GetArea()->IsVisible());
    cBuilding::DeselectBuilding();
    EXPECT_FALSE(school->GetRange()->IsVisible());
    Frame();
    EXPECT_FALSE(hotel->GetArea()->IsVisible()) << "the level frame hides it, no one shows it again";
}

TEST_F(EarningBuildings, TheQuantityShowsOnlyWhileOwnedAndStanding) {
    auto* school = StandAs<cIncomeBuilding>("income_button_0", 4, 0);
    cGameObject* quantity = school->FindChild("quantity");
    ASSERT_NE(quantity, nullptr);
    Frame();
    EXPECT_TRUE(quantity->IsVisible());
    school->SetOwned(false);
    Frame();
    EXPECT_FALSE(quantity->IsVisible());
    school->SetOwned(true);
    school->StartConstruction();
    Frame();
    EXPECT_FALSE(quantity->IsVisible());
}

// Rating buildings.

TEST_F(EarningBuildings, ARatingBuildingAddsItsPeopleOnceWhileOwned) {
    side.panel.capacity = 2;
    auto* bench = StandAs<cRatingBuilding>("raiting_button_0", 2, 0);
    auto* plain = StandAs<cRatingBuilding>("raiting_button_1", 3, 0);
    // Three frames run to show that the people are added once and not with each update. The second
    // kind has no people attribute and counts as 1.
    Frames(3);
    EXPECT_EQ(side.panel.capacity, 2 + 6 + 1);

    bench->StartSell();
    ASSERT_GT(FramesUntil([&] { return !bench->IsOwned(); }, 60 * 30), 0);
    // The sale takes back the 6 that were added, 9 - 6 = 3. The other building below takes back
    // its 1, 4 - 1 = 3.
    EXPECT_EQ(side.panel.capacity, 3);
    side.panel.capacity = 4;
    plain->StartSell();
    ASSERT_GT(FramesUntil([&] { return !plain->IsOwned(); }, 60 * 30), 0);
    EXPECT_EQ(side.panel.capacity, 3);
    // Buying the building back lets it add its 6 again, but its update does this, not the purchase
    // itself.
    side.panel.capacity = 0;
    bench->SetCosts(100, 100);
    bench->OnForSale(20.0f);
    side.hud.money = 100;
    bench->Buy();
    EXPECT_EQ(side.panel.capacity, 0) << "not before the next update";
    Frame();
    EXPECT_EQ(side.panel.capacity, 6);
}

TEST_F(EarningBuildings, DemolishingANeverOwnedRatingBuildingLeavesTheCapacity) {
    side.panel.capacity = 5;
    // Offered from the start: never owned, never updated as owned.
    cBuilding* offered = cBuildingManager::Instance()->CreateBuilding("raiting_button_0", level);
    // Ownership is taken away before the first frame, so no update can add the 6 people. The
    // demolition then has nothing to take back, and subtracting regardless would bring the 5 below
    // zero.
    offered->SetOwned(false);
    offered->GetTransform().SetWorldMatrix(MatrixTranslation(100.0f, 20.0f, -10.0f));
    Frame();
    EXPECT_EQ(side.panel.capacity, 5);
    offered->StartDemolish();
    ASSERT_GT(FramesUntil([&] { return offered->IsLocked(); }, 60 * 30), 0) << "the demolition bar ran out";
    EXPECT_EQ(side.panel.capacity, 5);

    // The counterpart: an owned building adds 6 to the 5, and its demolition takes exactly those
    // away.
    auto* owned = StandAs<cRatingBuilding>("raiting_button_0", 5, 0);
    Frame();
    EXPECT_EQ(side.panel.capacity, 11);
    owned->StartDemolish();
    ASSERT_GT(FramesUntil([&] { return owned->IsLocked(); }, 60 * 30), 0);
    EXPECT_EQ(side.panel.capacity, 5);
}

TEST_F(EarningBuildings, ARatingBuildingsPageNeverOffersAnUpgrade) {
    auto* bench = StandAs<cRatingBuilding>("raiting_button_0", 2, 0);
    bench->Select();
    bench->BindPanelActions();
    // The page is open with its rating group and the sell button visible, so the missing upgrade
    // button is not just a page that failed to open.
    EXPECT_FALSE(side.panel.page.buttons["upgrade"].visible);
    EXPECT_TRUE(side.panel.page.buttons["sell"].visible);
    EXPECT_TRUE(side.panel.page.open);
    EXPECT_TRUE(side.panel.page.GetInfoObject(eInfoObject::kRating)->IsVisible());
}

} // namespace
