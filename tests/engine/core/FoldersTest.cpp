/*
 * Runs the folder, language, clock, saving and shell-opening helpers against real files in
 * temporary directories. Results are checked through return values, directory listings, file
 * contents and captured log text. Several helpers keep process-wide state, such as the current
 * directory, the chosen language, the clock and the shell opener, so tests set it first and put it
 * back afterwards. ShellTest swaps the opener for a recorder, which means targets land in g_opened
 * instead of being launched.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/FileSearch.h"
#include "engine/core/Folders.h"
#include "tests/support/LogCapture.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/ShellOpen.h"
#include "tests/support/TestSupport.h"

namespace {

// Outlives a single test, which is why SetUp empties it before installing the recorder.
std::vector<std::string> g_opened;
bool RecordOpen(const std::string& target) {
    g_opened.push_back(target);
    return true;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_opened.clear();
        SetShellOpener(&RecordOpen);
    }
    // Takes the recorder out again, so tests outside this fixture do not run with it.
    void TearDown() override { SetShellOpener(nullptr); }
};

// Tests set this before asking for the time; FixedClock hands it out unchanged.
int64_t g_now = 0;
int64_t FixedClock() { return g_now; }

} // namespace

TEST(Folders, CreateDirectoryTreeMakesEveryMissingLevel) {
    test::TempDir dir;
    EXPECT_TRUE(CreateDirectoryTree(dir / "one/two/three"));
    EXPECT_TRUE(test::FileExists(dir / "one/two/three"));
    // Existing folders, backslashes, a trailing separator and the empty path.
    EXPECT_TRUE(CreateDirectoryTree(dir / "one/two"));
    // "one" already exists here, so only "four" and "five" are new, and both kinds of separator
    // meet in one path.
    EXPECT_TRUE(CreateDirectoryTree(dir.Path() + "\\one\\four\\five\\"));
    EXPECT_TRUE(test::FileExists(dir / "one/four/five"));
    EXPECT_TRUE(CreateDirectoryTree(""));
    // A file in the way cannot become a folder.
    test::WriteFile(dir / "file", "x");
    EXPECT_FALSE(CreateDirectoryTree(dir / "file"));
    EXPECT_FALSE(CreateDirectoryTree(dir / "file/below"));
}

TEST(Folders, CurrentDirectoryStack) {
    test::TempDir a, b;
    test::ScopedCurrentDir start(a.Path());
    // Read back instead of taken from a.Path(), so the comparisons below do not depend on how the
    // system spells the path.
    const std::string first = GetCurrentDir();
    PushCurrentDir(b.Path());
    EXPECT_NE(GetCurrentDir(), first);
    PopCurrentDir();
    EXPECT_EQ(GetCurrentDir(), first);
    // An empty stack changes nothing.
    PopCurrentDir();
    EXPECT_EQ(GetCurrentDir(), first);
    // A failed change must leave the current directory where it was.
    EXPECT_FALSE(SetCurrentDir(a / "missing"));
    EXPECT_EQ(GetCurrentDir(), first);
}

TEST(Folders, AppDataFolderFollowsTheDataHome) {
    test::TempDir dir;
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
        EXPECT_EQ(GetAppDataFolder(), dir / "xdg");
        // The test never made this folder, so asking for its path must have created it.
        EXPECT_TRUE(test::FileExists(dir / "xdg"));
        EXPECT_EQ(GetUserDataFolder("Pellorin"), dir / "xdg/Marrowby games/Pellorin");
    }
    {
        // Without it, or with a relative one, the home's .local/share is used.
        test::ScopedEnv xdg("XDG_DATA_HOME", "relative/path");
        // HOME points into the temporary directory, so the fallback folder is not looked for in
        // the real home.
        test::ScopedEnv home("HOME", dir.Path().c_str());
        EXPECT_EQ(GetAppDataFolder(), dir / ".local/share");
    }
}

TEST(Folders, ExeFolderHoldsTheRunningProgram) {
    const std::string folder = GetExeFolder();
    ASSERT_FALSE(folder.empty());
    // The program name is fixed here: the test passes only when built into an executable called
    // test_core_paths.
    EXPECT_TRUE(test::FileExists(folder + "/test_core_paths"));
}

TEST(Folders, LanguageNeedsItsLocalisationUnlessForced) {
    // Each row lists what lies in the game folder and the language expected after asking for "de".
    // The answer takes its spelling from the entry found, so LOCALIZATION.DE.PACK gives "DE",
    // while longer names such as localization.deu.pack do not count and leave "en".
    const struct {
        const char* what;
        std::vector<std::string> files; // a trailing "/" makes a folder
        const char* language;           // for "-loc de"
    } cases[] = {
        {"nothing", {}, "en"},
        {"a folder", {"localization.de/"}, "de"},
        {"a pack under the name itself", {"localization.de"}, "de"},
        {"a pack as \"-pack\" writes it", {"localization.de.pack"}, "de"},
        {"the pack's name in capitals", {"LOCALIZATION.DE.PACK"}, "DE"},
        {"another language's pack", {"localization.deu.pack", "localization.fr"}, "en"},
        {"a pack being written", {"localization.de.pack.tmp-Ab12Cd"}, "en"},
        {"a kept copy", {"localization.de.bak"}, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        // Declared after dir, so it is destroyed first, before the temporary directory goes away.
        test::ScopedCurrentDir cd(dir.Path());
        for (const std::string& file : c.files) {
            // back() needs a non-empty string, so a row must not list an empty name.
            if (file.back() == '/')
                test::MakeDirs(dir / file);
            else
                test::WriteFile(dir / file, "pack");
        }
        SetCommandLineLanguage("");
        // Without a requested language the answer is "en", even in rows where a German
        // localisation is present.
        EXPECT_EQ(GetLanguage(), "en");
        SetCommandLineLanguage("de");
        EXPECT_EQ(GetLanguage(), c.language);
        SetLanguage("fr"); // forced: whatever exists
        EXPECT_EQ(GetLanguage(), "fr");
        // Drops the forced "fr" as well; otherwise the "en" check at the start of the next round
        // would fail.
        SetCommandLineLanguage("");
    }
}

TEST(Folders, StaleTemporaryFilesOfOurNamingAreRemoved) {
    // A name counts as temporary when a non-empty target is followed by ".tmp-" and exactly six
    // letters or digits at the very end. With a target given, the part in front must equal it, so
    // xdata.pack.tmp-Ab12Cd survives a clean-up for data.pack.
    const struct {
        const char* name;
        bool removedForAny;       // RemoveStaleTempFiles(folder)
        bool removedForDataPack;  // RemoveStaleTempFiles(folder, "data.pack")
    } cases[] = {
        {"Pellorin.xml.tmp-Ab12Cd", true, false},
        {"Pellorin_3.txt.tmp-zZ9yY8", true, false},
        {"data.pack.tmp-000000", true, true},
        {"data.pack.tmp-abc", false, false},      // not six characters
        {"data.pack.tmp-abcdefg", false, false},  // seven
        {"data.pack.tmp-ab_12C", false, false},   // not letters and digits
        {"xdata.pack.tmp-Ab12Cd", true, false},
        {".tmp-Ab12Cd", false, false},            // no target
        {"data.pack", false, false},
        {"notes.tmp-Ab12Cd.txt", false, false},
    };
    // Files are written anew for each mode. Without a target four of the ten go; with data.pack
    // only one does.
    for (bool forDataPack : {false, true}) {
        SCOPED_TRACE(forDataPack);
        test::TempDir dir;
        for (const auto& c : cases)
            test::WriteFile(dir / c.name, "x");
        test::MakeDirs(dir / "folder.tmp-Ab12Cd"); // folders are never ours
        std::vector<std::string> kept{"folder.tmp-Ab12Cd"};
        int expected = 0;
        for (const auto& c : cases) {
            if (forDataPack ? c.removedForDataPack : c.removedForAny)
                ++expected;
            else
                kept.push_back(c.name);
        }
        // Vectors compare element by element, so the expected names must be in the same order as
        // the listing.
        std::sort(kept.begin(), kept.end());
        test::LogCapture log;
        EXPECT_EQ(RemoveStaleTempFiles(dir.Path(), forDataPack ? "data.pack" : ""), expected);
        EXPECT_EQ(test::ListDir(dir.Path()), kept);
        // This is the one file that both modes remove, so the same log line can be expected in
        // either.
        EXPECT_TRUE(log.Contains("Removed a temporary file an interrupted save left: " + dir / "data.pack.tmp-000000"));
    }
}

// The localisation is opened as "localization." + the language, so the
// language is always the name of an entry of the game folder itself.
TEST(Folders, CommandLineLanguageIsTheLocalisationAsTheFolderSpellsIt) {
    test::TempDir dir;
    test::ScopedCurrentDir cd(dir.Path());
    test::MakeDirs(dir / "localization.de");
    // Here the folder is in lower case, so "DE" comes back as "de". Wildcards are not expanded,
    // and codes containing a separator fall back to "en" even where the path would resolve to
    // something existing.
    const struct {
        const char* code;
        const char* language;
    } cases[] = {{"de", "de"}, {"DE", "de"}, {"de.", "de"}, {"*", "en"}, {"d?", "en"},
                 {"de/..", "en"}, {"de\\..", "en"}, {"*/../..", "en"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // There is no reset between rows, so "*" must actively return to "en" and not keep the
        // "de" of the row before.
        SetCommandLineLanguage(c.code);
        EXPECT_EQ(GetLanguage(), c.language);
    }
    SetCommandLineLanguage("");
}

