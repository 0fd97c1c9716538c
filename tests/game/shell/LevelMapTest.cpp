// The levels map over a small map of six locations: what a player's
// progress shows and opens, the groups of five, cups and income totals,
// the zoom into a chosen location, clicks on closed locations, routes and
// bonuses, and the faults of figures out of range, cups out of range,
// unknown locations and objects looked up in the wrong place.
#include <climits>
#include <functional>
#include <vector>

#include "game/level/GameSide.h"
#include "game/progress/ProgressLimits.h"
#include "tests/support/LogCapture.h"
#include "tests/game/shell/MapFixture.h"

namespace {

using LevelMap = MapFixture;

// Records the object an event came with.
struct sEventLog {
    // The pointers are kept only for comparison and are not owned. Handler binds this log's
    // address, so the log must not move while events can still come.
    std::vector<cGameObject*> objects;
    void On(cGameObject* object) { objects.push_back(object); }
    cDelegatePtr Handler() { return MakeDelegate(this, &sEventLog::On); }
};

// Location and shadow copy are hidden together but enabled in opposition. The sixth shadow is
// therefore enabled though it cannot be seen.
TEST_F(LevelMap, ANewPlayerSeesTheFirstFiveWithOnlyLocationOneOpen) {
    MakeMap()->Show();
    Step();
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Location(n)->IsVisible(), n <= 5);
        EXPECT_EQ(Location(n)->IsEnabled(), n == 1);
        EXPECT_EQ(Shadow(n)->IsVisible(), n <= 5);
        EXPECT_EQ(Shadow(n)->IsEnabled(), n != 1);
    }
    // Every research of the catalogue is in the blueprints, not bought.
    EXPECT_EQ(profile->m_blueprints.at("hotel_button_1"), false);
    // at() throws for a missing name, so the entry must exist and hold false; merely being absent
    // would not pass.
    EXPECT_EQ(profile->m_blueprints.at("route_1"), false);
    EXPECT_TRUE(map->IsVisible());
}

