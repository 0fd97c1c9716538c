#pragma once
#include <cstdint>
#include <string>

#include "platform/window/WindowCursor.h"

// The one game window over SDL2 and the messages the application reacts to.
// Engine code talks to the window only through this header, which names the
// SDL types it hands out without including SDL.
struct SDL_Window;

union SDL_Event;

// What the application handles, translated from SDL's events. Everything
// else is still passed to the SDL event listeners but becomes kNone here.
enum class eWindowMessage {
    kNone,
    kQuit,          // end the message loop (posted, or a SIGINT/SIGTERM through SDL)
    kCloseRequest,  // the user asked to close the window
    kFocusGained,
    kFocusLost,
    kMinimized,
    kRestored,
    kMaximized,
    kExposed,
    kMouseMove,     // x, y in client coordinates
    kLButtonDown,   // x, y
    kLButtonUp,     // x, y
    kLButtonDblClk, // button 0
    kMButtonDblClk, // button 1
    kRButtonDblClk, // button 2
};

struct sWindowMessage {
    eWindowMessage type = eWindowMessage::kNone;
    int x = 0;
    int y = 0;
    int code = 0; // kQuit: the exit code it carries
};

// The SDL event as the application sees it. A second click of a pair comes
// as a double click in place of the button-down, as the system's own double
// click does; a third click is a plain down again.
sWindowMessage TranslateSdlEvent(const SDL_Event& event);

// Starts SDL's video system (application id = window class and application
// name). False with a reason when it cannot start.
bool InitWindowSystem(const char* appId, std::string& error);
// True when the video system runs on SDL's offscreen driver although
// SDL_VIDEODRIVER does not name it: no display could be opened (DISPLAY
// names a server that cannot be reached, say) and SDL fell back to drawing
// where nobody sees it.
bool IsOffscreenFallback();
// Asks for what the graphics device draws into in a window it makes next:
// 8-bit colour channels with alpha, 24-bit depth and 8-bit stencil.
void RequestGlWindowFramebuffer();
// Creates the window (OpenGL-capable, 1024 x 768 until a display mode is
// set) with a UTF-8 caption; shown unless show is false.
bool CreateGameWindow(const char* captionUtf8, bool show, std::string& error);
// Destroys the window and stops the video system; safe to call twice.
void DestroyGameWindow();
bool HasGameWindow();
// The window for platform code that renders into it (null without one).
SDL_Window* GetSdlWindow();

void SetGameWindowTitle(const std::string& utf8);
std::string GetGameWindowTitle();
void ShowGameWindow(bool show);
void RestoreGameWindow();
// Restores the window when it is minimised, shows it and raises it above
// the others (another copy of the program asked for it).
void BringGameWindowToFront();
// Windowed: the client area at x, y with size w, h. Full screen: the desktop.
void SetGameWindowMode(int x, int y, int width, int height, bool fullScreen);
bool IsGameWindowMinimized();
bool GameWindowHasFocus();
// The desktop of the window's display (the first display without a window).
void GetDesktopSize(int& width, int& height);

// Clipboard text as UTF-8; empty when there is none or no video system.
std::string GetClipboardUtf8();
bool SetClipboardUtf8(const std::string& text);

// Pins every library loaded so far for the life of the process. OpenGL
// drivers keep process-wide state they never free; letting SDL unload them
// when a GL window or the video system goes only turns that state into
// unreachable memory (and a leak report). Call before destroying a window
// that had a GL context; the game window does it itself.
void KeepLoadedLibraries();

// Queues a message for the pump, ahead of SDL's events (the stand-in for
// posting to the window's own queue).
void PostWindowMessage(const sWindowMessage& message);
void PostQuit(int code);
// Asks to close the window the way the window manager's close button does.
void PushWindowCloseRequest();

// Mouse input as the system delivers it, queued in SDL's event queue
// (scripted test runs and tests drive the game through these): the pointer
// moved to x, y, or button 0 (left), 1 (right) or 2 (middle) went down or
// up at x, y, in client pixels. A motion carries no relative movement. False when the event could not be queued
// (no event system running).
bool PushMouseMotion(int x, int y);
bool PushMouseButton(int button, bool down, int x, int y);
// The key of the DirectInput code going down or up, and text typed, the
// same way into the queue.
bool PushKey(unsigned char keyCode, bool down);
bool PushText(const std::string& utf8);

// Takes one pending message without waiting. Every SDL event taken is first
// handed to the SDL event listeners. False when nothing was pending.
bool PollWindowMessage(sWindowMessage& out);
// Waits up to timeoutMs until something is pending, without taking it.
bool WaitForWindowMessage(int timeoutMs);
