#pragma once
#include <atomic>
#include <string>

#include "engine/application/Application.h"
#include "engine/core/Delegate.h"
#include "platform/window/SystemWindow.h"
#include "platform/system/InstanceChannel.h"
#include "platform/system/InstanceLock.h"
#include "engine/core/Singleton.h"
#include "engine/core/StringUtils.h"
#include "engine/application/WindowParams.h"

// The application over the platform window: one game window, one running
// copy per user (a second copy asks it, through a socket beside the lock, to
// bring its window to the front), the message pump that turns window
// messages into active state, cursor position and mouse callbacks, and the
// frame clock.
class cWin32Application : public cApplication, public Singletone<cWin32Application> {
public:
    // Frames a test run may ask for (PELLORIN_TEST_CLOSE_AFTER_FRAMES) before
    // the window gets a close request, as if the user had clicked its close button.
    static constexpr const char* kCloseAfterFramesVariable = "PELLORIN_TEST_CLOSE_AFTER_FRAMES";
    // A test run that plays input at given frames may fix the game time of a
    // frame (PELLORIN_TEST_FRAME_STEP_MS, 1 to 100 ms), so a frame number
    // means the same moment of play however fast the machine draws.
    static constexpr const char* kFrameStepVariable = "PELLORIN_TEST_FRAME_STEP_MS";
    // How long an inactive window waits for a message before it looks again.
    static constexpr int kInactiveWaitMs = 100;

    // Takes the single-instance lock and opens the window. False when
    // another copy runs (nothing is opened then) or the window cannot be made.
    bool Create(const cWindowParams& params, const char* appId, const char* captionUtf8);
    // Takes the single-instance lock, a lock on the per-user folder, alone
    // (Create takes it when it is not held yet). False when another copy
    // holds it (that copy is then asked to bring its window to the front)
    // and when the folder cannot be read but can be written (the player is
    // told which folder); the game then ends.
    // The game takes the lock before its log opens, so a second copy never
    // rotates the running copy's log.
    bool TakeSingleInstanceLock(const char* appId);
    bool HoldsSingleInstanceLock() const { return m_instanceLock.IsHeld(); }
    // Raises the window when another copy asked for it since the last call.
    // The message loop calls it every frame; it never waits.
    void ServeOtherCopies();

    // Seconds since the application object was made.
    double GetTime() override;

    bool SetDisplayMode(int x, int y, int width, int height, bool fullScreen);
    void SetTitle(const wstring16& title);
    void SetTitleUtf8(const std::string& title);
    std::string GetTitleUtf8() const;
    // Shows the cursor over the client area at once; null hides the pointer.
    void SetCursor(WindowCursorHandle cursor);
    WindowCursorHandle GetCursor() const { return m_cursor; }
    // The system arrow, shared by everyone who wants the plain pointer.
    WindowCursorHandle GetArrowCursor() const { return m_arrowCursor; }

    // The close listener is called with the quit state when the user asks to
    // close the window; while one is set the window stays open.
    void SetCloseHandler(const cDelegatePtr& listener);
    // Double-click listeners by button: 0 left, 1 middle, 2 right.
    void SetMouseListener(int button, const cDelegatePtr& listener);

    void GetClipboardText(wstring16& out) const;
    bool IsForeground() const;

    // One translated window message (the window procedure's table).
    void HandleMessage(const sWindowMessage& message);

    // The cursor position from the last mouse move, in client coordinates.
    int GetMouseX() const { return m_mouseX.load(); }
    int GetMouseY() const { return m_mouseY.load(); }
    // A mouse move reached the window since the application was made.
    bool HasSeenPointer() const { return m_pointerSeen.load(); }
    bool IsFullScreen() const { return m_fullScreen; }
    int GetScreenWidth() const { return m_screenWidth; }
    int GetScreenHeight() const { return m_screenHeight; }
    const cWindowParams& GetParams() const { return m_params; }
    bool HasWindow() const { return m_created; }

protected:
    int MessageLoop() override;
    void OnActivate() override;

private:
    friend class Singletone<cWin32Application>;
    cWin32Application();
    ~cWin32Application() override;

    // The folder the lock is on; the other copies' channel is a file in it.
    std::string InstanceFolder() const;
    std::string InstanceFilePath(const char* appId, const char* extension) const;
    void ListenForOtherCopies(const char* appId);
    void ReleaseSingleInstance();
    void AfterFrame();

    cWindowParams m_params;
    bool m_created = false;
    cInstanceLock m_instanceLock;
    cInstanceChannel m_otherCopies;
    // Runs without the lock: its folder can take no file at all.
    bool m_unguarded = false;
    WindowCursorHandle m_cursor = nullptr;
    WindowCursorHandle m_arrowCursor = nullptr;
    int m_clientLeft = 0, m_clientTop = 0, m_clientRight = 0, m_clientBottom = 0;
    int m_screenWidth = 0, m_screenHeight = 0;
    bool m_fullScreen = false;
    std::atomic<int> m_mouseX{0};
    std::atomic<int> m_mouseY{0};
    std::atomic<bool> m_pointerSeen{false};
    double m_startTime = 0.0;
    cDelegatePtr m_closeListener;
    cDelegatePtr m_doubleClickListeners[3];
    long m_closeAfterFrames = 0;
    // Seconds a frame advances the game clock in a fixed-step test run (0:
    // the real clock), and that clock.
    double m_frameStep = 0.0;
    double m_stepClock = 1.0;
    long m_frames = 0;
};
