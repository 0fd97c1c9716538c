/*
 * Checks how three XML documents, the buttons, the building config and the spec buildings, become
 * name lists, level costs and spec values. The catalogue tests parse the shared test texts in
 * memory and hand the document roots to a catalogue directly. The singleton tests write the same
 * texts as files and add their folder to the resource manager before the first Instance() call,
 * because the list is read from there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "game/progress/ResearchList.h"
#include "tests/game/progress/ProgressFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using Names = std::vector<std::string>;

// The stream is gone when this returns, so the document has to be fully parsed by its constructor.
std::unique_ptr<cXmlDocument> ParseResearchXml(const std::string& text) {
    cMemoryStream stream(text.data(), static_cast<uint32_t>(text.size()));
    return std::make_unique<cXmlDocument>(stream);
}

class ResearchCatalogueTest : public testing::Test {
protected:
    void SetUp() override {
        buttons = ParseResearchXml(test::kTestButtons);
        config = ParseResearchXml(test::kTestBuildingConfig);
        spec = ParseResearchXml(test::kTestSpecBuildings);
        list.Read(&buttons->GetRoot(), &config->GetRoot(), &spec->GetRoot());
    }

    // Declared before the list, so the documents whose roots it was given are destroyed after it.
    std::unique_ptr<cXmlDocument> buttons, config, spec;
    cResearchCatalogue list;
};

TEST_F(ResearchCatalogueTest, NameListsFollowTheFileOrder) {
    Names names;
    list.GetAllNames(names);
    EXPECT_EQ(names, (Names{"lift", "snowcannon", "spa", "dop", "tower_big"}));
    // The vector still holds the five names from the call before, so this also checks that a call
    // replaces the contents instead of appending.
    list.GetSpecBuildingNames(names);
    EXPECT_EQ(names, (Names{"dop", "tower_big"}));
    list.GetGroupNames(1, names);
    EXPECT_EQ(names, Names{"spa"});
    // An index the file does not have gives no names rather than a fault.
    for (int group : {-1, 2, 1000}) {
        names = {"stale"};
        list.GetGroupNames(group, names);
        EXPECT_TRUE(names.empty()) << group;
    }
}

// Spec buildings come first and are open at every location tried; a group item joins once the
// location reaches its opens_after, so "snowcannon" with 2 is absent at 1 and present at 2.
TEST_F(ResearchCatalogueTest, UnlockedNamesGrowWithTheLocation) {
    const struct {
        int location;
        Names names;
    } cases[] = {
        {0, {"dop", "tower_big", "lift"}}, // no opens_after reads as 0: open from the start
        {1, {"dop", "tower_big", "lift"}},
        {2, {"dop", "tower_big", "lift", "snowcannon"}},
        {5, {"dop", "tower_big", "lift", "snowcannon", "spa"}},
    };
    for (const auto& c : cases) {
        Names names{"stale"};
        list.GetUnlockedNames(names, c.location);
        EXPECT_EQ(names, c.names) << c.location;
    }
}

// Levels count from 1 in the file and from 0 in GetCost: "lift#2" with 20 is index 1. A level
// without a record, an unlisted name and an index outside the levels all cost 0.
TEST_F(ResearchCatalogueTest, CostsComeFromTheResearchesOfTheBuildingConfig) {
    const struct {
        const char* name;
        int index;
        int32_t cost;
    } cases[] = {
        {"lift", 0, 10},       {"lift", 1, 20},      {"lift", 2, 0},
        {"snowcannon", 0, 0},  {"snowcannon", 1, 35}, // "#2" sets only the second cost
        {"dop", 0, 40},        {"dop", 2, 0},         // "dop_4" is no level
        {"tower_big", 0, 0},   // costs split at the first "_": "tower" is no spec building
        {"ghost", 0, 0},       {"route", 0, 0},       {"lift", 3, 0}, {"lift", -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.GetCost(c.name, c.index), c.cost) << c.name << " " << c.index;
}

TEST_F(ResearchCatalogueTest, SpecValuesKeepTheLaterElement) {
    EXPECT_EQ(list.GetSpecValue("dop"), "+6000");
    EXPECT_EQ(list.GetSpecValue("tower_big"), "view");
    EXPECT_EQ(list.GetSpecValue("lift"), "");
    EXPECT_TRUE(list.IsSpecBuilding("tower_big"));
    EXPECT_FALSE(list.IsSpecBuilding("lift"));
    EXPECT_TRUE(list.HasName("spa"));
    // The config has a cost for "route_1", but a cost record alone does not make a name known.
    EXPECT_FALSE(list.HasName("route_1"));
}

TEST(ResearchCatalogue, ANameInAGroupAndAmongSpecBuildingsIsPricedAsTheGroupItem) {
    // The spec element comes first here, yet GetCost still has to pick the group item's 3; the
    // spec building's 9 is reached through its own record. The short tag names also show that
    // reading does not depend on what these elements are called.
    const auto buttons = ParseResearchXml(R"(<b><spec name="x"/><group><i name="x"/></group></b>)");
    const auto config = ParseResearchXml(R"(<c><researches><r building="x#1" money_time="3"/>
        <r building="x_1" money_time="9"/></researches></c>)");
    cResearchCatalogue list;
    list.Read(&buttons->GetRoot(), &config->GetRoot(), nullptr);
    EXPECT_EQ(list.GetCost("x", 0), 3);
    EXPECT_EQ(list.GetSpecBuildings().at(0).m_costs[0], 9);
}

TEST(ResearchCatalogue, MissingDocumentsGiveAnEmptyList) {
    cResearchCatalogue list;
    list.Read(nullptr, nullptr, nullptr);
    Names names{"stale"};
    list.GetAllNames(names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(list.GetGroupCount(), 0);
    list.GetGroupNames(0, names);
    EXPECT_TRUE(names.empty());
}

class ResearchListTest : public test::ProgressTest {};

TEST_F(ResearchListTest, TheSingletonReadsTheThreeResources) {
    OpenTestData();
    const cResearchList* list = cResearchList::Instance();
    EXPECT_EQ(list->GetGroupCount(), 2);
    EXPECT_EQ(list->GetCost("lift", 1), 20);
    EXPECT_EQ(list->GetSpecValue("dop"), "+6000");
}

// One absent file must not spoil the others: both groups are still read, while the costs fall back
// to 0.
TEST_F(ResearchListTest, MissingResourcesAreLoggedAndReadAsEmpty) {
    WriteData("upgrade_buttons", test::kTestButtons);
    Open();
    // Capturing starts before the first Instance() call, since that call does the reading and logs
    // the missing names.
    test::LogCapture log;
    const cResearchList* list = cResearchList::Instance();
    EXPECT_EQ(log.Count("\"building_config\" is missing"), 1);
    EXPECT_EQ(log.Count("\"spec_buildings\" is missing"), 1);
    EXPECT_EQ(list->GetGroupCount(), 2);
    EXPECT_EQ(list->GetCost("lift", 0), 0);
}

// The loading thread and the main thread may both be first to ask.
TEST_F(ResearchListTest, ThreadsAskingAtOnceGetOneList) {
    OpenTestData();
    constexpr int kThreads = 4;
    // Sized up front so that each thread writes its own slot without a lock or a reallocation.
    std::vector<const cResearchList*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&seen, i] { seen[i] = cResearchList::Instance(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const cResearchList* list : seen) {
        EXPECT_EQ(list, seen[0]);
        EXPECT_EQ(list->GetGroupCount(), 2);
    }
}

} // namespace
