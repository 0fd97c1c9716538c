/*
 * Saves, loads, activates and closes test profiles against real files in a temporary folder and
 * checks what ends up on disk, in the settings and in the profile object. The settings singleton
 * sits at both ends of the path: a save takes the options from it, and an activation writes the
 * options into it. Load fills the object alone, which is why several tests compare a second, fresh
 * object with the first. Damaged and old-layout files are assembled byte by byte, so that each
 * breaks one chosen part of the format.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/Folders.h"
#include "engine/core/MemoryStream.h"
#include "framework/profile/Profile.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileFormat.h"
#include "framework/profile/ProfileInfoBlock.h"
#include "tests/framework/profile/ProfileBytes.h"
#include "tests/support/FreshProcessTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Bytes;

// Profiles in a folder of their own, with the display-mode change counted.
class ProfileFileTest : public test::FreshProcessTest {
protected:
    // The applier counts into this fixture instead of touching a real display. The engine
    // directory has to be set before a test asks for a path, because profile paths are derived
    // from it.
    void SetUp() override {
        FreshProcessTest::SetUp();
        cConfig::Instance()->SetString(cConfig::kEngineDirectory, dir.Path());
        cProfileDataRegistry::Instance()->SetDisplayModeApplier([this] { ++displayResets; });
    }

    // Passing false picks the profile folder; true would give the path below SaveSlots.
    std::string PathOf(const std::u16string& name) const { return GetProfileFilePath(name, false); }

    test::TempDir dir;
    int displayResets = 0;
};

TEST_F(ProfileFileTest, ASavedProfileLoadsBackIntoAFreshObject) {
    cConfig* config = cConfig::Instance();
    // Save reads these settings, so they must be in place before it runs. Nothing here calls
    // SetOptions.
    config->SetString("sound_volume", "0.3");
    config->SetString("hardware_cursor", "true");
    test::TestProfile saved;
    saved.SetName(u"Bob");
    saved.progress = "castle";
    ASSERT_TRUE(saved.Save());
    // The name is the decimal bytes of "Bob" run together: 66, 111, 98. Listing the whole folder
    // also shows that the save left no temporary file behind.
    EXPECT_EQ(test::ListDir(dir.Path()), std::vector<std::string>{"6611198.profile"});

    test::TestProfile loaded;
    loaded.SetName(u"Bob");
    ASSERT_TRUE(loaded.Load());
    EXPECT_TRUE(loaded.IsValid());
    EXPECT_EQ(loaded.progress, "castle");
    EXPECT_FLOAT_EQ(loaded.GetOptions().soundVolume, 0.3f);
    EXPECT_TRUE(loaded.GetOptions().hardwareCursor);
    // Equality holds only if Save also stored the current settings in the saving object: its sound
    // volume must be 0.3 as well, not the default 0.7.
    EXPECT_EQ(loaded.GetOptions(), saved.GetOptions());
    // Both the save and the load leave the file's kind in the info block.
    EXPECT_EQ(cProfileInfoBlock::Instance()->GetProfileKinds(), (std::map<std::string, int32_t>{{"6611198", 0}}));
}

TEST_F(ProfileFileTest, AProfileWithoutAFileKeepsItsDefaultsAndIsValid) {
    cProfileDataRegistry::Instance()->SetDefaultWindowed(true);
    test::TestProfile profile;
    profile.SetName(u"New");
    ASSERT_TRUE(profile.Activate(true));
    // The fields are system cursor, hardware cursor, sound volume, music volume, window and
    // widescreen. The window value follows the default set above.
    EXPECT_EQ(profile.GetOptions(), (sProfileOptions{false, false, 0.7f, 0.7f, true, true}));
    EXPECT_EQ(profile.progress, "start");
    EXPECT_EQ(profile.activations, 1);
    // Activating a profile that has no file must not create one; that is left to a save.
    EXPECT_TRUE(test::ListDir(dir.Path()).empty());
}

// Damaged files: each leaves the profile invalid and exactly as it was,
// and the file itself in place.
TEST_F(ProfileFileTest, DamagedFilesFailCleanly) {
    test::TestProfile writer;
    writer.SetName(u"Bob");
    writer.progress = "far";
    ASSERT_TRUE(writer.Save());
    const std::string good = test::ReadFile(PathOf(u"Bob"));
    std::string flipped = good;
    // The last byte belongs to the payload, so the size still fits and just the checksum
    // disagrees.
    flipped[good.size() - 1] ^= 0x20;
    // A whole record whose data is of a version this game does not know.
    cMemoryStream record;
    // Serialize gives the bare record, without the size and checksum that Save puts in front.
    // Bytes 0 to 3 hold the format version 106 and byte 4 is the low byte of the data version, so
    // writing 99 there changes the version from 0 to 99.
    ASSERT_TRUE(writer.Serialize(record));
    std::string newerData = test::StreamBytes(record);
    newerData[4] = 99;
    // The record up to its block count. Each case copies it and appends its own ending. Its
    // volumes of 0.1 and its set flags differ from the options given to the profile below, so a
    // half-applied load would show.
    const Bytes header = Bytes().U32(106).U32(0).F32(0.1f).F32(0.1f).Flag(true).Flag(true).Flag(true).Flag(true);
    // The first five files fail at the outer size and checksum. The other six carry a correct
    // checksum and get as far as the record, where the fault is a count or length larger than the
    // data, a missing part or an unknown version. "truncated own data", for example, announces 50
    // bytes and supplies 3.
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"seven bytes", good.substr(0, 7)},
        {"short", good.substr(0, good.size() - 1)},
        {"wrong checksum", flipped},
        {"size beyond the file", Bytes().U32(1000).U32(1).Raw(good.substr(8)).str()},
        {"record ends early", Bytes().U32(106).U32(0).F32(0.1f).Checksummed().str()},
        {"huge block count", Bytes(header).U32(0x7FFFFFFF).Checksummed().str()},
        {"huge block size", Bytes(header).U32(1).U32(1).U32(1).U32(0xFFFFFFFF).Checksummed().str()},
        {"truncated own data", Bytes(header).U32(0).U32(50).Raw("far").Checksummed().str()},
        {"no own data", Bytes(header).U32(0).Checksummed().str()},
        {"data of a newer version", Bytes().Raw(newerData).Checksummed().str()},
    };
    const sProfileOptions before{true, false, 0.4f, 0.6f, false, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFile(PathOf(u"Bob"), c.file);
        test::TestProfile profile;
        profile.SetName(u"Bob");
        profile.SetOptions(before);
        test::LogCapture log;
        EXPECT_FALSE(profile.Load());
        EXPECT_FALSE(profile.IsValid());
        // Activation after a failed load is refused and must not log a second error: the count
        // below covers both calls.
        EXPECT_FALSE(profile.Activate(false));
        EXPECT_EQ(profile.GetOptions(), before);
        EXPECT_EQ(profile.progress, "start");
        EXPECT_EQ(profile.activations, 0);
        // One line says why: the record's, or the own data's reader's.
        EXPECT_EQ(log.Count("Error"), 1);
        // Load itself leaves a damaged file where it is. Moving it aside is the profile manager's
        // work.
        EXPECT_EQ(test::ReadFile(PathOf(u"Bob")), c.file);
    }
    // A good file makes the same object valid again.
    test::WriteFile(PathOf(u"Bob"), good);
    test::TestProfile profile;
    profile.SetName(u"Bob");
    EXPECT_TRUE(profile.Load());
    EXPECT_EQ(profile.progress, "far");
}

TEST_F(ProfileFileTest, OldLayoutFilesAreBareOwnDataReadOnlyAfterAnOldList) {
    // Own data alone, with no size, checksum or version in front. While the registry's old-layout
    // flag is off, such bytes count as damage.
    test::WriteFile(PathOf(u"Bob"), Bytes().Narrow("old days").str());
    test::TestProfile refused;
    refused.SetName(u"Bob");
    EXPECT_FALSE(refused.Load());
    EXPECT_EQ(refused.progress, "start");

    cProfileDataRegistry::Instance()->SetOldLayout(true);
    test::TestProfile profile;
    profile.SetName(u"Bob");
    EXPECT_TRUE(profile.Load());
    EXPECT_EQ(profile.progress, "old days");
    // Bare data carries no version, so the reader is handed -1 in its place.
    EXPECT_EQ(profile.lastDataVersion, -1);
    // A checksummed file still reads as one.
    ASSERT_TRUE(profile.Save());
    // The old-layout flag is still on here, so it permits bare data without forcing that reading:
    // the saved file yields its real data version, 0.
    test::TestProfile again;
    again.SetName(u"Bob");
    EXPECT_TRUE(again.Load());
    EXPECT_EQ(again.lastDataVersion, 0);
}

TEST_F(ProfileFileTest, ActivationCopiesOptionsAndResetsTheDisplayOnlyWhenTheWindowOptionsDiffer) {
    cConfig* config = cConfig::Instance();
    // The starting point for the first case. Later cases start from whatever the activation before
    // them left in the settings.
    config->SetString("video.window", "true");
    config->SetString("video.widescreen", "false");
    // The third number is how many resets the step adds. Starting windowed and not wide, {true,
    // false} changes nothing and adds 0, {false, false} adds 1, repeating it adds 0, and the last
    // two each change one option and add 1, three in total.
    struct Case {
        bool window;
        bool widescreen;
        int resets;
    } cases[] = {{true, false, 0}, {false, false, 1}, {false, false, 0}, {false, true, 1}, {true, true, 1}};
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window << c.widescreen);
        test::TestProfile profile;
        profile.SetName(u"P");
        profile.SetOptions(sProfileOptions{true, false, 0.25f, 0.5f, c.window, c.widescreen});
        ASSERT_TRUE(profile.Activate(false));
        // The fixture's counter runs on through the loop, so the expectation has to be a running
        // total too.
        expected += c.resets;
        EXPECT_EQ(displayResets, expected);
        EXPECT_EQ(config->GetString("system_cursor"), "true");
        EXPECT_EQ(config->GetString("hardware_cursor"), "false");
        // Volumes go into the settings as text with six decimals, so the comparison is with that
        // exact text.
        EXPECT_EQ(config->GetString("sound_volume"), "0.250000");
        EXPECT_EQ(config->GetString("music_volume"), "0.500000");
        EXPECT_EQ(config->GetBool("video.window"), c.window);
        EXPECT_EQ(config->GetBool("video.widescreen"), c.widescreen);
    }
}

TEST_F(ProfileFileTest, SavingTakesTheOptionsTheSettingsHoldNow) {
    test::TestProfile profile;
    profile.SetName(u"Bob");
    // Activation copies the profile's options into the settings. It must come before the changes
    // below, or it would overwrite them.
    ASSERT_TRUE(profile.Activate(false));
    cConfig::Instance()->SetString("music_volume", "0.125");
    // The settings accept "1" as well as "true" for a switch.
    cConfig::Instance()->SetString("system_cursor", "1");
    // Close(true) saves the profile, taking the changed settings with it.
    ASSERT_TRUE(profile.Close(true));
    test::TestProfile loaded;
    loaded.SetName(u"Bob");
    ASSERT_TRUE(loaded.Load());
    EXPECT_FLOAT_EQ(loaded.GetOptions().musicVolume, 0.125f);
    EXPECT_TRUE(loaded.GetOptions().systemCursor);
}

// The file system refuses a file that large part-way through the write
// (as a full disk would): the save says so, and the old file stays whole.
TEST_F(ProfileFileTest, AFailedSaveReportsItAndKeepsTheOldFile) {
    test::TestProfile profile;
    profile.SetName(u"Bob");
    profile.progress = "first";
    ASSERT_TRUE(profile.Save());
    const std::string before = test::ReadFile(PathOf(u"Bob"));
    // 64 KiB of progress cannot fit under the 16 KiB limit set below, so the write breaks off
    // part-way.
    profile.progress = std::string(64 * 1024, 'x');
    test::LogCapture log;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Lowering just the soft limit lets the process raise it again afterwards without special
    // rights.
    small.rlim_cur = 16 * 1024;
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // save can report.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The results are kept and checked after the limit and the handler are restored, so that the
    // checks and their output do not run under the small limit.
    const bool saved = profile.Save();
    const bool closed = profile.Close(true);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(closed);
    // One line from Save and one from Close(true).
    EXPECT_EQ(log.Count("Could not save file"), 2);
    EXPECT_EQ(test::ReadFile(PathOf(u"Bob")), before);
    EXPECT_EQ(test::ListDir(dir.Path()), std::vector<std::string>{"6611198.profile"});
}

// The reader refuses a file beyond kMaxProfileFileBytes: no save writes one,
// and the file saved before stays. One just within it is written and read.
TEST_F(ProfileFileTest, NoSaveWritesAFileTheReaderWouldRefuse) {
    test::TestProfile profile;
    profile.SetName(u"Bob");
    profile.progress = "first";
    ASSERT_TRUE(profile.Save());
    const std::string before = test::ReadFile(PathOf(u"Bob"));
    // The progress text alone is as long as the whole file may be, so the rest of the record
    // pushes it over.
    profile.progress = std::string(kMaxProfileFileBytes, 'x');
    test::LogCapture log;
    EXPECT_FALSE(profile.Save());
    EXPECT_EQ(log.Count("more than a profile file may hold"), 1);
    // The player is told why, as for a full disk.
    const std::string why = LastSaveFailure();
    // rfind with position 0 can match at the start alone, which makes this a "begins with the
    // path" check.
    EXPECT_EQ(why.rfind(PathOf(u"Bob"), 0), 0u) << why;
    EXPECT_TRUE(why.ends_with(": more than a player's file may hold")) << why;
    // Not EXPECT_EQ: a failure would print 64 MB.
    EXPECT_TRUE(test::ReadFile(PathOf(u"Bob")) == before) << "the file saved before stays";
    profile.progress.clear();

    const std::string path = dir / "edge.profile";
    // The size and checksum take 8 bytes. A payload of the limit minus 8 fills the file exactly to
    // the limit; one byte more is refused. The fitting size must come first, because the second
    // round relies on its file.
    for (const uint32_t size : {kMaxProfileFileBytes - 8, kMaxProfileFileBytes - 7}) {
        SCOPED_TRACE(size);
        cMemoryStream payload;
        ASSERT_TRUE(payload.SetSize(size));
        const bool saved = SaveChecksummedFile(path, payload);
        EXPECT_EQ(saved, size == kMaxProfileFileBytes - 8);
        cMemoryStream read;
        EXPECT_EQ(ReadProfileFileBytes(path, read), eProfileFileRead::kRead);
        // In the second round the save was refused, so these bytes are still the first round's
        // file.
        EXPECT_EQ(read.Size(), kMaxProfileFileBytes);
    }
}

} // namespace
