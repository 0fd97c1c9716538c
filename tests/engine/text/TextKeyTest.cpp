/*
 * Tests how a key string splits into group, subgroup and name, and how those three parts find a
 * text in the table.
 */
#include <gtest/gtest.h>

#include "engine/text/TextTable.h"

TEST(TextKey, SplitsAtTheLastTwoSeparators) {
    // Both slashes separate, and anything before the last two separators stays in the group. A
    // part with no separator before it becomes "default", while one that is present but empty
    // stays empty: "\c" gives "default", "" and "c".
    const struct {
        const char* key;
        const char* group;
        const char* subgroup;
        const char* name;
    } cases[] = {
        {"a\\b\\c", "a", "b", "c"},
        {"b/c", "default", "b", "c"},
        {"c", "default", "default", "c"},
        {"x\\y\\b\\c", "x\\y", "b", "c"},
        {"x/y\\z", "x", "y", "z"},
        {"x\\y/z", "x", "y", "z"},
        {"a\\b\\", "a", "b", ""},
        {"\\c", "default", "", "c"},
        {"\\\\c", "", "", "c"},
        {"", "default", "default", ""},
    };
    for (const auto& c : cases) {
        const cTextKey k = SplitTextKey(c.key);
        EXPECT_EQ(k.group, c.group) << c.key;
        EXPECT_EQ(k.subgroup, c.subgroup) << c.key;
        EXPECT_EQ(k.name, c.name) << c.key;
    }
}

// Each failing lookup changes just one of the three names.
TEST(TextKey, FindTextNeedsEveryLevel) {
    cTextTable table;
    table["menu"]["buttons"]["start"] = u"Begin";
    ASSERT_NE(FindText(table, "menu", "buttons", "start"), nullptr);
    EXPECT_EQ(*FindText(table, "menu", "buttons", "start"), u"Begin");
    EXPECT_EQ(FindText(table, "menu", "buttons", "stop"), nullptr);
    EXPECT_EQ(FindText(table, "menu", "labels", "start"), nullptr);
    EXPECT_EQ(FindText(table, "other", "buttons", "start"), nullptr);
}
