/*
 * Exercises the program's entry: the choice of the game folder, the search for the language switch
 * and WinMain's path around the registered game main. The fixture registers FakeGameMain and
 * RecordOpen, which write what they were given into the globals g_seen and g_opened; a test calls
 * WinMain and then reads those globals. SetUp clears both, and TearDown takes the hooks out again
 * and destroys the singletons, because the registrations are process-wide and would reach the next
 * test. Tests that run WinMain first enter a folder holding a data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/application/Entry.h"
#include "engine/core/Folders.h"
#include "engine/core/ShellOpen.h"
#include "engine/core/Singleton.h"
#include "tests/support/TestSupport.h"

namespace {

// Has no state: FakeGameMain creates it so that tests can ask afterwards whether the entry
// destroyed it.
struct Probe : Singletone<Probe> {};

// What the registered game main saw.
struct Seen {
    int calls = 0;
    cWindowParams params;
    std::string commandLine;
    std::string language;
    std::string folder;
    int result = 0;
};
Seen g_seen;

int FakeGameMain(const cWindowParams& params) {
    ++g_seen.calls;
    g_seen.params = params;
    // A null command line is stored as empty text, since building a std::string from a null
    // pointer is undefined.
    g_seen.commandLine = params.commandLine ? params.commandLine : "";
    g_seen.language = GetLanguage();
    g_seen.folder = GetCurrentDir();
    Probe::Instance();
    return g_seen.result;
}

std::vector<std::string> g_opened;
bool RecordOpen(const std::string& target) {
    g_opened.push_back(target);
    return true;
}

// Two spellings of a folder, such as a temporary path that goes through a symlink, become one
// string, so folders compare by place and not by text.
std::string Canonical(const std::string& path) { return std::filesystem::weakly_canonical(path).string(); }

class EntryTest : public testing::Test {
protected:
    void SetUp() override {
        g_seen = Seen();
        g_opened.clear();
        SetShellOpener(&RecordOpen);
        RegisterGameMain(&FakeGameMain);
    }
    void TearDown() override {
        SetShellOpener(nullptr);
        RegisterGameMain(nullptr);
        SetCommandLineLanguage(std::string());
        SingletoneBase::DestroyAll();
    }
    test::TempDir dir;
};

} // namespace

TEST_F(EntryTest, GameFolderChoice) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::vector<std::string> files;
        bool stays;
    };
    const Case cases[] = {
        {"a folder named like data", {"gamedata"}, {}, true},
        {"a file named like data, any case", {}, {"MyData.pak"}, true},
        {"only resources.dat", {}, {"resources.dat"}, true},
        {"something else", {"saves"}, {"readme.txt", "resources.dat.bak"}, false},
        {"nothing", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        for (const std::string& f : c.folders)
            test::MakeDirs(folder / f);
        for (const std::string& f : c.files)
            test::WriteFile(folder / f, "x");
        test::ScopedCurrentDir cwd(folder.Path());
        ChooseGameFolder();
        // A name containing data, in whatever case, keeps the current folder, and so does
        // resources.dat. The name resources.dat.bak does not count, so there the executable's
        // folder is expected.
        const std::string expected = c.stays ? folder.Path() : GetExeFolder();
        EXPECT_EQ(Canonical(GetCurrentDir()), Canonical(expected));
    }
}

TEST_F(EntryTest, LanguageSwitch) {
    struct Case {
        const char* commandLine;
        const char* code;
    };
    // The first -loc counts (fr before de), the match is case-sensitive and on the whole word,
    // quotes are stripped with the blank inside kept, and a -loc with nothing after it gives an
    // empty code.
    const Case cases[] = {
        {"-loc de", "de"},
        {"-window -loc fr -x", "fr"},
        {"-loc fr -loc de", "fr"},
        {"-loc", ""},
        {"-x -loc", ""},
        {"-LOC de", ""},
        {"-locale de", ""},
        {"\"-loc\" \"pt br\"", "pt br"},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine ? c.commandLine : "(null)");
        EXPECT_EQ(FindLanguageSwitch(c.commandLine), c.code);
    }
}

TEST_F(EntryTest, WinMainHandsTheParamsAndLanguageToTheGameThenDestroysSingletons) {
    test::MakeDirs(dir / "data");
    // The pack's folder is what makes de stick; without it the language falls back to en, as the
    // next test shows.
    test::MakeDirs(dir / "localization.de");
    test::ScopedCurrentDir cwd(dir.Path());
    SetLanguage("fr"); // forced earlier: the entry drops it

    const char* commandLine = "-loc de -window";
    const int result = WinMain(nullptr, nullptr, commandLine, kShowNormal);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(g_seen.calls, 1);
    // Both sides are char pointers, so this compares addresses: the game gets the very pointer
    // WinMain was given.
    EXPECT_EQ(g_seen.params.commandLine, commandLine);
    EXPECT_EQ(g_seen.params.showCommand, kShowNormal);
    EXPECT_EQ(g_seen.params.parentWindow, nullptr);
    EXPECT_TRUE(g_seen.params.singleInstance);
    EXPECT_EQ(g_seen.language, "de");
    EXPECT_EQ(Canonical(g_seen.folder), Canonical(dir.Path()));
    EXPECT_FALSE(Probe::IsCreated());
    EXPECT_TRUE(SingletoneBase::Registered().empty());
}

TEST_F(EntryTest, LanguageWithoutItsPackFallsBackToEnglish) {
    test::MakeDirs(dir / "data");
    test::ScopedCurrentDir cwd(dir.Path());
    WinMain(nullptr, nullptr, "-loc de", kShowDefault);
    EXPECT_EQ(g_seen.language, "en");
    WinMain(nullptr, nullptr, nullptr, kShowDefault);
    EXPECT_EQ(g_seen.language, "en");
    EXPECT_EQ(g_seen.calls, 2);
}

TEST_F(EntryTest, BetaLinkIsOpenedOnlyAfterASuccessfulGame) {
    test::MakeDirs(dir / "data");
    test::WriteFile(dir / "beta_url.txt", "https://example.org/beta\n");
    test::ScopedCurrentDir cwd(dir.Path());

    g_seen.result = 2;
    EXPECT_EQ(WinMain(nullptr, nullptr, "", kShowDefault), 2);
    EXPECT_TRUE(g_opened.empty());
    EXPECT_FALSE(Probe::IsCreated()); // destroyed on every path

    g_seen.result = 0;
    EXPECT_EQ(WinMain(nullptr, nullptr, "", kShowDefault), 0);
    // The line break at the end of beta_url.txt must not reach the opener.
    EXPECT_EQ(g_opened, (std::vector<std::string>{"https://example.org/beta"}));
}

TEST_F(EntryTest, WithoutAGameTheEntryFails) {
    RegisterGameMain(nullptr);
    test::MakeDirs(dir / "data");
    test::ScopedCurrentDir cwd(dir.Path());
    EXPECT_NE(WinMain(nullptr, nullptr, "", kShowDefault), 0);
}
