/*
 * Checks a spatial index of hotel areas against a plain scan of the same entries, on seeded random
 * layouts and on hand-picked edge cases. The fixture collects areas first, then gives entries the
 * address of a tag byte as their hotel and fills the index. Index and scan answer the same query
 * as multisets of entry numbers, so a missed hotel, an extra one and a repeated visit all show as
 * a difference. Entries must be complete before the tags are laid out, because the index answers
 * with those addresses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "engine/core/Random.h"
#include "game/level/HotelAreaIndex.h"

namespace {

// The index never looks into a hotel: tags stand in for them.
struct IndexFixture {
    std::vector<char> tags;
    std::vector<cHotelAreaIndex::Entry> entries;
    cHotelAreaIndex index;

    void Add(const cBoundBox& area) {
        entries.push_back({nullptr, area});
    }
    void Build() {
        // Sized before an address is taken: growing the vector afterwards could move it and leave
        // the entries with dangling pointers.
        tags.assign(entries.size(), 0);
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i].hotel = reinterpret_cast<cHotelBuilding*>(&tags[i]);
        index.Build(entries);
    }
    // Indices of the entries visited, failing on a repeat.
    std::multiset<size_t> Meeting(const std::vector<cBoundBox>& areas) {
        std::multiset<size_t> out;
        index.ForEachMeeting(areas, [&](cHotelBuilding* hotel) {
            // The distance from the first tag is the entry's number: a hotel at &tags[7] gives 7.
            // This holds while tags has not been reallocated since the build.
            out.insert(static_cast<size_t>(reinterpret_cast<char*>(hotel) - tags.data()));
        });
        return out;
    }
    std::multiset<size_t> ByHand(const std::vector<cBoundBox>& areas) const {
        std::multiset<size_t> out;
        for (size_t i = 0; i < entries.size(); ++i)
            for (const cBoundBox& area : areas)
                if (RectOverlap(entries[i].area, area)) {
                    // One insert per entry, then out of the inner loop: a hotel that meets three
                    // areas is expected once, not three times.
                    out.insert(i);
                    break;
                }
        return out;
    }
};

cBoundBox Box(float x0, float y0, float x1, float y1) { return cBoundBox(cVector3(x0, y0, 0), cVector3(x1, y1, 0)); }

float Coord(int range) { return static_cast<float>(Rand() % range); }

TEST(HotelAreaIndex, FindsWhatAScanOfEveryHotelFindsOnceEach) {
    struct Case {
        const char* name;
        int hotels;
        int spread;    // the map's side
        bool outlier;  // one hotel far from the rest
    } cases[] = {
        {"few hotels", 5, 400, false},
        {"many hotels", 600, 4000, false},
        {"many hotels crowded", 600, 200, false},
        {"one far away", 300, 2000, true},
    };
    // A fixed seed keeps the sequence of random numbers the same from run to run, so a failing
    // query can be met again.
    SeedRand(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndexFixture f;
        for (int i = 0; i < c.hotels; ++i) {
            const float x = Coord(c.spread), y = Coord(c.spread);
            f.Add(Box(x, y, x + 10 + Coord(70), y + 10 + Coord(70)));
        }
        // Stretches the extent of the entries from about 2000 units to ten million, while the
        // queries stay among the other 300 hotels.
        if (c.outlier)
            f.Add(Box(1e7f, 1e7f, 1e7f + 80, 1e7f + 80));
        f.Build();
        for (int q = 0; q < 200; ++q) {
            std::vector<cBoundBox> areas;
            for (int a = 0; a < 3; ++a) {
                // Centres start 200 units before the map and end 199 past it, so some areas hang
                // over its border; for a side of 400 they run from -200 to 599.
                const float x = Coord(c.spread + 400) - 200, y = Coord(c.spread + 400) - 200, reach = 20 + Coord(200);
                areas.push_back(Box(x - reach, y - reach, x + reach, y + reach));
            }
            ASSERT_EQ(f.Meeting(areas), f.ByHand(areas)) << "query " << q;
        }
    }
}

TEST(HotelAreaIndex, EdgesWholeMapsAndBrokenAreas) {
    IndexFixture f;
    // Hotel i covers x from 100 * i to 100 * i + 80, with gaps of 20. The first case below thus
    // touches hotels 1 and 2 at the corners (180, 80) and (200, 80) alone.
    for (int i = 0; i < 40; ++i)
        f.Add(Box(static_cast<float>(i) * 100, 0, static_cast<float>(i) * 100 + 80, 80));
    f.Build();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<cBoundBox> areas;
    } cases[] = {
        {"touching an edge", {Box(180, 80, 200, 120)}},
        {"the whole map", {Box(-1e30f, -1e30f, 1e30f, 1e30f)}},
        {"infinite", {Box(-inf, -inf, inf, inf)}},
        {"not a number", {Box(nan, nan, nan, nan), Box(0, 0, 10, 10)}},
        {"beyond the map", {Box(-500, -500, -400, -400), Box(9000, 0, 9100, 80)}},
        {"overlapping areas", {Box(0, 0, 450, 80), Box(300, 0, 750, 80)}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.Meeting(c.areas), f.ByHand(c.areas));
    }
    // Equality with the scan would also hold if both found nothing, so the full count is pinned
    // here.
    EXPECT_EQ(f.Meeting({Box(-1e30f, -1e30f, 1e30f, 1e30f)}).size(), 40u);
}

// The level rebuilds its index every frame into the same buffers: a build
// after a larger or a gridded one must leave nothing of it behind.
TEST(HotelAreaIndex, RebuildsOverAnEarlierIndex) {
    // The order matters: one index goes through all of them, from 400 hotels to 6, 500, none and
    // 300.
    struct Case {
        const char* name;
        int hotels;
        int spread;
    } builds[] = {
        {"many on a grid", 400, 3000},
        {"few, asked one by one", 6, 300},
        {"many again, crowded", 500, 400},
        {"none", 0, 100},
        {"many, spread wide", 300, 9000},
    };
    SeedRand(4);
    IndexFixture f;
    for (const Case& c : builds) {
        SCOPED_TRACE(c.name);
        f.entries.clear();
        for (int i = 0; i < c.hotels; ++i) {
            const float x = Coord(c.spread), y = Coord(c.spread);
            f.Add(Box(x, y, x + 10 + Coord(70), y + 10 + Coord(70)));
        }
        f.tags.assign(f.entries.size(), 0);
        for (size_t i = 0; i < f.entries.size(); ++i)
            f.entries[i].hotel = reinterpret_cast<cHotelBuilding*>(&f.tags[i]);
        // The callback assigns the whole vector, so whatever the buffer held on entry is replaced.
        f.index.Rebuild([&](std::vector<cHotelAreaIndex::Entry>& out) { out = f.entries; });
        ASSERT_EQ(f.index.GetSize(), f.entries.size());
        for (int q = 0; q < 50; ++q) {
            const float x = Coord(c.spread + 400) - 200, y = Coord(c.spread + 400) - 200, reach = 20 + Coord(300);
            // The two areas share the quarter right of x and below y, so a hotel there meets both
            // and must still come once.
            const std::vector<cBoundBox> areas = {Box(x - reach, y - reach, x + reach, y + reach),
                                                  Box(x, y - reach, x + 2 * reach, y)};
            ASSERT_EQ(f.Meeting(areas), f.ByHand(areas)) << "query " << q;
        }
    }
}

TEST(HotelAreaIndex, AHotelWithABrokenAreaIsStillAskedByHand) {
    IndexFixture f;
    for (int i = 0; i < 30; ++i)
        f.Add(Box(static_cast<float>(i) * 100, 0, static_cast<float>(i) * 100 + 80, 80));
    const float inf = std::numeric_limits<float>::infinity();
    // This becomes entry 30, after the finite ones numbered 0 to 29.
    f.Add(Box(-inf, -inf, inf, inf));
    f.Build();
    // Lies inside hotel 1, which covers 100 to 180.
    const std::vector<cBoundBox> areas = {Box(150, 0, 160, 10)};
    EXPECT_EQ(f.Meeting(areas), f.ByHand(areas));
    EXPECT_EQ(f.Meeting(areas).count(30), 1u);
}

} // namespace