TEST(Folders, TimeStringIsTheCtimeText) {
    test::ScopedEnv tz("TZ", "UTC");
    // Makes the C library read the changed TZ, since the expected texts are in UTC.
    tzset();
    SetTimeStringClock(&FixedClock);
    g_now = 1796791313;
    // The day is padded to two columns with a blank, hence the two spaces before the 9.
    EXPECT_EQ(GetTimeString(), "Wed Dec  9 04:41:53 2026\n");
    g_now = 1700000000;
    EXPECT_EQ(GetTimeString(), "Tue Nov 14 22:13:20 2023\n");
    SetTimeStringClock(nullptr);
    EXPECT_EQ(FormatTimeString(0), "Thu Jan  1 00:00:00 1970\n");
    // The text has a fixed width for four-digit years: 24 characters and the newline.
    EXPECT_EQ(GetTimeString().size(), 25u);
    tzset();
}

TEST(Folders, SaveReplacesTheWholeFileOrNothing) {
    test::TempDir dir;
    const std::string path = dir / "settings.xml";
    EXPECT_TRUE(SaveFileAtomically(path, std::string("first")));
    EXPECT_EQ(test::ReadFile(path), "first");
    // The 7 counts the characters of the text without its terminating null.
    cMemoryStream second("second!", 7);
    EXPECT_TRUE(SaveFileAtomically(path, second));
    EXPECT_EQ(test::ReadFile(path), "second!");
    // The listing also shows that neither save left a temporary file beside the target.
    EXPECT_EQ(test::ListDir(dir.Path()), std::vector<std::string>{"settings.xml"});

    test::LogCapture log;
    // A folder standing where the file should go: nothing is replaced and no
    // temporary file is left behind.
    test::MakeDirs(dir / "taken");
    // A file inside lets the test see that the failed save did not disturb the folder's contents.
    test::WriteFile(dir / "taken/inner", "keep");
    EXPECT_FALSE(SaveFileAtomically(dir / "taken", std::string("data")));
    EXPECT_EQ(test::ReadFile(dir / "taken/inner"), "keep");
    EXPECT_TRUE(log.Contains("Could not save file: " + dir / "taken"));
    // The extra parentheses stop the preprocessor from splitting the macro arguments at the comma
    // inside the braces.
    EXPECT_EQ(test::ListDir(dir.Path()), (std::vector<std::string>{"settings.xml", "taken"}));
    // A missing folder.
    EXPECT_FALSE(SaveFileAtomically(dir / "missing/x.xml", std::string("data")));
}

