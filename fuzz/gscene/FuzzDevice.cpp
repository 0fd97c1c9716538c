/*
 * Brings up a 64 x 48 windowed graphics device, giving up before it touches the graphics singleton
 * if no window could be made.
 */
#include "fuzz/gscene/FuzzDevice.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/DirectXGraphics.h"
#include "platform/gfx/GfxDisplay.h"

bool MakeFuzzDevice() {
    // Overwrite is 0, so a driver already set in the environment wins.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    cLog::Instance()->SetEnabled(false);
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
