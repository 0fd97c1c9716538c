#include <gtest/gtest.h>

#include <time.h>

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
    void TearDown() override { SetShellOpener(nullptr); }
};

int64_t g_now = 0;
int64_t FixedClock() { return g_now; }

} // namespace

TEST(Folders, CreateDirectoryTreeMakesEveryMissingLevel) {
    test::TempDir dir;
    EXPECT_TRUE(CreateDirectoryTree(dir / "one/two/three"));
    EXPECT_TRUE(test::FileExists(dir / "one/two/three"));
    // Existing folders, backslashes, a trailing separator and the empty path.
    EXPECT_TRUE(CreateDirectoryTree(dir / "one/two"));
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
    const std::string first = GetCurrentDir();
    PushCurrentDir(b.Path());
    EXPECT_NE(GetCurrentDir(), first);
    PopCurrentDir();
    EXPECT_EQ(GetCurrentDir(), first);
    // An empty stack changes nothing.
    PopCurrentDir();
    EXPECT_EQ(GetCurrentDir(), first);
    EXPECT_FALSE(SetCurrentDir(a / "missing"));
    EXPECT_EQ(GetCurrentDir(), first);
}

TEST(Folders, AppDataFolderFollowsTheDataHome) {
    test::TempDir dir;
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
        EXPECT_EQ(GetAppDataFolder(), dir / "xdg");
        EXPECT_TRUE(test::FileExists(dir / "xdg"));
        EXPECT_EQ(GetUserDataFolder("Pellorin"), dir / "xdg/Marrowby games/Pellorin");
    }
    {
        // Without it, or with a relative one, the home's .local/share is used.
        test::ScopedEnv xdg("XDG_DATA_HOME", "relative/path");
        test::ScopedEnv home("HOME", dir.Path().c_str());
        EXPECT_EQ(GetAppDataFolder(), dir / ".local/share");
    }
}

TEST(Folders, ExeFolderHoldsTheRunningProgram) {
    const std::string folder = GetExeFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(test::FileExists(folder + "/test_core_paths"));
}

TEST(Folders, LanguageNeedsItsLocalisationUnlessForced) {
    test::TempDir dir;
    test::ScopedCurrentDir cd(dir.Path());
    SetCommandLineLanguage("");
    EXPECT_EQ(GetLanguage(), "en");
    SetCommandLineLanguage("de");
    EXPECT_EQ(GetLanguage(), "en");
    test::MakeDirs(dir / "localization.de");
    EXPECT_EQ(GetLanguage(), "de");
    SetCommandLineLanguage("it");
    test::WriteFile(dir / "localization.it", "pack");
    EXPECT_EQ(GetLanguage(), "it");
    SetLanguage("fr");
    EXPECT_EQ(GetLanguage(), "fr");
    SetCommandLineLanguage("");
}

TEST(Folders, TimeStringIsTheCtimeText) {
    test::ScopedEnv tz("TZ", "UTC");
    tzset();
    SetTimeStringClock(&FixedClock);
    g_now = 1796791313;
    EXPECT_EQ(GetTimeString(), "Wed Dec  9 04:41:53 2026\n");
    g_now = 1700000000;
    EXPECT_EQ(GetTimeString(), "Tue Nov 14 22:13:20 2023\n");
    SetTimeStringClock(nullptr);
    EXPECT_EQ(FormatTimeString(0), "Thu Jan  1 00:00:00 1970\n");
    EXPECT_EQ(GetTimeString().size(), 25u);
    tzset();
}

TEST(Folders, SaveReplacesTheWholeFileOrNothing) {
    test::TempDir dir;
    const std::string path = dir / "settings.xml";
    EXPECT_TRUE(SaveFileAtomically(path, std::string("first")));
    EXPECT_EQ(test::ReadFile(path), "first");
    cMemoryStream second("second!", 7);
    EXPECT_TRUE(SaveFileAtomically(path, second));
    EXPECT_EQ(test::ReadFile(path), "second!");
    EXPECT_EQ(test::ListDir(dir.Path()), std::vector<std::string>{"settings.xml"});

    LogCapture log;
    // A folder standing where the file should go: nothing is replaced and no
    // temporary file is left behind.
    test::MakeDirs(dir / "taken");
    test::WriteFile(dir / "taken/inner", "keep");
    EXPECT_FALSE(SaveFileAtomically(dir / "taken", std::string("data")));
    EXPECT_EQ(test::ReadFile(dir / "taken/inner"), "keep");
    EXPECT_TRUE(log.Contains("Could not save file: " + dir / "taken"));
    EXPECT_EQ(test::ListDir(dir.Path()), (std::vector<std::string>{"settings.xml", "taken"}));
    // A missing folder.
    EXPECT_FALSE(SaveFileAtomically(dir / "missing/x.xml", std::string("data")));
}

TEST(Folders, MoveFileByCopyReplacesTargetAndRemovesSource) {
    test::TempDir dir;
    test::WriteFile(dir / "log_1.txt", "newer");
    test::WriteFile(dir / "log_0.txt", "older");
    EXPECT_TRUE(MoveFileByCopy(dir / "log_1.txt", dir / "log_0.txt"));
    EXPECT_EQ(test::ReadFile(dir / "log_0.txt"), "newer");
    EXPECT_FALSE(test::FileExists(dir / "log_1.txt"));

    LogCapture log;
    // A missing source leaves the target alone.
    EXPECT_FALSE(MoveFileByCopy(dir / "log_9.txt", dir / "log_0.txt"));
    EXPECT_EQ(test::ReadFile(dir / "log_0.txt"), "newer");
    // A target that cannot be written keeps the source.
    EXPECT_FALSE(MoveFileByCopy(dir / "log_0.txt", dir / "missing/log.txt"));
    EXPECT_EQ(test::ReadFile(dir / "log_0.txt"), "newer");
    EXPECT_EQ(test::ListDir(dir.Path()), std::vector<std::string>{"log_0.txt"});

    EXPECT_TRUE(RemoveFile(dir / "log_0.txt"));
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
    LogCapture log;
    EXPECT_TRUE(OpenWithShell("https://example.com/a b"));
    EXPECT_FALSE(OpenWithShell("-e /bin/sh"));
    EXPECT_EQ(g_opened, std::vector<std::string>{"https://example.com/a b"});
    EXPECT_TRUE(log.Contains("Refused to open with the shell: \"-e /bin/sh\""));
}

TEST_F(ShellTest, BetaUrlFileIsOpenedTrimmed) {
    test::TempDir dir;
    test::ScopedCurrentDir cd(dir.Path());
    {
        LogCapture log;
        OpenBetaUrl();
        EXPECT_TRUE(g_opened.empty());
        EXPECT_TRUE(log.Contains("Could not open file: beta_url.txt error: 2"));
    }
    test::WriteFile(dir / "beta_url.txt", "  https://example.com/beta?v=2\r\n");
    OpenBetaUrl();
    EXPECT_EQ(g_opened, std::vector<std::string>{"https://example.com/beta?v=2"});

    test::WriteFile(dir / "beta_url.txt", "C:\\Windows\\system32\\cmd.exe");
    OpenBetaUrl();
    EXPECT_EQ(g_opened.size(), 1u);
}