TEST_F(LevelMap, LocationsShowInGroupsOfFive) {
    MakeMap()->Show();
    // The last location of a group brings on the next group, whatever the others hold: a cup on 5
    // alone shows location 6, while cups on 1 to 4 do not.
    const struct {
        const char* what;
        std::vector<int> cups; // locations with a cup
        int shown;
    } cases[] = {
        {"nothing played", {}, 5},
        {"location 4 alone", {4}, 5},
        {"location 5", {5}, 6},
        {"1 to 4", {1, 2, 3, 4}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        profile->m_locationResults.clear();
        for (int n : c.cups)
            SetCup(n, 1);
        // Changing the profile does not touch the buttons; Refresh carries the new progress over
        // to them.
        map->Refresh();
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(Location(n)->IsVisible(), n <= c.shown) << n;
    }
}

// Open and playable are separate answers. A missing cup on the earlier level or an unbought route
// keeps a location closed, while missing money, tourists or a blueprint leaves it open but not
// playable. The limits are inclusive: 4999 is too little for location 3 and 5000 is enough.
TEST_F(LevelMap, EachKindOfRequirementOpensItsLocation) {
    MakeMap()->Show();
    const struct {
        const char* what;
        int location;
        std::function<void(cGameProfile&)> progress;
        bool open, playable;
    } cases[] = {
        {"level without a cup", 2, [](cGameProfile&) {}, false, false},
        {"level with a cup", 2, [](cGameProfile& p) { p.m_locationResults["location1"].m_cup = 1; }, true, true},
        {"money one short", 3, [](cGameProfile& p) { p.m_wealth = 4999; }, true, false},
        {"money just enough", 3, [](cGameProfile& p) { p.m_wealth = 5000; }, true, true},
        {"tourists short", 4, [](cGameProfile& p) { p.m_locationResults["location1"] = {1, 49}; }, true, false},
        {"tourists enough", 4, [](cGameProfile& p) { p.m_locationResults["location1"] = {1, 50}; }, true, true},
        {"blueprint not bought", 5, [](cGameProfile&) {}, true, false},
        {"blueprint bought", 5, [](cGameProfile& p) { p.m_blueprints["hotel_button_1"] = true; }, true, true},
        {"route not bought", 6, [](cGameProfile& p) { p.m_locationResults["location5"].m_cup = 2; }, false, false},
        {"route bought", 6,
         [](cGameProfile& p) {
             // The cup on location 5 is set in both route rows, so the route alone decides between
             // them.
             p.m_locationResults["location5"].m_cup = 2;
             p.m_blueprints["route_1"] = true;
         },
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        profile->m_locationResults.clear();
        // Each row sets only what it needs, so wealth and blueprints go back to their start;
        // otherwise the 5000 of one row would still be there in the later ones.
        profile->m_wealth = 0;
        profile->m_blueprints["hotel_button_1"] = false;
        profile->m_blueprints["route_1"] = false;
        c.progress(*profile);
        map->Refresh();
        const cLocationDesc& location = map->GetLocation("location" + std::to_string(c.location));
        EXPECT_EQ(map->IsLocationOpen(location), c.open);
        EXPECT_EQ(map->IsLocationPlayable(location), c.playable);
        // The button follows playable, not open: location 3 with 4999 is open, yet its button is
        // disabled and the shadow copy takes the clicks.
        EXPECT_EQ(Location(c.location)->IsEnabled(), c.playable);
        EXPECT_EQ(Shadow(c.location)->IsEnabled(), !c.playable);
    }
}

// The cup's number picks the income: on location 1, cup 1 earns 100 and cup 4 earns 400. Figures
// outside 0 to 4 are brought to the nearer end, so 7 earns 400 like gold and -3 earns nothing.
TEST_F(LevelMap, TheCupShowsOnTheButtonAndEarnsItsIncome) {
    MakeMap()->Show();
    const struct {
        int cup;
        const char* mark; // the child of "cups" that shows; null for none
        int32_t income;
        bool passed;
    } cases[] = {
        {0, nullptr, 0, false},    {1, "passed", 100, true}, {2, "bronze", 200, true},
        {3, "silver", 300, true},  {4, "gold", 400, true},
        // A cup the profile should never hold counts as the nearest real one.
        {7, "gold", 400, true},    {-3, nullptr, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cup);
        profile->m_locationResults.clear();
        SetCup(1, c.cup);
        map->Refresh();
        EXPECT_EQ(profile->m_totalIncome, c.income);
        cGameObject* cups = Location(1)->FindChild("cups");
        ASSERT_NE(cups, nullptr);
        // At most one mark may show, so all four are looked at for every cup; with a null mark
        // none may.
        for (const char* mark : {"passed", "bronze", "silver", "gold"})
            EXPECT_EQ(cups->FindChild(mark)->IsVisible(), c.mark && std::string(c.mark) == mark) << mark;
        // This child shows only while the location has no cup.
        EXPECT_EQ(Location(1)->FindChild("sfx")->IsVisible(), !c.passed);
        EXPECT_EQ(static_cast<cLevelButton*>(Location(1))->IsPassed(), c.passed);
    }
}

TEST_F(LevelMap, FiguresAreReadWithinRangeAndTotalsDoNotWrap) {
    MakeMap();
    // The load has to succeed before the entry is read: GetLocation makes a default entry for a
    // name it does not know, and its zeros would hide a failed load.
    ASSERT_TRUE(map->LoadLocation("location_big"));
    const cLocationDesc& big = map->GetLocation("location_big");
    EXPECT_EQ(big.m_income[1], cLevelMapForm::kMaxFigure);
    EXPECT_EQ(big.m_income[4], 0);
    EXPECT_EQ(big.m_money, 0);
    EXPECT_EQ(big.m_tourists, cLevelMapForm::kMaxFigure);
    EXPECT_EQ(big.m_needIncome, cLevelMapForm::kMaxFigure);
    EXPECT_EQ(map->GetLocation("location1").m_researchPoints[1], 5);

    // Two incomes that a file could not give, but a sum must still not wrap.
    map->GetLocation("location1").m_income[1] = INT_MAX;
    // GetLocation returns a reference to the map's own entry, so these writes are what the next
    // Refresh adds up.
    map->GetLocation("location2").m_income[1] = INT_MAX;
    SetCup(1, 1);
    SetCup(2, 1);
    map->Refresh();
    // The sum stops at INT_MAX. Wrapped to 32 bits, twice INT_MAX would come out as -2.
    EXPECT_EQ(profile->m_totalIncome, INT_MAX);
}

// FindLocation only looks, while GetLocation adds a default entry when there is none. The null
// check must therefore come first, and a found entry is no proof that the location was loaded.
TEST_F(LevelMap, AnUnknownLocationGetsTheDefaultEntry) {
    MakeMap();
    EXPECT_EQ(map->FindLocation("location99"), nullptr);
    const cLocationDesc& unknown = map->GetLocation("location99");
    for (int32_t value : unknown.m_income)
        EXPECT_EQ(value, 0);
    for (int32_t value : unknown.m_researchPoints)
        EXPECT_EQ(value, 0);
    EXPECT_EQ(unknown.m_island, 0);
    EXPECT_EQ(unknown.m_money, 0);
    // Level and quest are -1 in the default entry, unlike the other figures, which are 0.
    EXPECT_EQ(unknown.m_level, -1);
    EXPECT_EQ(unknown.m_quest, -1);
    EXPECT_FALSE(unknown.m_xml);
    EXPECT_NE(map->FindLocation("location99"), nullptr);
}

// The click only notes the location, disables the map and sends the panel away. The run event
// follows when the map is no longer visible, so whoever builds the level on that event does not do
// it under an open map.
TEST_F(LevelMap, AClickOnALocationZoomsInAndReportsItOnceTheMapHasClosed) {
    MakeMap()->Show();
    panel->Show();
    sEventLog runs;
    map->BindEvent(cLevelMapForm::kLevelRunEvent, runs.Handler());
    auto* effect = new cGameForm("effect", manager->GetCamera());
    map->SetEffectForm(effect);
    // The forms need a few frames to finish opening, and the click is meant for a map that is
    // working.
    Steps(3);
    ASSERT_EQ(map->GetState(), cGameForm::kWorking);

    ClickAt(LocationX(1), kLocationY);
    EXPECT_EQ(map->GetPendingLocation(), "location1");
    EXPECT_EQ(map->GetZoomAnimation(), "zoom_0");
    EXPECT_FALSE(map->IsEnabled());
    // The panel starts to leave with the click itself, before the zoom has run.
    EXPECT_NE(panel->GetState(), cGameForm::kWorking);
    EXPECT_TRUE(runs.objects.empty());

    // The effect may be gone again by the time the map is hidden, so it is looked for after each
    // frame. The bound of 20 makes a map that does not close a failed check and not an endless
    // loop.
    bool effectShown = false;
    for (int i = 0; i < 20 && map->IsVisible(); ++i) {
        Step();
        effectShown = effectShown || effect->IsVisible();
    }
    EXPECT_FALSE(map->IsVisible());
    EXPECT_TRUE(effectShown);
    ASSERT_EQ(runs.objects.size(), 1u);
    EXPECT_EQ(runs.objects[0], Location(1));
    // The pending name is cleared with the report, so the same choice is not left to be run again.
    EXPECT_TRUE(map->GetPendingLocation().empty());
}

TEST_F(LevelMap, ClickingAClosedLocationReportsItsShadowCopy) {
    MakeMap()->Show();
    Steps(3);
    sEventLog disabled, runs;
    map->BindEvent(cLevelMapForm::kDisabledLevelEvent, disabled.Handler());
    // Location 2 has no cup before it, so its button is disabled and the shadow copy is what the
    // click reaches.
    ClickAt(LocationX(2), kShadowY);
    ASSERT_EQ(disabled.objects.size(), 1u);
    EXPECT_EQ(disabled.objects[0], Shadow(2));
    // The open location's shadow copy is disabled: no report.
    ClickAt(LocationX(1), kShadowY);
    EXPECT_EQ(disabled.objects.size(), 1u);
    EXPECT_TRUE(map->GetPendingLocation().empty());
}

// Three conditions each stop both kinds of click, on an open location and on a closed one. The log
// is shared by the rows, so a report in one of them would also fail those after it.
TEST_F(LevelMap, WhileTheQuestsHoldControlTheMapTakesNoClicks) {
    MakeMap()->Show();
    Steps(3);
    sEventLog disabled;
    map->BindEvent(cLevelMapForm::kDisabledLevelEvent, disabled.Handler());
    const struct {
        const char* what;
        std::function<void(cPlayerGate::sHooks&)> set;
    } cases[] = {
        {"control held", [](cPlayerGate::sHooks& h) { h.controlAllowed = [] { return false; }; }},
        {"click awaited", [](cPlayerGate::sHooks& h) { h.clickTargetPending = [] { return true; }; }},
        {"dialog running", [](cPlayerGate::sHooks& h) { h.dialogRunning = [] { return true; }; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Hooks start empty in each row, so only the one condition under test is set when they are
        // installed.
        cPlayerGate::sHooks hooks;
        c.set(hooks);
        cPlayerGate::Install(hooks);
        ClickAt(LocationX(1), kLocationY);
        ClickAt(LocationX(2), kShadowY);
        EXPECT_TRUE(map->GetPendingLocation().empty());
        EXPECT_TRUE(disabled.objects.empty());
    }
    // A quest that takes the location itself leaves the map as it is.
    std::vector<std::string> offered;
    cPlayerGate::sHooks quest;
    // Returning true means that the quest has taken the location: the map then notes nothing,
    // starts no zoom and stays enabled.
    quest.offerLevelStart = [&](const std::string& name) {
        offered.push_back(name);
        return true;
    };
    cPlayerGate::Install(quest);
    ClickAt(LocationX(1), kLocationY);
    // The name is offered once for one click.
    EXPECT_EQ(offered, std::vector<std::string>{"location1"});
    EXPECT_TRUE(map->GetPendingLocation().empty());
    EXPECT_TRUE(map->IsEnabled());
}

// Dialogs are closed on the way in and again on the way out, within the calls themselves: both
// counts are read without a step in between. The markers are counted only at the end, and the
// whole visit hides them once.
TEST_F(LevelMap, EnteringOrLeavingTheMapClearsTheStoryScreensAndMarkers) {
    int cleared = 0, hidden = 0;
    cPlayerGate::sHooks hooks;
    hooks.closeDialogs = [&] { ++cleared; };
    hooks.hideMarkers = [&] { ++hidden; };
    cPlayerGate::Install(hooks);
    MakeMap()->Show();
    EXPECT_EQ(cleared, 1);
    Steps(3);
    map->Close();
    EXPECT_EQ(cleared, 2);
    EXPECT_EQ(hidden, 1);
}

TEST_F(LevelMap, ScriptsRunLevelsAndRoutesAreBoughtThroughTheMapsOwnLists) {
    MakeMap()->Show();
    sEventLog runs, routes;
    map->BindEvent(cLevelMapForm::kLevelRunEvent, runs.Handler());
    map->BindEvent(cLevelMapForm::kBuyRouteEvent, routes.Handler());
    // The locations and routes lie under zoom_parent/zoom_parent_scale.
    EXPECT_TRUE(map->RunLevel("location2"));
    // The route exists on the map but is no location, so it is refused like a name that is not
    // there.
    EXPECT_FALSE(map->RunLevel("route_1"));
    EXPECT_FALSE(map->RunLevel("location9"));
    ASSERT_EQ(runs.objects.size(), 1u);
    EXPECT_EQ(runs.objects[0], Location(2));

    // The buy button is judged by research points, the route's price, and
    // by nothing else: no location across the route need be open yet.
    cGameObject* buy = map->FindChild("buy_route_1");
    ASSERT_NE(buy, nullptr);
    // Wealth stays the same in both checks, so only the research points, 29 and then 30, can
    // change the answer.
    profile->m_wealth = 1000;
    profile->m_researchPoints = 29;
    map->Refresh();
    // Too few points disable the button but do not hide it.
    EXPECT_TRUE(buy->IsVisible());
    EXPECT_FALSE(buy->IsEnabled());
    profile->m_researchPoints = 30;
    map->Refresh();
    EXPECT_TRUE(buy->IsEnabled()) << "location 6 still waits for a cup on location 5";
    Steps(3);
    ClickAt(740, 530);
    ASSERT_EQ(routes.objects.size(), 1u);
    // The event comes with the route, not with the buy button that was clicked.
    EXPECT_EQ(routes.objects[0], map->FindRoute("route_1"));
}

// The start button goes by the profile as it is now: no Refresh stands between SetCup and the
// click. A next location that can be played becomes pending, and one that cannot is reported
// through its shadow copy.
TEST_F(LevelMap, TheStartButtonPlaysTheNextLocationOrPointsAtIt) {
    MakeMap()->Show();
    sEventLog disabled;
    map->BindEvent(cLevelMapForm::kDisabledLevelEvent, disabled.Handler());
    SetCup(1, 1);
    map->OnStartClick(nullptr);
    EXPECT_EQ(map->GetPendingLocation(), "location2");

    // The first map already has location 2 pending, so the second half needs a new one, with the
    // handler bound again. The profile lives on, and with it the cup on location 1.
    MakeMap()->Show();
    map->BindEvent(cLevelMapForm::kDisabledLevelEvent, disabled.Handler());
    SetCup(2, 1);
    map->OnStartClick(nullptr); // location3 wants map money
    EXPECT_TRUE(map->GetPendingLocation().empty());
    ASSERT_EQ(disabled.objects.size(), 1u);
    EXPECT_EQ(disabled.objects[0], Shadow(3));
}

// The object under "bonus" shows as long as its name is in the profile's list. Applying a name
// twice keeps one entry, and removing a name that is not there changes nothing.
TEST_F(LevelMap, BonusesAreAppliedOnceAndRemovedByName) {
    MakeMap()->Show();
    cGameObject* snow = map->FindByPath("zoom_parent/zoom_parent_scale/bonus/snow");
    ASSERT_NE(snow, nullptr);
    EXPECT_FALSE(snow->IsVisible());
    map->ApplyBonus("snow");
    map->ApplyBonus("snow");
    EXPECT_EQ(profile->m_appliedBonuses, std::vector<std::string>{"snow"});
    EXPECT_TRUE(snow->IsVisible());
    map->RemoveBonus("rain");
    EXPECT_EQ(profile->m_appliedBonuses.size(), 1u);
    map->RemoveBonus("snow");
    EXPECT_TRUE(profile->m_appliedBonuses.empty());
    EXPECT_FALSE(snow->IsVisible());
}

// Applied bonuses are saved with the player and looked through at every
// refresh: a script applying without end is refused past the bound.
TEST_F(LevelMap, AppliedBonusesAreBounded) {
    MakeMap()->Show();
    test::LogCapture log;
    map->ApplyBonus("snow");
    map->ApplyBonus(std::string(70000, 'x'));
    const size_t asked = progress_limits::kMaxStoreEntries + 200;
    // "snow", the long name and asked - 1 numbered ones make asked + 1 attempts. With
    // kMaxStoreEntries of them kept, 201 are refused, and each refusal writes one line.
    for (size_t i = 1; i < asked; ++i)
        map->ApplyBonus("bonus" + std::to_string(i));
    EXPECT_EQ(profile->m_appliedBonuses.size(), progress_limits::kMaxStoreEntries);
    EXPECT_EQ(profile->m_appliedBonuses.front(), "snow");
    EXPECT_EQ(log.Count("apply_bonus: "), static_cast<int>(asked - progress_limits::kMaxStoreEntries + 1));
    // A name already in the list must be recognised before the bound is applied, or a full list
    // would log one more refusal here.
    map->ApplyBonus("snow");
    EXPECT_EQ(log.Count("apply_bonus: "), static_cast<int>(asked - progress_limits::kMaxStoreEntries + 1))
        << "one already applied is no new entry";
}

// The technologies screen hides the buttons with their closed-look copies;
// a refresh meanwhile (income, a finished blueprint) would otherwise leave
// the copies standing alone as dark boxes.
TEST_F(LevelMap, WhileTheTechnologiesAreOpenTheButtonsAndTheirCopiesStayHidden) {
    MakeMap()->Show();
    // Does by hand what the technologies screen does to the buttons and their copies.
    for (cGameObject* button : map->GetLocationButtons()) {
        button->SetVisible(false);
        map->FindShadow(button->GetName())->SetVisible(false);
    }
    cGlobalPanel::s_technologiesOpen = true;
    // A cup on location 5 would bring on the sixth location, so the refresh has a reason to show
    // all six.
    SetCup(5, 1);
    map->Refresh();
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(Location(n)->IsVisible());
        EXPECT_FALSE(Shadow(n)->IsVisible());
    }
    // Once the screen has gone the map shows them as the progress has it.
    cGlobalPanel::s_technologiesOpen = false;
    // Visibility is worked out from the progress, not put back from before: location 6 now shows
    // although it was hidden when the screen opened. The flag is static and outlives the test, so
    // it must be false again by here.
    map->Refresh();
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(Location(n)->IsVisible());
        EXPECT_TRUE(Shadow(n)->IsVisible());
    }
}

// Records the awards the map announces.
class AwardRecorder : public iAwardWindow {
public:
    // Both ways of showing an award are recorded in one list, in the order they come. The delegate
    // of ShowAwardThen is not called, and IsShown stays true from the first award on.
    void ShowAward(int award) override { shown.push_back(award); }
    void ShowAwardThen(const cDelegatePtr&, int award) override { shown.push_back(award); }
    bool IsShown() const override { return !shown.empty(); }
    std::vector<int> shown;
};

// Award 9 stands for every location passed and 10 for all gold; a gold cup on the one location
// brings 2 as well. Five results against a game of one location still give 9 only once.
TEST_F(LevelMap, EnteringTheMapAwardsEveryLocationOfTheGamePassedAndAllGold) {
    const struct {
        const char* what;
        int locations, cup;
        std::vector<int> awards;
    } cases[] = {
        // The fixture's game has one location (its levels_desc.xml).
        {"none passed", 0, 1, {}},
        {"its one location passed", 1, 1, {9}},
        {"its one location gold", 1, 4, {2, 9, 10}},
        {"more results than the game has locations", 5, 1, {9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AwardRecorder window;
        // The window must be installed before the map is shown, since entering the map is what
        // announces the awards.
        cGameSide side;
        side.awards = &window;
        cGameSide::Install(side);
        // The profile outlives each row, so its awards are emptied for the comparison below to see
        // only this row's.
        profile->m_awards.clear();
        profile->m_locationResults.clear();
        for (int n = 1; n <= c.locations; ++n)
            SetCup(n, c.cup);
        MakeMap()->Show();
        Steps(3);
        // The side points at a window that ends with this pass of the loop, so it is taken out
        // before then.
        cGameSide::Clear();
        EXPECT_EQ(window.shown, c.awards);
        // The profile keeps the awards in the same order as they were announced.
        EXPECT_EQ(profile->m_awards, std::vector<int32_t>(c.awards.begin(), c.awards.end()));
    }
}

} // namespace

