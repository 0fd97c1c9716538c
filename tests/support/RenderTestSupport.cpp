/*
 * Prepares the one shared cDirectXGraphics object for drawing tests: first its windowed device,
 * then matrices that let a test give positions in pixels.
 */
#include "tests/support/RenderTestSupport.h"

#include "engine/render/DirectXGraphics.h"

namespace test {

bool CreateWindowedDevice(void* window, int width, int height, int desktopWidth, int desktopHeight,
                          const GfxRect* virtualScreen) {
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    g->SetDisplayModeHandler([](int, int, int, int, bool) {});
    g->SetDesktop(desktopWidth, desktopHeight, GfxRect{0, 0, desktopWidth, desktopHeight});
    if (virtualScreen)
        g->SetVirtualScreen(*virtualScreen);
    cVideoSettings settings;
    settings.width = width;
    settings.height = height;
    settings.window = true;
    return g->CreateDevice(settings, window);
}

void UsePixelSpace(int width, int height) {
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    g->SetLighting(false);
    cMatrix projection;
    // Scale and shift map 0..width onto -1..1: with width 200, x = 50 becomes 50 * 0.01 - 1 =
    // -0.5. Height works the same way.
    projection.m11 = 2.0f / static_cast<float>(width);
    projection.m22 = 2.0f / static_cast<float>(height);
    projection.m41 = -1.0f;
    projection.m42 = -1.0f;
    g->SetProjectionMatrix(projection);
    g->SetViewMatrix(cMatrix());
}

} // namespace test
