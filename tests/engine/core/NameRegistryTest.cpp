#include <gtest/gtest.h>

#include <string>

#include "engine/core/NameRegistry.h"
#include "tests/support/FreshProcessTest.h"

namespace {

// Every test starts before the registry exists.
using NameRegistryTest = test::FreshProcessTest;

const char* const kFixed[] = {"sort",  "visible",   "opaque",      "light_rec", "collision",
                              "3d",    "shader",    "filter",      "model",     "intensive",
                              "alpha_blend", "on_delete", "on_input"};

} // namespace

TEST_F(NameRegistryTest, SortIsZeroOnTheVeryFirstLookup) {
    EXPECT_FALSE(cNameRegistry::IsCreated());
    EXPECT_EQ(cNameRegistry::Instance()->GetId("sort"), 0);
    EXPECT_EQ(cNameRegistry::Instance()->GetId(std::string("sort")), 0);
}

TEST_F(NameRegistryTest, FixedNamesHoldTheirIdsBeforeAndAfterNewNames) {
    cNameRegistry* names = cNameRegistry::Instance();
    for (int id = 0; id < cNameRegistry::kFixedCount; ++id) {
        EXPECT_EQ(names->GetId(kFixed[id]), id) << kFixed[id];
        EXPECT_STREQ(cNameRegistry::FixedName(id), kFixed[id]);
    }
    names->GetId("something_new");
    for (int id = 0; id < cNameRegistry::kFixedCount; ++id)
        EXPECT_EQ(names->GetId(kFixed[id]), id) << kFixed[id];
    EXPECT_EQ(names->Count(), 14u);
}

TEST_F(NameRegistryTest, NewNamesGetTheNextIdsStartingAt14) {
    cNameRegistry* names = cNameRegistry::Instance();
    EXPECT_EQ(names->GetId("video.window"), 14);
    EXPECT_EQ(names->GetId("video.window"), 14);
    EXPECT_EQ(names->GetId("on_click"), 15);
    EXPECT_EQ(names->GetId(""), 16); // the empty name is a name like any other
    EXPECT_EQ(names->GetId(""), 16);
    // Names are case-sensitive.
    EXPECT_EQ(names->GetId("Sort"), 17);
    EXPECT_EQ(names->FindId("video.window"), 14);
    EXPECT_EQ(names->FindId("never_asked"), cNameRegistry::kUnassigned);
    EXPECT_EQ(names->GetName(15), "on_click");
    EXPECT_EQ(names->GetName(13), ""); // 13 is never given
}

TEST_F(NameRegistryTest, ManyNamesKeepDistinctStableIds) {
    cNameRegistry* names = cNameRegistry::Instance();
    const int count = 5000;
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(names->GetId("name_" + std::to_string(i)), 14 + i);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(names->GetId("name_" + std::to_string(i)), 14 + i);
    for (int id = 0; id < cNameRegistry::kFixedCount; ++id)
        EXPECT_EQ(names->GetId(kFixed[id]), id);
}

TEST_F(NameRegistryTest, SetIdNeverBreaksUniqueIds) {
    cNameRegistry* names = cNameRegistry::Instance();
    // The scene manager sets the fixed names to their own ids: nothing changes.
    for (int id = 0; id < cNameRegistry::kFixedCount; ++id)
        EXPECT_TRUE(names->SetId(kFixed[id], id));

    struct Case {
        const char* name;
        int id;
    } refused[] = {
        {"sort", 3},        // a fixed name keeps its id
        {"intruder", 5},    // a fixed id is never given to another name
        {"negative", -2},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(names->SetId(c.name, c.id)) << c.name;
    EXPECT_EQ(names->GetId("sort"), 0);
    EXPECT_EQ(names->FindId("intruder"), cNameRegistry::kUnassigned);

    EXPECT_TRUE(names->SetId("picked", 15));
    EXPECT_EQ(names->GetId("picked"), 15);
    EXPECT_FALSE(names->SetId("picked", 40)); // an id never changes once given
    EXPECT_FALSE(names->SetId("other", 15));  // held by "picked"
    // The next new name would get 15 by count; it takes the next free id.
    EXPECT_EQ(names->GetId("a"), 16);
    EXPECT_EQ(names->GetId("b"), 17);
    EXPECT_EQ(names->GetId("picked"), 15);
}
