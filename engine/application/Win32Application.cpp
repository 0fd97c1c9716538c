#include "engine/application/Win32Application.h"

#include <algorithm>
#include <cstdlib>

#include "platform/system/Clock.h"
#include "platform/system/ProcessSignals.h"
#include "platform/window/MessageBox.h"
#include "engine/core/Config.h"
#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "engine/core/Thread.h"

namespace {

// Said on standard error too (as every log line is): the player who started
// the game from a terminal learns why no window appears.
void WarnOfOffscreenFallback() {
    if (!IsOffscreenFallback())
        return;
    const char* display = std::getenv("DISPLAY");
    LOG_WARN("No display could be opened (DISPLAY=%s): SDL draws with its offscreen driver and the game runs "
             "without a visible window (SDL_VIDEODRIVER=offscreen asks for that without this warning)",
             display ? display : "");
}

} // namespace

cWin32Application::cWin32Application() {
    m_startTime = GetMonotonicSeconds();
    m_arrowCursor = CreateArrowWindowCursor();
}

cWin32Application::~cWin32Application() {
    if (m_created)
        DestroyGameWindow();
    DestroyWindowCursor(m_arrowCursor);
    ReleaseSingleInstance();
    m_closeListener.Release();
    for (cDelegatePtr& l : m_doubleClickListeners)
        l.Release();
}

std::string cWin32Application::InstanceFolder() const {
    // The per-user folder of the game (named by the settings' short name):
    // every copy of this game for this user finds the same folder.
    std::string folder;
    if (cConfig* config = cConfig::InstanceIfCreated()) {
        const std::string shortName = config->GetString(cConfig::kShortName);
        if (!shortName.empty()) {
            folder = GetUserDataFolder(shortName);
            CreateDirectoryTree(folder);
        }
    }
    if (folder.empty())
        folder = GetAppDataFolder();
    return folder.empty() ? std::string(".") : folder;
}

std::string cWin32Application::InstanceFilePath(const char* appId, const char* extension) const {
    return InstanceFolder() + "/" + appId + "my_project." + extension;
}

void cWin32Application::ListenForOtherCopies(const char* appId) {
    // Without the channel the game runs as before; only a second copy's
    // request to raise the window goes unheard.
    const std::string path = InstanceFilePath(appId, "sock");
    if (!m_otherCopies.Listen(path))
        LOG_WARN("Other copies cannot reach this one at %s: %s", path.c_str(), m_otherCopies.GetError().c_str());
}

// The channel goes before the lock: once the lock is free, the next copy
// may make its own socket under the same name.
void cWin32Application::ReleaseSingleInstance() {
    m_otherCopies.Close();
    m_instanceLock.Release();
}

void cWin32Application::ServeOtherCopies() {
    if (!m_otherCopies.TakeRaiseRequest())
        return;
    LOG_MSG("Another copy asked for the window; it comes to the front");
    BringGameWindowToFront();
}

