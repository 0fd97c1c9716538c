#pragma once
// The graphics device on a hidden window (offscreen SDL driver unless one is
// set), made once per process for the benchmarks that draw or upload.
#include <cstdlib>

#include "engine/render/DirectXGraphics.h"
#include "platform/gfx/GfxDisplay.h"

namespace bench {

inline cDirectXGraphics* HiddenDevice(int width = 1024, int height = 768) {
    static cDirectXGraphics* graphics = [&] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        void* window = GfxCreateHiddenWindow(width, height);
        cDirectXGraphics* g = cDirectXGraphics::Instance();
        g->SetDesktop(1920, 1080, GfxRect{0, 0, 1920, 1080});
        g->SetDisplayModeHandler([](int, int, int, int, bool) {});
        cVideoSettings s;
        s.width = width;
        s.height = height;
        s.window = true;
        if (!window || !g->CreateDevice(s, window))
            std::abort();
        return g;
    }();
    return graphics;
}

} // namespace bench
