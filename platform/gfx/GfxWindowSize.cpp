#include "platform/gfx/GfxDisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/egl.h>

#include <cstring>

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

// SDL's offscreen driver draws into an EGL pbuffer made at the window's
// first size: a later resize changes the size SDL reports, not the surface.
bool GetOffscreenSurfaceSize(int* width, int* height) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") != 0)
        return false;
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint w = 0, h = 0;
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE || !eglQuerySurface(display, surface, EGL_WIDTH, &w) ||
        !eglQuerySurface(display, surface, EGL_HEIGHT, &h))
        return false;
    *width = w;
    *height = h;
    return true;
}

} // namespace

void GfxGetSurfaceSize(void* window, int* width, int* height) {
    *width = *height = 0;
    if (window && !GetOffscreenSurfaceSize(width, height))
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), width, height);
}

void GfxGetWindowSize(void* window, int* width, int* height) {
    *width = *height = 0;
    SDL_Window* w = static_cast<SDL_Window*>(window);
    if (!w)
        return;
    if (!GetX11WindowSize(w, width, height))
        SDL_GL_GetDrawableSize(w, width, height);
}
