#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/Folders.h"
#include "platform/system/InstanceLock.h"
#include "platform/window/MessageBox.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "engine/application/Win32Application.h"
#include "tests/support/FreshProcessTest.h"

namespace {

// A handler whose frames run a script: frame n (from 1) calls onFrame(n).
struct ScriptedHandler : cApplicationHandler {
    std::function<bool()> isReady = [] { return true; };
    std::function<bool(int)> onFrame = [](int) { return true; };
    std::function<void(int)> onInactive = [](int) {};
    std::vector<float> steps;
    int inactive = 0;
    int renders = 0;

    bool IsReady() override { return isReady(); }
    bool Update(float step) override {
        steps.push_back(step);
        return onFrame(static_cast<int>(steps.size()));
    }
    void UpdateInactive() override { onInactive(++inactive); }
    void Render() override { ++renders; }
};

struct Recorder {
    std::vector<intptr_t> calls;
    void OnBool(bool v) { calls.push_back(v ? 1 : 0); }
    void OnInt(int v) { calls.push_back(v); }
};

sWindowMessage Msg(eWindowMessage type, int x = 0, int y = 0) {
    sWindowMessage m;
    m.type = type;
    m.x = x;
    m.y = y;
    return m;
}

class Win32ApplicationTest : public test::FreshProcessTest {
protected:
    cWin32Application* App() { return cWin32Application::Instance(); }
};

} // namespace

TEST_F(Win32ApplicationTest, LoopRunsFramesUntilTheHandlerAnswersFalse) {
    ScriptedHandler handler;
    handler.onFrame = [](int frame) { return frame < 3; };
    EXPECT_EQ(App()->Run(&handler), 0);
    EXPECT_EQ(handler.steps.size(), 3u);
    EXPECT_EQ(handler.renders, 3);
    EXPECT_EQ(handler.steps[0], 0.0f);
    EXPECT_TRUE(App()->IsQuitting());
}

TEST_F(Win32ApplicationTest, CloseRequestWithoutListenerEndsTheLoop) {
    ScriptedHandler handler;
    handler.onFrame = [](int frame) {
        if (frame == 2)
            PostWindowMessage(Msg(eWindowMessage::kCloseRequest));
        return frame < 50; // a safety net: the close must end it long before
    };
    EXPECT_EQ(App()->Run(&handler), 0);
    EXPECT_EQ(handler.steps.size(), 2u);
}

TEST_F(Win32ApplicationTest, CloseRequestWithListenerKeepsTheWindowAndCallsIt) {
    Recorder closes;
    App()->SetCloseHandler(MakeDelegate(&closes, &Recorder::OnBool));
    ScriptedHandler handler;
    handler.onFrame = [](int frame) {
        if (frame == 2)
            PostWindowMessage(Msg(eWindowMessage::kCloseRequest));
        return frame < 5;
    };
    App()->Run(&handler);
    EXPECT_EQ(handler.steps.size(), 5u);
    EXPECT_EQ(closes.calls, (std::vector<intptr_t>{0}));
}

TEST_F(Win32ApplicationTest, PostedQuitEndsTheLoopWithItsCode) {
    ScriptedHandler handler;
    handler.onFrame = [](int frame) {
        if (frame == 1)
            PostQuit(4);
        return true;
    };
    EXPECT_EQ(App()->Run(&handler), 4);
    EXPECT_EQ(handler.steps.size(), 1u);
}

TEST_F(Win32ApplicationTest, HandlerNeverReadyAfterReactivationGetsThreeRenotificationsThenTheLoopEnds) {
    Recorder active;
    App()->AddActivationListener(MakeDelegate(&active, &Recorder::OnBool));
    bool deviceReady = true;
    ScriptedHandler handler;
    handler.isReady = [&] { return deviceReady; };
    handler.onFrame = [&](int frame) {
        if (frame == 1) {
            deviceReady = false;
            PostWindowMessage(Msg(eWindowMessage::kFocusLost));
        }
        return true;
    };
    handler.onInactive = [](int n) {
        if (n == 1)
            PostWindowMessage(Msg(eWindowMessage::kFocusGained));
    };
    App()->Run(&handler);
    EXPECT_EQ(handler.steps.size(), 1u);
    EXPECT_EQ(handler.inactive, 1);
    EXPECT_EQ(handler.renders, 1); // the inactive frame renders nothing while not ready
    // Lost, gained, then the three re-notifications.
    EXPECT_EQ(active.calls, (std::vector<intptr_t>{0, 1, 1, 1, 1}));
}

