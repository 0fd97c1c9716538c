/*
 * Pins down the byte formats and path rules under the profile code: the block of size, checksum
 * and payload, length-prefixed wide strings, the mapping between player names and file names, and
 * the folders the files lie in. The later tests build on the earlier pieces, since saving a file
 * writes such a block and a profile path ends in an encoded name. Failing reads are given outputs
 * that already hold something, to prove they leave them alone. Tests that depend on the engine
 * directory use the fresh-process fixture; the others need no settings.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Config.h"
#include "engine/core/MemoryStream.h"
#include "framework/profile/ProfileFormat.h"
#include "tests/framework/profile/ProfileBytes.h"
#include "tests/support/FreshProcessTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Bytes;
using test::MemoryOf;
using test::StreamBytes;

TEST(ChecksummedBlockTest, WritesSizeAdlerAndPayload) {
    // The checksum is Adler-32, whose low half starts at 1 and whose high half starts at 0. For
    // "a" (97) the low half becomes 98 and the high half 0 + 98, so both are 0x62. With no bytes
    // the start value 1 remains.
    struct Case {
        std::string payload;
        uint32_t checksum;
    } cases[] = {
        {"", 1u},
        {"a", 0x00620062u},
        {"Wikipedia", 0x11E60398u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        cMemoryStream payload = MemoryOf(c.payload);
        cMemoryStream out;
        ASSERT_TRUE(WriteChecksummedBlock(payload, out));
        const auto size = static_cast<uint32_t>(c.payload.size());
        EXPECT_EQ(StreamBytes(out), Bytes().U32(size).U32(c.checksum).Raw(c.payload).str());
    }
}

TEST(ChecksummedBlockTest, ReadsOnlyWholeBlocksWithTheirChecksum) {
    const std::string good = Bytes().Raw("payload").Checksummed().str();
    std::string flipped = good;
    // Bytes 0 to 3 are the size and 4 to 7 the checksum, so index 10 is the third payload byte,
    // the "y".
    flipped[10] ^= 0x01;
    std::string wrongSum = good;
    // Index 4 lies in the stored checksum; size and payload stay right.
    wrongSum[4] ^= 0x80;
    // The size must be compared with the bytes that are left without overflowing. For 0xFFFFFFFF,
    // adding the 8 header bytes in 32 bits would wrap to 7 and seem to fit the 9-byte file.
    struct Case {
        const char* what;
        std::string file;
        bool ok;
        std::string payload;
    } cases[] = {
        {"an empty payload with checksum 1", Bytes().U32(0).U32(1).str(), true, ""},
        {"a whole block", good, true, "payload"},
        {"bytes after the block are ignored", good + "tail", true, "payload"},
        {"seven bytes", Bytes().U32(0).U32(1).str().substr(0, 7), false, ""},
        {"nothing", "", false, ""},
        {"an empty payload with checksum 0", Bytes().U32(0).U32(0).str(), false, ""},
        {"a size beyond the file", Bytes().U32(8).U32(1).Raw("1234567").str(), false, ""},
        {"a size of 4 GiB", Bytes().U32(0xFFFFFFFFu).U32(1).Raw("x").str(), false, ""},
        {"one payload byte changed", flipped, false, ""},
        {"the checksum changed", wrongSum, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cMemoryStream source = MemoryOf(c.file);
        // Old contents and a position in the middle let both outcomes be told apart: success
        // replaces the bytes and rewinds to 0, failure changes neither bytes nor position.
        cMemoryStream payload = MemoryOf("kept");
        payload.Seek(2, cStream::kBegin);
        EXPECT_EQ(ReadChecksummedBlock(source, payload), c.ok);
        if (c.ok) {
            EXPECT_EQ(StreamBytes(payload), c.payload);
            EXPECT_EQ(payload.GetPosition(), 0u);
        } else {
            EXPECT_EQ(StreamBytes(payload), "kept");
            EXPECT_EQ(payload.GetPosition(), 2u);
        }
    }
}

TEST(WideStringTest, CountOfUnitsThenLittleEndianUnits) {
    cMemoryStream out;
    ASSERT_TRUE(WriteWideString(out, u"B\u00EB\u4E2D"));
    // A 32-bit count of 3 and three 2-byte units make 10 bytes. The length is given explicitly
    // because the literal contains zero bytes, at which a plain C string would end.
    EXPECT_EQ(StreamBytes(out), std::string("\x03\0\0\0B\0\xEB\0\x2D\x4E", 10));

    // Writing left the position at the end, so the stream is rewound before reading back.
    out.Seek(0, cStream::kBegin);
    std::u16string read = u"old";
    ASSERT_TRUE(ReadWideString(out, read));
    EXPECT_EQ(read, u"B\u00EB\u4E2D");

    // Two units announced with one byte present; a count whose doubling to bytes would wrap to 0
    // in 32 bits; and three bytes, too few for the count itself.
    for (const std::string& bad : {Bytes().U32(2).Raw("A").str(), Bytes().U32(0x80000000u).str(),
                                   std::string("\x01\0\0", 3)}) {
        cMemoryStream in = MemoryOf(bad);
        std::u16string kept = u"kept";
        EXPECT_FALSE(ReadWideString(in, kept));
        EXPECT_EQ(kept, u"kept");
    }
}

TEST(ProfileFileNameTest, NamesBecomeDecimalBytes) {
    // Each UTF-8 byte is written as a signed decimal number with no separator: U+00EB is C3 AB,
    // that is 195 - 256 = -61 and 171 - 256 = -85. Control characters become an underscore and two
    // digits. Dots and slashes turn into digits as well, so a name cannot lead into another
    // folder. An empty name gives no file name, not a bare extension.
    struct Case {
        std::u16string name;
        const char* file;
    } cases[] = {
        {u"Bob", "6611198.profile"},
        {u"bob", "9811198.profile"},
        {u"\u00EB", "-61-85.profile"},
        {u"Zo\u00EB", "90111-61-85.profile"},
        {u"../..", "4646474646.profile"},
        {u"a/b\\c", "9747989299.profile"},
        {u"~", "126.profile"},
        {u"\u4E2D", "-28-72-83.profile"},
        {u"\x01\x0B", "_01_11.profile"},
        {u"\x0B\x01", "_11_01.profile"},
        {u"\t", "_09.profile"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ProfileFileName(c.name, true), c.file);
    }
    // The second argument decides whether the extension is added.
    EXPECT_EQ(ProfileFileName(u"Bob", false), "6611198");
}

// Names that would run together as plain digits, or differ only in case,
// punctuation or control characters, all keep files of their own.
TEST(ProfileFileNameTest, DifferentNamesNeverShareAFile) {
    // The first four would all read "111" as plain digits: 1 and 11, 11 and 1, three times 1, and
    // the letter 111. The underscore form keeps them apart, for instance as "_01_11" and "_11_01".
    // Lone surrogates are included because they too need a file of their own.
    const std::u16string names[] = {u"\x01\x0B",  u"\x0B\x01", u"\x01\x01\x01", u"\x6F", u"\x01\x01" u"1",
                                    u"Bob",       u"bob",       u"BOB",          u"Bob.", u"Bob..",
                                    u"\u00EB",    u"\u00CB",    u"\u0416",       u"e\u0308",
                                    u"\x7F",      u"d" u"\x7F", u"\uFFFF",       u"\xD800", u"\xD83D\xDE00",
                                    u"zz",        u"z",         u"\x01" u"11",   u"\x0B" u"1"};
    std::set<std::string> files;
    for (const std::u16string& name : names) {
        const std::string file = ProfileFileName(name, false);
        ASSERT_FALSE(file.empty());
        // With no letters in the result, a file system that ignores case cannot merge two names.
        EXPECT_EQ(file.find_first_not_of("0123456789-_"), std::string::npos) << file;
        // insert reports false in second when the file name is already in the set.
        EXPECT_TRUE(files.insert(file).second) << file;
    }
}

// A lost list is rebuilt from the file names: every name whose text is
// whole UTF-16 reads back from its file name, ambiguous digit runs included
// ("-12" starts both a lead byte and "-121"); what no name makes reads as none.
TEST(ProfileFileNameTest, FileNamesReadBackAsTheirNames) {
    // Splitting the digits needs care where a negative byte meets a letter: U+F000 followed by "d"
    // is written "-17-128-128100", whose last run must be read as -128 and 100. The 78 letters are
    // the longest such name that still gets a file name.
    const std::u16string names[] = {u"Bob", u"\u00EB", u"Zo\u00EB", u"\U0010FFFF", u"\uF000d", u"\U000FC000" u"d",
                                    u"\x01\x0B", u"\x7F", u"d\x7F", u"\uFFFF", u"\xD83D\xDE00", u"\u4E2D\u6587",
                                    u"-12", u"1000", std::u16string(78, u'z')};
    for (const std::u16string& name : names) {
        const std::string file = ProfileFileName(name, false);
        SCOPED_TRACE(file);
        std::u16string read;
        ASSERT_TRUE(ProfileNameFromFileName(file, read));
        EXPECT_EQ(read, name);
    }
    // These include control codes without the underscore form ("6", "31"), extra zeros, numbers
    // outside a signed byte ("128", "-129"), and bytes that form no whole UTF-8 character, such as
    // a lead byte alone ("-61") or one continuation byte too many.
    const char* notNames[] = {"", "6", "abc", "0065", "_32", "_1", "-0", "-129", "31", "128", "6611198.", "66 11",
                              "-61", "-85", "-61-85-85"};
    for (const char* file : notNames) {
        SCOPED_TRACE(file);
        std::u16string read = u"kept";
        EXPECT_FALSE(ProfileNameFromFileName(file, read));
        EXPECT_EQ(read, u"kept");
    }
}

TEST(ProfileFileNameTest, NamesTooLongForAFileNameHaveNone) {
    // 78 three-digit letters fill 234 bytes; the save's temporary name must still fit in 255.
    EXPECT_EQ(ProfileFileName(std::u16string(78, u'z'), true).size(), 234u + 8u);
    // 79 letters give 237 + 8 = 245 characters. That would fit in 255 by itself but leaves too
    // little for the temporary name.
    EXPECT_EQ(ProfileFileName(std::u16string(79, u'z'), true), "");
    // The limit counts encoded characters, not letters: 40 of these at 9 characters each
    // ("-28-72-83") already make 360.
    EXPECT_EQ(ProfileFileName(std::u16string(40, u'\u4E2D'), true), "");
}

using ProfileFolderTest = test::FreshProcessTest;

TEST_F(ProfileFolderTest, ProfilesLieInTheEngineDirectorySlotsBelowTheCurrentOne) {
    test::TempDir dir;
    cConfig::Instance()->SetString(cConfig::kEngineDirectory, dir.Path());
    EXPECT_EQ(GetProfileFolder(), dir.Path() + "/");
    EXPECT_EQ(GetProfileFilePath(u"Bob", false), dir.Path() + "/6611198.profile");
    // A separator already at the end of the setting must not be doubled.
    cConfig::Instance()->SetString(cConfig::kEngineDirectory, dir.Path() + "/");
    EXPECT_EQ(GetProfileFolder(), dir.Path() + "/");

    // Save slots follow the process's current directory, not the engine directory, so the test has
    // to change into the folder first.
    test::ScopedCurrentDir cwd(dir.Path());
    EXPECT_EQ(GetSaveSlotFolder(), dir.Path() + "/SaveSlots/");
    EXPECT_EQ(GetProfileFilePath(u"Bob", true), dir.Path() + "/SaveSlots/6611198.profile");
}

TEST_F(ProfileFolderTest, WithoutAnEngineDirectoryThereIsNoPathAtAll) {
    cConfig::Instance()->SetString(cConfig::kEngineDirectory, "");
    EXPECT_EQ(GetProfileFolder(), "");
    // The path is empty instead of a bare file name, which would land in whatever directory is
    // current.
    EXPECT_EQ(GetProfileFilePath(u"Bob", false), "");
    test::LogCapture log;
    cMemoryStream payload = MemoryOf("x");
    // An empty path is refused with a log line of its own before any file is involved.
    EXPECT_FALSE(SaveChecksummedFile("", payload));
    EXPECT_TRUE(log.Contains("no path"));
}

TEST_F(ProfileFolderTest, SavingReplacesTheFileWholeOrKeepsTheOldOne) {
    test::TempDir dir;
    const std::string path = dir / "6611198.profile";
    cMemoryStream first = MemoryOf("first");
    ASSERT_TRUE(SaveChecksummedFile(path, first));
    // The file holds exactly one checksummed block and nothing around it.
    EXPECT_EQ(test::ReadFile(path), Bytes().Raw("first").Checksummed().str());
    cMemoryStream second = MemoryOf("second");
    ASSERT_TRUE(SaveChecksummedFile(path, second));
    EXPECT_EQ(test::ReadFile(path), Bytes().Raw("second").Checksummed().str());
    EXPECT_EQ(test::ListDir(dir.Path()), std::vector<std::string>{"6611198.profile"});

    // A folder standing where the file should go: the save fails and says so.
    test::MakeDirs(dir / "blocked.profile");
    test::LogCapture log;
    EXPECT_FALSE(SaveChecksummedFile(dir / "blocked.profile", second));
    EXPECT_TRUE(log.Contains("Could not save file"));
    // The failed save cleans up after itself too: no temporary file joins the two entries.
    EXPECT_EQ(test::ListDir(dir.Path()), (std::vector<std::string>{"6611198.profile", "blocked.profile"}));
}

// Callers need the difference, since a profile with no file starts with its defaults while one
// that cannot be read must not.
TEST_F(ProfileFolderTest, ReadingTellsMissingFromUnreadable) {
    test::TempDir dir;
    test::WriteFile(dir / "a.profile", "bytes");
    test::MakeDirs(dir / "folder.profile");
    test::LogCapture log;
    cMemoryStream bytes = MemoryOf("kept");
    EXPECT_EQ(ReadProfileFileBytes(dir / "missing.profile", bytes), eProfileFileRead::kMissing);
    EXPECT_EQ(ReadProfileFileBytes(dir / "folder.profile", bytes), eProfileFileRead::kFailed);
    // Neither the missing file nor the folder touched the output.
    EXPECT_EQ(StreamBytes(bytes), "kept");
    // This call returns the raw bytes and checks no checksum: "bytes" is not a valid block and
    // still reads.
    EXPECT_EQ(ReadProfileFileBytes(dir / "a.profile", bytes), eProfileFileRead::kRead);
    EXPECT_EQ(StreamBytes(bytes), "bytes");
}

} // namespace
