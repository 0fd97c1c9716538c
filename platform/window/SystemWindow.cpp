/*
 * Owns the one SDL window and the video system beneath it, and turns what happens to them into
 * sWindowMessage values. InitWindowSystem has to succeed before CreateGameWindow, and
 * DestroyGameWindow undoes both in reverse order. Messages reach PollWindowMessage from two
 * queues: the posted one, held here behind a mutex and emptied first, and SDL's own, whose events
 * go through DispatchSdlEvent and then TranslateSdlEvent. The input Push functions fill SDL's
 * queue, so scripted input takes the same path as real input.
 */
#include "platform/window/SystemWindow.h"

#include <cstring>

#include "platform/window/ScancodeTable.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <deque>
#include <string>
#include <vector>
#include <mutex>

#include "platform/window/EventListeners.h"

namespace {

SDL_Window* g_window = nullptr;
// True while this code holds its one start of SDL_INIT_VIDEO. SDL counts starts and stops, so each
// successful SDL_InitSubSystem must meet exactly one SDL_QuitSubSystem.
bool g_videoStarted = false;

// Guards g_posted alone; g_window and g_videoStarted are read and written without it.
std::mutex g_postedMutex;
std::deque<sWindowMessage> g_posted;

bool TakePosted(sWindowMessage& out) {
    std::lock_guard<std::mutex> lock(g_postedMutex);
    if (g_posted.empty())
        return false;
    out = g_posted.front();
    g_posted.pop_front();
    return true;
}

// Asked of SDL itself rather than g_videoStarted: starting video also starts events, but another
// subsystem, such as the joystick one, can have started them without a window system.
bool EventsRunning() { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }

sWindowMessage Message(eWindowMessage type, int x = 0, int y = 0) {
    sWindowMessage m;
    m.type = type;
    m.x = x;
    m.y = y;
    return m;
}

// Listeners get the raw event before it is reduced to a message, since keys, text and wheel turns
// translate to kNone and would otherwise be lost.
sWindowMessage TakeSdlEvent(const SDL_Event& event) {
    DispatchSdlEvent(event);
    return TranslateSdlEvent(event);
}

} // namespace

sWindowMessage TranslateSdlEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        return Message(eWindowMessage::kQuit);
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            return Message(eWindowMessage::kCloseRequest);
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            return Message(eWindowMessage::kFocusGained);
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return Message(eWindowMessage::kFocusLost);
        case SDL_WINDOWEVENT_MINIMIZED:
            return Message(eWindowMessage::kMinimized);
        case SDL_WINDOWEVENT_RESTORED:
            return Message(eWindowMessage::kRestored);
        case SDL_WINDOWEVENT_MAXIMIZED:
            return Message(eWindowMessage::kMaximized);
        case SDL_WINDOWEVENT_EXPOSED:
            return Message(eWindowMessage::kExposed);
        default:
            return Message(eWindowMessage::kNone);
        }
    case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches and marks them with SDL_TOUCH_MOUSEID; these
        // are ignored here, as in the button cases below.
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            break;
        return Message(eWindowMessage::kMouseMove, event.motion.x, event.motion.y);
    case SDL_MOUSEBUTTONDOWN: {
        const SDL_MouseButtonEvent& b = event.button;
        if (b.which == SDL_TOUCH_MOUSEID)
            break;
        // SDL counts clicks in a quick series: 1 is a down, 2 a double click, 3 a down, 4 a double
        // click again. The lower bound keeps a count of 0, which is even too, from passing as a
        // double click.
        const bool doubleClick = b.clicks >= 2 && b.clicks % 2 == 0;
        if (b.button == SDL_BUTTON_LEFT)
            return doubleClick ? Message(eWindowMessage::kLButtonDblClk)
                               : Message(eWindowMessage::kLButtonDown, b.x, b.y);
        if (doubleClick && b.button == SDL_BUTTON_MIDDLE)
            return Message(eWindowMessage::kMButtonDblClk);
        if (doubleClick && b.button == SDL_BUTTON_RIGHT)
            return Message(eWindowMessage::kRButtonDblClk);
        break;
    }
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
            return Message(eWindowMessage::kLButtonUp, event.button.x, event.button.y);
        break;
    default:
        break;
    }
    return Message(eWindowMessage::kNone);
}