TEST(Folders, MoveFileByCopyReplacesTargetAndRemovesSource) {
    test::TempDir dir;
    test::WriteFile(dir / "log_1.txt", "newer");
    test::WriteFile(dir / "log_0.txt", "older");
    // The target already exists, so this covers replacing it as well as moving.
    EXPECT_TRUE(MoveFileByCopy(dir / "log_1.txt", dir / "log_0.txt"));
    EXPECT_EQ(test::ReadFile(dir / "log_0.txt"), "newer");
    EXPECT_FALSE(test::FileExists(dir / "log_1.txt"));

    test::LogCapture log;
    // A missing source leaves the target alone.
    EXPECT_FALSE(MoveFileByCopy(dir / "log_9.txt", dir / "log_0.txt"));
    EXPECT_EQ(test::ReadFile(dir / "log_0.txt"), "newer");
    // A target that cannot be written keeps the source.
    EXPECT_FALSE(MoveFileByCopy(dir / "log_0.txt", dir / "missing/log.txt"));
    EXPECT_EQ(test::ReadFile(dir / "log_0.txt"), "newer");
    EXPECT_EQ(test::ListDir(dir.Path()), std::vector<std::string>{"log_0.txt"});

    EXPECT_TRUE(RemoveFile(dir / "log_0.txt"));
    // The file is already gone, and removing a missing file is reported as failure.
    EXPECT_FALSE(RemoveFile(dir / "log_0.txt"));
}

