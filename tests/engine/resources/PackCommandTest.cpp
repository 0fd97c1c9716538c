// Runs the pellorin executable with "-pack" in a game folder, the way a
// developer makes the packs a release ships, and then starts it again with
// the folders moved away.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/resources/ResourcePacks.h"
#include "tests/support/TestSupport.h"

namespace {

int RunProgram(const std::string& gameFolder, const std::string& xdg, const std::vector<std::string>& args,
        const std::vector<std::string>& env = {}) {
    return test::RunProgram(PELLORIN_BINARY, gameFolder, xdg, args, env);
}

// Builds a small game folder and runs the real executable on it, once per argument list. The tests
// judge a run by its exit status, the files it leaves behind and its log, because the game is a
// separate process.
class PackCommand : public testing::TestWithParam<std::vector<std::string>> {
protected:
    void SetUp() override {
        Put("data/config.xml", "<config><item id=\"music_volume\" value=\"0.7\"/></config>");
        Put("data/game_config.xml", "<game_config/>");
        Put("data/scenes/menu.txt", std::string(5000, 'm'));
        Put("data/fonts.resource", "<list><resource name=\"title\" type=\"font\" size=\"12\"/></list>");
        // Version control data inside data/ has to be skipped, and its text is searched for in the
        // finished pack.
        Put("data/.svn/entries", "never packed");
        Put("localization.en/texts.xml", "<texts><text name=\"hello\" value=\"Hello\"/></texts>");
    }
    void Put(const std::string& relative, const std::string& bytes) {
        const std::string path = game / relative;
        // Everything before the last slash is the folder to create, so a nested path such as
        // data/scenes/menu.txt works without its folders being made beforehand.
        test::MakeDirs(path.substr(0, path.rfind('/')));
        test::WriteFile(path, bytes);
    }
    // Each run gets its own per-user folder, so its log is the first one there.
    static std::string LogText(const test::TempDir& xdg) {
        return test::ReadFile(xdg / "Marrowby games/Pellorin/Pellorin_0.txt");
    }
    // The argument lists are {"-pack"} and {"-pack", "-compress"}, so a second element means
    // compression.
    bool Compressed() const { return GetParam().size() > 1; }

    test::TempDir game;
    // Pack, start and repack each write their own log, so a line found in one cannot come from an
    // earlier run.
    test::TempDir xdgPack, xdgStart, xdgRepack;
};

} // namespace

TEST_P(PackCommand, WritesPacksThatAFollowingStartFindsWithTheFoldersGone) {
    ASSERT_EQ(RunProgram(game.Path(), xdgPack.Path(), GetParam()), 0);
    const std::string data = test::ReadFile(game / "data.pack");
    const std::string texts = test::ReadFile(game / "localization.en.pack");
    ASSERT_GT(data.size(), 16u);
    ASSERT_GT(texts.size(), 16u);
    for (const std::string* pack : {&data, &texts}) {
        EXPECT_EQ(pack->substr(0, 4), "VDFZ");
        // The header method name: empty when stored, "Zlib" when compressed.
        EXPECT_EQ(pack->substr(4, 4), Compressed() ? std::string("\x04\0\0\0", 4) : std::string(4, '\0'));
    }
    EXPECT_EQ(data.find("never packed"), std::string::npos);
    // Five files were put under data/ and four are counted, as the .svn one is left out.
    EXPECT_NE(LogText(xdgPack).find("Resource file \"data\": 4 resources"), std::string::npos);
    EXPECT_FALSE(test::FileExists(xdgPack / "Marrowby games/Pellorin/Pellorin.xml")) << "no settings are saved";

    // The folders are renamed, not deleted, so nothing answers to the names "data" and
    // "localization.en" except the packs.
    std::filesystem::rename(game / "data", game / "data.src");
    std::filesystem::rename(game / "localization.en", game / "localization.en.src");

    // A normal start opens the packs under the folders' names.
    ASSERT_EQ(RunProgram(game.Path(), xdgStart.Path(), {}, {"PELLORIN_TEST_CLOSE_AFTER_FRAMES=2"}), 0);
    const std::string log = LogText(xdgStart);
    EXPECT_NE(log.find("bFiles not empty"), std::string::npos) << "read as packs: " << log;
    EXPECT_NE(log.find("Resource file \"data\": 4 resources"), std::string::npos) << log;
    EXPECT_NE(log.find("Resource file \"localization.en\": 1 resources"), std::string::npos) << log;

    // Packing again from the packs alone gives the very same bytes: every
    // name, type and content was found in them.
    ASSERT_EQ(RunProgram(game.Path(), xdgRepack.Path(), GetParam()), 0);
    // Identical bytes require the order of entries and tables to be the same whether the source is
    // a folder or a pack.
    EXPECT_EQ(test::ReadFile(game / "data.pack"), data);
    EXPECT_EQ(test::ReadFile(game / "localization.en.pack"), texts);
    // The exact listing also proves that neither run left a temporary file beside the packs.
    EXPECT_EQ(test::ListDir(game.Path()),
              (std::vector<std::string>{"data.pack", "data.src", "localization.en.pack", "localization.en.src"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, PackCommand,
                         testing::Values(std::vector<std::string>{"-pack"},
                                         std::vector<std::string>{"-pack", "-compress"}));

// The two functions read the line independently: mode 0 follows from a whole "-compress" argument
// even without "-pack", and anything else gives mode 2. Order does not matter, case does, and
// quotes around an argument are dropped, so "my -pack" in quotes is one argument that does not
// match.
TEST(PackCommandLine, WhichCommandLinesPackAndHow) {
    const struct {
        const char* line;
        bool pack;
        int mode;
    } cases[] = {
        {"-pack", true, 2},
        {"-pack -compress", true, 0},
        {"-compress -pack", true, 0},
        {"-pack -ttest", true, 2},
        {"\"-pack\"", true, 2},
        {"-compress", false, 0},
        {"-PACK", false, 2},
        {"", false, 2},
        // Only whole arguments count.
        {"-loc x-pack", false, 2},
        {"-loc de x-packer", false, 2},
        {"-packing", false, 2},
        {"\"my -pack\"", false, 2},
        {"-pack x-compress", true, 2},
        {"-pack -compressed", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(IsPackCommand(c.line), c.pack);
        EXPECT_EQ(PackModeOf(c.line), c.mode);
    }
    // A null command line counts as having no arguments.
    EXPECT_FALSE(IsPackCommand(nullptr));
    EXPECT_EQ(PackFileNameFor("localization.en"), "localization.en.pack");
}

TEST(PackCommandRun, WithoutAWholePackArgumentTheGameRunsAndWritesNothing) {
    // One list lacks "-pack" altogether, the other two only contain it as part of a longer
    // argument.
    const std::vector<std::vector<std::string>> cases = {{"-compress"}, {"-loc", "x-pack"}, {"-packing"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        test::TempDir game, xdg;
        test::MakeDirs(game / "data");
        test::WriteFile(game / "data/a.txt", "a");
        test::WriteFile(game / "data/game_config.xml", "<game_config/>");
        // Without packing the game would keep running, so the environment variable makes it close
        // by itself after two frames.
        ASSERT_EQ(RunProgram(game.Path(), xdg.Path(), args, {"PELLORIN_TEST_CLOSE_AFTER_FRAMES=2"}), 0);
        EXPECT_EQ(test::ListDir(game.Path()), (std::vector<std::string>{"data"}));
        // The game ran: its settings were saved.
        EXPECT_TRUE(test::FileExists(xdg / "Marrowby games/Pellorin/Pellorin.xml"));
    }
}
