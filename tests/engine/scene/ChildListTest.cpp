/*
 * Runs the child list through edits and lookups. The first test makes the same edits to a
 * std::vector and compares whole contents in order through Items; the second looks up duplicate
 * and absent entries, then empties the list and reuses it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/scene/ChildList.h"

namespace {

// Stand-ins: the list only stores and compares the pointers.
cGameObject* At(int i) { return reinterpret_cast<cGameObject*>(static_cast<uintptr_t>(16 * (i + 1))); }

std::vector<cGameObject*> Items(const cChildList& list) { return {list.begin(), list.end()}; }

} // namespace

TEST(ChildList, KeepsOrderThroughGrowthInsertAndErase) {
    cChildList list;
    EXPECT_TRUE(list.empty());
    std::vector<cGameObject*> expected;
    // Past several doublings of the array.
    for (int i = 0; i < 40; ++i) {
        list.push_back(At(i));
        expected.push_back(At(i));
    }
    list.push_front(At(100));
    expected.insert(expected.begin(), At(100));
    EXPECT_EQ(Items(list), expected);
    EXPECT_EQ(list.front(), At(100));
    EXPECT_EQ(list.back(), At(39));

    list.erase(0);
    // The 41 entries became 40 with the erase before, so 39 is the last index. Each index counts
    // in the list as the previous erase left it, and the vector's edits must keep the same order.
    list.erase(39); // the last one
    list.erase(10);
    expected.erase(expected.begin());
    expected.pop_back();
    expected.erase(expected.begin() + 10);
    EXPECT_EQ(Items(list), expected);
    EXPECT_EQ(list.size(), expected.size());

    // Out of range: nothing happens.
    list.erase(list.size());
    EXPECT_EQ(Items(list), expected);
}

TEST(ChildList, FindsTheFirstOrLastOfEqualEntries) {
    cChildList list;
    for (int i : {1, 2, 1, 3})
        list.push_back(At(i));
    EXPECT_EQ(list.find(At(1)), 0u);
    EXPECT_EQ(list.find_last(At(1)), 2u);
    EXPECT_EQ(list.find(At(3)), 3u);
    EXPECT_EQ(list.find(At(9)), list.size());
    EXPECT_EQ(list.find_last(At(9)), list.size());
    while (!list.empty())
        list.erase(list.size() - 1);
    // In an empty list the not-found result, size(), is 0, so this 0 is a miss and not a match at
    // the first index.
    EXPECT_EQ(list.find(At(1)), 0u);
    list.push_front(At(5));
    EXPECT_EQ(list.front(), At(5));
}
