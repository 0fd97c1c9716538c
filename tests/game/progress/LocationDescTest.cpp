/*
 * Checks how a location description is filled from two pieces of data: the location's own XML
 * gives payments, availability and building types, and the shared "levels_desc" gives the research
 * points for each cup. The data is written and opened before Load is called. A missing
 * "levels_desc" or attribute leaves a default and Load still succeeds; without the location's XML
 * it fails.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "game/progress/LocationDesc.h"
#include "tests/game/progress/ProgressFixture.h"

namespace {

// Two elements carry a "money" attribute with different values, so a mix-up shows: the description
// takes 5000 from the availability, not 9000 from the settings.
constexpr const char* kLocationXml = R"(<location>
  <settings none_money="100" bronze_money="200" silver_money="300" gold_money="400" money="9000"/>
  <availability island="2" money="5000" tourist="40" income="350" level="3" quest="7"/>
  <available_building_types>
    <building name="hotel_button_0"/>
    <building name="hotel_button_1#2"/>
  </available_building_types>
</location>)";

constexpr const char* kLevelsDesc = R"(<levels_desc><locations_desc>
  <location1 common="5" bronze="10" silver="15" gold="25"/>
</locations_desc></levels_desc>)";

class LocationDescTest : public test::ProgressTest {};

TEST_F(LocationDescTest, ReadsPaymentsPointsAvailabilityAndBuildingTypes) {
    WriteData("location1", kLocationXml);
    WriteData("levels_desc", kLevelsDesc);
    Open();
    cLocationDesc desc;
    ASSERT_TRUE(desc.Load("location1"));
    EXPECT_TRUE(desc.m_xml);
    // Both arrays are indexed by cup. Slot 0 stands for no cup and stays 0, and the four
    // attributes fill slots 1 to 4, so gold pays 400 at index 4.
    EXPECT_EQ(desc.m_income, (std::array<int32_t, 5>{0, 100, 200, 300, 400}));
    EXPECT_EQ(desc.m_researchPoints, (std::array<int32_t, 5>{0, 5, 10, 15, 25}));
    EXPECT_EQ(desc.m_island, 2);
    EXPECT_EQ(desc.m_money, 5000);
    EXPECT_EQ(desc.m_tourists, 40);
    EXPECT_EQ(desc.m_needIncome, 350);
    EXPECT_EQ(desc.m_level, 3);
    EXPECT_EQ(desc.m_quest, 7);
    EXPECT_EQ(desc.m_buildingTypes, (std::vector<std::string>{"hotel_button_0", "hotel_button_1#2"}));

    // A copy holds the resource too.
    const cLocationDesc copy = desc;
    EXPECT_EQ(copy.m_xml.Get(), desc.m_xml.Get());
}

TEST_F(LocationDescTest, ReadingAgainReplacesTheBuildingTypes) {
    WriteData("location1", kLocationXml);
    WriteData("location2", R"(<location><available_building_types><building name="income_button_0"/>
        </available_building_types></location>)");
    WriteData("location3", "<location/>");
    Open();
    cLocationDesc desc;
    ASSERT_TRUE(desc.Load("location1"));
    // The second load of the same location would leave four names if the list were added to
    // instead of replaced.
    ASSERT_TRUE(desc.Load("location1"));
    EXPECT_EQ(desc.m_buildingTypes, (std::vector<std::string>{"hotel_button_0", "hotel_button_1#2"}));
    ASSERT_TRUE(desc.Load("location2"));
    EXPECT_EQ(desc.m_buildingTypes, (std::vector<std::string>{"income_button_0"}));
    // This XML has no list of building types at all, and the names from "location2" must still go.
    ASSERT_TRUE(desc.Load("location3"));
    EXPECT_TRUE(desc.m_buildingTypes.empty());
}

TEST_F(LocationDescTest, MissingPartsGiveZeroOrNone) {
    WriteData("location2", R"(<location><availability money="lots" level=""/></location>)");
    Open();
    cLocationDesc desc;
    // Values other than 0, so the check below shows that Load clears the array even when the XML
    // has no settings.
    desc.m_income = {1, 2, 3, 4, 5};
    ASSERT_TRUE(desc.Load("location2"));
    EXPECT_EQ(desc.m_income, (std::array<int32_t, 5>{}));
    EXPECT_EQ(desc.m_researchPoints, (std::array<int32_t, 5>{})); // no "levels_desc" at all
    EXPECT_EQ(desc.m_money, 0);                                     // not a number
    EXPECT_EQ(desc.m_level, 0);                                     // present but empty: a number 0
    EXPECT_EQ(desc.m_quest, cLocationDesc::kNone);                  // missing
    // Missing like the quest, but the island is expected as 0 and not as kNone.
    EXPECT_EQ(desc.m_island, 0);
    EXPECT_TRUE(desc.m_buildingTypes.empty());
}

TEST_F(LocationDescTest, ALocationWithoutItsXmlKeepsTheResetValues) {
    WriteData("levels_desc", kLevelsDesc);
    Open();
    cLocationDesc desc;
    // Set beforehand to show what a failed Load touches. The research points are cleared and not
    // filled, although "levels_desc" has values for this location, while the island keeps its 4.
    desc.m_researchPoints = {1, 1, 1, 1, 1};
    desc.m_island = 4;
    EXPECT_FALSE(desc.Load("location1"));
    EXPECT_FALSE(desc.m_xml);
    EXPECT_EQ(desc.m_researchPoints, (std::array<int32_t, 5>{}));
    EXPECT_EQ(desc.m_island, 4);
}

} // namespace
