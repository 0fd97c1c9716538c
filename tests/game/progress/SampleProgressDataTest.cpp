/*
 * Reads the project's real data folder and checks that its files agree with each other, where the
 * other research tests use made-up texts. The research list and the awards balance are loaded
 * first, then six locations are checked against the list. Last, a newly activated profile shows
 * what is open at the start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resources/ResourceManager.h"
#include "game/progress/Awards.h"
#include "game/progress/GameProfile.h"
#include "game/progress/LocationDesc.h"
#include "game/progress/ResearchList.h"
#include "tests/game/progress/ProgressFixture.h"
#include "tests/support/LogCapture.h"

namespace {

// The game's own data folder, read as the game reads it.
class SampleProgressDataTest : public test::ProgressTest {
protected:
    // The base class sets up the temporary folder first; the real data is then added in place of
    // the fixture's own data folder, which is not opened here.
    void SetUp() override {
        ProgressTest::SetUp();
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(test::SourceDir() + "/data"));
    }
};

TEST_F(SampleProgressDataTest, ResearchesAwardsAndLocationsReadAndAgree) {
    test::LogCapture log;
    const cResearchList* list = cResearchList::Instance();
    const cAwardsBalance* balance = cAwardsBalance::Instance();
    for (const char* name : {"upgrade_buttons", "spec_buildings", "awards_balance", "levels_desc"})
        EXPECT_EQ(log.Count(std::string("\"") + name + "\" is missing"), 0) << name;

    EXPECT_EQ(list->GetGroupCount(), 2);
    std::vector<std::string> specs;
    list->GetSpecBuildingNames(specs);
    EXPECT_EQ(specs, (std::vector<std::string>{"str", "tour", "dop", "mat"}));

    // Every counter of the balance names a real award.
    ASSERT_FALSE(balance->GetEntries().empty());
    for (const auto& [type, entry] : balance->GetEntries()) {
        // An id of 0 means the name is no award, so a misspelt one fails here.
        EXPECT_NE(AwardNameToId(entry.m_award), 0) << type;
        EXPECT_GT(entry.m_threshold, 0) << type;
    }

    // A new player can play location 1: every building kind it offers is
    // open from the start, while location 2 asks for more.
    cGameProfile profile;
    // IsResearched takes no profile argument, so the new player has to be active before the checks
    // below.
    profile.OnActivate();
    for (const char* name : {"location1", "location2", "location3", "location4", "location5", "location6"}) {
        SCOPED_TRACE(name);
        cLocationDesc desc;
        ASSERT_TRUE(desc.Load(name));
        // The entries are compared with each other and not with fixed numbers, so the data can be
        // rebalanced while entry 4 stays above entry 1.
        EXPECT_GT(desc.m_researchPoints[4], desc.m_researchPoints[1]);
        EXPECT_GT(desc.m_income[4], desc.m_income[1]);
        ASSERT_FALSE(desc.m_buildingTypes.empty());
        // The list knows names without the "#" part: "hotel_button_1#0" would be looked up as
        // "hotel_button_1", and a type without "#" is used whole.
        for (const std::string& type : desc.m_buildingTypes)
            EXPECT_TRUE(list->HasName(type.substr(0, type.find('#')))) << type;
    }
    cLocationDesc first;
    ASSERT_TRUE(first.Load("location1"));
    EXPECT_EQ(first.m_level, cLocationDesc::kNone);
    for (const std::string& type : first.m_buildingTypes)
        EXPECT_TRUE(IsResearched(type + "#0")) << type;
    cLocationDesc second;
    ASSERT_TRUE(second.Load("location2"));
    // The opposite case: without it, the loop above would also pass if everything counted as
    // researched.
    EXPECT_FALSE(IsResearched("hotel_button_1#0"));
}

} // namespace
