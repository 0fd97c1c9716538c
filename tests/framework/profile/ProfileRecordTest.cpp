/*
 * Pins the byte layout of profile records, profile lists and slot lists, and checks that damaged
 * or foreign input is refused without side effects. The fixture registers one global and one
 * per-profile block; tests build bytes by hand with Bytes, then compare them with what the writers
 * produce or feed them to the readers. The blocks log their calls, which lets a test tell a read
 * from a reset and from no contact. The config, registry and global profile are reached through
 * static accessors, so what a test sets there takes effect without being passed along.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/MemoryStream.h"
#include "framework/profile/Profile.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileFormat.h"
#include "framework/profile/ProfileList.h"
#include "tests/framework/profile/ProfileBytes.h"
#include "tests/support/FreshProcessTest.h"

namespace {

using test::Bytes;
using test::MemoryOf;
using test::StreamBytes;

// Stored in list headers and compared on reading. The tests use other numbers, such as 11, 9 and
// 1, to stand for another application's files.
constexpr uint32_t kApp = 10;

// A global block (id 4) and a named-profile block (id 3) in a fresh registry.
class ProfileRecordTest : public test::FreshProcessTest {
protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        registry = cProfileDataRegistry::Instance();
        // The two flags select global and per-profile storage, and the last argument is the block
        // version written beside the data. Block 4 is therefore stored as version 2 and block 3 as
        // version 5.
        registry->Register(4, &globalBlock, true, false, 2);
        registry->Register(3, &playerBlock, false, true, 5);
    }

    // The options a player record stores for these settings.
    static void SetSettings() {
        cConfig* config = cConfig::Instance();
        // 0.5 and 0.25 are exact in binary, so text parsed to float gives the same bytes as the
        // literals in the expected record.
        config->SetString("sound_volume", "0.5");
        config->SetString("music_volume", "0.25");
        config->SetString("system_cursor", "true");
        config->SetString("hardware_cursor", "false");
        config->SetString("video.window", "1");
        config->SetString("video.widescreen", "false");
    }

    cProfileDataRegistry* registry = nullptr;
    // Registered by address, so the blocks live in the fixture and outlast the test body that uses
    // them.
    test::TestBlock globalBlock{"xy"};
    test::TestBlock playerBlock{"pq"};
};

TEST_F(ProfileRecordTest, APlayerRecordHoldsVersionsOptionsBlocksAndOwnData) {
    SetSettings();
    registry->SetDataVersion(7);
    test::TestProfile profile;
    profile.SetName(u"Bob");
    profile.progress = "level 3";
    cMemoryStream out;
    ASSERT_TRUE(profile.Serialize(out));
    // Layout: format version, data version, two volumes, four flags, then the block count. Each
    // block is id, version, size and payload, here 3, 5, 2 and "pq". The profile's own data comes
    // last. The window setting "1" is stored as a true flag, just as "true" is.
    const Bytes expected = Bytes()
                               .U32(106)
                               .U32(7)
                               .F32(0.5f)
                               .F32(0.25f)
                               .Flag(true)
                               .Flag(false)
                               .Flag(true)
                               .Flag(false)
                               .U32(1)
                               .U32(3)
                               .U32(5)
                               .U32(2)
                               .Raw("pq")
                               .Narrow("level 3");
    EXPECT_EQ(StreamBytes(out), expected.str());
}

TEST_F(ProfileRecordTest, AListRecordHoldsTheGlobalRecordNamesAndCurrentName) {
    cGlobalProfile& global = cGlobalProfile::FrameworkProfile();
    // A global record has no options and no data of its own: format version 106, data version 0,
    // one block, then id 4, version 2, size 2 and the payload.
    const Bytes globalRecord = Bytes().U32(106).U32(0).U32(1).U32(4).U32(2).U32(2).Raw("xy");
    // The names are given out of order because the set sorts them: Bob and Anna are written as
    // Anna, Bob. An empty current name is replaced by the first sorted one, Anna, or stays empty
    // when there are no names. Without a global profile the flag is false and the name count
    // follows it directly.
    struct Case {
        const char* what;
        ProfileNameSet names;
        std::u16string current;
        cProfileBase* global;
        Bytes expected;
    } cases[] = {
        {"no current name: the first of the set",
         {u"Bob", u"Anna"},
         u"",
         &global,
         Bytes().Magic().U32(106).U32(kApp).U32(0).Flag(true).Append(globalRecord).U32(2).Wide(u"Anna").Wide(u"Bob")
             .Wide(u"Anna")},
        {"a current name",
         {u"Bob", u"Anna", u"Annabel"},
         u"Bob",
         &global,
         Bytes().Magic().U32(106).U32(kApp).U32(0).Flag(true).Append(globalRecord).U32(3).Wide(u"Anna").Wide(
             u"Annabel").Wide(u"Bob").Wide(u"Bob")},
        {"no global profile, no names",
         {},
         u"",
         nullptr,
         Bytes().Magic().U32(106).U32(kApp).U32(0).Flag(false).U32(0).Wide(u"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cMemoryStream out;
        ASSERT_TRUE(WriteProfileList(out, kApp, 0, c.global, c.names, c.current));
        EXPECT_EQ(StreamBytes(out), c.expected.str());
    }
}

TEST_F(ProfileRecordTest, AListRecordReadsBackAndHandsTheGlobalItsBlocks) {
    // This game's data version: records of it and older ones read.
    registry->SetDataVersion(3);
    cMemoryStream out;
    cGlobalProfile& global = cGlobalProfile::FrameworkProfile();
    ASSERT_TRUE(WriteProfileList(out, kApp, 3, &global, {u"Bob", u"Zo\u00EB"}, u"Zo\u00EB"));
    // Changed after writing, so the "xy" expected below can only have come from the stream.
    globalBlock.value = "changed";
    // Writing left the position at the end, so reading has to start over from the beginning.
    out.Seek(0, cStream::kBegin);
    sProfileListContents read;
    ASSERT_EQ(ReadProfileList(out, kApp, false, true, &global, read), eProfileListRead::kRead);
    EXPECT_EQ(read.formatVersion, 106u);
    EXPECT_EQ(read.dataVersion, 3u);
    EXPECT_TRUE(read.hasGlobal);
    EXPECT_EQ(read.names, (std::vector<std::u16string>{u"Bob", u"Zo\u00EB"}));
    EXPECT_EQ(read.current, u"Zo\u00EB");
    EXPECT_EQ(globalBlock.value, "xy");
    EXPECT_EQ(globalBlock.calls, std::vector<std::string>{"read v2"});
}

TEST_F(ProfileRecordTest, ListHeadersDecideBetweenReadingAndRefusing) {
    const Bytes names = Bytes().U32(1).Wide(u"Bob").Wide(u"Bob");
    // Each refused row breaks one header field only, so its result names the check that caught it.
    // Format 100 is the oldest accepted. Data version 99 is newer than the registry's, which this
    // test leaves unset. The old layout has just the magic and application number before the
    // names, with no versions and no global flag.
    struct Case {
        const char* what;
        Bytes file;
        bool oldLayout;
        eProfileListRead result;
    } cases[] = {
        {"version 100", Bytes().Magic().U32(100).U32(kApp).U32(0).Flag(false).Append(names), false,
         eProfileListRead::kRead},
        {"version 99", Bytes().Magic().U32(99).U32(kApp).U32(0).Flag(false).Append(names), false,
         eProfileListRead::kOldVersion},
        {"another application", Bytes().Magic().U32(106).U32(11).U32(0).Flag(false).Append(names), false,
         eProfileListRead::kOtherApplication},
        {"data of a newer version", Bytes().Magic().U32(106).U32(kApp).U32(99).Flag(false).Append(names), false,
         eProfileListRead::kNewerVersion},
        {"wrong magic", Bytes().Raw("PRFX").U32(106).U32(kApp).U32(0).Flag(false).Append(names), false,
         eProfileListRead::kNoMagic},
        {"old layout", Bytes().Magic().U32(kApp).Append(names), true, eProfileListRead::kRead},
        {"old layout, another application", Bytes().Magic().U32(9).Append(names), true,
         eProfileListRead::kOtherApplication},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cMemoryStream in = MemoryOf(c.file.str());
        sProfileListContents read;
        EXPECT_EQ(ReadProfileList(in, kApp, c.oldLayout, true, &cGlobalProfile::FrameworkProfile(), read), c.result);
        if (c.result == eProfileListRead::kRead) {
            EXPECT_EQ(read.names, std::vector<std::u16string>{u"Bob"});
            EXPECT_EQ(read.current, u"Bob");
        }
    }
}

// Records of each writer version read into a profile whose options all
// differ from what the records hold: what a version lacks keeps its value.
TEST_F(ProfileRecordTest, EachRecordVersionReadsTheFieldsItHas) {
    // The struct order differs from the stream order: the volumes come first in a record but are
    // the third and fourth members here. The stream's flags fill members one, two, five and six,
    // in that order.
    const sProfileOptions before{false, true, 0.9f, 0.8f, true, true};
    registry->SetDataVersion(41);
    // Version 100 has the volumes and one flag, and 101 adds two flags. 102 adds blocks made of
    // id, size and payload, so they are read as version 0. 103 puts a version before the size, and
    // 104 adds the fourth flag. Records without a block section leave the block alone, while the
    // 106 row has a section with zero blocks, which resets it.
    struct Case {
        uint32_t version;
        Bytes fields;
        sProfileOptions options;
        std::vector<std::string> blockCalls;
    } cases[] = {
        {100, Bytes().F32(0.1f).F32(0.2f).Flag(true), {true, true, 0.1f, 0.2f, true, true}, {}},
        {101,
         Bytes().F32(0.1f).F32(0.2f).Flag(true).Flag(false).Flag(false),
         {true, false, 0.1f, 0.2f, false, true},
         {}},
        {102,
         Bytes().F32(0.1f).F32(0.2f).Flag(true).Flag(false).Flag(false).U32(2).U32(9).U32(1).Raw("?").U32(3).U32(2).Raw(
             "ab"),
         {true, false, 0.1f, 0.2f, false, true},
         {"read v0"}},
        {103,
         Bytes().F32(0.1f).F32(0.2f).Flag(true).Flag(false).Flag(false).U32(1).U32(3).U32(4).U32(2).Raw("ab"),
         {true, false, 0.1f, 0.2f, false, true},
         {"read v4"}},
        {104,
         Bytes().F32(0.1f).F32(0.2f).Flag(true).Flag(false).Flag(false).Flag(false).U32(1).U32(3).U32(4).U32(2).Raw(
             "ab"),
         {true, false, 0.1f, 0.2f, false, false},
         {"read v4"}},
        {106,
         Bytes().F32(0.1f).F32(0.2f).Flag(false).Flag(false).Flag(false).Flag(false).U32(0),
         {false, false, 0.1f, 0.2f, false, false},
         {"reset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        playerBlock.calls.clear();
        playerBlock.value = "pq";
        test::TestProfile profile;
        profile.SetName(u"Bob");
        profile.SetOptions(before);
        // The own data sits behind the version's fields, so reading one field too many or too few
        // would also spoil "saved".
        const Bytes record = Bytes().U32(c.version).U32(41).Append(c.fields).Narrow("saved");
        cMemoryStream in = MemoryOf(record.str());
        ASSERT_TRUE(profile.Deserialize(in));
        EXPECT_EQ(profile.GetOptions(), c.options);
        EXPECT_EQ(profile.progress, "saved");
        EXPECT_EQ(profile.lastDataVersion, 41);
        EXPECT_EQ(playerBlock.calls, c.blockCalls);
        // Only these rows carry a payload for block 3. In the others the block is either not
        // called or reset.
        if (c.version >= 102 && c.version < 106) {
            EXPECT_EQ(playerBlock.value, "ab");
        }
    }
}

// Every cut of a good list record, and records whose counts or lengths claim
// more than there is, fail without touching the names, the global blocks or
// the caller's result.
TEST_F(ProfileRecordTest, DamagedListRecordsChangeNothing) {
    cMemoryStream good;
    ASSERT_TRUE(WriteProfileList(good, kApp, 0, &cGlobalProfile::FrameworkProfile(), {u"Anna", u"Bob"}, u"Bob"));
    const std::string bytes = StreamBytes(good);
    struct Case {
        std::string what;
        std::string file;
    };
    std::vector<Case> cases;
    // Stops one byte short of the full size, since the whole record is valid. Cuts within the
    // names come after a complete global record, so blocks must not be handed out until the entire
    // list has been parsed.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        cases.push_back({"cut at " + std::to_string(cut), bytes.substr(0, cut)});
    const Bytes head = Bytes().Magic().U32(106).U32(kApp).U32(0);
    // Head is copied for each case because the builder calls append to the object they are called
    // on.
    cases.push_back({"huge block count", Bytes(head).Flag(true).U32(106).U32(0).U32(0x40000000).str()});
    // The claimed size is close to the 32-bit limit, so a bounds check that adds it to an offset
    // could wrap around and pass.
    cases.push_back({"block larger than the record",
                     Bytes(head).Flag(true).U32(106).U32(0).U32(1).U32(4).U32(2).U32(0xFFFFFFF0u).Raw("xy").str()});
    cases.push_back({"huge name count", Bytes(head).Flag(false).U32(0xFFFFFFFFu).Wide(u"Bob").str()});
    // Three bytes make one and a half UTF-16 units. The explicit length keeps the embedded zero
    // from ending the string early.
    const std::string cutName("B\0o", 3);
    cases.push_back({"name longer than the record", Bytes(head).Flag(false).U32(1).U32(0x7FFFFFFF).Raw(cutName).str()});
    cases.push_back({"current name cut", Bytes(head).Flag(false).U32(1).Wide(u"Bob").U32(3).Raw(cutName).str()});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        globalBlock.calls.clear();
        globalBlock.value = "untouched";
        sProfileListContents read;
        // A marker entry: a reader that cleared or filled the result before failing would lose it.
        read.names = {u"kept"};
        cMemoryStream in = MemoryOf(c.file);
        EXPECT_NE(ReadProfileList(in, kApp, false, true, &cGlobalProfile::FrameworkProfile(), read),
                  eProfileListRead::kRead);
        EXPECT_EQ(read.names, std::vector<std::u16string>{u"kept"});
        EXPECT_EQ(globalBlock.value, "untouched");
        EXPECT_TRUE(globalBlock.calls.empty());
    }
}

TEST_F(ProfileRecordTest, DamagedPlayerRecordsChangeNothing) {
    SetSettings();
    test::TestProfile writer;
    writer.SetName(u"Bob");
    writer.progress = "far";
    cMemoryStream good;
    ASSERT_TRUE(writer.Serialize(good));
    const std::string bytes = StreamBytes(good);
    const sProfileOptions before{false, true, 0.9f, 0.8f, false, true};
    // The profile's own data is last in the record, so even a cut inside it, after options and
    // blocks have been parsed, must leave all three as they were.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        playerBlock.calls.clear();
        test::TestProfile profile;
        profile.SetName(u"Bob");
        profile.SetOptions(before);
        cMemoryStream in = MemoryOf(bytes.substr(0, cut));
        EXPECT_FALSE(profile.Deserialize(in));
        EXPECT_EQ(profile.GetOptions(), before);
        // "start" is what a new TestProfile holds, whereas the record was written with "far".
        EXPECT_EQ(profile.progress, "start");
        EXPECT_TRUE(playerBlock.calls.empty());
    }
}

TEST_F(ProfileRecordTest, BlocksNothingRegisteredAreSkippedAndMissingOnesReset) {
    test::TestBlock second{"22"};
    registry->Register(8, &second, true, false, 1);
    // Ids 4 and 8 are registered, 5 is not; 8 is absent from the record.
    const Bytes record = Bytes().U32(106).U32(0).U32(2).U32(5).U32(0).U32(3).Raw("zzz").U32(4).U32(2).U32(1).Raw("n");
    cMemoryStream in = MemoryOf(record.str());
    ASSERT_TRUE(cGlobalProfile::FrameworkProfile().Deserialize(in));
    EXPECT_EQ(globalBlock.value, "n");
    EXPECT_EQ(globalBlock.calls, std::vector<std::string>{"read v2"});
    EXPECT_EQ(second.calls, std::vector<std::string>{"reset"});

    // A block that refuses its payload keeps its state and is not reset.
    second.calls.clear();
    second.value = "22";
    cMemoryStream bad = MemoryOf(Bytes().U32(106).U32(0).U32(1).U32(8).U32(1).U32(3).Raw("bad").str());
    // A refused payload does not fail the record as a whole: Deserialize still returns true, and
    // the log shows one read attempt and no reset.
    ASSERT_TRUE(cGlobalProfile::FrameworkProfile().Deserialize(bad));
    EXPECT_EQ(second.value, "22");
    EXPECT_EQ(second.calls, std::vector<std::string>{"read v1"});
}

TEST_F(ProfileRecordTest, ASecondRegistrationOfAnIdKeepsTheFirstBlock) {
    test::TestBlock other{"other"};
    registry->Register(4, &other, true, false, 9);
    // The empty name selects the global blocks, so the per-profile block 3 is not in the result.
    const std::vector<sStoredBlock> blocks = registry->CollectBlocks(u"");
    ASSERT_EQ(blocks.size(), 1u);
    // Version 2 and "xy" belong to the first registration; the second would have given version 9
    // and "other".
    EXPECT_EQ(blocks[0], (sStoredBlock{4, 2, {'x', 'y'}}));
    // A block that goes away leaves no entry behind.
    registry->Unregister(&globalBlock);
    // This also shows that the rejected second block was not kept in reserve under id 4.
    EXPECT_FALSE(registry->HasGlobalBlocks());
}

TEST_F(ProfileRecordTest, SlotListsKeepTheirOrderAndRefuseOthers) {
    cMemoryStream out;
    ASSERT_TRUE(WriteSlotList(out, kApp, {u"zeta", u"Alpha"}));
    // Unlike a profile list, a slot list has no data version, global flag or current name, and its
    // names are not sorted: zeta stays ahead of Alpha.
    EXPECT_EQ(StreamBytes(out), Bytes().Magic().U32(106).U32(kApp).U32(2).Wide(u"zeta").Wide(u"Alpha").str());
    const Bytes names = Bytes().U32(1).Wide(u"one");
    struct Case {
        const char* what;
        Bytes file;
        bool ok;
    } cases[] = {
        {"version 100", Bytes().Magic().U32(100).U32(kApp).Append(names), true},
        {"version 99", Bytes().Magic().U32(99).U32(kApp).Append(names), false},
        {"another application", Bytes().Magic().U32(106).U32(1).Append(names), false},
        {"wrong magic", Bytes().Raw("prfl").U32(106).U32(kApp).Append(names), false},
        {"cut name", Bytes().Magic().U32(106).U32(kApp).U32(1).U32(3).Raw(std::string("o\0", 2)), false},
        {"huge count", Bytes().Magic().U32(106).U32(kApp).U32(0xFFFFFFFFu), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A successful read replaces the caller's entries instead of adding to them, and a failed
        // one leaves them alone.
        std::vector<std::u16string> slots{u"kept"};
        cMemoryStream in = MemoryOf(c.file.str());
        EXPECT_EQ(ReadSlotList(in, kApp, slots), c.ok);
        EXPECT_EQ(slots, c.ok ? std::vector<std::u16string>{u"one"} : std::vector<std::u16string>{u"kept"});
    }
}

} // namespace
