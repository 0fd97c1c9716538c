#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Config.h"
#include "engine/core/Folders.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameMain.h"
#include "platform/window/SystemWindow.h"
#include "platform/system/CrashReport.h"
#include "platform/system/InstanceLock.h"
#include "engine/core/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "engine/application/Win32Application.h"

namespace {

class GameMainTest : public testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        log.Listen();
    }
    void TearDown() override {
        unsetenv(cWin32Application::kCloseAfterFramesVariable);
        SingletoneBase::DestroyAll();
        SetCrashReportFolder("");
        SetCrashLogFile("");
        // Settings, logs and locks a run left: the next case starts afresh.
        std::filesystem::remove_all(UserFolder());
    }
    std::string UserFolder() const { return GetUserDataFolder(kGameShortName); }

    test::LogCapture log;
};

} // namespace

TEST_F(GameMainTest, StartsInOrderRunsTheLoopAndShutsDown) {
    // A game folder with the least configuration.
    test::TempDir game;
    test::MakeDirs(game / "data");
    test::WriteFile(game / "data/game_config.xml", "<game_config/>");
    test::ScopedCurrentDir cd(game.Path());
    setenv(cWin32Application::kCloseAfterFramesVariable, "5", 1);
    cWindowParams params;
    EXPECT_EQ(GameMain(params), 0);

    // The settings store was named before the log opened, the window showed
    // the start caption, and the loop ended on the close request.
    EXPECT_EQ(cConfig::Instance()->GetString(cConfig::kShortName), "Pellorin");
    ASSERT_FALSE(log.lines.empty());
    EXPECT_TRUE(log.Contains("Version: " + GetBuildDateString()));
    EXPECT_TRUE(log.Contains("window title \"Loading...\""));
    EXPECT_TRUE(cWin32Application::Instance()->IsQuitting());
    EXPECT_EQ(cWin32Application::Instance()->GetActivationListenerCount(), 0u);
}

TEST_F(GameMainTest, WithoutTheGameConfigurationTheGameEndsWithAFailureAndSavesTheSettings) {
    test::TempDir game;
    test::ScopedCurrentDir cd(game.Path());
    setenv(cWin32Application::kCloseAfterFramesVariable, "5", 1);
    cWindowParams params;
    EXPECT_EQ(GameMain(params), 1);
    EXPECT_TRUE(log.Contains("game_config.xml is missing!"));
    EXPECT_FALSE(log.Contains("Starting the message loop"));
    EXPECT_TRUE(test::FileExists(UserFolder() + "/Pellorin.xml"));
}

TEST_F(GameMainTest, AnotherCopyRunningEndsAtOnceWithZero) {
    // The copy that runs holds the lock in the per-user folder.
    ASSERT_TRUE(CreateDirectoryTree(UserFolder()));
    cInstanceLock running;
    ASSERT_EQ(running.Acquire(UserFolder()), cInstanceLock::kAcquired);

    EXPECT_EQ(GameMain(cWindowParams()), 0);
    EXPECT_FALSE(HasGameWindow());
    EXPECT_FALSE(cWin32Application::Instance()->IsRunning());
    EXPECT_TRUE(log.Contains("Another copy is already running"));
}

TEST_F(GameMainTest, AnotherCopyRunningEndsAndLeavesItsHalfWaySaveAlone) {
    // The running copy holds the lock on the folder; its save is half-way.
    ASSERT_TRUE(CreateDirectoryTree(UserFolder()));
    const int running = ::open(UserFolder().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);
    const std::string saving = UserFolder() + "/Pellorin.xml.tmp-Ab12Cd";
    test::WriteFile(saving, "<config>");

    const int result = GameMain(cWindowParams());
    ::close(running);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(HasGameWindow());
    EXPECT_TRUE(log.Contains("Another copy is already running"));
    EXPECT_TRUE(test::FileExists(saving));
    EXPECT_FALSE(test::FileExists(UserFolder() + "/Pellorin.xml"));
}

