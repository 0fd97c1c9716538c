#include "tests/support/RenderTestSupport.h"

#include "engine/core/Singleton.h"
#include "engine/render/DirectXGraphics.h"
#include "platform/gfx/GfxDisplay.h"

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

HiddenDevice::HiddenDevice(int width, int height, const GfxRect* virtualScreen) {
    SingletoneBase::DestroyAll();
    m_window = GfxCreateHiddenWindow(width, height);
    m_ready = m_window && CreateWindowedDevice(m_window, width, height, 1024, 768, virtualScreen);
}

HiddenDevice::~HiddenDevice() {
    SingletoneBase::DestroyAll();
    if (m_window)
        GfxDestroyWindow(m_window);
}

void UsePixelSpace(int width, int height) {
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    g->SetLighting(false);
    cMatrix projection;
    projection.m11 = 2.0f / static_cast<float>(width);
    projection.m22 = 2.0f / static_cast<float>(height);
    projection.m41 = -1.0f;
    projection.m42 = -1.0f;
    g->SetProjectionMatrix(projection);
    g->SetViewMatrix(cMatrix());
}

} // namespace test
