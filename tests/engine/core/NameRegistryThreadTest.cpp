/*
 * Lets eight threads race to create the name registry and ask it for the same names, then checks
 * that they agree on the ids and that the ids have no gaps or duplicates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/NameRegistry.h"

// The loading thread and the main thread ask for ids at once, the very
// first ask of the process included.
TEST(NameRegistryThreads, ConcurrentFirstLookupsAgreeOnUniqueSequentialIds) {
    SingletoneBase::DestroyAll();
    ASSERT_FALSE(cNameRegistry::IsCreated());

    const int kThreads = 8;
    const int kNames = 2000;
    std::vector<std::string> pool;
    for (int i = 0; i < kNames; ++i)
        pool.push_back("prop_" + std::to_string(i));
    pool.push_back("sort");
    pool.push_back("on_input");

    // Sized before the threads start, so each one writes only to its own map and needs no lock.
    std::vector<std::map<std::string, int>> seen(kThreads);
    // Holds the threads until all eight have shuffled their names, so the first lookups, which
    // create the registry, really collide.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::string> order = pool;
            std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(t)));
            start.arrive_and_wait();
            for (const std::string& name : order)
                seen[t][name] = cNameRegistry::Instance()->GetId(name);
        });
    }
    for (auto& th : threads)
        th.join();

    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]) << "thread " << t << " saw other ids";
    EXPECT_EQ(seen[0]["sort"], 0);
    EXPECT_EQ(seen[0]["on_input"], 12);

    std::set<int> ids;
    for (const auto& [name, id] : seen[0])
        if (name.rfind("prop_", 0) == 0)
            ids.insert(id);
    ASSERT_EQ(ids.size(), static_cast<size_t>(kNames));
    EXPECT_EQ(*ids.begin(), 14);
    // 2000 names take 14 to 2013. With 2000 distinct ids, the right ends prove there is no gap.
    EXPECT_EQ(*ids.rbegin(), 14 + kNames - 1);
    SingletoneBase::DestroyAll();
}
