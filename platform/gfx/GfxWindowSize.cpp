#include "platform/gfx/GfxDisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {

// SDL takes a full-screen switch as done: from then on it reports the
// desktop size, also where no window manager carries the switch out and
// the window keeps its old size. Under X the server knows the truth.
bool GetX11WindowSize(SDL_Window* window, int* width, int* height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth))
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}

} // namespace

void GfxGetWindowSize(void* window, int* width, int* height) {
    *width = *height = 0;
    SDL_Window* w = static_cast<SDL_Window*>(window);
    if (!w)
        return;
    if (!GetX11WindowSize(w, width, height))
        SDL_GL_GetDrawableSize(w, width, height);
}
