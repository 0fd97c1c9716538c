/*
 * Feeds short XML texts to ReadBuildingConfig and checks the tables it fills: building kinds, cell
 * type values and researches. A text passes through a memory stream and an XML document into a
 * config that the helper hands back by value, so the tests share no state. Tests of a single kind
 * look it up under the name "k", which the other helper gives it. Where a bad value must be
 * reported, a log capture is opened before the reading, and the looped tests open a new one for
 * each row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "game/level/BuildingConfig.h"
#include "tests/support/LogCapture.h"

namespace {

// The tables of a building_config text.
sBuildingConfig Read(const std::string& text, sBuildingConfig config = {}) {
    cMemoryStream stream(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    cXmlDocument document;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one. A text that fails to load is therefore still passed
    // on to the reader.
    EXPECT_TRUE(document.Load(stream)) << text;
    // The reader adds to the tables it is given, so a caller can pass an earlier result to see
    // what a second reading does to it.
    ReadBuildingConfig(document.GetRoot(), config);
    return config;
}

// The attributes are pasted in unescaped, so they must bring their own quotes.
std::string OneKind(const std::string& attributes) {
    return "<c><building name=\"k\" " + attributes + "/></c>";
}

TEST(BuildingConfig, SizeOutsideOneToSixtyFourCellsBecomesOneByOneWithALine) {
    struct sCase {
        const char* size;
        int width, height;
        bool logged;
    };
    // Blanks and tabs before a number and hexadecimal are accepted. One bad number spoils the
    // pair: "2, -3" gives 1 x 1, not 2 x 1. 4294967295 is -1 when cut to 32 signed bits, and the
    // twenty nines exceed even 64 bits; both must end as 1 x 1 and not wrap into a size.
    const sCase cases[] = {
        {"2, 3", 2, 3, false},         {"2,3", 2, 3, false},         {" 64,\t64", 64, 64, false},
        {"0x2, 3", 2, 3, false},       {"1, 1", 1, 1, false},        {"-1, 2", 1, 1, true},
        {"2, -3", 1, 1, true},         {"4294967295, 1", 1, 1, true}, {"99999999999999999999, 2", 1, 1, true},
        {"65, 1", 1, 1, true},         {"0, 0", 1, 1, true},         {"3", 1, 1, true},
        {"abc", 1, 1, true},           {"", 1, 1, true},             {"2 3", 1, 1, true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.size);
        test::LogCapture log;
        // The kind is copied out because the config returned by Read dies at the end of this
        // statement.
        const BuildingKind kind = Read(OneKind(std::string("size=\"") + c.size + "\"")).kinds.at("k");
        EXPECT_EQ(kind.width, c.width);
        EXPECT_EQ(kind.height, c.height);
        EXPECT_EQ(log.Count("size"), c.logged ? 1 : 0);
    }
    // A missing size differs from a malformed one: it stays 0 x 0 instead of becoming 1 x 1.
    const BuildingKind unsized = Read(OneKind("")).kinds.at("k");
    EXPECT_EQ(unsized.width, 0) << "no size given: the footprint is left to the model";
    EXPECT_EQ(unsized.height, 0);
}

TEST(BuildingConfig, NegativeOrNonFiniteNumbersBecomeZeroWithALine) {
    struct sCase {
        const char* attribute;
        const char* text;
        float expected;
        bool logged;
    };
    // "x" also gives 0 but without a line, since only negative and non-finite numbers are
    // reported. -99999999999 lies below the 32-bit range and is still treated as negative.
    const sCase cases[] = {
        {"income", "250", 250, false},      {"income", "-5", 0, true},
        {"income", "-99999999999", 0, true}, {"income", "x", 0, false},
        {"materials", "-1", 0, true},       {"worker", "-2", 0, true},
        {"demolish_worker", "-1", 0, true}, {"upgrade_cost_2", "-300", 0, true},
        {"building_time", "2.5", 2.5f, false}, {"building_time", "-1", 0, true},
        {"building_time", "nan", 0, true},  {"demolish_time", "inf", 0, true},
        {"periodicity_buy_time", "-inf", 0, true}, {"periodicity_buy_time", "60", 60, false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.text);
        test::LogCapture log;
        const BuildingKind kind = Read(OneKind(std::string(c.attribute) + "=\"" + c.text + "\"")).kinds.at("k");
        const std::string name = c.attribute;
        // The last branch takes every name not listed above it, so a row with a new attribute
        // needs its own branch here, or it is compared with periodicity_buy_time.
        const float value = name == "income"            ? kind.income
                            : name == "materials"       ? kind.materials
                            : name == "worker"          ? kind.worker
                            : name == "demolish_worker" ? kind.demolish_worker
                            : name == "upgrade_cost_2"  ? kind.upgrade_cost[2]
                            : name == "building_time"   ? kind.building_time
                            : name == "demolish_time"   ? kind.demolish_time
                                                        : kind.periodicity_buy_time;
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(log.Count(c.attribute), c.logged ? 1 : 0);
        EXPECT_TRUE(kind.attributes.empty()) << "a named field never lands in the attributes";
    }
}

TEST(BuildingConfig, PadTypeIsLandWaterOrShoreAndNoneWhenMissing) {
    // The match is case-sensitive: "Land" is not "land" and falls to shore, as other unknown text
    // does. Only leaving the attribute out gives none.
    const std::pair<const char*, int> cases[] = {
        {"pad_type=\"land\"", BuildingKind::kPadLand}, {"pad_type=\"water\"", BuildingKind::kPadWater},
        {"pad_type=\"Land\"", BuildingKind::kPadShore}, {"pad_type=\"shore\"", BuildingKind::kPadShore},
        {"pad_type=\"\"", BuildingKind::kPadShore},     {"", BuildingKind::kPadNone},
    };
    for (const auto& [attributes, pad] : cases) {
        SCOPED_TRACE(attributes);
        EXPECT_EQ(Read(OneKind(attributes)).kinds.at("k").pad_type, pad);
    }
}

TEST(BuildingConfig, ASecondRecordOfANameReplacesTheFirstWhole) {
    // The second record leaves out size and people, so merging the two records would show up as a
    // width of 3 and 3 people.
    const sBuildingConfig config = Read(
        "<c><building name=\"h\" size=\"3, 3\" income=\"50\" people=\"3\" colour=\"red\"/>"
        "<building name=\"h\" income=\"70\" colour=\"blue\"/></c>");
    ASSERT_EQ(config.kinds.size(), 1u);
    const BuildingKind& kind = config.kinds.at("h");
    EXPECT_EQ(kind.income, 70);
    EXPECT_EQ(kind.width, 0) << "the size of the first record does not survive";
    EXPECT_EQ(kind.GetInt("people", 9), 9);
    EXPECT_EQ(kind.attributes.at("colour"), "blue");
}

TEST(BuildingConfig, GetIntAnswersOnlyTheOtherAttributes) {
    const BuildingKind kind =
        Read(OneKind("income=\"40\" people=\"6\" repair_time=\"3.75\" repair_mat=\"two\"")).kinds.at("k");
    // Income is read into its own field, so the lookup misses it and answers the fallback 7, not
    // 40.
    EXPECT_EQ(kind.GetInt("income", 7), 7);
    EXPECT_EQ(kind.GetInt("people", 1), 6);
    EXPECT_EQ(kind.GetInt("repair_mat", 2), 0) << "text that is no number reads as atoi reads it";
    EXPECT_FLOAT_EQ(kind.GetFloat("repair_time", 5.0f), 3.75f);
    EXPECT_EQ(kind.GetInt("absent", -4), -4);
}

TEST(BuildingConfig, CellTypeValuesArePercentagesAndTheLastOneWins) {
    test::LogCapture log;
    // Values are divided by 100: the second lake record turns 12.5 into 0.125 and replaces the
    // 0.05 of the first. A record without a value counts as 0, and so does "nan", which is also
    // logged.
    const sBuildingConfig config = Read(
        "<c><cell_type_values><cell_type_value cell_type=\"sunny\" value=\"25\"/>"
        "<cell_type_value cell_type=\"lake\" value=\"5\"/><cell_type_value cell_type=\"lake\" value=\"12.5\"/>"
        "<cell_type_value value=\"40\"/><cell_type_value cell_type=\"bare\"/>"
        "<cell_type_value cell_type=\"odd\" value=\"nan\"/></cell_type_values></c>");
    EXPECT_FLOAT_EQ(config.cellTypes.at("sunny"), 0.25f);
    EXPECT_FLOAT_EQ(config.cellTypes.at("lake"), 0.125f);
    EXPECT_FLOAT_EQ(config.cellTypes.at(""), 0.4f);
    EXPECT_FLOAT_EQ(config.cellTypes.at("bare"), 0.0f);
    EXPECT_FLOAT_EQ(config.cellTypes.at("odd"), 0.0f);
    EXPECT_EQ(log.Count("odd"), 1);
}

TEST(BuildingConfig, ResearchListsItsBuildingsInIndexOrderAndGainsOnASecondReading) {
    // building_2 is written before building_0, yet sauna must follow lodge: the index decides, not
    // the place in the text.
    const std::string text =
        "<c><researches><research building=\"lodge\" time=\"90\" money_time=\"3\" money_fast=\"5\""
        " building_2=\"sauna\" building_0=\"lodge\" building_1=\"\" building_10=\"ignored\"/></researches></c>";
    sBuildingConfig config = Read(text);
    const ResearchRecord& record = config.researches.at("lodge");
    EXPECT_FLOAT_EQ(record.time, 90.0f);
    EXPECT_EQ(record.money_time, 3);
    EXPECT_EQ(record.money_fast, 5);
    EXPECT_EQ(record.buildings, (std::vector<std::string>{"lodge", "sauna"}));
    // Unlike a repeated building record, a repeated research appends to its list, so reading the
    // same text twice doubles the two names to four.
    config = Read(text, config);
    EXPECT_EQ(config.researches.at("lodge").buildings, (std::vector<std::string>{"lodge", "sauna", "lodge", "sauna"}));
    EXPECT_FLOAT_EQ(Read("<c><researches><research/></researches></c>").researches.at("").time, 0.0f);
}

} // namespace
