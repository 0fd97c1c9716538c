#include "fuzz/FuzzDevice.h"

#include <cstdlib>

#include "engine/render/DirectXGraphics.h"
#include "fuzz/FuzzSupport.h"
#include "platform/gfx/GfxDisplay.h"

namespace {

bool CreateDevice() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    QuietFuzzLog();
    void* window = GfxCreateHiddenWindow(64, 48);
    if (!window)
        return false;
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    graphics->SetDisplayModeHandler([](int, int, int, int, bool) {});
    cVideoSettings video;
    video.width = 64;
    video.height = 48;
    video.window = true;
    return graphics->CreateDevice(video, window);
}

} // namespace

void MakeFuzzDevice() {
    static const bool ready = CreateDevice();
    FuzzRequire(ready);
}