bool cWin32Application::TakeSingleInstanceLock(const char* appId) {
    if (m_instanceLock.IsHeld() || m_unguarded)
        return true;
    if (!appId)
        appId = "";
    // The folder itself is locked, not a file in it: every copy, whoever
    // runs it, locks the same folder, and no file there (a link, a file of
    // another user) can let a second copy in.
    const std::string folder = InstanceFolder();
    switch (m_instanceLock.Acquire(folder)) {
    case cInstanceLock::kAcquired:
        ListenForOtherCopies(appId);
        return true;
    case cInstanceLock::kHeldElsewhere:
        if (cInstanceChannel::SendRaiseRequest(InstanceFilePath(appId, "sock")))
            LOG_MSG("Another copy is already running (%s); this one ends, asking it to come to the front",
                    folder.c_str());
        else
            LOG_MSG("Another copy is already running (%s); this one ends", folder.c_str());
        return false;
    case cInstanceLock::kFailed:
        break;
    }
    // A folder this user can neither read nor write: no copy of this user
    // can harm another's files there (the player was told that nothing can
    // be saved).
    std::string why;
    if (!CanWriteInFolder(folder, why)) {
        LOG_WARN("Single-instance lock on %s not taken: %s; nothing can be written there, so the game runs",
                 folder.c_str(), m_instanceLock.GetError().c_str());
        m_unguarded = true;
        return true;
    }
    // Unguarded, a second copy would write the same profiles and settings
    // as the first, each over the other's: better not to start at all.
    // Short lines: the system's box does not wrap them.
    const std::string text = "The game cannot start.\n\nIt cannot tell whether another copy is already running,\n"
                             "because this folder cannot be read (" + m_instanceLock.GetError() + "):\n\n" +
                             folder + "\n\nThe game needs to read and write that folder.";
    LOG_ERR("Single-instance lock on %s not taken: %s; the game ends", folder.c_str(),
            m_instanceLock.GetError().c_str());
    ShowMessageBox(text, "Cannot start", eMessageBoxIcon::kError);
    return false;
}

bool cWin32Application::Create(const cWindowParams& params, const char* appId, const char* captionUtf8) {
    if (!appId)
        appId = "";
    m_params = params;
    if (params.singleInstance && !TakeSingleInstanceLock(appId))
        return false;

    std::string error;
    if (!InitWindowSystem(appId, error)) {
        LOG_ERR("Class registering failed. HR: %x", 0u);
        LOG_MSG("Video system: %s", error.c_str());
        ReleaseSingleInstance();
        return false;
    }
    WarnOfOffscreenFallback();
    if (!CreateGameWindow(captionUtf8 ? captionUtf8 : "", params.showCommand != kShowHide, error)) {
        LOG_ERR("Creation window failed. HR: %x", 0u);
        LOG_MSG("Video system: %s", error.c_str());
        DestroyGameWindow();
        ReleaseSingleInstance();
        return false;
    }
    m_created = true;
    GetDesktopSize(m_screenWidth, m_screenHeight);

    m_closeAfterFrames = 0;
    if (const char* v = std::getenv(kCloseAfterFramesVariable))
        m_closeAfterFrames = std::max(0L, std::strtol(v, nullptr, 10));
    m_frameStep = 0.0;
    if (const char* v = std::getenv(kFrameStepVariable)) {
        const long ms = std::strtol(v, nullptr, 10);
        if (ms >= 1 && ms <= 100)
            m_frameStep = static_cast<double>(ms) / 1000.0;
        else
            LOG_WARN("%s=%s is not 1 to 100: the real clock drives the game", kFrameStepVariable, v);
    }
    return true;
}

double cWin32Application::GetTime() {
    YieldTimeSlice();
    return GetMonotonicSeconds() - m_startTime;
}

bool cWin32Application::SetDisplayMode(int x, int y, int width, int height, bool fullScreen) {
    SetGameWindowMode(x, y, width, height, fullScreen);
    m_fullScreen = fullScreen;
    m_clientLeft = x;
    m_clientTop = y;
    m_clientRight = x + width;
    m_clientBottom = y + height;
    return true;
}

void cWin32Application::SetTitle(const wstring16& title) { SetGameWindowTitle(ToUtf8(title)); }

void cWin32Application::SetTitleUtf8(const std::string& title) { SetGameWindowTitle(title); }

std::string cWin32Application::GetTitleUtf8() const { return GetGameWindowTitle(); }

void cWin32Application::SetCursor(WindowCursorHandle cursor) {
    m_cursor = cursor;
    SetWindowCursor(cursor);
}

void cWin32Application::SetCloseHandler(const cDelegatePtr& listener) { m_closeListener = listener; }

void cWin32Application::SetMouseListener(int button, const cDelegatePtr& listener) {
    if (button >= 0 && button < 3)
        m_doubleClickListeners[button] = listener;
}

void cWin32Application::GetClipboardText(wstring16& out) const {
    out.clear();
    Utf8ToWide(GetClipboardUtf8(), out);
}

