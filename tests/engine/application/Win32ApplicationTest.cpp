/*
 * Drives the application singleton, its main loop and window, and the per-folder lock that keeps a
 * second copy out. Loop tests hand Run a ScriptedHandler whose callbacks post window messages or a
 * quit from inside a frame, then count the frames and listener calls that followed. Table tests
 * skip the loop and give messages straight to HandleMessage. Tests of Create look at the window,
 * the log and the lock from outside, the last by trying to take the same lock with another
 * cInstanceLock. The InstanceLock tests use temporary folders and no application.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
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
    // By default the handler is ready and never ends the loop itself, so a test whose onFrame
    // keeps returning true must end it another way: a quit, a close or a lost readiness.
    std::function<bool()> isReady = [] { return true; };
    std::function<bool(int)> onFrame = [](int) { return true; };
    std::function<void(int)> onInactive = [](int) {};
    std::vector<float> steps;
    int inactive = 0;
    int renders = 0;

    bool IsReady() override { return isReady(); }
    bool Update(float step) override {
        // Recorded before the script runs, so the size is the number of the current frame counted
        // from 1, and steps[n - 1] belongs to frame n.
        steps.push_back(step);
        return onFrame(static_cast<int>(steps.size()));
    }
    void UpdateInactive() override { onInactive(++inactive); }
    void Render() override { ++renders; }
};

struct Recorder {
    // Booleans are kept as 1 and 0 next to plain integers, so one expected list can state both the
    // order and the arguments of the calls.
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
    // Asks for the singleton at each use: some tests destroy the singletons midway, after which a
    // pointer kept from before would dangle.
    cWin32Application* App() { return cWin32Application::Instance(); }
};

} // namespace

TEST_F(Win32ApplicationTest, LoopRunsFramesUntilTheHandlerAnswersFalse) {
    ScriptedHandler handler;
    handler.onFrame = [](int frame) { return frame < 3; };
    EXPECT_EQ(App()->Run(&handler), 0);
    EXPECT_EQ(handler.steps.size(), 3u);
    // The frame whose Update answers false is still rendered: three updates, three renders. The
    // first step is 0 because there is no earlier frame to measure from.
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
    // The request posted inside frame 2 is taken before a third Update, so the count stays at 2.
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
    // With a listener set, the request becomes one call with false (recorded as 0), and the loop
    // goes on until frame 5 ends it.
    EXPECT_EQ(closes.calls, (std::vector<intptr_t>{0}));
}

TEST_F(Win32ApplicationTest, PostedQuitEndsTheLoopWithItsCode) {
    ScriptedHandler handler;
    handler.onFrame = [](int frame) {
        // The quit is posted while the frame itself answers true, so the code 4 that Run returns
        // can come from the message alone.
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
    // Order of events: frame 1 makes the handler unready and posts the loss of focus, and the
    // first inactive frame posts its return. From then on the application is active with an
    // unready handler, and the listener is told again until the loop gives up.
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
    // Until lost is set, the || stops at its left side and nothing is counted. After that, checks
    // 1 and 2 answer false and check 3 answers true.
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
    // Index 2 is frame 3, the first after the break; its step is 0, so the time spent inactive
    // does not reach the handler as one long step.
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
        // Gives each row a new application, so neither the display mode nor the active flag of the
        // row before carries over.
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
    // The client area starts at (10, 20) and is 100 by 768, so the limits are 10 to 110 and 20 to
    // 788, far edge included: (2000, -5) becomes (110, 20) and (5, 900) becomes (10, 788). In a
    // window, even a negative position passes unchanged.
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
    // Tells a clock started at construction from one that counts from boot or from a fixed date,
    // which would normally read far more. Two readings may be equal, hence the GE below.
    EXPECT_LT(t0, 60.0);
    EXPECT_GE(t1, t0);
}

TEST_F(Win32ApplicationTest, CreateOpensTheWindowWithItsCaptionAndHoldsTheLockInTheUserFolder) {
    // Set before Create, which locks the folder that belongs to this short name.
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
    // An flock lock belongs to the open file description and not to the process, so a second
    // holder inside the same process is turned away just as another copy would be.
    cInstanceLock otherCopy;
    EXPECT_EQ(otherCopy.Acquire(userFolder), cInstanceLock::kHeldElsewhere);
    EXPECT_FALSE(test::FileExists(userFolder + "/plrmy_project.lock"));

    App()->SetTitle(u"Pellorin \u00e9t\u00e9");
    // The title goes in as UTF-16 and is read back as UTF-8: U+00E9 becomes the bytes C3 A9.
    EXPECT_EQ(App()->GetTitleUtf8(), "Pellorin \xc3\xa9t\xc3\xa9");

    // The window goes with the application.
    SingletoneBase::DestroyAll();
    EXPECT_EQ(GetSdlWindow(), nullptr);
}

TEST_F(Win32ApplicationTest, SecondCopyOpensNoWindow) {
    // The other copy holds the lock on the user's folder.
    cInstanceLock otherCopy;
    ASSERT_EQ(otherCopy.Acquire(GetAppDataFolder()), cInstanceLock::kAcquired);

    test::LogCapture log;
    EXPECT_FALSE(App()->Create(cWindowParams(), "plr", "Loading..."));
    EXPECT_FALSE(App()->HasWindow());
    EXPECT_EQ(GetSdlWindow(), nullptr);
    EXPECT_TRUE(log.Contains("Another copy is already running"));

    // Without the single-instance flag the lock is not asked for.
    cWindowParams params;
    // otherCopy still holds the lock here, so success shows that the flag skips it, and also that
    // a refused Create does not spoil a later one on the same object.
    params.singleInstance = false;
    EXPECT_TRUE(App()->Create(params, "plr", "Loading..."));
}

// A folder this user may write but not read cannot be locked: the game does
// not run unguarded there. The player is told which folder, and is asked to
// remove nothing.
TEST_F(Win32ApplicationTest, AFolderThatCannotBeReadStopsTheStartAndNamesIt) {
    const std::string folder = GetAppDataFolder();
    ASSERT_TRUE(CreateDirectoryTree(folder));
    struct stat before;
    ASSERT_EQ(::stat(folder.c_str(), &before), 0);
    // Root reads every folder: it looks at this one as another user.
    const bool asOther = ::geteuid() == 0;
    const uid_t user = asOther ? 65534 : ::geteuid();
    ASSERT_EQ(::chown(folder.c_str(), user, static_cast<gid_t>(-1)), 0);
    // Mode 0300 leaves the owner write and search but no read: files could still be created in the
    // folder, yet opening it for reading is denied.
    ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);
    // Static because the hook is a lambda without captures, turned into a plain function pointer
    // by the +, and so cannot reach an ordinary local; cleared because a static outlives a
    // repeated run.
    static std::vector<std::string> shown;
    shown.clear();
    SetMessageBoxHook(+[](const std::string& text, const std::string& caption, eMessageBoxIcon) {
        shown.push_back(caption + ": " + text);
        return true;
    });
    test::LogCapture log;
    // setfsuid changes the identity used for file access and leaves the effective user alone, so
    // the process can return to root. It comes after the chown and chmod, and is undone before the
    // folder is given back, because changing the owner needs root's rights.
    if (asOther)
        ::setfsuid(user);
    // Kept in a variable and checked after the clean-up: an assertion that left the test here
    // would leave the folder unreadable and the hook set.
    const bool created = App()->Create(cWindowParams(), "plr", "Loading...");
    if (asOther)
        ::setfsuid(0);
    SetMessageBoxHook(nullptr);
    ::chmod(folder.c_str(), before.st_mode & 07777);
    ::chown(folder.c_str(), before.st_uid, static_cast<gid_t>(-1));
    EXPECT_FALSE(created);
    EXPECT_FALSE(App()->HasWindow());
    EXPECT_FALSE(App()->HoldsSingleInstanceLock());
    EXPECT_TRUE(log.Contains("Error: Single-instance lock on " + folder + " not taken: Permission denied"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Cannot start: "), std::string::npos);
    EXPECT_NE(shown[0].find("\n" + folder + "\n"), std::string::npos);
    // Left without its first letter to match both Remove and remove.
    EXPECT_EQ(shown[0].find("emove"), std::string::npos) << shown[0];
}

TEST_F(Win32ApplicationTest, NoVideoSystemFailsWithItsLogLineAndLetsTheLockGo) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    test::LogCapture log;
    const bool created = App()->Create(cWindowParams(), "plr", "Loading...");
    // Put back before the checks, so that the unusable driver name does not outlast this one
    // Create.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_FALSE(created);
    EXPECT_FALSE(App()->HasWindow());
    EXPECT_TRUE(log.Contains("): Error: Class registering failed. HR: 0"));
    // The application object is still alive, so the lock must have been let go by the failing
    // Create and not by a destructor.
    cInstanceLock next;
    EXPECT_EQ(next.Acquire(GetAppDataFolder()), cInstanceLock::kAcquired);
}

TEST_F(Win32ApplicationTest, ClipboardTextComesAsWideText) {
    // SDL's clipboard is part of its video system, so the window is opened first.
    ASSERT_TRUE(App()->Create(cWindowParams(), "plr", "Loading..."));
    ASSERT_TRUE(SetClipboardUtf8("caf\xc3\xa9"));
    // Starts non-empty to show that the text is replaced and not appended to.
    wstring16 text = u"stale";
    App()->GetClipboardText(text);
    EXPECT_EQ(text, u"caf\u00e9");
}

TEST_F(Win32ApplicationTest, TestCloseRequestTravelsThroughTheWindowAndEndsTheLoop) {
    setenv(cWin32Application::kCloseAfterFramesVariable, "3", 1);
    const bool created = App()->Create(cWindowParams(), "plr", "Loading...");
    // The variable is needed during Create alone; it is removed before the assertion, which could
    // leave the test early.
    unsetenv(cWin32Application::kCloseAfterFramesVariable);
    ASSERT_TRUE(created);
    test::LogCapture log;
    ScriptedHandler handler;
    // A cap: reaching 500 would mean that the close request did not end the loop.
    handler.onFrame = [](int frame) { return frame < 500; };
    EXPECT_EQ(App()->Run(&handler), 0);
    // The request is queued after frame 3; a few more frames may run while
    // the window system delivers it.
    EXPECT_GE(handler.steps.size(), 3u);
    EXPECT_LT(handler.steps.size(), 500u);
    EXPECT_TRUE(log.Contains("Close requested after 3 frames; window title \"Loading...\""));
}

// One holder per folder; another process's lock, taken on a read-only
// descriptor as every copy takes it, counts too.
TEST(InstanceLock, OneHolderPerFolder) {
    test::TempDir dir;
    cInstanceLock first, second;
    EXPECT_EQ(first.Acquire(dir.Path()), cInstanceLock::kAcquired);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_EQ(second.Acquire(dir.Path()), cInstanceLock::kHeldElsewhere);
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_EQ(second.Acquire(dir.Path()), cInstanceLock::kAcquired);
    second.Release();

    // Stands for another copy: a lock taken with plain system calls, sharing nothing with
    // cInstanceLock but the folder.
    const int other = ::open(dir.Path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(second.Acquire(dir.Path()), cInstanceLock::kHeldElsewhere);
    ::close(other);
    // Closing the sole descriptor drops its flock, and an object that was refused before can try
    // again.
    EXPECT_EQ(second.Acquire(dir.Path()), cInstanceLock::kAcquired);
}

// Whatever stands in the folder (a link at the name earlier versions used
// for a lock file, pointing out of the folder or nowhere) is neither made,
// followed nor written.
TEST(InstanceLock, TakingTheLockMakesAndWritesNoFile) {
    test::TempDir outside;
    test::WriteFile(outside / "notes.txt", "the player's own notes\n");
    test::TempDir dir;
    ASSERT_EQ(::symlink((outside / "notes.txt").c_str(), (dir / "plrmy_project.lock").c_str()), 0);
    // Opening this link with creation allowed would make nothing.txt in the other folder; the
    // listing of outside at the end would show it.
    ASSERT_EQ(::symlink((outside / "nothing.txt").c_str(), (dir / "plrmy_project.old").c_str()), 0);
    const std::vector<std::string> before = test::ListDir(dir.Path());
    cInstanceLock lock;
    ASSERT_EQ(lock.Acquire(dir.Path()), cInstanceLock::kAcquired);
    EXPECT_EQ(test::ListDir(dir.Path()), before);
    EXPECT_EQ(test::ReadFile(outside / "notes.txt"), "the player's own notes\n");
    EXPECT_EQ(test::ListDir(outside.Path()), std::vector<std::string>{"notes.txt"});
}

// Anything but a folder fails, with the system's reason, without waiting on
// a pipe.
TEST(InstanceLock, AnythingButAFolderFailsWithAReason) {
    test::TempDir dir;
    test::WriteFile(dir / "file", "x");
    // Opening a pipe for reading normally blocks until a writer comes, which here would hang the
    // test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("file", (dir / "link").c_str()), 0);
    for (const char* name : {"missing/folder", "file", "pipe", "link"}) {
        SCOPED_TRACE(name);
        cInstanceLock lock;
        EXPECT_EQ(lock.Acquire(dir / name), cInstanceLock::kFailed);
        EXPECT_FALSE(lock.IsHeld());
        EXPECT_FALSE(lock.GetError().empty());
    }
}