TEST_F(GameMainTest, CrashReportsGoToTheUserFolderBeforeTheSettingsAreRead) {
    // A damaged settings file makes its reading log a warning; the crash
    // folder is looked at right then. Another copy running ends the start
    // before the log opens.
    ASSERT_TRUE(CreateDirectoryTree(UserFolder()));
    test::WriteFile(UserFolder() + "/Pellorin.xml", "<config><damaged");
    cInstanceLock running;
    ASSERT_EQ(running.Acquire(UserFolder()), cInstanceLock::kAcquired);
    static std::string folderWhileReading;
    folderWhileReading = "<not seen>";
    cLog::Instance()->SetListener(MakeFunctionDelegate(+[](const std::string* line) {
        if (line->find("Settings file") != std::string::npos)
            folderWhileReading = GetCrashReportFolder();
    }));

    EXPECT_EQ(GameMain(cWindowParams()), 0);
    EXPECT_EQ(folderWhileReading, UserFolder());
    EXPECT_STREQ(GetCrashReportFolder(), UserFolder().c_str());
    EXPECT_STREQ(GetCrashLogFile(), ""); // no log was opened
}

TEST_F(GameMainTest, NoWindowFailsAfterSavingTheSettings) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    const int result = GameMain(cWindowParams());
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_NE(result, 0);
    EXPECT_FALSE(cWin32Application::Instance()->IsRunning());
    EXPECT_TRUE(test::FileExists(UserFolder() + "/Pellorin.xml"));
}

// The frame handler makes the engine's singletons as the game's frames do.
class GameApplication : public testing::Test {
protected:
    void TearDown() override { SingletoneBase::DestroyAll(); }
};

TEST_F(GameApplication, FramesKeepTimeAndNeverEndTheLoop) {
    cGameApplication handler;
    // Without a graphics device the loop is told the frame cannot be drawn.
    EXPECT_FALSE(handler.IsReady());
    EXPECT_TRUE(handler.Update(0.0f));
    EXPECT_TRUE(handler.Update(0.05f));
    handler.Render();
    EXPECT_EQ(handler.GetFrameCount(), 2);
    EXPECT_FLOAT_EQ(static_cast<float>(handler.GetGameTime()), 0.05f);
}

// The pacing clock: a frame a little late is made up by the next, so frames
// whose times scatter around a 60th of a second still show 60 a second.
TEST(FramePacing, LateFramesAreMadeUpUnlessAWholeTickLate) {
    const double tick = cGameApplication::kFrameSeconds;
    struct {
        const char* what;
        double due, now, next;
    } const cases[] = {
        {"the first frame starts the clock", 0.0, 5.0, 5.0 + tick},
        {"a frame on time keeps the clock", 5.0, 5.0, 5.0 + tick},
        {"a frame early keeps the clock", 5.0, 4.99, 5.0 + tick},
        {"a frame a little late keeps the clock", 5.0, 5.0 + tick / 2, 5.0 + tick},
        {"a tick and a half late restarts it", 5.0, 5.0 + tick * 3 / 2, 5.0 + tick * 5 / 2},
        {"long late restarts it from now", 5.0, 9.0, 9.0 + tick},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(cGameApplication::NextPresentDue(c.due, c.now), c.next, 1e-9) << c.what;
    // Frames alternating a third faster and a third slower than a tick, each
    // shown when drawn or when due, whichever is later, keep a tick on average.
    double shown = 1.0;
    double due = cGameApplication::NextPresentDue(0.0, shown);
    for (int frame = 0; frame < 60; ++frame) {
        shown = std::max(shown + (frame % 2 ? tick * 4 / 3 : tick * 2 / 3), due);
        due = cGameApplication::NextPresentDue(due, shown);
    }
    EXPECT_NEAR(shown, 1.0 + 60 * tick, tick / 2);
}
