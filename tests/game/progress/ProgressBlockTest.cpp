/*
 * Pins down the bytes of the saved progress block and how its reader and writer treat bad values.
 * FullItems and FullBlock describe the same content, once as bytes and once as fields, so a change
 * to the layout has to be made in both. The damage tests swap one item or cut the bytes short, and
 * expect a refusal that leaves the target untouched. The writer in turn corrects what the reader
 * would refuse, so that its output can be read back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "game/progress/GameProfile.h"
#include "game/progress/ProgressBlock.h"
#include "tests/framework/profile/ProfileBytes.h"
#include "tests/game/progress/ProgressFixture.h"

namespace {

using test::Bytes;

// The byte builder takes unsigned numbers; the cast keeps the bit pattern, so -1 is written as
// 0xFFFFFFFF.
uint32_t Signed(int32_t value) { return static_cast<uint32_t>(value); }

// The 24 items of a small block with every field set, one string each, so
// a case can replace one item with damaged bytes.
std::vector<std::string> FullItems() {
    // The strings stand in the order of the block, so index 0 is item 1. Lists and maps begin with
    // their count and texts with their length. Maps come out in key order, "dop" before "lift",
    // which keeps the bytes the same however the map was filled.
    return {
        Bytes().F32(12.5f).str(),
        Bytes().F32(3.0f).str(),
        Bytes().U32(7).str(),
        Bytes().U32(1500).str(),
        Bytes().U32(2).Narrow("location1").U32(4).U32(33).Narrow("location2").U32(1).U32(8).str(),
        Bytes().U32(1).Narrow("route_1").Flag(true).str(),
        Bytes().Flag(true).str(),
        Bytes().Narrow("route_2").str(),
        Bytes().F32(4.0f).str(),
        Bytes().Flag(false).str(),
        Bytes().U32(5).str(),
        Bytes().U32(1).Narrow("snow").str(),
        Bytes().U32(1).Narrow("build").Narrow("Build two").Flag(false).U32(1).U32(2).U32(0).Narrow("hotel").str(),
        Bytes().U32(1).Narrow("quest_intro").Narrow("2").str(),
        Bytes().U32(1).Narrow("quest_intro").str(),
        Bytes().U32(1).Narrow("guide").U32(1).Narrow("quest_intro").str(),
        Bytes().U32(1).Narrow("guide").str(),
        Bytes().U32(90).str(),
        Bytes().U32(1).Narrow("quest_intro").Narrow("start").str(),
        Bytes().U32(2).Narrow("dop").U32(1).Narrow("lift").U32(Signed(-1)).str(),
        Bytes().U32(1).str(),
        Bytes().U32(1).Narrow("hotel_button").U32(3).str(),
        Bytes().U32(2).str(),
        Bytes().U32(2).U32(4).U32(1).str(),
    };
}

sProgressBlock FullBlock() {
    sProgressBlock b;
    b.m_levelTime = 12.5f;
    b.m_incomeTimer = 3.0f;
    b.m_spareValue = 7;
    b.m_wealth = 1500;
    b.m_locationResults = {{"location1", {4, 33}}, {"location2", {1, 8}}};
    b.m_blueprints = {{"route_1", true}};
    b.m_researchRunning = true;
    b.m_researchName = "route_2";
    b.m_researchElapsed = 4.0f;
    b.m_male = false;
    b.m_logo = 5;
    b.m_appliedBonuses = {"snow"};
    b.m_tasks = {{"build", {"Build two", false, 1, 2, 0, "hotel"}}};
    b.m_questProgress = {{"quest_intro", "2"}};
    b.m_activeQuests = {"quest_intro"};
    b.m_characterQuests = {{"guide", {"quest_intro"}}};
    b.m_enabledCharacters = {"guide"};
    b.m_researchPoints = 90;
    b.m_questStartup = {{"quest_intro", "start"}};
    b.m_researchLevels = {{"dop", 1}, {"lift", -1}};
    b.m_researchGroup = 1;
    b.m_awardCounters = {{"hotel_button", 3}};
    b.m_savedTourists = 2;
    // A descending pair, so a writer that sorted the awards would fail the byte comparison.
    b.m_awards = {4, 1};
    return b;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string bytes;
    for (const std::string& item : items)
        bytes += item;
    return bytes;
}

std::string WrittenBlock(const sProgressBlock& block) {
    cMemoryStream stream;
    // An ASSERT cannot be used here, as it returns without a value and this helper returns a
    // string.
    EXPECT_TRUE(WriteProgressBlock(stream, block));
    return test::StreamBytes(stream);
}

bool ReadBlockBytes(const std::string& bytes, sProgressBlock& block, std::string& error) {
    // The stream ends where the bytes end, so the reader can notice both a missing item and bytes
    // left over.
    cMemoryStream stream = test::MemoryOf(bytes);
    return ReadProgressBlock(stream, block, error);
}

TEST(ProgressBlock, EveryItemIsWrittenAndReadBackInOrder) {
    const std::string bytes = Joined(FullItems());
    // Compared as bytes before anything is read: a round trip alone would not notice a writer and
    // a reader that had both changed the order of the items.
    EXPECT_EQ(WrittenBlock(FullBlock()), bytes);
    sProgressBlock read;
    std::string error;
    ASSERT_TRUE(ReadBlockBytes(bytes, read, error)) << error;
    EXPECT_EQ(read, FullBlock());
}

TEST(ProgressBlock, ARepeatedMapKeyKeepsTheLaterValue) {
    std::vector<std::string> items = FullItems();
    // Index 19 is item 20, the research states. The count says 2, but both entries have the same
    // key, so the map ends with one.
    items[19] = Bytes().U32(2).Narrow("dop").U32(1).Narrow("dop").U32(2).str();
    sProgressBlock read;
    std::string error;
    ASSERT_TRUE(ReadBlockBytes(Joined(items), read, error)) << error;
    EXPECT_EQ(read.m_researchLevels, (std::map<std::string, int32_t>{{"dop", 2}}));
}

// Every damaged block is refused as a whole: the target keeps what it held
// and the error names the item.
TEST(ProgressBlock, DamagedBlocksAreRefusedAndChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The huge counts and lengths go far beyond the bytes that follow and must be refused, not
    // used to reserve memory. Several range rows sit just past a limit: cup 5 above 4, research
    // states 4 and -2 around -1 to 3, awards 0 and 12 around 1 to 11. A repeated award is refused
    // even though each id is valid by itself.
    const struct {
        const char* label;
        int item; // 1..24
        std::string bytes;
        const char* error;
    } cases[] = {
        {"huge result count", 5, Bytes().U32(0x7FFFFFFF).str(), "location results"},
        {"huge name length", 8, Bytes().U32(0xFFFFFFF0).str(), "research name"},
        {"huge list in a map", 16, Bytes().U32(1).Narrow("guide").U32(0x40000000).str(), "character quests"},
        {"huge award count", 24, Bytes().U32(1000000).str(), "awards"},
        {"cup 5", 5, Bytes().U32(1).Narrow("location1").U32(5).U32(0).str(), "location results"},
        {"cup -1", 5, Bytes().U32(1).Narrow("location1").U32(Signed(-1)).U32(0).str(), "location results"},
        {"research state 4", 20, Bytes().U32(1).Narrow("dop").U32(4).str(), "research states"},
        {"research state -2", 20, Bytes().U32(1).Narrow("dop").U32(Signed(-2)).str(), "research states"},
        {"award 0", 24, Bytes().U32(1).U32(0).str(), "awards"},
        {"award 12", 24, Bytes().U32(1).U32(12).str(), "awards"},
        {"award twice", 24, Bytes().U32(3).U32(4).U32(2).U32(4).str(), "awards"},
        {"level time NaN", 1, Bytes().F32(nan).str(), "level time"},
        {"income timer negative", 2, Bytes().F32(-1.0f).str(), "income timer"},
        {"research time infinite", 9, Bytes().F32(inf).str(), "research time"},
        {"logo 100", 11, Bytes().U32(100).str(), "logo"},
        {"logo -1", 11, Bytes().U32(Signed(-1)).str(), "logo"},
        {"a byte after the end", 24, FullItems()[23] + "x", "bytes after the last item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> items = FullItems();
        // The other items stay good, so the error can only name the one replaced here.
        items[c.item - 1] = c.bytes;
        sProgressBlock target = FullBlock();
        // The bytes say 1500, so a reader that filled the target while reading would be caught
        // whenever the damage comes after the wealth, the fourth item.
        target.m_wealth = 42;
        const sProgressBlock before = target;
        std::string error;
        EXPECT_FALSE(ReadBlockBytes(Joined(items), target, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(target, before);
    }
}

TEST(ProgressBlock, EveryShortBlockIsRefused) {
    const std::string bytes = Joined(FullItems());
    // Stops one short of the full size, which would be a good block. Cuts that fall between two
    // items are among the lengths tried; there no item is broken and the rest is simply missing.
    for (size_t length = 0; length < bytes.size(); ++length) {
        sProgressBlock target;
        std::string error;
        EXPECT_FALSE(ReadBlockBytes(bytes.substr(0, length), target, error)) << length;
        EXPECT_EQ(target, sProgressBlock()) << length;
    }
}

// What the reader would refuse must never reach a file: it would cost the
// player the whole profile at the next start.
TEST(ProgressBlock, ValuesTheReaderRefusesAreWrittenAsTheNearestItTakes) {
    sProgressBlock b = FullBlock();
    // A time that is not a number, negative or infinite is written as 0. The logo, the cup and the
    // research state go to the nearest limit instead: 9 becomes cup 4 and -7 becomes -1.
    b.m_levelTime = std::numeric_limits<float>::quiet_NaN();
    b.m_incomeTimer = -2.0f;
    b.m_researchElapsed = std::numeric_limits<float>::infinity();
    b.m_logo = 150;
    b.m_locationResults["location3"] = {9, 1};
    b.m_researchLevels["spa"] = -7;
    // Awards have no nearest value, so 0 and 12 are dropped, and so is the second 3. The rest
    // keeps its order.
    b.m_awards = {3, 0, 3, 12, 5};
    sProgressBlock read;
    std::string error;
    // Reading back is the real check, since one value left uncorrected would make the reader
    // refuse the whole block.
    ASSERT_TRUE(ReadBlockBytes(WrittenBlock(b), read, error)) << error;
    EXPECT_EQ(read.m_levelTime, 0.0f);
    EXPECT_EQ(read.m_incomeTimer, 0.0f);
    EXPECT_EQ(read.m_researchElapsed, 0.0f);
    EXPECT_EQ(read.m_logo, sProgressBlock::kMaxLogo);
    EXPECT_EQ(read.m_locationResults.at("location3"), (cLocationResult{4, 1}));
    EXPECT_EQ(read.m_researchLevels.at("spa"), -1);
    EXPECT_EQ(read.m_awards, (std::vector<int32_t>{3, 5}));
}

class NewProfileBlockTest : public test::ProgressTest {};

// A new player (figure male, logo 0) saved right after activation.
TEST_F(NewProfileBlockTest, ANewProfileWritesTheKnownBytesAndReadsThemBack) {
    // Activation takes the list of researches from the data, so the expected bytes hold for this
    // test data and need it opened first.
    OpenTestData();
    cGameProfile profile;
    profile.OnActivate();
    const std::string expected = test::NewPlayerBlock(true, 0);
    cMemoryStream written;
    ASSERT_TRUE(profile.Write(written));
    EXPECT_EQ(test::StreamBytes(written), expected);

    // This profile is not activated, so what it writes below comes from the bytes it read and not
    // from a second seeding of the research states.
    cGameProfile fresh;
    cMemoryStream read = test::MemoryOf(expected);
    ASSERT_TRUE(fresh.Read(read, 0));
    EXPECT_TRUE(fresh.m_loaded);
    cMemoryStream again;
    ASSERT_TRUE(fresh.Write(again));
    EXPECT_EQ(test::StreamBytes(again), expected);
}

} // namespace
