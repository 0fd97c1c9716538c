/*
 * Checks how the achievements, counters and info blocks read, write and reset their stored
 * payloads, first alone and then inside a profile list. SetUp fetches the three shared instances
 * and hooks the achievements' event sink, so a test can compare the reported events as well as the
 * state. Payloads are built field by field with Bytes and handed to Read with a block version,
 * which selects the layout. State carries over between the reads within a test, and several checks
 * depend on what an earlier step left behind.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "framework/profile/Achievements.h"
#include "framework/profile/PersistentCounters.h"
#include "framework/profile/Profile.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileInfoBlock.h"
#include "framework/profile/ProfileList.h"
#include "tests/framework/profile/ProfileBytes.h"
#include "tests/support/FreshProcessTest.h"

namespace {

using test::Bytes;
using test::MemoryOf;
using test::StreamBytes;

// The defaulted comparison lets a test match the whole recorded sequence at once, so an extra,
// missing or reordered event fails it.
struct Event {
    uint32_t id;
    int parameter;
    std::string text;
    bool operator==(const Event&) const = default;
};

// The three framework blocks, with the achievements' events recorded.
class ProfileBlocksTest : public test::FreshProcessTest {
protected:
    // The base set-up runs first, then the pointers are fetched again.
    // BlocksRoundTripThroughTheGlobalProfile also calls this halfway, after destroying the
    // singletons, when the old pointers and hooks are no longer usable.
    void SetUp() override {
        FreshProcessTest::SetUp();
        achievements = cAchievements::Instance();
        counters = cPersistentCounters::Instance();
        info = cProfileInfoBlock::Instance();
        achievements->SetEventSink(
            [this](uint32_t id, int parameter, const std::string& text) { events.push_back({id, parameter, text}); });
        // Reads the member at the time of the call, so a test changes the play time just by
        // assigning playTime before the next completion.
        achievements->SetPlayTimeSource([this] { return playTime; });
    }

    // Reads a stored achievements payload.
    bool ReadAchievements(const Bytes& payload, uint32_t version) {
        cMemoryStream in = MemoryOf(payload.str());
        return achievements->Read(u"", in, version);
    }

    cAchievements* achievements = nullptr;
    cPersistentCounters* counters = nullptr;
    cProfileInfoBlock* info = nullptr;
    std::vector<Event> events;
    double playTime = 0.0;
};

// 99.9 is not rounded up to a completion. The later step to 150 adds no second event, because the
// id is already among the reported ones.
TEST_F(ProfileBlocksTest, ACompletionIsReportedOnceFromAHundredOn) {
    achievements->SetProgress("gold", 99.9f);
    EXPECT_TRUE(events.empty());
    achievements->SetProgress("gold", 100.0f);
    achievements->SetProgress("gold", 150.0f);
    EXPECT_EQ(events, (std::vector<Event>{{1000012, 0, "gold"}}));
    EXPECT_EQ(achievements->GetReported(), std::set<std::string>{"gold"});
}

TEST_F(ProfileBlocksTest, TheCompletionCarriesTheHalfHourOfPlayCappedAtFive) {
    // Seconds are divided into whole half hours of 1800: 1799 gives 0, 1800 gives 1, 5399.9 gives
    // 2, and 12000 would give 6 but is capped at 5.
    struct Case {
        double seconds;
        int parameter;
    } cases[] = {{0, 0}, {29 * 60 + 59, 0}, {30 * 60, 1}, {89 * 60 + 59.9, 2}, {150 * 60, 5}, {200 * 60, 5}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        playTime = c.seconds;
        events.clear();
        // Each case needs an id of its own ("a0", "a1" and so on), since an id that was already
        // reported would raise no event.
        achievements->SetProgress("a" + std::to_string(n++), 100.0f);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].parameter, c.parameter);
    }
}

// An achievements payload of block version 1.
Bytes StoreBytes(const std::vector<std::string>& completed, const std::vector<std::pair<std::string, int32_t>>& values,
                 const std::vector<std::string>& reported) {
    // Three lists in a row, each led by its count: completed ids, id and value pairs, reported
    // ids. Negative values are stored as their unsigned 32-bit pattern, so -3 becomes 0xFFFFFFFD.
    Bytes bytes;
    bytes.U32(static_cast<uint32_t>(completed.size()));
    for (const std::string& id : completed)
        bytes.Narrow(id);
    bytes.U32(static_cast<uint32_t>(values.size()));
    for (const auto& [id, value] : values)
        bytes.Narrow(id).U32(static_cast<uint32_t>(value));
    bytes.U32(static_cast<uint32_t>(reported.size()));
    for (const std::string& id : reported)
        bytes.Narrow(id);
    return bytes;
}

TEST_F(ProfileBlocksTest, ReadingReportsNewCompletionsAndEveryValue) {
    ASSERT_TRUE(ReadAchievements(StoreBytes({"a", "b"}, {{"x", 5}, {"y", -3}}, {"a"}), 1));
    EXPECT_EQ(achievements->GetCompleted(), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(achievements->GetValues(), (std::map<std::string, int32_t>{{"x", 5}, {"y", -3}}));
    EXPECT_EQ(achievements->GetReported(), (std::set<std::string>{"a", "b"}));
    // "a" is stored as already reported, so only "b" raises 1000012. The two values then raise one
    // 1000013 each, without naming the value.
    EXPECT_EQ(events, (std::vector<Event>{{1000012, 0, "b"}, {1000013, -1, ""}, {1000013, -1, ""}}));

    // Written back in the same layout, with the completion now reported.
    cMemoryStream out;
    ASSERT_TRUE(achievements->Write(u"", out));
    // The containers are ordered by id, so the lists given here must be alphabetical for the bytes
    // to match.
    EXPECT_EQ(StreamBytes(out), StoreBytes({"a", "b"}, {{"x", 5}, {"y", -3}}, {"a", "b"}).str());
}

TEST_F(ProfileBlocksTest, AVersionZeroStoreKeepsTheReportedIds) {
    achievements->SetProgress("old", 100.0f);
    events.clear();
    // This layout ends after the values and has no reported list. The ids reported earlier in the
    // process therefore stand, and "old" comes back as completed without a second event.
    ASSERT_TRUE(ReadAchievements(Bytes().U32(1).Narrow("old").U32(0), 0));
    EXPECT_EQ(achievements->GetReported(), std::set<std::string>{"old"});
    EXPECT_TRUE(events.empty());
    // Reset drops the completions but not the reported ids, so completing "old" again would stay
    // silent.
    achievements->Reset(u"");
    EXPECT_TRUE(achievements->GetCompleted().empty());
    EXPECT_EQ(achievements->GetReported(), std::set<std::string>{"old"});
}

TEST_F(ProfileBlocksTest, DamagedBlockPayloadsLeaveEachBlockAsItWas) {
    // "kept" is stored as completed but not reported, so this read raises an event, which the
    // clear below removes before the damaged payloads are tried.
    ASSERT_TRUE(ReadAchievements(Bytes().U32(1).Narrow("kept").U32(0).U32(0), 1));
    counters->SetValues({1, 2, 3, 4});
    info->SetEntry(7, "key");
    events.clear();
    // Each payload ends before its layout does: a count far beyond the data, an id of 9 bytes with
    // 3 present, a missing value count, a value with 1 byte of 4. The last one would be complete
    // as version 0 but lacks the reported list of version 1.
    const std::vector<std::pair<const char*, Bytes>> achievementCases = {
        {"huge completed count", Bytes().U32(0x10000000)},
        {"cut id", Bytes().U32(1).U32(9).Raw("abc")},
        {"no values", Bytes().U32(0)},
        {"cut value", Bytes().U32(0).U32(1).Narrow("x").Raw("\x01")},
        {"no reported ids", Bytes().U32(0).U32(0)},
    };
    for (const auto& [what, payload] : achievementCases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(ReadAchievements(payload, 1));
        EXPECT_EQ(achievements->GetCompleted(), std::set<std::string>{"kept"});
    }
    EXPECT_TRUE(events.empty());

    // Sixteen bytes are enough for version 0, but version 1 needs twenty. Storing fields as they
    // are read would show here, as the first one, 1, belongs to value4, which holds 4.
    cMemoryStream shortCounters = MemoryOf(Bytes().U32(1).U32(2).U32(3).U32(4).str());
    EXPECT_FALSE(counters->Read(u"", shortCounters, 1));
    EXPECT_EQ(counters->GetValues(), (cPersistentCounters::sValues{1, 2, 3, 4}));

    // Three entries are announced and the data stops after the first name. The flags before them
    // read well, yet flag 1 must stay false because the read as a whole fails.
    cMemoryStream shortInfo = MemoryOf(Bytes().Flag(true).Flag(false).U32(3).Narrow("a").str());
    EXPECT_FALSE(info->Read(u"", shortInfo, 1));
    EXPECT_FALSE(info->GetFlag1());
    EXPECT_EQ(info->GetProfileKinds(), (std::map<std::string, int32_t>{{"key", 7}}));
}

TEST_F(ProfileBlocksTest, CountersReadTheLayoutOfTheirVersion) {
    const uint64_t big = 0x1122334455667788ull;
    // Version 1 puts value4 first, then the 64-bit counter with its low half ahead of the high
    // half, then the other two.
    cMemoryStream v1 = MemoryOf(Bytes().U32(4).U32(0x55667788).U32(0x11223344).U32(2).U32(3).str());
    ASSERT_TRUE(counters->Read(u"", v1, 1));
    EXPECT_EQ(counters->GetValues(), (cPersistentCounters::sValues{big, 2, 3, 4}));
    cMemoryStream out;
    ASSERT_TRUE(counters->Write(u"", out));
    EXPECT_EQ(StreamBytes(out), StreamBytes(v1));

    // Version 0: 16 bytes, no value4.
    cMemoryStream v0 = MemoryOf(Bytes().U32(9).U32(0).U32(8).U32(7).str());
    ASSERT_TRUE(counters->Read(u"", v0, 0));
    // The first three come from the payload; the 4 is left from the version 1 read above.
    EXPECT_EQ(counters->GetValues(), (cPersistentCounters::sValues{9, 8, 7, 4}));
    // A later version is not read at all.
    cMemoryStream v2 = MemoryOf(Bytes().U32(1).U32(1).U32(1).U32(1).U32(1).str());
    // Read still reports success here, so an unknown version does not count as damage.
    ASSERT_TRUE(counters->Read(u"", v2, 2));
    EXPECT_EQ(counters->GetValues(), (cPersistentCounters::sValues{9, 8, 7, 4}));
    // Unlike the achievements, the counters keep their values through a reset.
    counters->Reset(u"");
    EXPECT_EQ(counters->GetValues(), (cPersistentCounters::sValues{9, 8, 7, 4}));
}

TEST_F(ProfileBlocksTest, TheInfoBlockKeepsFlagsKindsAndValue) {
    info->SetEntry(0, "98111");
    info->SetEntry(2, "6611198");
    cMemoryStream out;
    ASSERT_TRUE(info->Write(u"", out));
    // Entries are written in key order, not in the order they were set: "6611198" sorts before
    // "98111". Each key is followed by its kind, and the block's value comes last.
    const Bytes expected =
        Bytes().Flag(false).Flag(true).U32(2).Narrow("6611198").U32(2).Narrow("98111").U32(0).U32(0);
    EXPECT_EQ(StreamBytes(out), expected.str());

    // Version 0 holds the flags only: the kinds stay.
    cMemoryStream v0 = MemoryOf(Bytes().Flag(true).Flag(false).str());
    ASSERT_TRUE(info->Read(u"", v0, 0));
    EXPECT_TRUE(info->GetFlag1());
    EXPECT_FALSE(info->GetFlag2());
    EXPECT_EQ(info->GetProfileKinds().size(), 2u);
    cMemoryStream v1 = MemoryOf(Bytes().Flag(false).Flag(true).U32(1).Narrow("k").U32(3).U32(42).str());
    ASSERT_TRUE(info->Read(u"", v1, 1));
    // The stored map replaces the old one rather than merging with it, so both earlier keys are
    // gone.
    EXPECT_EQ(info->GetProfileKinds(), (std::map<std::string, int32_t>{{"k", 3}}));
    EXPECT_EQ(info->GetValue(), 42);
}

// The framework's blocks travel inside the list record's global profile;
// a block id nobody registered, between them, is passed over.
TEST_F(ProfileBlocksTest, BlocksRoundTripThroughTheGlobalProfile) {
    ASSERT_TRUE(ReadAchievements(StoreBytes({"won"}, {{"coins", 12}}, {}), 1));
    counters->SetValues({5, 6, 7, 8});
    info->SetEntry(0, "6611198");
    cGlobalProfile& global = cGlobalProfile::FrameworkProfile();
    cMemoryStream list;
    ASSERT_TRUE(WriteProfileList(list, 10, 0, &global, {u"Bob"}, u"Bob"));

    // Insert block 5 after block 2 in the stored record.
    const std::vector<sStoredBlock> stored = cProfileDataRegistry::Instance()->CollectBlocks(u"");
    ASSERT_EQ(stored.size(), 3u);
    std::vector<sStoredBlock> withUnknown = stored;
    // Placed between known blocks, so the third block is found only if the reader steps over
    // exactly this payload.
    withUnknown.insert(withUnknown.begin() + 2, sStoredBlock{5, 3, {'?', '?', '?'}});
    cMemoryStream record;
    ASSERT_TRUE(WriteBlockSection(record, withUnknown));
    const Bytes file = Bytes()
                           .Magic()
                           .U32(106)
                           .U32(10)
                           .U32(0)
                           .Flag(true)
                           .U32(106)
                           .U32(0)
                           .Raw(StreamBytes(record))
                           .U32(1)
                           .Wide(u"Bob")
                           .Wide(u"Bob");

    // Starts again from empty blocks, so what is checked below can only come from the stored
    // bytes.
    SingletoneBase::DestroyAll();
    SetUp();
    ASSERT_TRUE(achievements->GetCompleted().empty());
    sProfileListContents read;
    // The record as written and the hand-built one with the extra block must give the same state.
    for (const std::string& bytes : {StreamBytes(list), file.str()}) {
        cMemoryStream in = MemoryOf(bytes);
        ASSERT_EQ(ReadProfileList(in, 10, false, true, &global, read), eProfileListRead::kRead);
        EXPECT_EQ(achievements->GetCompleted(), std::set<std::string>{"won"});
        EXPECT_EQ(achievements->GetValues(), (std::map<std::string, int32_t>{{"coins", 12}}));
        EXPECT_EQ(counters->GetValues(), (cPersistentCounters::sValues{5, 6, 7, 8}));
        EXPECT_EQ(info->GetProfileKinds(), (std::map<std::string, int32_t>{{"6611198", 0}}));
        EXPECT_EQ(read.current, u"Bob");
    }
}

TEST_F(ProfileBlocksTest, AListWithoutTheAchievementsBlockClearsTheStore) {
    ASSERT_TRUE(ReadAchievements(StoreBytes({"won"}, {{"coins", 12}}, {"won"}), 1));
    counters->SetValues({5, 6, 7, 8});
    // The same record as in the round trip, but with no blocks, no names and an empty current
    // name.
    const Bytes file =
        Bytes().Magic().U32(106).U32(10).U32(0).Flag(true).U32(106).U32(0).U32(0).U32(0).Wide(u"");
    cMemoryStream in = MemoryOf(file.str());
    sProfileListContents read;
    ASSERT_EQ(ReadProfileList(in, 10, false, true, &cGlobalProfile::FrameworkProfile(), read), eProfileListRead::kRead);
    EXPECT_TRUE(achievements->GetCompleted().empty());
    EXPECT_TRUE(achievements->GetValues().empty());
    // The outcome matches a reset of each block: completions and values go, while reported ids and
    // counters stay.
    EXPECT_EQ(achievements->GetReported(), std::set<std::string>{"won"});
    EXPECT_EQ(counters->GetValues(), (cPersistentCounters::sValues{5, 6, 7, 8}));
}

} // namespace
