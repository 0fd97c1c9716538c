/*
 * Runs the log singleton against real files in temporary folders and mostly compares the whole
 * file byte for byte. A typical case opens the log, writes through the macros, calls CloseLog and
 * only then reads the file, because the footer is written when the log is destroyed. The fixture
 * replaces the clock behind the time strings and sets the zone to UTC, so header and footer are
 * constants. CloseLog leaves the later clock in place, so a case that opens another log and checks
 * its header has to set the start clock again.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "platform/system/CrashSignals.h"
#include "platform/system/SystemThread.h"
#include "tests/support/TestSupport.h"

namespace {

// Sun Feb 3 14:05:09 2013 UTC and ten minutes later.
int64_t StartClock() { return 1359900309; }
int64_t EndClock() { return 1359900309 + 600; }

// Compared whole, blank lines included. The day is padded to two columns, as ctime does, hence the
// two spaces before the 3. Header and footer are plain pointers, so an expected text needs a
// std::string such as Prefix() beside them before + can join the parts.
const char* const kHeader = "======== Pellorin Log: Sun Feb  3 14:05:09 2013 ========\n\n";
const char* const kFooter = "\n======== Pellorin Log end: Sun Feb  3 14:15:09 2013 ========\n";

class LogFileTest : public testing::Test {
protected:
    // m_tz is built with the fixture, so TZ is already UTC here and tzset makes the C library take
    // it up. Singletons left by an earlier test go first, so the case starts with a new log.
    void SetUp() override {
        tzset();
        SingletoneBase::DestroyAll();
        SetTimeStringClock(&StartClock);
    }
    // The order matters: the log goes while the fake clock is still set, and TZ is put back before
    // tzset reads it again. Left to its destructor, m_tz would end after this tzset, which would
    // then read UTC once more.
    void TearDown() override {
        SingletoneBase::DestroyAll();
        SetTimeStringClock(nullptr);
        m_tz.reset();
        tzset();
    }
    // Destroys the log as the program's end does, with the later clock.
    void CloseLog() {
        // The footer takes its time when the log is destroyed, so the clock must move first; the
        // other way round the footer would show 14:05:09.
        SetTimeStringClock(&EndClock);
        SingletoneBase::DestroyAll();
    }
    // Thread 77 gives " > 77 > ". The id is that of the calling thread, so the result fits only
    // lines logged from the thread that runs the test.
    std::string Prefix() const { return " > " + std::to_string(GetSystemThreadId()) + " > "; }

    // Times are written in UTC; the zone the process had comes back after each case.
    std::optional<test::ScopedEnv> m_tz{std::in_place, "TZ", "UTC"};
    test::TempDir dir;
};

} // namespace

TEST_F(LogFileTest, RotationKeepsAtMostFiveFiles) {
    struct Case {
        int existing;
        std::string newFile;
        // What each Pellorin_N.txt holds afterwards ("" for the new log).
        std::vector<std::string> contents;
    };
    // Up to four old logs stay as they are and the new one takes the next number. With five, "old
    // 0" is dropped, the other four move down by one and the new log becomes number 4.
    const Case cases[] = {
        {0, "Pellorin_0.txt", {""}},
        {2, "Pellorin_2.txt", {"old 0", "old 1", ""}},
        {5, "Pellorin_4.txt", {"old 1", "old 2", "old 3", "old 4", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        test::TempDir folder;
        for (int i = 0; i < c.existing; ++i)
            test::WriteFile(folder / ("Pellorin_" + std::to_string(i) + ".txt"), "old " + std::to_string(i));
        // Numbered like a log but with another name in front, so rotation must neither count nor
        // rename it. It sorts before the Pellorin files, which is why it is put at the front of
        // the expected names below.
        test::WriteFile(folder / "Other_0.txt", "not ours");

        SingletoneBase::DestroyAll();
        cLog::Instance()->Open(true, true, folder.Path(), "Pellorin");
        EXPECT_EQ(cLog::Instance()->GetFilePath(), folder / c.newFile);
        LOG_MSG("hello");
        CloseLog();
        SetTimeStringClock(&StartClock);

        std::vector<std::string> expectedNames;
        for (size_t i = 0; i < c.contents.size(); ++i) {
            const std::string name = "Pellorin_" + std::to_string(i) + ".txt";
            expectedNames.push_back(name);
            const std::string text = test::ReadFile(folder / name);
            if (c.contents[i].empty())
                EXPECT_EQ(text, kHeader + Prefix() + "hello\n" + kFooter);
            else
                EXPECT_EQ(text, c.contents[i]) << name;
        }
        expectedNames.insert(expectedNames.begin(), "Other_0.txt");
        EXPECT_EQ(test::ListDir(folder.Path()), expectedNames);
    }
}

// Old logs are ordered by modification time, the newest four at most are renumbered from 0, and
// the new log takes the number after them. With 6 to 10 present, 6 is dropped, 7 becomes 0, 10
// becomes 3 and the new log is 4. Where the newest is number 0 it has to end as 3, so the renames
// must not overwrite a log that is still to be moved.
TEST_F(LogFileTest, RotationGoesByAgeWhateverTheNumbers) {
    struct Case {
        const char* what;
        // Existing Pellorin_N.txt, oldest first (each holds "old N").
        std::vector<int> byAge;
        std::string newFile;
        // What each Pellorin_N.txt holds afterwards ("" for the new log).
        std::map<int, std::string> contents;
    };
    const Case cases[] = {
        {"numbers drifted up to ten", {6, 7, 8, 9, 10}, "Pellorin_4.txt",
         {{0, "old 7"}, {1, "old 8"}, {2, "old 9"}, {3, "old 10"}, {4, ""}}},
        {"a log deleted by hand", {0, 2}, "Pellorin_2.txt", {{0, "old 0"}, {1, "old 2"}, {2, ""}}},
        {"a rotation cut short", {0, 2, 3, 4}, "Pellorin_4.txt",
         {{0, "old 0"}, {1, "old 2"}, {2, "old 3"}, {3, "old 4"}, {4, ""}}},
        {"five logs from one up", {1, 2, 3, 4, 5}, "Pellorin_4.txt",
         {{0, "old 2"}, {1, "old 3"}, {2, "old 4"}, {3, "old 5"}, {4, ""}}},
        {"the newest carries the lowest number", {1, 2, 3, 4, 0}, "Pellorin_4.txt",
         {{0, "old 2"}, {1, "old 3"}, {2, "old 4"}, {3, "old 0"}, {4, ""}}},
        {"seven logs", {3, 9, 1, 4, 5, 6, 2}, "Pellorin_4.txt",
         {{0, "old 4"}, {1, "old 5"}, {2, "old 6"}, {3, "old 2"}, {4, ""}}},
    };
    // Stamps one minute apart make the order independent of the file system's time resolution.
    // Starting an hour back keeps them all in the past: seven files reach only six minutes beyond
    // the base.
    const auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir folder;
        for (size_t age = 0; age < c.byAge.size(); ++age) {
            const std::string path = folder / ("Pellorin_" + std::to_string(c.byAge[age]) + ".txt");
            test::WriteFile(path, "old " + std::to_string(c.byAge[age]));
            std::filesystem::last_write_time(path, base + std::chrono::minutes(age));
        }

        SingletoneBase::DestroyAll();
        cLog::Instance()->Open(true, true, folder.Path(), "Pellorin");
        EXPECT_EQ(cLog::Instance()->GetFilePath(), folder / c.newFile);
        LOG_MSG("hello");
        CloseLog();
        SetTimeStringClock(&StartClock);

        std::vector<std::string> expectedNames;
        for (const auto& [n, text] : c.contents) {
            const std::string name = "Pellorin_" + std::to_string(n) + ".txt";
            expectedNames.push_back(name);
            EXPECT_EQ(test::ReadFile(folder / name), text.empty() ? kHeader + Prefix() + "hello\n" + kFooter : text)
                << name;
        }
        EXPECT_EQ(test::ListDir(folder.Path()), expectedNames);
    }
}

// Calls the rotation directly, without a log; it returns the bare file name, not a path. Four logs
// are within the limit, so nothing is dropped, and the new number moves from 4 to 5 only because a
// folder holds the name.
TEST_F(LogFileTest, RotationLeavesOtherFilesAlone) {
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 4; ++i)
        test::WriteFile(dir / ("Pellorin_" + std::to_string(i) + ".txt"), "old");
    // Matching the pattern, older than every log, but not named as a log.
    for (const char* other : {"Pellorin_old.txt", "Pellorin_.txt", "Pellorin_1.txt.tmp-AbC123"}) {
        test::WriteFile(dir / other, "other");
        std::filesystem::last_write_time(dir / other, old);
    }
    // A folder where the new log would go is passed by.
    test::MakeDirs(dir / "Pellorin_4.txt");
    EXPECT_EQ(RotateLogFiles(dir.Path(), "Pellorin"), "Pellorin_5.txt");
    EXPECT_EQ(test::ListDir(dir.Path()),
              (std::vector<std::string>{"Pellorin_.txt", "Pellorin_0.txt", "Pellorin_1.txt", "Pellorin_1.txt.tmp-AbC123",
                                        "Pellorin_2.txt", "Pellorin_3.txt", "Pellorin_4.txt", "Pellorin_old.txt"}));
}

// Runs 0 to 6 make seven logs and five stay, so the first file must hold run 2. CloseLog destroys
// the singleton, so each pass opens a new log as a new process would.
TEST_F(LogFileTest, EachRunWritesTheNextFile) {
    for (int run = 0; run < 7; ++run) {
        cLog::Instance()->Open(true, true, dir.Path(), "Pellorin");
        LOG_MSG("run %d", run);
        CloseLog();
        SetTimeStringClock(&StartClock);
    }
    EXPECT_EQ(test::ListDir(dir.Path()),
              (std::vector<std::string>{"Pellorin_0.txt", "Pellorin_1.txt", "Pellorin_2.txt", "Pellorin_3.txt",
                                        "Pellorin_4.txt"}));
    // The newest run is the last file, the oldest kept run the first.
    EXPECT_NE(test::ReadFile(dir / "Pellorin_4.txt").find("run 6\n"), std::string::npos);
    EXPECT_NE(test::ReadFile(dir / "Pellorin_0.txt").find("run 2\n"), std::string::npos);
}

TEST_F(LogFileTest, ALinkAtTheLogsNameIsNeverFollowed) {
    // Dangling, pointing out of the folder: following it would create the
    // file there. An existing file behind a link would be written over.
    test::TempDir outside;
    test::WriteFile(outside / "kept.txt", "not the log's");
    const struct {
        const char* what;
        std::string target;
    } cases[] = {{"dangling", outside / "planted.txt"}, {"to a file", outside / "kept.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The link and the log of the previous pass must go, or symlink would fail because the
        // name exists. remove_all deletes a link itself, not what it points to.
        std::filesystem::remove_all(dir.Path());
        test::MakeDirs(dir.Path());
        ASSERT_EQ(symlink(c.target.c_str(), (dir / "Pellorin_0.txt").c_str()), 0);
        cLog::Instance()->Open(true, true, dir.Path(), "Pellorin");
        LOG_MSG("inside");
        // Taken before CloseLog: afterwards Instance() would make a new log that knows nothing of
        // this file.
        const std::string path = cLog::Instance()->GetFilePath();
        CloseLog();
        SetTimeStringClock(&StartClock);
        EXPECT_FALSE(test::FileExists(outside / "planted.txt"));
        EXPECT_EQ(test::ReadFile(outside / "kept.txt"), "not the log's");
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "Pellorin_0.txt"));
        // The link stays where it is and the log goes under another name; which name is left open
        // here.
        EXPECT_NE(path, dir / "Pellorin_0.txt");
        EXPECT_NE(test::ReadFile(path).find("inside\n"), std::string::npos) << path;
    }
}

TEST_F(LogFileTest, LinesOfEachLevelAsWrittenToTheFile) {
    cLog::Instance()->Open(true, true, dir.Path(), "Pellorin");
    LOG_MSG("plain %d", 1);
    LOG_WARN("careful");
    // The LOG_ERR call has to stay on the very next line, since its own line number is part of the
    // expected text.
    const unsigned errorLine = __LINE__ + 1;
    LOG_ERR("broken %s", "thing");
    cLog::Instance()->Write("again"); // level and location of the last report
    CloseLog();

    const std::string file = __FILE__;
    const std::string location = file + "(" + std::to_string(errorLine) + ")";
    EXPECT_EQ(test::ReadFile(dir / "Pellorin_0.txt"),
              kHeader + Prefix() + "plain 1\n" + Prefix() + "Warning: careful\n" + Prefix() + location +
                  ": Error: broken thing\n" + Prefix() + location + ": Error: again\n" + kFooter);
}

TEST_F(LogFileTest, NothingReachesTheFileWhileDisabledOrWithoutFileLogging) {
    cLog::Instance()->Open(true, true, dir.Path(), "Pellorin");
    cLog::Instance()->SetEnabled(false);
    LOG_MSG("disabled");
    cLog::Instance()->SetEnabled(true);
    LOG_MSG("kept");
    cLog::Instance()->WriteToFile(""); // empty text: nothing
    CloseLog();
    EXPECT_EQ(test::ReadFile(dir / "Pellorin_0.txt"), kHeader + Prefix() + "kept\n" + kFooter);

    test::TempDir other;
    // CloseLog destroyed the first log, so this line goes to a new one that is not open yet and
    // holds it. Opening without file logging must not write it out or even create a file.
    LOG_MSG("held, then dropped");
    cLog::Instance()->Open(false, true, other.Path(), "Pellorin");
    LOG_MSG("no file logging");
    CloseLog();
    EXPECT_TRUE(test::ListDir(other.Path()).empty());
}

TEST_F(LogFileTest, LinesFromBeforeOpenFollowTheHeader) {
    // What the settings report before the log can open.
    LOG_WARN("Settings file \"x\" cannot be read; the defaults are used");
    LOG_MSG("early");
    cLog::Instance()->Open(true, true, dir.Path(), "Pellorin");
    LOG_MSG("after");
    CloseLog();
    EXPECT_EQ(test::ReadFile(dir / "Pellorin_0.txt"),
              kHeader + Prefix() + "Warning: Settings file \"x\" cannot be read; the defaults are used\n" + Prefix() +
                  "early\n" + Prefix() + "after\n" + kFooter);
}

TEST_F(LogFileTest, LinesHeldBeforeOpenAreCapped) {
    // A program that never opens its log must not grow without end.
    const std::string text(99, 'h');
    // The 1 is the newline. With a prefix of 8 bytes a line takes 108, and the division counts
    // whole lines only: a cap of 1000 bytes would keep 9 and leave 28 unused. The 25 lines beyond
    // that are only counted, and the warning with their number follows the held lines.
    const size_t lineBytes = Prefix().size() + text.size() + 1;
    const size_t kept = cLog::kMaxHeldBytes / lineBytes;
    for (size_t i = 0; i < kept + 25; ++i)
        LOG_MSG("%s", text.c_str());
    cLog::Instance()->Open(true, true, dir.Path(), "Pellorin");
    CloseLog();
    std::string expected = kHeader;
    for (size_t i = 0; i < kept; ++i)
        expected += Prefix() + text + "\n";
    expected += Prefix() + "Warning: 25 more lines logged before the log opened were not kept\n";
    EXPECT_EQ(test::ReadFile(dir / "Pellorin_0.txt"), expected + kFooter);
}

TEST_F(LogFileTest, FileStopsAtItsLimitWithOneLineSayingSoAndStillEnds) {
    const std::string text(49, 'z');
    const std::string line = Prefix() + text + "\n";
    const std::string header = kHeader;
    // The header counts towards the limit, and three lines fill it exactly. The fourth is replaced
    // by the warning and the other 996 leave no trace. Warning and footer are still written, so
    // the finished file is a little longer than the limit.
    const size_t limit = header.size() + 3 * line.size();
    cLog::Instance()->SetMaxFileBytes(limit);
    cLog::Instance()->Open(true, true, dir.Path(), "Pellorin");
    for (int i = 0; i < 1000; ++i)
        LOG_MSG("%s", text.c_str());
    CloseLog();
    EXPECT_EQ(test::ReadFile(dir / "Pellorin_0.txt"),
              header + line + line + line + Prefix() + "Warning: The log file reached its limit of " +
                  std::to_string(limit) + " bytes; later lines are not written to it\n" + kFooter);
}

// A script or a fault logging without end must not fill a disk through
// a redirected standard error either.
TEST_F(LogFileTest, StandardErrorCopyStopsAtTheSameLimitWithOneLineSayingSo) {
    const std::string text(49, 'z');
    const std::string line = Prefix() + text + "\n";
    // No header here, because the log is never opened and the header is not part of the copy. The
    // copy therefore starts before Open and has its own count against the value given to
    // SetMaxFileBytes.
    const size_t limit = 3 * line.size();
    cLog::Instance()->SetMaxFileBytes(limit);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1000; ++i)
        LOG_MSG("%s", text.c_str());
    const std::string copied = testing::internal::GetCapturedStderr();
    EXPECT_EQ(copied, line + line + line + Prefix() + "Warning: The log's copy on standard error reached its limit of " +
                          std::to_string(limit) + " bytes; later lines are written only to the file\n");
}

// A script's log() of megabytes is one line, not megabytes of log.
TEST_F(LogFileTest, WrittenLinesAreCutAtTheLineLimit) {
    cLog::Instance()->Open(true, true, dir.Path(), "Pellorin");
    const size_t over = 4 * 1024 * 1024;
    testing::internal::CaptureStderr();
    // Write is called directly because the LOG macros cut a message at 1000 characters before it
    // gets this far.
    cLog::Instance()->Write(cLog::kMessage, "s.cpp", 1, std::string(cLog::kMaxLineBytes + over, 'w'));
    // Cut at a character's start: the euro sign's three bytes go together.
    cLog::Instance()->Write(cLog::kMessage, "s.cpp", 1, std::string(cLog::kMaxLineBytes - 1, 'e') + "\xE2\x82\xAC");
    const std::string copied = testing::internal::GetCapturedStderr();
    CloseLog();
    // The limit applies to the text alone, without prefix or closing note. The second text is two
    // bytes too long, but a cut exactly at the limit would keep the first byte of the euro sign.
    // The cut moves back by one byte, so the note counts 3 bytes and not 2.
    const std::string expected = Prefix() + std::string(cLog::kMaxLineBytes, 'w') + " [" + std::to_string(over) +
                                 " more bytes not written]\n" + Prefix() + std::string(cLog::kMaxLineBytes - 1, 'e') +
                                 " [3 more bytes not written]\n";
    EXPECT_EQ(test::ReadFile(dir / "Pellorin_0.txt"), kHeader + expected + kFooter);
    EXPECT_EQ(copied, expected);
}

TEST_F(LogFileTest, LongMessageIsCutInTheFileToo) {
    cLog::Instance()->Open(true, true, dir.Path(), "Pellorin");
    // The macros shorten without a note, unlike Write with its count of missing bytes.
    LOG_MSG("%s", std::string(1500, 'y').c_str());
    CloseLog();
    EXPECT_EQ(test::ReadFile(dir / "Pellorin_0.txt"), kHeader + Prefix() + std::string(1000, 'y') + "\n" + kFooter);
}

TEST_F(LogFileTest, NotFolderOnlyRotatesAndWritesInTheCurrentDirectory) {
    test::TempDir folder;
    test::WriteFile(dir / "Pellorin_0.txt", "old");
    {
        test::ScopedCurrentDir cwd(dir.Path());
        // With false as second argument the given folder is ignored and the current directory is
        // both rotated and written to. One old log is there, so the new one is number 1.
        cLog::Instance()->Open(true, false, folder.Path(), "Pellorin");
        LOG_MSG("here");
        CloseLog();
    }
    EXPECT_EQ(test::ReadFile(dir / "Pellorin_0.txt"), "old");
    EXPECT_EQ(test::ReadFile(dir / "Pellorin_1.txt"), kHeader + Prefix() + "here\n" + kFooter);
    EXPECT_TRUE(test::ListDir(folder.Path()).empty());
}

TEST_F(LogFileTest, MissingFolderNeitherRotatesTheCurrentDirectoryNorStopsTheLog) {
    // Five logs are the number at which rotation drops the oldest. If Open fell back to the
    // current directory, "keep 0" would be gone and the others renumbered.
    for (int i = 0; i < 5; ++i)
        test::WriteFile(dir / ("Pellorin_" + std::to_string(i) + ".txt"), "keep " + std::to_string(i));
    test::ScopedCurrentDir cwd(dir.Path());
    cLog::Instance()->Open(true, true, dir / "no/such/folder", "Pellorin");
    LOG_MSG("still logging");
    CloseLog();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(test::ReadFile(dir / ("Pellorin_" + std::to_string(i) + ".txt")), "keep " + std::to_string(i));
    EXPECT_EQ(test::ListDir(dir.Path()).size(), 5u);
}

TEST_F(LogFileTest, EmptyFolderWritesNoFileAnywhere) {
    test::ScopedCurrentDir cwd(dir.Path());
    // An empty folder does not stand for the current directory: the file is left out, and the log
    // goes on without one.
    cLog::Instance()->Open(true, true, "", "Pellorin");
    LOG_MSG("to standard error only");
    CloseLog();
    EXPECT_TRUE(test::ListDir(dir.Path()).empty());
}

TEST_F(LogFileTest, RenamedFileKeepsReceivingLinesThroughTheOpenStream) {
    // The stream keeps the file open: lines keep arriving even when another
    // program renames the file away.
    cLog::Instance()->Open(true, true, dir.Path(), "Pellorin");
    LOG_MSG("one");
    // A rename changes the name and not the open file, so the second line and the footer must turn
    // up under the new name.
    ASSERT_EQ(std::rename((dir / "Pellorin_0.txt").c_str(), (dir / "moved.txt").c_str()), 0);
    LOG_MSG("two");
    CloseLog();
    EXPECT_EQ(test::ReadFile(dir / "moved.txt"), kHeader + Prefix() + "one\n" + Prefix() + "two\n" + kFooter);
}

TEST_F(LogFileTest, LinesAfterTheCrashSectionComeAfterIt) {
    // The crash report appends its section through a descriptor of its own
    // while other threads may still log.
    cLog::Instance()->Open(true, true, dir.Path(), "Pellorin");
    LOG_MSG("before");
    // Two descriptors write to one file here. "before" must have left the log's buffer by now, or
    // it would land behind the section. "after" must go to the current end of the file; written at
    // an offset the log remembered, it would overwrite the section.
    const int crash = CrashOpenFile(cLog::Instance()->GetFilePath().c_str(), true);
    ASSERT_GE(crash, 0);
    const std::string section = "==========CRASH==========\n";
    CrashWriteAll(crash, section.data(), section.size());
    CrashCloseFile(crash);
    LOG_MSG("after");
    CloseLog();
    EXPECT_EQ(test::ReadFile(dir / "Pellorin_0.txt"),
              kHeader + Prefix() + "before\n" + section + Prefix() + "after\n" + kFooter);
}

TEST_F(LogFileTest, OpenTakesFolderAndNameFromTheConfiguration) {
    cConfig::Instance()->SetString(cConfig::kShortName, "Pellorin");
    cConfig::Instance()->SetString(cConfig::kLogDirectory, dir.Path());
    // Without folder and name Open reads both from the configuration, so they have to be set
    // first. TearDown destroys the singletons, so the values do not reach other tests.
    cLog::Instance()->Open(true, true);
    LOG_MSG("configured");
    CloseLog();
    EXPECT_EQ(test::ReadFile(dir / "Pellorin_0.txt"), kHeader + Prefix() + "configured\n" + kFooter);
}
