#include "platform/gfx/GfxDisplay.h"

#include <SDL.h>

#include <thread>

#include "platform/window/SystemWindow.h"

namespace {
bool EnsureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The video system for one query: started only when nobody runs it, and
// stopped again, so asking for the desktop before the window exists does not
// leave the video system (and the driver it chose) running for the process.
class cVideoForQuery {
public:
    cVideoForQuery() : m_started(!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (m_started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            m_started = false;
    }
    ~cVideoForQuery() {
        if (m_started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    cVideoForQuery(const cVideoForQuery&) = delete;
    cVideoForQuery& operator=(const cVideoForQuery&) = delete;
    bool Running() const { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

private:
    bool m_started;
};
} // namespace

void GfxGetDesktopSize(int* width, int* height) {
    cVideoForQuery video;
    SDL_DisplayMode mode{};
    if (video.Running() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = 1024;
        *height = 768;
    }
}

GfxRect GfxGetWorkArea() {
    cVideoForQuery video;
    SDL_Rect r{};
    if (video.Running() && SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0)
        return GfxRect{r.x, r.y, r.x + r.w, r.y + r.h};
    int w = 0, h = 0;
    GfxGetDesktopSize(&w, &h);
    return GfxRect{0, 0, w, h};
}

void GfxSetDisplayMode(void* window, int x, int y, int width, int height, bool fullScreen) {
    SDL_Window* w = static_cast<SDL_Window*>(window);
    if (!w)
        return;
    if (fullScreen) {
        SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(w, 0);
    SDL_SetWindowSize(w, width, height);
    // SDL places the frame at the position less the frame it last heard of:
    // a window just given its frame has not told it yet, and its frame would
    // land where its picture should, pushing the picture down off the screen.
    SDL_PumpEvents();
    SDL_SetWindowPosition(w, x, y);
}

void GfxYield() { std::this_thread::yield(); }

void* GfxCreateHiddenWindow(int width, int height) {
    if (!EnsureVideo())
        return nullptr;
    RequestGlWindowFramebuffer();
    return SDL_CreateWindow("pellorin", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

void GfxDestroyWindow(void* window) {
    if (window)
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}
