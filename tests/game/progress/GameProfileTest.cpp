/*
 * Exercises the rules of the player profile in memory: reset, the current-profile pointer,
 * research states and requirements, the next location, and the granting of awards. Tests that
 * depend on the data take their profile from Activated(), where OnActivate seeds the research
 * states and makes it the profile that IsResearched asks; the others use a bare object that is not
 * activated. Research states run from -1 (locked) over 0 (available) to 3 (complete). Awards are
 * kept in the order they were granted, so the expected lists depend on order.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/progress/Awards.h"
#include "game/progress/GameProfile.h"
#include "tests/game/progress/ProgressFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using States = std::map<std::string, int32_t>;

// A profile over the test data, activated as the current one.
class GameProfileTest : public test::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        OpenTestData();
    }
    void TearDown() override {
        // The profile goes first, so that s_current is cleared while the fixture is still set up.
        profile.reset();
        ProgressTest::TearDown();
    }
    // The fixture owns the profile; the reference is good until the next call or until the profile
    // is reset.
    cGameProfile& Activated() {
        profile = std::make_unique<cGameProfile>();
        profile->OnActivate();
        return *profile;
    }

    std::unique_ptr<cGameProfile> profile;
};

TEST_F(GameProfileTest, ConstructionAndResetLeaveTheDocumentedValues) {
    cGameProfile p;
    EXPECT_EQ(static_cast<const sProgressBlock&>(p), sProgressBlock());
    EXPECT_FALSE(p.m_loaded);
    EXPECT_TRUE(p.GetOptions().systemCursor);
    EXPECT_TRUE(p.GetOptions().hardwareCursor);

    p.m_male = false;
    p.m_logo = 3;
    p.m_appliedBonuses = {"snow"};
    p.m_enabledCharacters = {"guide"};
    p.m_people = 12;
    p.m_totalTourists = 30;
    p.m_wealth = 500;
    p.m_awards = {1};
    p.m_money = 90;
    p.m_totalIncome = 70;
    p.m_completedLevel = "location1";
    // Reset is not a return to the constructed state. Wealth, awards, money, income and the
    // completed level go back to their defaults, while the figure, logo, bonuses, characters,
    // people and tourist total stay.
    p.Reset();
    EXPECT_EQ(p.m_wealth, 0);
    EXPECT_TRUE(p.m_awards.empty());
    EXPECT_EQ(p.m_money, 0);
    EXPECT_EQ(p.m_totalIncome, 0);
    EXPECT_EQ(p.m_completedLevel, "");
    EXPECT_FALSE(p.m_male);
    EXPECT_EQ(p.m_logo, 3);
    EXPECT_EQ(p.m_appliedBonuses, std::vector<std::string>{"snow"});
    EXPECT_EQ(p.m_enabledCharacters, std::vector<std::string>{"guide"});
    EXPECT_EQ(p.m_people, 12);
    EXPECT_EQ(p.m_totalTourists, 30);
}

TEST_F(GameProfileTest, TheCurrentPointerFollowsActivationAndDestruction) {
    EXPECT_EQ(cGameProfile::s_current, nullptr);
    cGameProfile& p = Activated();
    EXPECT_EQ(cGameProfile::s_current, &p);
    {
        cGameProfile other;
        EXPECT_EQ(cGameProfile::s_current, &p); // another profile's end leaves it
    }
    // This time the profile that s_current points to is the one destroyed, so the pointer must be
    // cleared or it would dangle.
    profile.reset();
    EXPECT_EQ(cGameProfile::s_current, nullptr);
}

TEST_F(GameProfileTest, ResearchStatesAcrossActivations) {
    cGameProfile& p = Activated();
    // A new player: everything locked, then the spec buildings and what
    // opens at location 0 unlocked.
    EXPECT_EQ(p.m_researchLevels,
              (States{{"dop", 0}, {"lift", 0}, {"snowcannon", -1}, {"spa", -1}, {"tower_big", 0}}));

    // Bought levels stay; a result at location 2 opens "snowcannon" on the
    // next activation; a research the data gained since the save (here: one
    // the saved states lack) starts locked, not complete.
    p.m_researchLevels["lift"] = 2;
    p.m_researchLevels.erase("spa");
    // The result is changed in place, and a new player has none yet, so the call also has to
    // create it.
    p.LocationResult(2).m_cup = cLocationResult::kPassed;
    p.OnActivate();
    EXPECT_EQ(p.m_researchLevels,
              (States{{"dop", 0}, {"lift", 2}, {"snowcannon", 0}, {"spa", -1}, {"tower_big", 0}}));
}

TEST_F(GameProfileTest, UnlockResearchTakesOnlyNamesOfTheList) {
    cGameProfile& p = Activated();
    test::LogCapture log;
    // Unlocking lifts a locked state from -1 to 0 and no further. A name outside the list gets one
    // log line and no entry, so a misspelt name cannot add a research.
    p.UnlockResearch("spa");
    p.UnlockResearch("route_9");
    p.UnlockResearch("lift"); // already available: stays
    EXPECT_EQ(p.m_researchLevels.at("spa"), 0);
    EXPECT_EQ(p.m_researchLevels.count("route_9"), 0u);
    EXPECT_EQ(p.m_researchLevels.at("lift"), 0);
    EXPECT_EQ(log.Count("No research \"route_9\""), 1);
}

TEST_F(GameProfileTest, StatesOfMissingNamesCountAsComplete) {
    cGameProfile& p = Activated();
    p.m_researchLevels["lift"] = 3;
    // A name without a state answers 3, the complete state, so a reference to a research that does
    // not exist blocks nothing.
    EXPECT_EQ(p.GetResearchState("unknown"), 3);
    EXPECT_EQ(p.GetResearchState("spa"), -1);
    EXPECT_TRUE(p.IsResearchDone("lift"));
    EXPECT_FALSE(p.IsResearchDone("dop"));
    // An empty list has nothing left undone and counts as done.
    EXPECT_TRUE(p.AreResearchesDone({}));
    EXPECT_TRUE(p.AreResearchesDone({"lift", "unknown"}));
    EXPECT_FALSE(p.AreResearchesDone({"lift", "spa"}));
}

TEST_F(GameProfileTest, TheResearchGroupStaysWithinTheGroups) {
    cGameProfile& p = Activated();
    // With the test data the highest group is 1, so a stored 2 answers 1 and a stored -5 answers
    // 0.
    for (const auto& [stored, clamped] : std::vector<std::pair<int32_t, int>>{{0, 0}, {1, 1}, {2, 1}, {-5, 0}}) {
        p.m_researchGroup = stored;
        EXPECT_EQ(p.GetResearchGroup(), clamped) << stored;
    }
    // Activation corrects the stored field itself, not just the answer of the getter.
    p.m_researchGroup = 99;
    p.OnActivate();
    EXPECT_EQ(p.m_researchGroup, 1);
}

TEST_F(GameProfileTest, RequirementTable) {
    cGameProfile& p = Activated();
    p.m_researchLevels["lift"] = 2;
    p.m_researchLevels["tower_big"] = 1;
    p.m_blueprints = {{"route_1", true}, {"route_2", false}, {"hotel_button_1", false}};
    // "name#N" asks for state N or more: "lift" at 2 meets "lift#2" but not "lift#3", and the
    // locked "spa" at -1 meets just "spa#-1". A spec building carries the level after its last
    // underscore, so "tower_big_1" asks "tower_big" for 1. A known blueprint name asks whether it
    // was bought. A "#" goes past the blueprints: "hotel_button_1" is not bought, yet
    // "hotel_button_1#2" is met, because as a research it is unknown and counts as 3.
    const struct {
        const char* requirement;
        bool met;
    } cases[] = {
        {"lift#2", true},        {"lift#3", false},      {"lift#0", true},
        {"unknown#0", true},     {"unknown#3", true},    {"unknown#4", false}, // unknown: state 3
        {"spa#1", false},        {"spa#0", false},       {"spa#-1", true}, // locked
        {"tower_big_1", true},   {"tower_big_2", false}, // spec building split at the last "_"
        {"dop_1", false},        {"dop_0", true},
        {"route_1", true},       {"route_2", false},     {"route_3", true},    // blueprints: bought, not, unknown
        {"hotel_button_1", false}, {"hotel_button_1#2", true},
        {"plain", true},         {"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsResearched(c.requirement), c.met) << c.requirement;

    // Both requirements were refused while the profile existed. With it gone there is nobody to
    // ask, and they count as met.
    profile.reset();
    EXPECT_TRUE(IsResearched("spa#1")) << "no current profile";
    EXPECT_TRUE(IsResearched("route_2")) << "no current profile";
}

TEST_F(GameProfileTest, HighestAndNextLocation) {
    // The highest location is the largest number with a cup above 0, and the next one is a step
    // further but at most 40: 7 gives "location8", while 40 and 45 both give "location40". Leading
    // zeros are read as part of the number. In the last row the keys with no digits, a sign, a
    // space, trailing letters, another prefix or a number as large as 99999 are passed over, which
    // leaves 2.
    const struct {
        std::map<std::string, cLocationResult> results;
        int highest;
        const char* next;
    } cases[] = {
        {{}, 0, "location1"},
        {{{"location7", {2, 0}}, {"location12", {0, 0}}}, 7, "location8"}, // cup 0 never counts
        {{{"location40", {1, 0}}}, 40, "location40"},
        {{{"location45", {4, 0}}}, 45, "location40"},
        {{{"location0040", {1, 0}}}, 40, "location40"},
        {{{"location", {1, 0}}, {"locationX", {1, 0}}, {"location-3", {1, 0}}, {"location3a", {1, 0}},
          {"location99999", {1, 0}}, {"location 5", {1, 0}}, {"place9", {1, 0}}, {"location2", {1, 0}}},
         2, "location3"},
    };
    for (const auto& c : cases) {
        cGameProfile p;
        p.m_locationResults = c.results;
        EXPECT_EQ(cGameProfile::GetHighestLocation(c.results), c.highest) << c.next;
        EXPECT_EQ(p.GetNextLocationName(), c.next);
    }
}

TEST_F(GameProfileTest, BuildingCountsGrantAwardsAtTheirExactCount) {
    cGameProfile& p = Activated();
    // Kind, how many to place, and what each placement answers (0 except
    // where listed).
    const struct {
        const char* kind;
        int placements;
        std::map<int, int32_t> granted; // placement number -> award id
        const char* counter;
        int32_t count;
    } cases[] = {
        {"hotel_button_0", 19, {}, "hotel_button", 19},
        {"hotel_button_1", 2, {{1, 1}}, "hotel_button", 21}, // the 20th over both kinds, then past it
        {"income_button_0", 4, {{3, 6}}, "income_button_0", 4},
        {"raiting_button_1", 2, {{2, 5}}, "raiting_button", 2},
        {"workshop", 1, {}, "workshop", 1}, // its award name is not an award
        {"hq", 3, {}, "hq", 0},             // no balance entry: not counted
    };
    // The rows share one profile, so their order matters. The 19 placements of the first row and
    // the first of the second make 20, the threshold, and award 1 comes exactly then; the next
    // makes 21 and grants nothing. "income_button_0" has a balance entry of its own, so it counts
    // under its full name and reaches award 6 at 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        for (int n = 1; n <= c.placements; ++n) {
            const auto it = c.granted.find(n);
            EXPECT_EQ(p.CountBuilding(c.kind), it == c.granted.end() ? 0 : it->second) << n;
        }
        // A missing counter is taken as 0, so the row for the uncounted "hq" needs no special
        // check.
        const auto counter = p.m_awardCounters.find(c.counter);
        EXPECT_EQ(counter == p.m_awardCounters.end() ? 0 : counter->second, c.count);
    }
    // In the order of granting, not sorted: 6 was reached before 5.
    EXPECT_EQ(p.m_awards, (std::vector<int32_t>{1, 6, 5}));
}

TEST_F(GameProfileTest, AnAwardAlreadyHeldIsNotGrantedAgainByItsCount) {
    cGameProfile& p = Activated();
    p.m_awards = {6};
    // These two bring the counter to 2, so the call checked below is the third, the one that would
    // grant award 6 if it were not held.
    for (int n = 0; n < 2; ++n)
        p.CountBuilding("income_button_0");
    EXPECT_EQ(p.CountBuilding("income_button_0"), 0);
    EXPECT_EQ(p.m_awards, std::vector<int32_t>{6});
}

TEST_F(GameProfileTest, RescuedTouristsGrantTheirAwardOnce) {
    cGameProfile& p = Activated();
    // The threshold in the test data is 3, so the third rescue answers with the award. The count
    // goes on to 4 without granting it again.
    EXPECT_EQ(p.AddSavedTourist(), 0);
    EXPECT_EQ(p.AddSavedTourist(), 0);
    EXPECT_EQ(p.AddSavedTourist(), kAwardSavedTourists);
    EXPECT_EQ(p.AddSavedTourist(), 0);
    EXPECT_EQ(p.m_savedTourists, 4);
    EXPECT_EQ(p.m_awards, std::vector<int32_t>{4});
}

TEST_F(GameProfileTest, TheTenthAwardBringsAllCups) {
    // AddAward adds 11 by itself once ten different awards are held. In the third row 11 is given
    // first and counts as one of them, so the ten are complete at 9; it must not be added a second
    // time, and 10 still goes in afterwards.
    const struct {
        const char* label;
        std::vector<int32_t> ids;
        std::vector<int32_t> awards;
    } cases[] = {
        {"ten distinct", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"repeats do not count", {1, 1, 2, 2, 3}, {1, 2, 3}},
        {"eleven directly counts as one of the ten", {11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"ids outside the table are refused", {0, 12, -1, 3}, {3}},
    };
    for (const auto& c : cases) {
        cGameProfile p;
        for (int32_t id : c.ids)
            p.AddAward(id);
        EXPECT_EQ(p.m_awards, c.awards) << c.label;
    }
    cGameProfile p;
    // The answer tells whether the award was new.
    EXPECT_TRUE(p.AddAward(3));
    EXPECT_FALSE(p.AddAward(3));
}

// Results for locations 1..count with the given cup, then changes.
std::map<std::string, cLocationResult> ResultsOf(int count, int32_t cup,
                                                 const std::map<std::string, cLocationResult>& changes = {}) {
    std::map<std::string, cLocationResult> results;
    for (int n = 1; n <= count; ++n)
        results["location" + std::to_string(n)] = {cup, 10};
    // Applied last, so a change can replace a generated result or add one beyond the count: six
    // golds with "location4" changed to cup 0 leave five.
    for (const auto& [key, result] : changes)
        results[key] = result;
    return results;
}

// The gold award asks half the game's locations, the other two all of them.
TEST_F(GameProfileTest, CompletionAwardsCountTheGamesOwnLocations) {
    // Cup 1 is passed and cup 4 is gold. Award 2 asks for gold in half the locations, rounded up:
    // 3 of 6, 4 of 7. Award 9 asks for every location passed and award 10 for gold in every one.
    // Only numbers from 1 to the game's count matter, so golds at 7 and 8 cannot fill the gap at
    // 6. With a count of 0 nothing is granted, though no location would be lacking.
    const struct {
        const char* label;
        int32_t locations;
        std::map<std::string, cLocationResult> results;
        std::vector<int32_t> held;
        std::vector<int32_t> added;
    } cases[] = {
        {"2 gold of 6", 6, ResultsOf(2, 4), {}, {}},
        {"3 gold of 6", 6, ResultsOf(3, 4), {}, {2}},
        {"4 gold of 7", 7, ResultsOf(4, 4), {}, {2}},
        {"3 gold of 7", 7, ResultsOf(3, 4), {}, {}},
        {"3 gold of 6, held already", 6, ResultsOf(3, 4), {2}, {}},
        {"5 passed of 6", 6, ResultsOf(5, 1), {}, {}},
        {"6 passed of 6", 6, ResultsOf(6, 1), {}, {9}},
        {"6 with location 4 at cup 0", 6, ResultsOf(6, 4, {{"location4", {0, 0}}}), {}, {2}},
        {"6 gold", 6, ResultsOf(6, 4), {}, {2, 9, 10}},
        {"6 gold, one silver", 6, ResultsOf(6, 4, {{"location3", {3, 0}}}), {}, {2, 9}},
        {"beyond the game's locations a cup 0 does not matter", 6, ResultsOf(7, 4, {{"location7", {0, 0}}}), {},
         {2, 9, 10}},
        {"locations beyond the game's do not stand in for its own", 6,
         ResultsOf(5, 4, {{"location7", {4, 0}}, {"location8", {4, 0}}}), {}, {2}},
        {"5 and a stray key", 6, ResultsOf(5, 4, {{"locationX", {4, 0}}}), {}, {2}},
        {"40 gold of 40", 40, ResultsOf(40, 4), {}, {2, 9, 10}},
        {"a game without locations", 0, ResultsOf(3, 4), {}, {}},
        {"the tenth award brings 11", 6, ResultsOf(6, 4), {1, 3, 4, 5, 6, 7, 8}, {2, 9, 10, 11}},
    };
    for (const auto& c : cases) {
        cGameProfile p;
        p.m_locationResults = c.results;
        // In the last row the seven awards held here and the three new ones make ten, so 11
        // follows, and the returned list has to name it too.
        p.m_awards = c.held;
        EXPECT_EQ(p.AddCompletionAwards(c.locations), c.added) << c.label;
        // The first call stored what it granted, so the same results must add nothing now.
        EXPECT_EQ(p.AddCompletionAwards(c.locations), std::vector<int32_t>{}) << c.label << ", a second time";
    }
}

} // namespace