TEST_F(Win32ApplicationTest, HandlerReadyAgainResumesFramesWithAZeroStep) {
    Recorder active;
    App()->AddActivationListener(MakeDelegate(&active, &Recorder::OnBool));
    int readyChecks = 0;
    bool lost = false;
    ScriptedHandler handler;
    handler.isReady = [&] { return !lost || ++readyChecks > 2; };
    handler.onFrame = [&](int frame) {
        if (frame == 2) {
            lost = true;
            PostWindowMessage(Msg(eWindowMessage::kFocusLost));
        }
        return frame < 4;
    };
    handler.onInactive = [](int n) {
        if (n == 1)
            PostWindowMessage(Msg(eWindowMessage::kFocusGained));
    };
    App()->Run(&handler);
    ASSERT_EQ(handler.steps.size(), 4u);
    EXPECT_EQ(handler.steps[2], 0.0f);
    // Lost, gained, and one re-notification before the handler became ready
    // (the inactive frame's own readiness check counts as the first).
    EXPECT_EQ(active.calls, (std::vector<intptr_t>{0, 1, 1}));
}

TEST_F(Win32ApplicationTest, MessageTableActivation) {
    struct Case {
        const char* name;
        bool fullScreen;
        bool startActive;
        eWindowMessage message;
        bool activeAfter;
    };
    const Case cases[] = {
        {"windowed focus lost", false, true, eWindowMessage::kFocusLost, false},
        {"windowed focus gained", false, false, eWindowMessage::kFocusGained, true},
        {"windowed minimised", false, true, eWindowMessage::kMinimized, false},
        {"windowed restored", false, false, eWindowMessage::kRestored, true},
        {"full screen focus lost", true, true, eWindowMessage::kFocusLost, false},
        {"full screen focus gained", true, false, eWindowMessage::kFocusGained, true},
        {"full screen restored leaves it to the focus", true, false, eWindowMessage::kRestored, false},
        {"full screen minimised", true, true, eWindowMessage::kMinimized, false},
        {"a paint changes nothing", false, true, eWindowMessage::kExposed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingletoneBase::DestroyAll();
        cWin32Application* app = App();
        app->SetDisplayMode(0, 0, 1024, 768, c.fullScreen);
        app->SetActive(c.startActive);
        app->HandleMessage(Msg(c.message));
        EXPECT_EQ(app->IsActive(), c.activeAfter);
    }
}

TEST_F(Win32ApplicationTest, MouseMoveIsClampedToTheClientAreaOnlyInFullScreen) {
    struct Case {
        bool fullScreen;
        int x, y;
        int expectX, expectY;
    };
    const Case cases[] = {
        {false, 2000, -5, 2000, -5},
        {true, 2000, -5, 110, 20},
        {true, 5, 900, 10, 788},
        {true, 50, 60, 50, 60},
    };
    for (const Case& c : cases) {
        cWin32Application* app = App();
        app->SetDisplayMode(10, 20, 100, 768, c.fullScreen);
        app->HandleMessage(Msg(eWindowMessage::kMouseMove, c.x, c.y));
        EXPECT_EQ(app->GetMouseX(), c.expectX) << c.fullScreen << " " << c.x;
        EXPECT_EQ(app->GetMouseY(), c.expectY) << c.fullScreen << " " << c.y;
    }
}

TEST_F(Win32ApplicationTest, DoubleClicksReachTheirListenersWithTheButtonNumber) {
    Recorder left, middle, right;
    App()->SetMouseListener(0, MakeDelegate(&left, &Recorder::OnInt));
    App()->SetMouseListener(1, MakeDelegate(&middle, &Recorder::OnInt));
    App()->SetMouseListener(2, MakeDelegate(&right, &Recorder::OnInt));
    App()->SetMouseListener(3, MakeDelegate(&right, &Recorder::OnInt)); // no such button: ignored
    App()->HandleMessage(Msg(eWindowMessage::kRButtonDblClk));
    App()->HandleMessage(Msg(eWindowMessage::kLButtonDblClk));
    App()->HandleMessage(Msg(eWindowMessage::kMButtonDblClk));
    App()->HandleMessage(Msg(eWindowMessage::kLButtonDown, 3, 4)); // not a double click
    EXPECT_EQ(left.calls, (std::vector<intptr_t>{0}));
    EXPECT_EQ(middle.calls, (std::vector<intptr_t>{1}));
    EXPECT_EQ(right.calls, (std::vector<intptr_t>{2}));
}

TEST_F(Win32ApplicationTest, ClockCountsFromConstruction) {
    const double t0 = App()->GetTime();
    const double t1 = App()->GetTime();
    EXPECT_GE(t0, 0.0);
    EXPECT_LT(t0, 60.0);
    EXPECT_GE(t1, t0);
}

TEST_F(Win32ApplicationTest, CreateOpensTheWindowWithItsCaptionAndHoldsTheLockInTheUserFolder) {
    cConfig::Instance()->SetString(cConfig::kShortName, "Pellorin");
    const std::string userFolder = GetUserDataFolder("Pellorin");
    cWindowParams params;
    params.commandLine = "-x";
    ASSERT_TRUE(App()->Create(params, "plr", "Loading..."));
    EXPECT_TRUE(App()->HasWindow());
    EXPECT_NE(GetSdlWindow(), nullptr);
    EXPECT_EQ(App()->GetTitleUtf8(), "Loading...");
    EXPECT_STREQ(App()->GetParams().commandLine, "-x");
    EXPECT_GT(App()->GetScreenWidth(), 0);
    EXPECT_TRUE(test::FileExists(userFolder + "/plrmy_project.lock"));

    App()->SetTitle(u"Pellorin \u00e9t\u00e9");
    EXPECT_EQ(App()->GetTitleUtf8(), "Pellorin \xc3\xa9t\xc3\xa9");

    // The window goes with the application.
    SingletoneBase::DestroyAll();
    EXPECT_EQ(GetSdlWindow(), nullptr);
}

TEST_F(Win32ApplicationTest, SecondCopyOpensNoWindow) {
    // The other copy holds the lock on the file in the user's folder.
    const std::string lockPath = GetAppDataFolder() + "/plrmy_project.lock";
    cInstanceLock otherCopy;
    ASSERT_EQ(otherCopy.Acquire(lockPath), cInstanceLock::kAcquired);

    test::LogCapture log;
    EXPECT_FALSE(App()->Create(cWindowParams(), "plr", "Loading..."));
    EXPECT_FALSE(App()->HasWindow());
    EXPECT_EQ(GetSdlWindow(), nullptr);
    EXPECT_TRUE(log.Contains("Another copy is already running"));

    // Without the single-instance flag the lock is not asked for.
    cWindowParams params;
    params.singleInstance = false;
    EXPECT_TRUE(App()->Create(params, "plr", "Loading..."));
}

TEST_F(Win32ApplicationTest, LockFileThatCannotBeOpenedStopsTheStartAndNamesTheFile) {
    // A link into a folder that is not there: neither opened nor created,
    // whoever runs the game.
    const std::string lockPath = GetAppDataFolder() + "/plrmy_project.lock";
    ASSERT_TRUE(CreateDirectoryTree(GetAppDataFolder()));
    ::unlink(lockPath.c_str());
    ASSERT_EQ(::symlink("no-such-folder/x", lockPath.c_str()), 0);
    static std::vector<std::string> shown;
    shown.clear();
    SetMessageBoxHook(+[](const std::string& text, const std::string& caption, eMessageBoxIcon) {
        shown.push_back(caption + ": " + text);
        return true;
    });
    test::LogCapture log;
    const bool created = App()->Create(cWindowParams(), "plr", "Loading...");
    SetMessageBoxHook(nullptr);
    ::unlink(lockPath.c_str());
    EXPECT_FALSE(created);
    EXPECT_FALSE(App()->HasWindow());
    EXPECT_FALSE(App()->HoldsSingleInstanceLock());
    EXPECT_TRUE(log.Contains("Error: Single-instance lock " + lockPath + " not taken"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Cannot start: "), std::string::npos);
    EXPECT_NE(shown[0].find("\n" + lockPath + "\n"), std::string::npos);
}

TEST_F(Win32ApplicationTest, NoVideoSystemFailsWithItsLogLineAndLetsTheLockGo) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    test::LogCapture log;
    const bool created = App()->Create(cWindowParams(), "plr", "Loading...");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_FALSE(created);
    EXPECT_FALSE(App()->HasWindow());
    EXPECT_TRUE(log.Contains("): Error: Class registering failed. HR: 0"));
    cInstanceLock next;
    EXPECT_EQ(next.Acquire(GetAppDataFolder() + "/plrmy_project.lock"), cInstanceLock::kAcquired);
}

TEST_F(Win32ApplicationTest, ClipboardTextComesAsWideText) {
    ASSERT_TRUE(App()->Create(cWindowParams(), "plr", "Loading..."));
    ASSERT_TRUE(SetClipboardUtf8("caf\xc3\xa9"));
    wstring16 text = u"stale";
    App()->GetClipboardText(text);
    EXPECT_EQ(text, u"caf\u00e9");
}

TEST_F(Win32ApplicationTest, TestCloseRequestTravelsThroughTheWindowAndEndsTheLoop) {
    setenv(cWin32Application::kCloseAfterFramesVariable, "3", 1);
    const bool created = App()->Create(cWindowParams(), "plr", "Loading...");
    unsetenv(cWin32Application::kCloseAfterFramesVariable);
    ASSERT_TRUE(created);
    test::LogCapture log;
    ScriptedHandler handler;
    handler.onFrame = [](int frame) { return frame < 500; };
    EXPECT_EQ(App()->Run(&handler), 0);
    // The request is queued after frame 3; a few more frames may run while
    // the window system delivers it.
    EXPECT_GE(handler.steps.size(), 3u);
    EXPECT_LT(handler.steps.size(), 500u);
    EXPECT_TRUE(log.Contains("Close requested after 3 frames; window title \"Loading...\""));
}

TEST(InstanceLock, OneHolderPerFile) {
    test::TempDir dir;
    const std::string path = dir / "plrmy_project.lock";
    cInstanceLock first, second;
    EXPECT_EQ(first.Acquire(path), cInstanceLock::kAcquired);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_EQ(second.Acquire(path), cInstanceLock::kHeldElsewhere);
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_EQ(second.Acquire(path), cInstanceLock::kAcquired);
}

// Files this user may not write (as left by a run under sudo) and a folder
// at the lock's name still exclude a second holder.
TEST(InstanceLock, FileThatCannotBeWrittenStillGuards) {
    const struct {
        const char* what;
        void (*make)(const std::string& path);
    } cases[] = {
        {"folder", [](const std::string& path) { test::MakeDirs(path); }},
        {"read-only file", [](const std::string& path) {
             test::WriteFile(path, "123\n");
             ::chmod(path.c_str(), 0444);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir / "plrmy_project.lock";
        c.make(path);
        cInstanceLock first, second;
        ASSERT_EQ(first.Acquire(path), cInstanceLock::kAcquired) << first.GetError();
        EXPECT_EQ(second.Acquire(path), cInstanceLock::kHeldElsewhere);
        // Another process's lock taken on a read-only descriptor counts too.
        first.Release();
        const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(second.Acquire(path), cInstanceLock::kHeldElsewhere);
        ::close(other);
        EXPECT_EQ(second.Acquire(path), cInstanceLock::kAcquired);
    }
}

TEST(InstanceLock, UnopenablePathFailsWithAReason) {
    test::TempDir dir;
    cInstanceLock lock;
    EXPECT_EQ(lock.Acquire(dir / "missing/folder/x.lock"), cInstanceLock::kFailed);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_FALSE(lock.GetError().empty());
}