bool IsOffscreenFallback() {
    const char* driver = g_videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver || SDL_strcasecmp(driver, "offscreen") != 0)
        return false;
    // SDL_VIDEODRIVER may list several drivers, separated by commas.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // With x11,offscreen the first pass compares x11 and moves start to 4; the second compares
    // offscreen and returns false, because the driver was asked for. An unset variable gives one
    // empty entry, which matches nothing, so the answer is true.
    std::string list = asked ? asked : "";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), "offscreen") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool InitWindowSystem(const char* appId, std::string& error) {
    if (g_videoStarted)
        return true;
    // The application id names the window's class for the window manager.
    SDL_SetHint(SDL_HINT_APP_NAME, appId ? appId : "");
    // Closing the window is the application's decision (its close listener
    // may ask the player first), never SDL's.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    g_videoStarted = true;
    return true;
}

void RequestGlWindowFramebuffer() {
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

bool CreateGameWindow(const char* captionUtf8, bool show, std::string& error) {
    if (!g_videoStarted) {
        error = "the video system is not started";
        return false;
    }
    if (g_window)
        return true;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    // SDL applies these attributes to windows made afterwards, so the request has to come before
    // SDL_CreateWindow.
    RequestGlWindowFramebuffer();
    g_window = SDL_CreateWindow(captionUtf8 ? captionUtf8 : "", SDL_WINDOWPOS_UNDEFINED,
                                SDL_WINDOWPOS_UNDEFINED, 1024, 768, flags);
    if (!g_window) {
        error = SDL_GetError();
        return false;
    }
    SDL_DisableScreenSaver();
    // A cursor chosen before the window existed shows over it now.
    ApplyWindowCursor();
    if (show)
        SDL_ShowWindow(g_window);
    return true;
}

void DestroyGameWindow() {
    if (g_window) {
        KeepLoadedLibraries();
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
    }
    if (g_videoStarted) {
        // The SDL cursors must be freed while video still runs, so they go before the subsystem
        // stops. The handles stay and can be realised again for the next window.
        ReleaseSdlCursors();
        KeepLoadedLibraries();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_videoStarted = false;
    }
    std::lock_guard<std::mutex> lock(g_postedMutex);
    g_posted.clear();
}

void KeepLoadedLibraries() {
    std::vector<std::string> names;
    // Collects the names first and opens them after the walk, so the loader is not re-entered from
    // inside the callback.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    // RTLD_NOLOAD loads nothing new: it only finds what is already mapped, and RTLD_NODELETE then
    // marks that library to stay. A name that cannot be found gives null and is passed over.
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

bool HasGameWindow() { return g_window != nullptr; }

SDL_Window* GetSdlWindow() { return g_window; }

void SetGameWindowTitle(const std::string& utf8) {
    if (g_window)
        SDL_SetWindowTitle(g_window, utf8.c_str());
}

std::string GetGameWindowTitle() { return g_window ? SDL_GetWindowTitle(g_window) : std::string(); }

void ShowGameWindow(bool show) {
    if (!g_window)
        return;
    if (show)
        SDL_ShowWindow(g_window);
    else
        SDL_HideWindow(g_window);
}

void RestoreGameWindow() {
    if (g_window)
        SDL_RestoreWindow(g_window);
}

void BringGameWindowToFront() {
    if (!g_window)
        return;
    // SDL_RestoreWindow also shrinks a maximised window, so it is called for a minimised one only.
    if (SDL_GetWindowFlags(g_window) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(g_window);
    SDL_ShowWindow(g_window);
    SDL_RaiseWindow(g_window);
}

void SetGameWindowMode(int x, int y, int width, int height, bool fullScreen) {
    if (!g_window)
        return;
    if (fullScreen) {
        SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Full screen is left first, so the size and position that follow act on an ordinary
        // window.
        SDL_SetWindowFullscreen(g_window, 0);
        SDL_SetWindowSize(g_window, width, height);
        // SDL places the frame at the position less the frame it last heard of:
        // a window just given its frame has not told it yet, and its frame would
        // land where its picture should, pushing the picture down off the screen.
        SDL_PumpEvents();
        SDL_SetWindowPosition(g_window, x, y);
    }
    SDL_ShowWindow(g_window);
}

bool IsGameWindowMinimized() {
    return g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool GameWindowHasFocus() {
    return g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void GetDesktopSize(int& width, int& height) {
    width = height = 0;
    if (!g_videoStarted)
        return;
    int display = g_window ? SDL_GetWindowDisplayIndex(g_window) : 0;
    SDL_DisplayMode mode;
    // A failed display lookup is negative and falls back to display 0. When the mode cannot be
    // read either, the size stays 0 x 0, which callers must expect.
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
}

std::string GetClipboardUtf8() {
    if (!g_videoStarted || !SDL_HasClipboardText())
        return std::string();
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

bool SetClipboardUtf8(const std::string& text) {
    return g_videoStarted && SDL_SetClipboardText(text.c_str()) == 0;
}

void PostWindowMessage(const sWindowMessage& message) {
    std::lock_guard<std::mutex> lock(g_postedMutex);
    g_posted.push_back(message);
}

void PostQuit(int code) {
    sWindowMessage m = Message(eWindowMessage::kQuit);
    m.code = code;
    PostWindowMessage(m);
}

void PushWindowCloseRequest() {
    // Through SDL's queue the request is seen by listeners and waits behind earlier events.
    // Without a window or events it is posted instead, and yields the same kCloseRequest without
    // passing the listeners.
    if (!g_window || !EventsRunning()) {
        PostWindowMessage(Message(eWindowMessage::kCloseRequest));
        return;
    }
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(g_window);
    event.window.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

namespace {
// The window the pointer is over, or 0 without a window.
Uint32 PointerWindowId() { return g_window ? SDL_GetWindowID(g_window) : 0; }
} // namespace

bool PushMouseMotion(int x, int y) {
    if (!EventsRunning())
        return false;
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = PointerWindowId();
    event.motion.timestamp = SDL_GetTicks();
    event.motion.x = x;
    event.motion.y = y;
    // SDL_PushEvent answers 1 when queued, 0 when an event filter dropped it and a negative number
    // on failure; only 1 counts as success.
    return SDL_PushEvent(&event) == 1;
}

bool PushMouseButton(int button, bool down, int x, int y) {
    // Indexed by this program's button number, not SDL's: 1 picks right and 2 picks middle, where
    // SDL numbers middle 2 and right 3.
    static const Uint8 kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (!EventsRunning() || button < 0 || button > 2)
        return false;
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = PointerWindowId();
    event.button.timestamp = SDL_GetTicks();
    event.button.button = kButtons[button];
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each press counts as the first of a series, so two quick calls give two kLButtonDown
    // messages and no double click.
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return SDL_PushEvent(&event) == 1;
}

bool PushKey(unsigned char keyCode, bool down) {
    const int scancode = ScancodeFromKeyCode(keyCode);
    if (!EventsRunning() || scancode == SDL_SCANCODE_UNKNOWN)
        return false;
    SDL_Event event;
    SDL_zero(event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = PointerWindowId();
    event.key.timestamp = SDL_GetTicks();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    return SDL_PushEvent(&event) == 1;
}

bool PushText(const std::string& utf8) {
    if (!EventsRunning())
        return false;
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    event.text.windowID = PointerWindowId();
    event.text.timestamp = SDL_GetTicks();
    // Copies at most one byte less than the field holds. The zeroed last byte then ends the
    // string, as strncpy adds no null to text that fills its limit.
    std::strncpy(event.text.text, utf8.c_str(), sizeof event.text.text - 1);
    return SDL_PushEvent(&event) == 1;
}

bool PollWindowMessage(sWindowMessage& out) {
    if (TakePosted(out))
        return true;
    if (!EventsRunning())
        return false;
    SDL_Event event;
    if (!SDL_PollEvent(&event))
        return false;
    // True may come with kNone, so a caller draining the queue goes by the return value and not by
    // the type.
    out = TakeSdlEvent(event);
    return true;
}

bool WaitForWindowMessage(int timeoutMs) {
    {
        // The inner block releases the lock before the wait; held through it, it would block
        // PostWindowMessage on other threads for up to timeoutMs.
        std::lock_guard<std::mutex> lock(g_postedMutex);
        if (!g_posted.empty())
            return true;
    }
    if (!EventsRunning())
        return false;
    return SDL_WaitEventTimeout(nullptr, timeoutMs) != 0;
}
