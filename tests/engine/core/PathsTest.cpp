/*
 * Covers how paths are taken apart, how wildcard patterns match and how a folder search combines
 * the two. A search runs in its constructor and again on Refresh, fills separate lists of folders
 * and files, and describes each file by a cPathInfo. Patterns without a folder are searched in the
 * current directory, so those tests switch to the temporary folder first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FileSearch.h"
#include "engine/core/Folders.h"
#include "engine/core/PathInfo.h"
#include "tests/support/TestSupport.h"

namespace {

// One path and the parts expected from it; the extension is given without its dot.
struct PathCase {
    const char* path;
    const char* name;
    const char* extension;
    const char* folder;
    const char* base;
    const char* folderAndBase;
};

std::vector<std::string> Names(const std::vector<cPathInfo>& files) {
    std::vector<std::string> out;
    for (const auto& f : files)
        out.push_back(f.m_path);
    return out;
}

} // namespace

TEST(PathInfo, TakesPathsApart) {
    // Both separators count, and the last one ends the folder. The extension starts after the last
    // dot of the name and is put in lower case, so "b.Tar.GZ" gives "gz" and leaves "b.Tar".
    // Folder and base are always joined by a backslash, even when the folder is empty: "readme"
    // gives "\readme".
    const PathCase cases[] = {
        {"data\\textures\\Stone.PNG", "Stone.PNG", "png", "data\\textures", "Stone", "data\\textures\\Stone"},
        {"readme", "readme", "", "", "readme", "\\readme"},
        {"a.b\\file", "file", "", "a.b", "file", "a.b\\file"},
        {"data/textures/Stone.PNG", "Stone.PNG", "png", "data/textures", "Stone", "data/textures\\Stone"},
        {"mixed/a\\b.Tar.GZ", "b.Tar.GZ", "gz", "mixed/a", "b.Tar", "mixed/a\\b.Tar"},
        {"/abs/file.txt", "file.txt", "txt", "/abs", "file", "/abs\\file"},
        {"dir\\", "", "", "dir", "", "dir\\"},
        {".hidden", ".hidden", "hidden", "", "", "\\"},
        {"", "", "", "", "", "\\"},
    };
    for (const auto& c : cases) {
        const cPathInfo info(c.path);
        EXPECT_EQ(info.m_path, c.path);
        EXPECT_EQ(info.m_name, c.name) << c.path;
        EXPECT_EQ(info.m_extension, c.extension) << c.path;
        EXPECT_EQ(info.m_folder, c.folder) << c.path;
        EXPECT_EQ(info.m_baseName, c.base) << c.path;
        EXPECT_EQ(info.m_folderAndBase, c.folderAndBase) << c.path;
    }
}

TEST(Wildcard, FollowsTheWindowsRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } const cases[] = {
        {"*.*", "readme", true},          {"*.*", "a.b.c", true},
        {"*", "a.b", true},               {"*.", "readme", true},
        {"*.", "a.txt", false},           {"*.profile", "x.profile", true},
        {"*.profile", "X.PROFILE", true}, {"*.profile", "x.profilex", false},
        {"*.profile", "profile", false},  {"*data*", "data.pak", true},
        {"*data*", "MyDATA", true},       {"*data*", "dat", false},
        {"pel_*.txt", "pel_3.txt", true}, {"pel_*.txt", "pel_3.txt.bak", false},
        {"pel_*.txt", "pel_.txt", true},  {"*.txt", "a.b.txt", true},
        {"a??", "a", true},               {"a??", "abc", true},
        {"a??", "abcd", false},           {"a?c", "a.c", false},
        {"?.txt", "ab.txt", false},       {"?.txt", "a.txt", true},
        {"localization.de", "Localization.DE", true},
        {"localization.de", "localization.den", false},
        {"resources.dat", "resources.dat", true},
        {"", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder whose name fits the file pattern, to show that it is listed with the folders
        // and not among the files.
        test::MakeDirs(dir / "old.profile");
        test::MakeDirs(dir / "sub");
        test::WriteFile(dir / "b.profile", "b");
        test::WriteFile(dir / "A.profile", "a");
        test::WriteFile(dir / "readme", "r");
        test::WriteFile(dir / "notes.txt", "n");
    }
    test::TempDir dir;
};

TEST_F(FileSearchTest, ListsFoldersAndFilesSortedWithoutDots) {
    test::ScopedCurrentDir cd(dir.Path());
    cFileSearch profiles("*.profile");
    EXPECT_EQ(profiles.m_folders, std::vector<std::string>{"old.profile"});
    EXPECT_EQ(Names(profiles.m_files), (std::vector<std::string>{"A.profile", "b.profile"}));
    EXPECT_EQ(profiles.m_files[0].m_baseName, "A");

    cFileSearch all("*.*");
    EXPECT_EQ(all.m_folders, (std::vector<std::string>{"old.profile", "sub"}));
    EXPECT_EQ(Names(all.m_files), (std::vector<std::string>{"A.profile", "b.profile", "notes.txt", "readme"}));

    cFileSearch none("*.xml");
    EXPECT_TRUE(none.IsEmpty());

    // Refresh sees what changed on the disk.
    test::WriteFile(dir / "late.xml", "x");
    // The pattern is kept from the constructor, so the same object finds the new file without
    // being built again.
    none.Refresh();
    EXPECT_EQ(Names(none.m_files), std::vector<std::string>{"late.xml"});
}

TEST_F(FileSearchTest, FolderPartOfThePatternIsNotAddedToNames) {
    // The folder only says where to look; the result is "notes.txt" without it. A backslash works
    // as separator here too.
    cFileSearch inDir(dir.Path() + "\\*.txt");
    EXPECT_EQ(Names(inDir.m_files), std::vector<std::string>{"notes.txt"});

    test::TempDir other;
    test::ScopedCurrentDir cd(other.Path());
    // With true as second argument the paths get a prefix. The current directory is a different
    // folder on purpose, so the two possible prefixes can be told apart.
    cFileSearch absolute(dir.Path() + "/*.txt", true);
    ASSERT_EQ(absolute.m_files.size(), 1u);
    // The prefix is the current directory, whatever folder was searched.
    EXPECT_EQ(absolute.m_files[0].m_path, GetCurrentDir() + "/notes.txt");
    EXPECT_EQ(absolute.m_files[0].m_name, "notes.txt");

    cFileSearch missing(dir / "nowhere/*.*");
    EXPECT_TRUE(missing.IsEmpty());
    // Nothing follows the last separator, so the mask is empty, and an empty mask matches no name.
    cFileSearch noMask(dir.Path() + "/");
    EXPECT_TRUE(noMask.IsEmpty());
}