bool cWin32Application::IsForeground() const { return IsActive() && GameWindowHasFocus(); }

void cWin32Application::OnActivate() { LOG_MSG("App %sactivated", IsActive() ? "" : "de"); }

void cWin32Application::HandleMessage(const sWindowMessage& message) {
    switch (message.type) {
    case eWindowMessage::kCloseRequest:
        if (m_closeListener) {
            // The listener may replace itself (a loading screen that goes on
            // the close): the call keeps its own reference.
            const cDelegatePtr listener = m_closeListener;
            InvokeDelegate(listener, IsQuitting() ? 1 : 0);
        } else {
            // The window goes away and the loop ends; the window object itself
            // stays until the application is destroyed, after the device.
            ShowGameWindow(false);
            PostQuit(0);
        }
        break;
    case eWindowMessage::kFocusGained:
    case eWindowMessage::kFocusLost: {
        const bool gained = message.type == eWindowMessage::kFocusGained;
        if (m_fullScreen)
            SetActive(gained);
        else
            SetActive(gained && !IsGameWindowMinimized());
        break;
    }
    case eWindowMessage::kMinimized:
        SetActive(false);
        break;
    case eWindowMessage::kRestored:
        if (!m_fullScreen)
            SetActive(true);
        break;
    case eWindowMessage::kMaximized:
        // The window never stays maximised.
        RestoreGameWindow();
        break;
    case eWindowMessage::kMouseMove: {
        int x = message.x;
        int y = message.y;
        if (m_fullScreen) {
            x = std::clamp(x, m_clientLeft, std::max(m_clientLeft, m_clientRight));
            y = std::clamp(y, m_clientTop, std::max(m_clientTop, m_clientBottom));
        }
        m_mouseX.store(x);
        m_mouseY.store(y);
        m_pointerSeen.store(true);
        break;
    }
    case eWindowMessage::kLButtonDblClk:
        InvokeDelegate(m_doubleClickListeners[0], 0);
        break;
    case eWindowMessage::kMButtonDblClk:
        InvokeDelegate(m_doubleClickListeners[1], 1);
        break;
    case eWindowMessage::kRButtonDblClk:
        InvokeDelegate(m_doubleClickListeners[2], 2);
        break;
    default:
        break;
    }
}

void cWin32Application::AfterFrame() {
    ServeOtherCopies();
    ++m_frames;
    if (m_closeAfterFrames > 0 && m_frames == m_closeAfterFrames) {
        LOG_MSG("Close requested after %ld frames; window title \"%s\"", m_frames, GetTitleUtf8().c_str());
        PushWindowCloseRequest();
    }
}

int cWin32Application::MessageLoop() {
    sWindowMessage message;
    bool comingBack = false;
    int retries = 0;
    int result = 0;
    while (!IsQuitting()) {
        if (const int signal = TakeQuitSignal()) {
            char buffer[24];
            LOG_MSG("Quitting: %s received", QuitSignalName(signal, buffer));
            break;
        }
        if (PollWindowMessage(message)) {
            if (message.type == eWindowMessage::kQuit) {
                result = message.code;
                break;
            }
            HandleMessage(message);
        } else if (!IsActive()) {
            TickInactive();
            ServeOtherCopies();
            WaitForWindowMessage(kInactiveWaitMs);
            comingBack = true;
            retries = 0;
        } else if (!comingBack || IsHandlerReady()) {
            // The fixed-step clock never reads 0, which would mean the real one.
            Tick(m_frameStep > 0.0 ? (m_stepClock += m_frameStep) : 0.0);
            comingBack = false;
            AfterFrame();
        } else {
            // Active again but the handler cannot draw yet: the listeners
            // (the graphics device among them) get three more chances.
            if (++retries > 3)
                break;
            NotifyActive(true);
        }
    }
    Quit();
    StopAllThreads();
    ShowGameWindow(false);
    return result;
}
