#include "platform/gfx/GfxDisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif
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

// The window manager publishes the frame it puts around a window it manages
// as _NET_FRAME_EXTENTS (left, right, top, bottom) on the client window.
bool GetX11FrameExtents(SDL_Window* window, GfxRect& frame) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
    if (extents == None)
        return false;
    XSync(display, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int result = XGetWindowProperty(display, info.info.x11.window, extents, 0, 4, False, XA_CARDINAL, &type,
                                          &format, &count, &after, &data);
    const bool ok = result == Success && type == XA_CARDINAL && format == 32 && count == 4 && data;
    if (ok) {
        const long* v = reinterpret_cast<const long*>(data);
        // A frame wider than a screen is no frame a window manager draws.
        const auto width = [](long value) { return value >= 0 && value < 4096 ? static_cast<int32_t>(value) : 0; };
        frame = GfxRect{width(v[0]), width(v[2]), width(v[1]), width(v[3])};
    }
    if (data)
        XFree(data);
    return ok;
#else
    (void)window;
    (void)frame;
    return false;
#endif
}

} // namespace

GfxRect GfxGetWindowFrame(void* window) {
    GfxRect frame{0, 0, 0, 0};
    SDL_Window* w = static_cast<SDL_Window*>(window);
    if (!w || GetX11FrameExtents(w, frame))
        return frame;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) == 0)
        frame = GfxRect{left, top, right, bottom};
    return frame;
}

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