TEST(ShellTarget, OnlyWebAndMailLinksOfSaneLength) {
    struct Case {
        std::string target;
        bool safe;
    } const cases[] = {
        {"http://example.com/beta", true},
        {"HTTPS://example.com/?a=1&b=2", true},
        {"mailto:team@example.com", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"homepage.url", false},
        {"javascript:alert(1)", false},
        {"http://example.com/\nrm -rf", false},
        {"http://example.com/\x7f", false},
        {"", false},
        {"https://example.com/" + std::string(kMaxShellTarget, 'a'), false},
        {"https://example.com/" + std::string(kMaxShellTarget - 20, 'a'), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeShellTarget(c.target), c.safe) << c.target.substr(0, 60);
}

TEST_F(ShellTest, OpensSafeTargetsAndRefusesTheRest) {
    test::LogCapture log;
    EXPECT_TRUE(OpenWithShell("https://example.com/a b"));
    EXPECT_FALSE(OpenWithShell("-e /bin/sh"));
    // The accepted target arrives as given, with its blank not escaped, and the refused one never
    // reaches the opener.
    EXPECT_EQ(g_opened, std::vector<std::string>{"https://example.com/a b"});
    EXPECT_TRUE(log.Contains("Refused to open with the shell: \"-e /bin/sh\""));
}

TEST_F(ShellTest, BetaUrlFileIsOpenedTrimmed) {
    test::TempDir dir;
    test::ScopedCurrentDir cd(dir.Path());
    {
        test::LogCapture log;
        OpenBetaUrl();
        EXPECT_TRUE(g_opened.empty());
        // An absent optional file is no failure: nothing is logged.
        EXPECT_FALSE(log.Contains("beta_url.txt"));
    }
    // Leading blanks and the Windows line end must be gone by the time the opener is called.
    test::WriteFile(dir / "beta_url.txt", "  https://example.com/beta?v=2\r\n");
    OpenBetaUrl();
    EXPECT_EQ(g_opened, std::vector<std::string>{"https://example.com/beta?v=2"});

    test::WriteFile(dir / "beta_url.txt", "C:\\Windows\\system32\\cmd.exe");
    OpenBetaUrl();
    // The one entry is still that of the previous call; the program path added nothing.
    EXPECT_EQ(g_opened.size(), 1u);
}

namespace {

TEST(Folders, CopyFileSafelyKeepsTheSourceAndATargetItCannotReplace) {
    test::TempDir dir;
    test::WriteFile(dir / "a.profile", "progress");
    test::WriteFile(dir / "b.profile", "older");
    EXPECT_TRUE(CopyFileSafely(dir / "a.profile", dir / "b.profile"));
    // Unlike MoveFileByCopy, a successful copy leaves the source in place.
    EXPECT_EQ(test::ReadFile(dir / "a.profile"), "progress");
    EXPECT_EQ(test::ReadFile(dir / "b.profile"), "progress");
    test::LogCapture log;
    EXPECT_FALSE(CopyFileSafely(dir / "a.profile", dir / "missing/b.profile"));
    // The failed copy created neither the missing folder nor a stray file.
    EXPECT_EQ(test::ListDir(dir.Path()), (std::vector<std::string>{"a.profile", "b.profile"}));
}

// A failed save leaves its place and the system's reason for whoever tells
// the player.
TEST(Folders, AFailedSaveLeavesItsPlaceAndReason) {
    test::TempDir dir;
    test::LogCapture log;
    test::MakeDirs(dir / "taken.profile");
    EXPECT_FALSE(SaveFileAtomically(dir / "taken.profile", std::string("data")));
    // The failure text is the target path, a colon and the system's wording for the error.
    EXPECT_EQ(LastSaveFailure(), dir / "taken.profile" + ": Is a directory");
    test::WriteFile(dir / "file", "x");
    EXPECT_FALSE(SaveFileAtomically(dir / "file/x.profile", std::string("data")));
    // A later failure replaces the earlier text, so the reason must be read before the next save.
    EXPECT_EQ(LastSaveFailure(), dir / "file/x.profile" + ": Not a directory");
}

TEST(Folders, CanWriteInFolderSaysWhyNot) {
    test::TempDir dir;
    test::WriteFile(dir / "file", "x");
    test::MakeDirs(dir / "folder");
    // The reason names the closest part of the path that exists: for folder/not/made that is
    // "folder", for a path running through "file" it is the file. In the "is a file" rows the
    // whole sentence follows the slash operator, which simply appends it to the directory's path.
    struct Case {
        std::string folder;
        bool usable;
        std::string why;
    } cases[] = {
        {dir / "folder", true, ""},
        {dir / "folder/", true, ""},
        {dir / "file", false, dir / "file is a file, not a folder"},
        {dir / "file/Marrowby games/Pellorin", false, dir / "file is a file, not a folder"},
        {dir / "folder/not/made", false, "it cannot be made in " + dir / "folder"},
        {"", false, "no folder is known"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::string why;
        EXPECT_EQ(CanWriteInFolder(c.folder, why), c.usable);
        // For a usable folder the reason stays empty.
        EXPECT_EQ(why, c.why);
    }
    // The probe leaves nothing behind.
    EXPECT_TRUE(test::ListDir(dir / "folder").empty());
}

} // namespace
