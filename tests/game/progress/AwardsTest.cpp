/*
 * Checks the fixed pairing of award names with ids 1 to 11, and the balance data that ties a kind
 * of building or event to a threshold and an award. The name test needs no data. The balance tests
 * run on the ProgressTest fixture, where data is written or picked and then opened before
 * cAwardsBalance::Instance() is asked. Its lookups answer with a bool and two out-parameters, and
 * those are compared after a miss too.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/progress/Awards.h"
#include "tests/game/progress/ProgressFixture.h"

namespace {

TEST(AwardNames, NamesAndIdsMapBothWays) {
    const struct {
        const char* name;
        int32_t id;
    } cases[] = {
        {"20hut", 1},         {"10gold", 2},         {"20cottage", 3}, {"60saved", 4},
        {"4school", 5},       {"15cafe", 6},         {"100income_build", 7}, {"5vill", 8},
        {"all_complete", 9},  {"all_gold", 10},      {"all_cups", 11},
        // Anything else is no award, not an unset id.
        {"", 0},              {"20Hut", 0},          {"all_cups ", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AwardNameToId(c.name), c.id) << c.name;
        if (c.id != 0) {
            // Ids count from 1 but AwardIdToName takes a 0-based index: "20hut" is id 1 and index
            // 0.
            EXPECT_EQ(AwardIdToName(c.id - 1), c.name);
        }
    }
    // Valid indexes are 0 to 10, so these are the nearest ones outside.
    EXPECT_EQ(AwardIdToName(-1), "");
    EXPECT_EQ(AwardIdToName(11), "");
}

class AwardsBalanceTest : public test::ProgressTest {};

TEST_F(AwardsBalanceTest, EntriesAreFoundByTypeAndByKindPrefix) {
    OpenTestData();
    const cAwardsBalance* balance = cAwardsBalance::Instance();
    const struct {
        const char* kind;
        bool exact, prefix;
        int32_t threshold;
        const char* award;
    } cases[] = {
        {"hotel_button", true, false, 20, "20hut"},
        {"hotel_button_1", false, true, 20, "20hut"},
        {"income_button_0", true, false, 3, "15cafe"},
        {"income_button_1", false, false, 0, ""}, // "income_button" has no entry
        {"saved_tourists", true, false, 3, "60saved"},
        {"hq", false, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        int32_t threshold = 0;
        std::string award;
        EXPECT_EQ(balance->Find(c.kind, threshold, award), c.exact);
        // The prefix search is asked only after the exact one missed. "hotel_button_1" has no
        // entry of its own and gets 20 and "20hut" from "hotel_button". After two misses the
        // outputs must still read 0 and empty.
        if (!c.exact) {
            EXPECT_EQ(balance->FindByPrefix(c.kind, threshold, award), c.prefix);
        }
        EXPECT_EQ(threshold, c.threshold);
        EXPECT_EQ(award, c.award);
    }
}

TEST_F(AwardsBalanceTest, ArrowsAndRepeatedTypes) {
    WriteData("awards_balance", R"(<b>
        <a type="hotel_button" name="20hut" count="20" bubble_arrow_up="1"/>
        <a type="raiting_button" name="4school" count="4" bubble_arrow_up="TRUE"/>
        <a type="raiting_button" name="4school" count="5" bubble_arrow_up="true"/>
        <a type="income_button" name="15cafe" count="x"/>
        <a name="5vill" count="2"/>
      </b>)");
    Open();
    const cAwardsBalance* balance = cAwardsBalance::Instance();
    EXPECT_TRUE(balance->IsArrowUp("20hut"));
    EXPECT_TRUE(balance->IsArrowUp("4school")); // the later element replaced "TRUE", which reads as false
    EXPECT_FALSE(balance->IsArrowUp("15cafe"));
    EXPECT_FALSE(balance->IsArrowUp("no_award"));
    const auto& entries = balance->GetEntries();
    EXPECT_EQ(entries.at("raiting_button").m_threshold, 5);
    // The count "x" is no number and reads as 0, but the element still makes an entry.
    EXPECT_EQ(entries.at("income_button").m_threshold, 0);
    EXPECT_EQ(entries.at("").m_award, "5vill"); // no type: an entry of the empty type
}

TEST_F(AwardsBalanceTest, TheArrowIsOnlyTrueForOneOrTrue) {
    // Entries are keyed by type, so each element needs its own; with a shared one just the last
    // would be left to check.
    WriteData("awards_balance", R"(<b><a type="x" name="a" bubble_arrow_up="TRUE"/>
        <a type="y" name="b" bubble_arrow_up="yes"/><a type="z" name="c" bubble_arrow_up="true"/></b>)");
    Open();
    const auto& entries = cAwardsBalance::Instance()->GetEntries();
    EXPECT_FALSE(entries.at("x").m_arrowUp);
    EXPECT_FALSE(entries.at("y").m_arrowUp);
    EXPECT_TRUE(entries.at("z").m_arrowUp);
}


} // namespace
