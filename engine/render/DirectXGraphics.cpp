/*
 * Runs the render device: it sizes the window and back buffer, resets the device, frames the
 * drawing, and remembers states so that repeated ones need not be sent. State blocks are interned,
 * so equal settings share one pointer and the setters can compare addresses. CreateDevice ends in
 * Reset, which lets go of device objects, resets and rebuilds them; BeginFrame then brings the
 * states to a known start, draws follow, and EndFrame presents. Viewports and scissor rects are
 * kept relative to the picture and shifted by the letterbox offsets only when they are sent for
 * the back buffer.
 */
#include "engine/render/DirectXGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Config.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "platform/window/SystemWindow.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "platform/system/SystemThread.h"
#include "engine/render/GScene.h"
#include "engine/core/Log.h"
#include "engine/math/MathUtils.h"
#include "engine/resources/ResourceManager.h"
#include "engine/render/ResourceFont.h"
#include "engine/render/ResourceTextureAnimation.h"
#include "engine/render/ResourceTexture.h"
#include "engine/render/ShaderResource.h"
#include "engine/application/Win32Application.h"

namespace {
int ApplicationOrientation() {
    cWin32Application* app = cWin32Application::InstanceIfCreated();
    return app ? app->GetOrientation() : 0;
}

// The destructor unbinds exactly these keys, so the list must name every key that BindVideoKeys
// binds. A key missing here would leave the configuration with the address of a member that is
// gone.
const char* const kVideoKeys[] = {cConfig::kVideoX,      cConfig::kVideoY,        cConfig::kVideoWidth,
                                  cConfig::kVideoHeight, cConfig::kVideoBpp,      cConfig::kVideoWindow,
                                  cConfig::kVideoWidescreen, cConfig::kVideoSyncInterval};
} // namespace

// --- cGraphics ------------------------------------------------------------------

cGraphics::cGraphics() : m_orientation(std::make_unique<cScreenOrientation>()) {
    m_supportedFormats[kPixelA8R8G8B8] = true;
}

cGraphics::~cGraphics() = default;

// --- resource types ---------------------------------------------------------------

void RegisterGraphicsResourceTypes() {
    // Runs before the table below, so an extension it registers keeps its type: the loop skips
    // extensions that already have one.
    RegisterTextureResourceTypes();
    cResourceManager* manager = cResourceManager::Instance();
    static const struct { const char* extension; const char* type; } table[] = {
        {"gscene", "gscene"}, {"emitter", "emitter"}, {"psys", "particle"}, {"fx", "fx"}, {"fxo", "fx"},
        {"glsl", "glsl"}, {"ps3shader", "ps3shader"}, {"dds", "dds_texture"}, {"jpg", "jpg_texture"},
        {"jimg", "jimg_texture"}, {"aimg", "alpha_texture"}, {"gim", "texture"}, {"gtf", "texture"},
        {"bmp", "texture"}, {"png", "texture"}, {"tga", "texture"}, {"pvr", "texture"},
        {"texanim", "texure_animation"},
    };
    // The factories belong to the loaders of each type, which register them
    // themselves; a registered extension never replaces one already there.
    for (const auto& entry : table)
        if (manager->GetTypeByExtension(entry.extension).empty())
            manager->RegisterExtension(entry.extension, entry.type);
    RegisterGSceneResource();
    RegisterTextureAnimationResource();
    RegisterShaderResourceTypes();
    // Fonts come only from resource lists, so the type has no extension.
    manager->RegisterType<cResourceFont>();
}

// --- construction -------------------------------------------------------------------

cDirectXGraphics::cDirectXGraphics() {
    RegisterGraphicsResourceTypes();
    m_reloadTextures = &ReloadAllTextures;
    BindVideoKeys();
    m_deviceCheck = MakeDelegate(this, &cDirectXGraphics::OnDeviceCheck);
    if (cWin32Application* app = cWin32Application::InstanceIfCreated())
        app->AddActivationListener(m_deviceCheck);
    int w = 0, h = 0;
    GfxGetDesktopSize(&w, &h);
    SetDesktop(w, h, GfxGetWorkArea());
    m_supportedFormats[kPixelDXT5] = m_supportedFormats[kPixelDXT3] = m_supportedFormats[kPixelDXT1] = true;
}

cDirectXGraphics::~cDirectXGraphics() {
    DeleteReleasedTextures();
    if (m_device) {
        LOG_MSG("Texture pixels given to the device: %llu KB",
                static_cast<unsigned long long>(m_device->GetStats().textureBytes / 1024));
        LOG_MSG("Texture pixels the device held at once: at most %llu KB",
                static_cast<unsigned long long>(m_device->GetStats().textureBytesPeak / 1024));
    }
    if (cWin32Application* app = cWin32Application::InstanceIfCreated())
        app->RemoveActivationListener(m_deviceCheck);
    // The configuration was given the addresses of m_configured's fields, so they are taken back
    // before this object goes.
    if (m_keysBound)
        if (cConfig* config = cConfig::InstanceIfCreated())
            for (const char* key : kVideoKeys)
                config->Unbind(key);
    // Pool textures that are still pushed go back to the pool, so the loop below deletes each of
    // them. Textures that callers pushed are only dropped from the stack, as they are not owned
    // here.
    for (auto& entry : m_renderTargetStack)
        if (entry.fromPool)
            m_renderTargetPool.push_back(entry.texture);
    m_renderTargetStack.clear();
    for (cDirectXTexture* t : m_renderTargetPool)
        delete t;
    m_renderTargetPool.clear();
    m_query.reset();
    m_quadIndexBuffer.Create(0);
    cDirectXIndexBuffer::ForgetBound();
    cDirectXVertexBuffer::ForgetBound();
    // The device goes last, after the pool textures, the query and the quad buffer that were made
    // with it.
    m_device.reset();
}

cGfxDevice* cDirectXGraphics::GetGfxDevice() {
    cDirectXGraphics* g = InstanceIfCreated();
    return g ? g->m_device.get() : nullptr;
}

void cDirectXGraphics::BindVideoKeys() {
    cConfig* config = cConfig::Instance();
    config->BindInt(cConfig::kVideoX, &m_configured.x);
    config->BindInt(cConfig::kVideoY, &m_configured.y);
    config->BindInt(cConfig::kVideoWidth, &m_configured.width);
    config->BindInt(cConfig::kVideoHeight, &m_configured.height);
    config->BindInt(cConfig::kVideoBpp, &m_configured.bpp);
    config->BindBool(cConfig::kVideoWindow, &m_configured.window);
    config->BindBool(cConfig::kVideoWidescreen, &m_configured.widescreen);
    config->BindInt(cConfig::kVideoSyncInterval, &m_configured.syncinterval);
    m_keysBound = true;
}

// The full-screen size starts out as the desktop's and stays so until SwitchToFullScreen measures
// the window it really got. A height of 0 takes the ratio 1 instead of dividing by it.
void cDirectXGraphics::SetDesktop(int width, int height, const GfxRect& workArea) {
    m_desktopWidth = m_fullScreenWidth = width;
    m_desktopHeight = m_fullScreenHeight = height;
    m_workArea = workArea;
    MatchAspect(height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f, m_desktopAspect);
}

// Compares the ratio of the current mode with the desktop's, within 0.0001. That is tight enough
// to tell 1366 x 768 (1.7786) from 16 : 9 (1.7778). A mode without a height has no ratio and is
// not native.
bool cDirectXGraphics::IsNativeAspect() const {
    if (m_current.height == 0)
        return false;
    const float ratio = static_cast<float>(m_current.width) / static_cast<float>(m_current.height);
    return std::fabs(ratio - m_desktopAspect.ratio) < 0.0001f;
}

// Returns 0 for a pixel format that is not in the accepted set. The range test relies on the order
// of the enumerators between kPixelR8G8B8 and kPixelA4R4G4B4: a value inserted between them is
// accepted too.
uint32_t cDirectXGraphics::ToD3DFormat(int format) {
    return format == kPixelYUY2 || format == kPixelV8U8 || (format >= kPixelR8G8B8 && format <= kPixelA4R4G4B4) ||
                   format == kPixelDXT1 || format == kPixelDXT3 || format == kPixelDXT5
               ? PixelFormatToGfx(format)
               : 0;
}

// Asking for high quality is not enough: the texture memory must also exceed the threshold, else
// DXT3 stays the default. Textures are reloaded only when the resulting format differs, so
// repeated calls cost nothing.
void cDirectXGraphics::SetHighQualityTextures(bool high) {
    const int format = (high && m_highQualityThreshold < m_textureMemory) ? kPixelA8R8G8B8 : kPixelDXT3;
    if (format == m_defaultTextureFormat)
        return;
    m_defaultTextureFormat = format;
    if (m_reloadTextures)
        m_reloadTextures();
}

// --- device and mode ------------------------------------------------------------------

bool cDirectXGraphics::CreateDevice(const cVideoSettings& settings, void* window) {
    m_configured = settings;
    m_window = window ? window : static_cast<void*>(GetSdlWindow());
    // The device is first made windowed whatever the settings ask for; the Reset at the end
    // switches to the mode that was asked for.
    cVideoSettings windowed = settings;
    windowed.window = true;
    GfxPresentParams pp = BuildPresentParameters(windowed);
    std::string error;
    m_device = cGfxDevice::Create(pp, &error);
    if (!m_device) {
        LOG_FATAL("Unable create 3d device. Error: %x", static_cast<unsigned>(GFX_ERR_NOTAVAILABLE));
        return false;
    }
    m_presentParams = m_device->GetPresentParams();
    const GfxAdapterIdentifier& adapter = m_device->GetAdapterIdentifier();
    LOG_MSG("Video driver: %s; renderer: %s; OpenGL %s", adapter.driver.c_str(), adapter.renderer.c_str(),
            adapter.version.c_str());
    m_query = m_device->CreateQuery(GFXQUERYTYPE_EVENT);
    if (!m_query)
        LOG_MSG("querry creation failed");
    m_caps = m_device->GetCaps();
    // Cleared in the kept copy, so code that reads m_caps finds no matrix blending to use,
    // whatever the device reports.
    m_caps.maxVertexBlendMatrices = 0;
    m_caps.maxVertexBlendMatrixIndex = 0;
    m_textureMemory = m_device->GetAvailableTextureMem();
    LOG_MSG("texture memory available: %u", m_textureMemory);
    m_supportedFormats[kPixelYUY2] = m_device->CheckTextureFormat(GFXFMT_YUY2, 0);
    LOG_MSG("ycbcr_422: %d", m_supportedFormats[kPixelYUY2] ? 1 : 0);
    const int format = m_highQualityThreshold < m_textureMemory ? kPixelA8R8G8B8 : kPixelDXT3;
    if (format != m_defaultTextureFormat) {
        m_defaultTextureFormat = format;
        if (m_reloadTextures)
            m_reloadTextures();
    }
    if (cWin32Application* app = cWin32Application::InstanceIfCreated()) {
        app->RemoveActivationListener(m_deviceCheck); // kept once
        app->AddActivationListener(m_deviceCheck);
    }
    // Four zeros mean that no design size was set. The configured size then takes its place, and
    // it must do so before Reset, which fits the picture to this rect's aspect.
    if (m_virtualScreen.left == 0 && m_virtualScreen.top == 0 && m_virtualScreen.right == 0 &&
        m_virtualScreen.bottom == 0) {
        m_virtualScreen.right = settings.width;
        m_virtualScreen.bottom = settings.height;
    }
    FillQuadIndexBuffer();
    // ApplySamplerState uses these two for filter 3. A device without anisotropic filtering gets
    // linear instead, decided separately for minifying and magnifying.
    m_anisoMinFilter = (m_caps.textureFilterCaps & GFXPTFILTERCAPS_MINFANISOTROPIC) ? GFXTEXF_ANISOTROPIC : GFXTEXF_LINEAR;
    m_anisoMagFilter = (m_caps.textureFilterCaps & GFXPTFILTERCAPS_MAGFANISOTROPIC) ? GFXTEXF_ANISOTROPIC : GFXTEXF_LINEAR;
    return Reset(settings);
}

void cDirectXGraphics::FillQuadIndexBuffer() {
    // Every quad k is the triangles (4k, 4k+1, 4k+2) and (4k+2, 4k+3, 4k); 16-bit
    // indices reach 16384 quads, and longer runs are drawn in parts (DrawIndexed).
    // Written where the buffer keeps them, without a copy of their own.
    const uint32_t count = kMaxQuadsPerDraw * 6;
    m_quadIndexBuffer.Create(count);
    m_quadIndexBuffer.Resize(count);
    uint16_t* indices = m_quadIndexBuffer.Lock(0, count, kLockNone);
    if (!indices)
        return;
    for (uint32_t k = 0; k < kMaxQuadsPerDraw; ++k) {
        // Quad 1 gives 4, 5, 6, 6, 7, 4. The last quad, 16383, covers the vertices 65532 to 65535,
        // which is the highest index 16 bits can hold, so the casts lose nothing.
        const uint16_t b = static_cast<uint16_t>(4 * k);
        const uint16_t q[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                               static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3), b};
        std::memcpy(&indices[6 * k], q, sizeof(q));
    }
    m_quadIndexBuffer.Unlock();
}

// An installed handler replaces the switch entirely. Otherwise the application changes its own
// window, and a window that is not the application's, or one without an application, is changed
// directly.
void cDirectXGraphics::ApplyDisplayMode(int x, int y, int width, int height, bool fullScreen) {
    if (m_displayModeHandler) {
        m_displayModeHandler(x, y, width, height, fullScreen);
        return;
    }
    cWin32Application* app = cWin32Application::InstanceIfCreated();
    if (app && app->HasWindow() && m_window == static_cast<void*>(GetSdlWindow()))
        app->SetDisplayMode(x, y, width, height, fullScreen);
    else
        GfxSetDisplayMode(m_window, x, y, width, height, fullScreen);
}

// Asks for the whole desktop, then reads back what the window became, since the two may differ. If
// either measured side is 0, both sides fall back to the desktop's.
void cDirectXGraphics::SwitchToFullScreen() {
    ApplyDisplayMode(0, 0, m_desktopWidth, m_desktopHeight, true);
    int w = 0, h = 0;
    GfxGetWindowSize(m_window, &w, &h);
    m_fullScreenWidth = w > 0 && h > 0 ? w : m_desktopWidth;
    m_fullScreenHeight = w > 0 && h > 0 ? h : m_desktopHeight;
}

namespace {

// The largest size of the aspect aw : ah inside w x h (integer arithmetic).
void FitAspect(int aw, int ah, int w, int h, int& outW, int& outH) {
    outW = w;
    // Full width is tried first, and full height when that is too tall. For 4 : 3 inside 1920 x
    // 1080 the height would be 1440, so the result is 1440 x 1080. The products are 64-bit so that
    // large sizes do not overflow.
    outH = static_cast<int>(static_cast<int64_t>(w) * ah / aw);
    if (outH > h) {
        outH = h;
        outW = static_cast<int>(static_cast<int64_t>(h) * aw / ah);
    }
    outW = std::max(outW, 1);
    outH = std::max(outH, 1);
}

} // namespace

// Centres the largest picture of the design aspect in the given size. An 800 x 600 design in 1000
// x 600 stays 800 x 600 with m_letterboxX = 100. The viewport itself keeps its origin at 0, 0; the
// offsets are added when it is sent to the back buffer.
void cDirectXGraphics::LetterboxInto(int width, int height) {
    const int vw = std::max(1, m_virtualScreen.right - m_virtualScreen.left);
    const int vh = std::max(1, m_virtualScreen.bottom - m_virtualScreen.top);
    int w = 0, h = 0;
    FitAspect(vw, vh, std::max(width, 1), std::max(height, 1), w, h);
    m_mainViewport = GfxViewport{0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0.0f, 1.0f};
    m_letterboxX = (std::max(width, 1) - w) / 2;
    m_letterboxY = (std::max(height, 1) - h) / 2;
}

// Works out the back buffer's size and, for a window, its place, and sets m_mainViewport and the
// letterbox offsets as it goes. The size fields it reads, such as the work area, the window frame
// and the full-screen size, must therefore be up to date before the call.
cVideoSettings cDirectXGraphics::ComputeBackBufferRect(const cVideoSettings& settings) {
    cVideoSettings r = settings;
    m_letterboxX = m_letterboxY = 0;
    if (settings.window) {
        // The window with its frame stays inside the usable desktop: a size
        // that does not fit becomes the largest of the design screen's
        // aspect that does; the picture keeps its aspect inside the window.
        const GfxRect& f = m_windowFrame;
        // The room left for the picture area once the frame is taken off. A work area of 1920 x
        // 1040 with a frame of 8, 31, 8, 8 leaves 1904 x 1001, so a 2560 x 1440 window of a 16 : 9
        // design shrinks to 1779 x 1001.
        const int W = std::max(1, m_workArea.right - m_workArea.left - f.left - f.right);
        const int H = std::max(1, m_workArea.bottom - m_workArea.top - f.top - f.bottom);
        const int vw = std::max(1, m_virtualScreen.right - m_virtualScreen.left);
        const int vh = std::max(1, m_virtualScreen.bottom - m_virtualScreen.top);
        r.width = std::max(r.width, 1);
        r.height = std::max(r.height, 1);
        if (r.width > W || r.height > H)
            FitAspect(vw, vh, W, H, r.width, r.height);
        LetterboxInto(r.width, r.height);
        // The position is that of the area inside the frame, centred in the room that is left.
        // Adding the frame's left and top keeps the border and title bar inside the work area.
        r.x = m_workArea.left + f.left + (W - r.width) / 2;
        r.y = m_workArea.top + f.top + (H - r.height) / 2;
        return r;
    }
    // The picture fills the window the switch gave, whatever the desktop is.
    const int Dw = std::max(m_fullScreenWidth, 1), Dh = std::max(m_fullScreenHeight, 1);
    r.width = Dw;
    r.height = Dh;
    m_mainViewport.x = m_mainViewport.y = 0;
    m_mainViewport.minZ = 0.0f;
    m_mainViewport.maxZ = 1.0f;
    // Stretching fills the whole window and gives up the aspect, so both letterbox offsets stay 0.
    if (m_stretchToDesktop) {
        m_mainViewport.width = static_cast<uint32_t>(Dw);
        m_mainViewport.height = static_cast<uint32_t>(Dh);
        return r;
    }
    // The aspect comes from m_current, not from the settings passed in, so Reset stores the new
    // mode there first. A 1024 x 768 mode on 1920 x 1080 takes the second branch: the width is
    // 1024 * 1080 / 768 = 1440 and the bars at the sides are 240 wide.
    const int w = std::max(m_current.width, 1), h = std::max(m_current.height, 1);
    if (static_cast<float>(w) / static_cast<float>(h) + 0.01f > static_cast<float>(Dw) / static_cast<float>(Dh)) {
        m_mainViewport.width = static_cast<uint32_t>(Dw);
        m_mainViewport.height = static_cast<uint32_t>(h * Dw / w);
        m_letterboxY = (Dh - static_cast<int>(m_mainViewport.height)) / 2;
    } else {
        m_mainViewport.height = static_cast<uint32_t>(Dh);
        m_mainViewport.width = static_cast<uint32_t>(w * Dh / h);
        m_letterboxX = (Dw - static_cast<int>(m_mainViewport.width)) / 2;
    }
    return r;
}

// Fits the window with the frame it has now, applies that, and measures the frame again. A second
// fit follows only when the frame changed, so there are at most two passes.
cVideoSettings cDirectXGraphics::FitWindow(const cVideoSettings& settings) {
    if (m_window)
        m_windowFrame = GfxGetWindowFrame(m_window);
    cVideoSettings r = ComputeBackBufferRect(settings);
    ApplyDisplayMode(r.x, r.y, r.width, r.height, false);
    if (!m_window)
        return r;
    // A window shown for the first time gets its frame only now: fitted
    // without it, its title bar or its bottom rows would leave the screen.
    const GfxRect frame = GfxGetWindowFrame(m_window);
    if (frame.left != m_windowFrame.left || frame.top != m_windowFrame.top || frame.right != m_windowFrame.right ||
        frame.bottom != m_windowFrame.bottom) {
        m_windowFrame = frame;
        r = ComputeBackBufferRect(settings);
        ApplyDisplayMode(r.x, r.y, r.width, r.height, false);
    }
    return r;
}

GfxPresentParams cDirectXGraphics::BuildPresentParameters(const cVideoSettings& settings) {
    // Full screen is switched first: the back buffer takes the size the
    // window got, which without a window manager is not the desktop's.
    if (!settings.window)
        SwitchToFullScreen();
    const cVideoSettings r = settings.window ? FitWindow(settings) : ComputeBackBufferRect(settings);
    GfxPresentParams pp;
    pp.backBufferWidth = static_cast<uint32_t>(std::max(r.width, 1));
    pp.backBufferHeight = static_cast<uint32_t>(std::max(r.height, 1));
    pp.deviceWindow = m_window;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = GFXFMT_D24S8;
    pp.swapEffect = GFXSWAPEFFECT_DISCARD;
    pp.presentationInterval = settings.syncinterval ? GFXPRESENT_INTERVAL_ONE : GFXPRESENT_INTERVAL_IMMEDIATE;
    pp.windowed = settings.window;
    if (settings.window) {
        pp.backBufferFormat = GFXFMT_UNKNOWN;
    } else {
        // Only full screen turns the configured depth into a format. A depth other than 16, 24 or
        // 32 leaves the format unknown, as a window does.
        pp.backBufferFormat = r.bpp == 16 ? GFXFMT_R5G6B5 : r.bpp == 24 ? GFXFMT_R8G8B8 : r.bpp == 32 ? GFXFMT_A8R8G8B8
                                                                                                : GFXFMT_UNKNOWN;
    }
    return pp;
}

// Brings the device into the given mode. The order matters: targets and textures are unbound and
// listeners let go of their device objects before the device is reset, and states and objects are
// restored only after it succeeded. On failure it returns false with the objects still released.
bool cDirectXGraphics::Reset(const cVideoSettings& settings) {
    m_current = settings;
    // A screen that does not count as large gets no window, whatever the settings ask for.
    if (!IsLargeScreen())
        m_current.window = false;
    // The flag must be set before the present parameters are built, because ComputeBackBufferRect
    // reads it to choose between bars and stretching.
    SetStretchToDesktop(!m_current.widescreen);
    // Pushes do not survive a reset. Targets lent from the pool return to it here, so that the
    // loop further down can replace them too.
    for (auto& entry : m_renderTargetStack)
        if (entry.fromPool)
            m_renderTargetPool.push_back(entry.texture);
    m_renderTargetStack.clear();
    for (int stage = 0; stage < 8; ++stage)
        UnbindTexture(stage);
    // Direct3D refuses a reset while objects in the default pool are alive, so listed objects
    // release theirs now. ResetDeviceResources below is the counterpart.
    LoseDeviceResources();
    m_query.reset();
    GfxPresentParams pp = BuildPresentParameters(m_current);
    if (!m_device)
        return false;
    const GfxResult result = m_device->Reset(pp);
    if (result != GFX_OK) {
        LOG_ERR("Reset error: %x\n", static_cast<unsigned>(result));
        return false;
    }
    m_presentParams = m_device->GetPresentParams();
    // The first switch passed the whole desktop, since the picture's place depends on the size the
    // window got. Now that it is known, the picture's own rect is passed.
    if (!m_current.window)
        ApplyDisplayMode(m_letterboxX, m_letterboxY, static_cast<int>(m_mainViewport.width),
                         static_cast<int>(m_mainViewport.height), true);
    LogDisplayMode();
    m_query = m_device->CreateQuery(GFXQUERYTYPE_EVENT);
    // Cleared before the viewport is sent below, because ApplyViewportToDevice adds the letterbox
    // offsets only while no render target is set.
    m_renderTarget = nullptr;
    SetDepthTest(true);
    // The call at the top sent the old picture rect. The present parameters have since computed a
    // new one, and this sends it.
    SetStretchToDesktop(m_stretchToDesktop);
    ResetDeviceResources();
    // The pool's targets were made before the reset, so each is deleted and replaced in its slot;
    // the size of the pool stays the same.
    for (cDirectXTexture*& t : m_renderTargetPool) {
        delete t;
        t = CreateScreenRenderTarget();
    }
    // The reset put the device's stage states back to defaults, so the cache must not claim that
    // the former values are still set.
    InvalidateStageCache();
    m_device->SetRenderState(GFXRS_LIGHTING, m_lighting);
    m_device->SetRenderState(GFXRS_AMBIENT, m_ambient);
    SetRenderTarget(nullptr);
    for (int stage = 0; stage < 8; ++stage) {
        // The default filters are sent directly, past the sampler cache. The cache entry is
        // cleared with them, so the next ApplySamplerState sends its block even if it is the one
        // used before the reset.
        m_boundTextures[stage] = nullptr;
        m_device->SetSamplerState(stage, GFXSAMP_MINFILTER, m_defaultMinMagFilter);
        m_device->SetSamplerState(stage, GFXSAMP_MAGFILTER, m_defaultMinMagFilter);
        m_device->SetSamplerState(stage, GFXSAMP_MAXANISOTROPY, 4);
        m_samplerCache[stage] = nullptr;
    }
    SetIndexedVertexBlend(false);
    // Set here because SetDepthState sends only the enable and write flags, never the comparison.
    m_device->SetRenderState(GFXRS_ZFUNC, GFXCMP_LESSEQUAL);
    cDirectXIndexBuffer::ForgetBound();
    cDirectXVertexBuffer::ForgetBound();
    return true;
}

void cDirectXGraphics::LogDisplayMode() const {
    int w = 0, h = 0;
    GfxGetWindowSize(m_window, &w, &h);
    LOG_MSG("Display mode: %s; window %d x %d; back buffer %u x %u; picture %u x %u at %d, %d",
            m_current.window ? "windowed" : "full screen", w, h, m_presentParams.backBufferWidth,
            m_presentParams.backBufferHeight, m_mainViewport.width, m_mainViewport.height, m_letterboxX, m_letterboxY);
}

// Coming back to the foreground is when a lost device shows. One that still reports itself usable
// is left alone; otherwise the current mode is set again.
void cDirectXGraphics::OnDeviceCheck(bool activated) {
    if (activated && m_device && m_device->TestCooperativeLevel() != GFX_OK)
        Reset(m_current);
}

bool cDirectXGraphics::IsDeviceReady() const { return m_device && m_device->TestCooperativeLevel() == GFX_OK; }

// Sends the present picture rect again but does not compute another. A changed flag alters the
// rect at the next ComputeBackBufferRect, which Reset brings about.
void cDirectXGraphics::SetStretchToDesktop(bool stretch) {
    m_stretchToDesktop = stretch;
    if (m_device) {
        m_savedViewport = m_mainViewport;
        ApplyViewportToDevice(m_mainViewport);
    }
}

uint32_t cDirectXGraphics::TargetWidth() const {
    if (m_renderTarget)
        return m_renderTarget->GetLevelWidth();
    return m_presentParams.backBufferWidth;
}

uint32_t cDirectXGraphics::TargetHeight() const {
    if (m_renderTarget)
        return m_renderTarget->GetLevelHeight();
    return m_presentParams.backBufferHeight;
}

// Only the back buffer has bars, so only there is the rect shifted: with m_letterboxX = 240 a
// viewport at x = 0 is sent as x = 240. A texture target is used from its own corner.
void cDirectXGraphics::ApplyViewportToDevice(const GfxViewport& viewport) {
    if (!m_device)
        return;
    GfxViewport v = viewport;
    if (!m_renderTarget) {
        v.x += static_cast<uint32_t>(m_letterboxX);
        v.y += static_cast<uint32_t>(m_letterboxY);
    }
    m_device->SetViewport(v);
}

// --- frame ---------------------------------------------------------------------------

void cDirectXGraphics::BeginFrame() {
    ASSERT_MAIN_THREAD();
    DeleteReleasedTextures();
    if (!m_device)
        return;
    if (m_query) {
        // The CPU stays at most one frame ahead of the GPU, waiting asleep:
        // on a software rasteriser the GPU's threads need the cores.
        while (m_query->Wait(100'000'000) == GFX_FALSE) {
        }
        // Only GFX_FALSE repeats the wait above; any other result, an error included, ends it. The
        // mark issued here is what the next frame waits for.
        m_query->Issue(GFXISSUE_END);
    }
    m_currentCamera = nullptr;
    m_frameTriangles = m_frameDrawCalls = 0;
    // A clear reaches no further than the viewport, so it is opened to the whole back buffer
    // first, which blackens the bars too. It goes straight to the device, as the letterbox shift
    // must not apply, and the picture's viewport is set again after the clear.
    m_device->SetViewport(GfxViewport{0, 0, m_presentParams.backBufferWidth, m_presentParams.backBufferHeight, 0, 1});
    SetScissorTest(false);
    cDirectXIndexBuffer::ForgetBound();
    cDirectXVertexBuffer::ForgetBound();
    Clear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER | GFXCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    m_savedViewport = m_mainViewport;
    ApplyViewportToDevice(m_mainViewport);
    m_device->BeginScene();
    m_device->SetTextureStageState(0, GFXTSS_TEXTURETRANSFORMFLAGS, GFXTTFF_COUNT2);
    m_device->SetTextureStageState(0, GFXTSS_TEXCOORDINDEX, 0);
    ResetStates();
}

void cDirectXGraphics::ResetStates() {
    SetViewport(m_mainViewport);
    cDepthState depth;
    depth.zEnable = m_depthTestDefault;
    depth.zWrite = m_currentDepth ? m_currentDepth->zWrite : false;
    SetDepthState(GetDepthState(depth));
    // The pointer cannot be null here: the SetDepthState call above left an interned block
    // current. The test flag and the write flag are changed in two steps, each keeping the other's
    // current value.
    depth.zEnable = m_currentDepth->zEnable;
    depth.zWrite = !m_depthWriteOffDefault;
    SetDepthState(GetDepthState(depth));

    cBlendState disabled;
    disabled.enabled = false;
    m_currentBlend = GetBlendState(disabled); // no device call: the next apply sends every state
    cBlendState enabled;
    enabled.enabled = true;
    ApplyBlendState(GetBlendState(enabled));

    // The enabled block is made current without telling the device. The disabled one set next is
    // then a different pointer, so SetScissorState cannot skip it as unchanged.
    cScissorState on;
    on.enabled = true;
    m_currentScissor = GetScissorState(on);
    cScissorState off;
    off.enabled = false;
    SetScissorState(GetScissorState(off));

    for (int stage = 0; stage < 8; ++stage) {
        // Sent without asking the caches, which are cleared together with it. The next texture or
        // sampler set on the stage therefore cannot be mistaken for one already in place.
        m_device->SetTexture(stage, nullptr);
        m_boundTextures[stage] = nullptr;
        m_samplerCache[stage] = nullptr;
    }
    // Stage 0 multiplies the texture by the texture factor and the other stages are switched off.
    // The coordinate index -1 makes each stage use the set with its own number.
    cTextureStageState block;
    block.colorOp = block.alphaOp = GFXTOP_MODULATE;
    block.colorArg1 = block.alphaArg1 = GFXTA_TEXTURE;
    block.colorArg2 = block.alphaArg2 = GFXTA_TFACTOR;
    block.texCoordIndex = -1;
    SetTextureStage(0, block);
    block.colorOp = block.alphaOp = GFXTOP_DISABLE;
    for (int stage = 1; stage < 8; ++stage)
        SetTextureStage(stage, block);
    m_orientation->SetOrientation(ApplicationOrientation(), false);
}

void cDirectXGraphics::EndFrame(void* /*windowOverride*/) {
    ASSERT_MAIN_THREAD();
    if (!m_device)
        return;
    m_device->EndScene();
    m_device->Present();
}

void cDirectXGraphics::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    ASSERT_MAIN_THREAD();
    if (m_device)
        m_device->Clear(flags, argb, z, stencil);
}

void cDirectXGraphics::DrawIndexed(int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex,
                                   uint32_t primitiveCount) {
    ASSERT_MAIN_THREAD();
    if (!m_device)
        return;
    // Lit stages that use the texture factor switch the diffuse source to the
    // material; draws take it from the vertex colour again.
    if (m_device->GetRenderState(GFXRS_DIFFUSEMATERIALSOURCE) != GFXMCS_COLOR1)
        m_device->SetRenderState(GFXRS_DIFFUSEMATERIALSOURCE, GFXMCS_COLOR1);
    // Through the quad buffer, runs past its 16384 quads are drawn in parts,
    // each addressing its vertices from a moved base vertex.
    const bool quads = cDirectXIndexBuffer::GetBound() == &m_quadIndexBuffer && m_primitiveType == GFXPT_TRIANGLELIST &&
                       startIndex % 6 == 0 && primitiveCount % 2 == 0;
    if (quads && startIndex / 6 + primitiveCount / 2 > kMaxQuadsPerDraw) {
        // A run of 32000 triangles from index 6000 covers the quads 1000 to 16999, past the
        // buffer's end. Moving the base vertex by 4000 turns it into 16000 quads from index 0,
        // which fit in one draw.
        DrawQuads(baseVertex + static_cast<int32_t>(4 * (startIndex / 6)), primitiveCount / 2);
        return;
    }
    ++m_frameDrawCalls;
    m_frameTriangles += primitiveCount;
    if (m_device->DrawIndexedPrimitive(m_primitiveType, baseVertex, 0, vertexCount, startIndex, primitiveCount) != GFX_OK)
        LOG_ERR("cGraphics::DrawIndexed:\tFailed to draw indexed primitive");
}

// Draws quads whose vertices lie four by four from baseVertex on, always as a triangle list; the
// caller's primitive type is put back at the end. The quad index buffer is not unbound afterwards,
// and a count of 0 draws nothing.
void cDirectXGraphics::DrawQuads(int32_t baseVertex, uint32_t quadCount) {
    ASSERT_MAIN_THREAD();
    if (!m_device)
        return;
    if (m_device->GetRenderState(GFXRS_DIFFUSEMATERIALSOURCE) != GFXMCS_COLOR1)
        m_device->SetRenderState(GFXRS_DIFFUSEMATERIALSOURCE, GFXMCS_COLOR1);
    m_quadIndexBuffer.Bind();
    const uint32_t savedType = m_primitiveType;
    m_primitiveType = GFXPT_TRIANGLELIST;
    // Each part starts again at index 0 and moves the base vertex instead. 40000 quads become
    // parts of 16384, 16384 and 7232, with the base moved by 0, 65536 and 131072.
    for (uint32_t done = 0; done < quadCount;) {
        const uint32_t part = std::min(kMaxQuadsPerDraw, quadCount - done);
        const int32_t base = baseVertex + static_cast<int32_t>(4 * done);
        ++m_frameDrawCalls;
        m_frameTriangles += 2 * part;
        if (m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, base, 0, 4 * part, 0, 2 * part) != GFX_OK)
            LOG_ERR("cGraphics::DrawIndexed:\tFailed to draw indexed primitive");
        done += part;
    }
    m_primitiveType = savedType;
}

// --- interned blocks ------------------------------------------------------------------

const cBlendState* cDirectXGraphics::GetBlendState(const cBlendState& block) {
    // One lock covers all four maps of interned blocks, so blocks may be asked for from several
    // threads. Making a block current is not covered by it.
    std::lock_guard<std::mutex> lock(m_internLock);
    auto it = m_blendStates.find(block);
    if (it != m_blendStates.end())
        return it->second.get();
    auto copy = std::make_unique<cBlendState>(block);
    // The factors of a disabled block have no effect, so they are all overwritten with
    // kDisabledFactor before it is stored.
    if (!copy->enabled) {
        copy->colorOp = copy->srcBlend = copy->destBlend = cBlendState::kDisabledFactor;
        copy->alphaOp = copy->alphaSrcBlend = copy->alphaDestBlend = cBlendState::kDisabledFactor;
    }
    // Taken before the move below empties copy. The block stays at its address as the map grows,
    // because the map holds it through a unique_ptr.
    const cBlendState* result = copy.get();
    m_blendStates.emplace(*copy, std::move(copy));
    return result;
}

// Equality is tested by address, and the pointer is kept as the current block. Pass only blocks
// from GetBlendState: a local one would leave m_currentBlend dangling.
void cDirectXGraphics::ApplyBlendState(const cBlendState* block) {
    if (!block || block == m_currentBlend || !m_device)
        return;
    const cBlendState* current = m_currentBlend;
    if (!current || current->enabled != block->enabled)
        m_device->SetRenderState(GFXRS_ALPHABLENDENABLE, block->enabled);
    if (block->enabled) {
        auto send = [&](uint32_t state, int32_t value, int32_t currentValue) {
            // Compared with the current block and with what the device was last
            // given: a block applied without separate alpha never sent its alpha factors.
            if (!current || value != currentValue || m_device->GetRenderState(state) != static_cast<uint32_t>(value))
                m_device->SetRenderState(state, static_cast<uint32_t>(value));
        };
        send(GFXRS_BLENDOP, block->colorOp, current ? current->colorOp : -1);
        send(GFXRS_SRCBLEND, block->srcBlend, current ? current->srcBlend : -1);
        send(GFXRS_DESTBLEND, block->destBlend, current ? current->destBlend : -1);
        // Separate alpha blending is switched on only when the alpha settings differ from the
        // colour ones. When they are the same, the alpha factors are not sent, as the device does
        // not use them.
        const bool same = block->alphaOp == block->colorOp && block->alphaSrcBlend == block->srcBlend &&
                          block->alphaDestBlend == block->destBlend;
        m_device->SetRenderState(GFXRS_SEPARATEALPHABLENDENABLE, same ? 0 : 1);
        if (!same) {
            send(GFXRS_BLENDOPALPHA, block->alphaOp, current ? current->alphaOp : -1);
            send(GFXRS_SRCBLENDALPHA, block->alphaSrcBlend, current ? current->alphaSrcBlend : -1);
            send(GFXRS_DESTBLENDALPHA, block->alphaDestBlend, current ? current->alphaDestBlend : -1);
        }
    }
    m_currentBlend = block;
}

const cDepthState* cDirectXGraphics::GetDepthState(const cDepthState& block) {
    std::lock_guard<std::mutex> lock(m_internLock);
    auto it = m_depthStates.find(block);
    if (it != m_depthStates.end())
        return it->second.get();
    auto copy = std::make_unique<cDepthState>(block);
    const cDepthState* result = copy.get();
    m_depthStates.emplace(block, std::move(copy));
    return result;
}

// The block becomes current even without a device, since SetDepthTest and SetDepthWrite build on
// the current one to change a single flag.
void cDirectXGraphics::SetDepthState(const cDepthState* block) {
    if (!block || block == m_currentDepth)
        return;
    if (m_device) {
        m_device->SetRenderState(GFXRS_ZENABLE, block->zEnable);
        m_device->SetRenderState(GFXRS_ZWRITEENABLE, block->zWrite);
    }
    m_currentDepth = block;
}

// Changes the test and carries the write flag over from the current block. Before any block was
// set, writing counts as off. The compare kind is not carried over; it takes its default.
void cDirectXGraphics::SetDepthTest(bool on) {
    cDepthState d;
    d.zEnable = on;
    d.zWrite = m_currentDepth ? m_currentDepth->zWrite : false;
    SetDepthState(GetDepthState(d));
}

void cDirectXGraphics::SetDepthWrite(bool on) {
    cDepthState d;
    d.zEnable = m_currentDepth ? m_currentDepth->zEnable : false;
    d.zWrite = on;
    SetDepthState(GetDepthState(d));
}

const cScissorState* cDirectXGraphics::GetScissorState(const cScissorState& block) {
    std::lock_guard<std::mutex> lock(m_internLock);
    auto it = m_scissorStates.find(block);
    if (it != m_scissorStates.end())
        return it->second.get();
    auto copy = std::make_unique<cScissorState>(block);
    const cScissorState* result = copy.get();
    m_scissorStates.emplace(block, std::move(copy));
    return result;
}

void cDirectXGraphics::SetScissorState(const cScissorState* block) {
    if (!block || block == m_currentScissor)
        return;
    m_currentScissor = block;
    // While a draw limit holds on the back buffer, a disabled block must not simply switch the
    // test off, as the limit needs it. SendLimitedScissor weighs both.
    if (m_hasDrawLimit && !m_renderTarget)
        SendLimitedScissor();
    else if (m_device)
        m_device->SetRenderState(GFXRS_SCISSORTESTENABLE, block->enabled);
}

void cDirectXGraphics::SetScissorTest(bool on) {
    cScissorState s;
    s.enabled = on;
    SetScissorState(GetScissorState(s));
}

const cSamplerState* cDirectXGraphics::GetSamplerState(const cSamplerState& block) {
    std::lock_guard<std::mutex> lock(m_internLock);
    auto it = m_samplerStates.find(block);
    if (it != m_samplerStates.end())
        return it->second.get();
    auto copy = std::make_unique<cSamplerState>(block);
    const cSamplerState* result = copy.get();
    m_samplerStates.emplace(block, std::move(copy));
    return result;
}

void cDirectXGraphics::ApplySamplerState(int stage, const cSamplerState* block) {
    if (stage < 0 || stage >= 16 || !block || m_samplerCache[stage] == block || !m_device)
        return;
    m_device->SetSamplerState(stage, GFXSAMP_ADDRESSU, block->addressU);
    m_device->SetSamplerState(stage, GFXSAMP_ADDRESSV, block->addressV);
    // A filter number outside 0 to 3 leaves these at -1, and the stage keeps the filters it has;
    // the address modes are sent all the same.
    int minF = -1, magF = -1, mipF = -1;
    switch (block->filter) {
    case 0: minF = magF = mipF = GFXTEXF_POINT; break;
    case 1: minF = magF = GFXTEXF_LINEAR; mipF = GFXTEXF_POINT; break;
    case 2: minF = magF = mipF = GFXTEXF_LINEAR; break;
    case 3: minF = m_anisoMinFilter; magF = m_anisoMagFilter; mipF = GFXTEXF_POINT; break;
    default: break;
    }
    if (minF >= 0) {
        m_device->SetSamplerState(stage, GFXSAMP_MINFILTER, minF);
        m_device->SetSamplerState(stage, GFXSAMP_MAGFILTER, magF);
        m_device->SetSamplerState(stage, GFXSAMP_MIPFILTER, mipF);
    }
    m_samplerCache[stage] = block;
}

// --- viewports, scissor, render targets -------------------------------------------------

void cDirectXGraphics::SetViewport(const GfxViewport& viewport) {
    // Kept as the caller gave it, relative to the picture; only the copy that goes to the device
    // is shifted.
    m_savedViewport = viewport;
    ApplyViewportToDevice(viewport);
}

GfxViewport cDirectXGraphics::GetScreenViewport() const {
    GfxViewport v = m_mainViewport;
    v.x += static_cast<uint32_t>(m_letterboxX);
    v.y += static_cast<uint32_t>(m_letterboxY);
    return v;
}

// The box is in target pixels: the device's own viewport already contains the letterbox shift.
// Without a device the screen viewport, shifted in the same way, stands in for it.
cBoundBox cDirectXGraphics::GetViewportBox() const {
    GfxViewport v = m_device ? m_device->GetViewport() : GetScreenViewport();
    return cBoundBox(cVector3(static_cast<float>(v.x), static_cast<float>(v.y), v.minZ),
                     cVector3(static_cast<float>(v.x + v.width), static_cast<float>(v.y + v.height), v.maxZ));
}

// The scissor test must be on before the rect is set, otherwise the rect is ignored and not
// remembered. Edges are clamped to the current target: a left of -20 becomes 0.
void cDirectXGraphics::SetScissorRect(int left, int top, int right, int bottom) {
    if (!GetScissorTest() || !m_device)
        return;
    const int w = static_cast<int>(TargetWidth()), h = static_cast<int>(TargetHeight());
    m_scissorRect = GfxRect{std::clamp(left, 0, w), std::clamp(top, 0, h), std::clamp(right, 0, w),
                            std::clamp(bottom, 0, h)};
    SendLimitedScissor();
}

// Null takes the limit away. While a texture is the target the limit is only stored, and
// SetRenderTarget sends it when the back buffer returns. Taking it away on the back buffer brings
// back the caller's own rect, or switches the test off.
void cDirectXGraphics::SetDrawLimit(const GfxRect* rect) {
    if (!rect && !m_hasDrawLimit)
        return;
    m_hasDrawLimit = rect != nullptr;
    if (rect)
        m_drawLimit = *rect;
    if (!m_renderTarget)
        SendLimitedScissor();
}

void cDirectXGraphics::SendLimitedScissor() {
    if (!m_device)
        return;
    const bool limited = m_hasDrawLimit && !m_renderTarget;
    const bool asked = GetScissorTest();
    // With the test asked for and no limit the test is on already.
    if (limited || !asked)
        m_device->SetRenderState(GFXRS_SCISSORTESTENABLE, asked || limited);
    if (!asked && !limited)
        return;
    GfxRect r = asked ? m_scissorRect : m_drawLimit;
    // Intersects the two rects. The outer max keeps one that misses the other from turning inside
    // out: a scissor from 0 to 100 with a limit from 200 to 300 gives left and right 200, which
    // lets nothing through.
    if (asked && limited) {
        r.left = std::max(r.left, m_drawLimit.left);
        r.top = std::max(r.top, m_drawLimit.top);
        r.right = std::max(r.left, std::min(r.right, m_drawLimit.right));
        r.bottom = std::max(r.top, std::min(r.bottom, m_drawLimit.bottom));
    }
    // Shifted last, because the scissor rect and the limit are both relative to the picture and
    // must be intersected as such.
    if (!m_renderTarget) {
        r.left += m_letterboxX;
        r.right += m_letterboxX;
        r.top += m_letterboxY;
        r.bottom += m_letterboxY;
    }
    m_device->SetScissorRect(r);
}

void cDirectXGraphics::SetRenderTargetSurface(cDirectXTexture* texture) {
    if (m_device)
        m_device->SetRenderTarget(texture ? texture->GetGfxTexture() : nullptr);
}

// Null does not always mean the back buffer: it returns to the top of the pushed targets, and to
// the back buffer only when none is pushed. PopRenderTarget relies on this.
void cDirectXGraphics::SetRenderTarget(cDirectXTexture* texture) {
    const int orientation = ApplicationOrientation();
    if (texture) {
        m_renderTarget = texture;
        SetRenderTargetSurface(texture);
        SetViewport(GfxViewport{0, 0, texture->GetLevelWidth(), texture->GetLevelHeight(), 0.0f, 1.0f});
        m_orientation->SetOrientation(orientation, true);
    } else {
        if (m_renderTargetStack.empty()) {
            m_renderTarget = nullptr;
            SetRenderTargetSurface(nullptr);
            m_orientation->SetOrientation(orientation, false);
        } else {
            m_renderTarget = m_renderTargetStack.back().texture;
            SetRenderTargetSurface(m_renderTarget);
            m_orientation->SetOrientation(orientation, true);
        }
        SetViewport(m_mainViewport);
    }
    m_viewProjectionChanged = true;
    // The orientation matrix may have changed with the kind of target, so the projection is
    // combined again from the caller's raw matrix. Starting from m_projection would apply the
    // orientation twice.
    m_projection = m_rawProjection * m_orientation->GetProjectionMatrix();
    ApplyProjection(m_projection);
    // The device gave the new target a whole-target rect; so does the rect
    // kept here. A target is drawn whole, the back buffer gets its limit back.
    m_scissorRect = GfxRect{0, 0, static_cast<int32_t>(TargetWidth()), static_cast<int32_t>(TargetHeight())};
    if (m_hasDrawLimit && m_device) {
        // The limit may have forced the test on for the back buffer, so a texture target gets back
        // the setting the caller asked for.
        if (m_renderTarget)
            m_device->SetRenderState(GFXRS_SCISSORTESTENABLE, GetScissorTest());
        else
            SendLimitedScissor();
    }
}

// Null borrows a target from the pool, and a new one is made only when the pool is empty, so
// nested pushes get different targets. The entry remembers whether it was borrowed; a caller's
// texture stays the caller's and must live until it is popped.
bool cDirectXGraphics::PushRenderTarget(cDirectXTexture* texture) {
    const bool fromPool = texture == nullptr;
    if (fromPool) {
        if (m_renderTargetPool.empty())
            m_renderTargetPool.push_back(CreateScreenRenderTarget());
        texture = m_renderTargetPool.back();
        m_renderTargetPool.pop_back();
    }
    m_renderTargetStack.push_back({texture, fromPool});
    SetRenderTarget(texture);
    return true;
}

// The entry leaves the stack first, because SetRenderTarget(nullptr) then picks the one below it.
// A borrowed texture is already back in the pool when it is returned: read it before the next push
// with null, which may hand it out again, and before a Reset, which deletes it.
cDirectXTexture* cDirectXGraphics::PopRenderTarget() {
    if (m_renderTargetStack.empty())
        return nullptr;
    StackEntry top = m_renderTargetStack.back();
    m_renderTargetStack.pop_back();
    if (top.fromPool)
        m_renderTargetPool.push_back(top.texture);
    SetRenderTarget(nullptr);
    return top.texture;
}

// --- transforms -------------------------------------------------------------------------

void cDirectXGraphics::SetWorldMatrix(const cMatrix& m) {
    m_world = m;
    m_worldChanged = true;
    if (m_device)
        m_device->SetTransform(GFXTS_WORLD, m.Data());
}

void cDirectXGraphics::SetViewMatrix(const cMatrix& m) {
    m_view = m;
    m_viewProjectionChanged = true;
    if (m_device)
        m_device->SetTransform(GFXTS_VIEW, m.Data());
}

void cDirectXGraphics::SetProjectionMatrix(const cMatrix& m) {
    m_viewProjectionChanged = true;
    // The matrix without orientation is kept as well, since SetRenderTarget needs it to combine it
    // with another orientation.
    m_rawProjection = m;
    m_projection = m * m_orientation->GetProjectionMatrix();
    ApplyProjection(m_projection);
}

void cDirectXGraphics::ApplyProjection(const cMatrix& m) {
    cMatrix copy = m;
    // Clip space is 2 wide, so 1 / width is half a pixel: for 800 x 600, m41 drops by 0.00125 and
    // m42 rises by about 0.00167. The shift goes only into the device's copy; m_projection and the
    // products made from it stay without it.
    if (m_halfPixelOffset && m_mainViewport.width && m_mainViewport.height) {
        copy.m41 -= 1.0f / static_cast<float>(m_mainViewport.width);
        copy.m42 += 1.0f / static_cast<float>(m_mainViewport.height);
    }
    if (m_device)
        m_device->SetTransform(GFXTS_PROJECTION, copy.Data());
}

void cDirectXGraphics::SetHalfPixelOffset(bool on) {
    if (on == m_halfPixelOffset)
        return;
    m_halfPixelOffset = on;
    if (!m_device || !m_mainViewport.width || !m_mainViewport.height)
        return;
    // Adjusts the matrix the device already has instead of sending the projection again. The signs
    // must mirror those in ApplyProjection, or switching on and off would leave a remainder.
    cMatrix p;
    m_device->GetTransform(GFXTS_PROJECTION, p.Data());
    const float dx = 1.0f / static_cast<float>(m_mainViewport.width);
    const float dy = 1.0f / static_cast<float>(m_mainViewport.height);
    p.m41 += on ? -dx : dx;
    p.m42 += on ? dy : -dy;
    m_device->SetTransform(GFXTS_PROJECTION, p.Data());
}

const cMatrix& cDirectXGraphics::GetViewProjection() {
    if (m_viewProjectionChanged) {
        m_viewProjection = m_view * m_projection;
        m_viewProjectionChanged = false;
        m_worldChanged = true; // the cached product with the world is stale too
    }
    return m_viewProjection;
}

const cMatrix& cDirectXGraphics::GetWorldViewProjection() {
    if (!m_worldChanged && !m_viewProjectionChanged)
        return m_worldViewProjection;
    // Must come before the flag is cleared below, because bringing the view and projection up to
    // date sets m_worldChanged again.
    const cMatrix& vp = GetViewProjection();
    m_worldViewProjection = m_world * vp;
    m_worldChanged = false;
    return m_worldViewProjection;
}

void cDirectXGraphics::SetTextureMatrix(int stage, const cMatrix& m) {
    if (stage < 0 || stage >= 8)
        return;
    m_textureMatrices[stage] = m;
    ApplyTextureMatrix(stage);
}

void cDirectXGraphics::ApplyTextureMatrix(int stage) {
    if (stage < 0 || stage >= 8 || !m_device)
        return;
    cMatrix m = m_textureMatrices[stage];
    // A two-component coordinate is multiplied as (u, v, 1), so the third row acts as its
    // translation: a shift of 0.25 in m41 has to stand in m31. With coordinate flags set, the
    // matrix goes out unchanged.
    if (m_stages[stage].texCoordFlags == 0) {
        // Two-component coordinates take their translation from the third row.
        m.m31 = m.m41;
        m.m32 = m.m42;
    }
    m_device->SetTransform(GFXTS_TEXTURE0 + static_cast<uint32_t>(stage), m.Data());
    m_device->SetTextureStageState(stage, GFXTSS_TEXTURETRANSFORMFLAGS, GFXTTFF_COUNT2);
}

// --- textures and stages -----------------------------------------------------------------

void cDirectXGraphics::SetTexture(int stage, cDirectXTexture* texture) {
    if (stage < 0 || stage >= 8 || !m_device)
        return;
    if (texture) {
        // The object alone is not enough to compare: the device may hold another texture on the
        // stage although the same object was bound last, so the device is asked too.
        if (m_boundTextures[stage] != texture || m_device->GetTexture(stage) != texture->GetGfxTexture())
            m_device->SetTexture(stage, texture->GetGfxTexture());
        m_boundTextures[stage] = texture;
        return;
    }
    if (m_boundTextures[stage]) {
        m_device->SetTexture(stage, nullptr);
        m_device->SetTextureStageState(stage, GFXTSS_TEXTURETRANSFORMFLAGS, GFXTTFF_DISABLE);
    }
    if (stage != 0) {
        // Edited in a copy, because SetTextureStage sends only what differs from m_stages; a
        // change made in place would look as if it had been sent already. Stage 0 is exempt and
        // keeps its operations without a texture.
        cTextureStageState block = m_stages[stage];
        block.colorOp = block.alphaOp = GFXTOP_DISABLE;
        SetTextureStage(stage, block);
    }
    m_boundTextures[stage] = nullptr;
}

void cDirectXGraphics::SetTextureStage(int stage, const cTextureStageState& block) {
    if (stage < 0 || stage >= 8 || !m_device)
        return;
    const bool factor = block.colorArg1 == GFXTA_TFACTOR || block.colorArg2 == GFXTA_TFACTOR ||
                        block.alphaArg1 == GFXTA_TFACTOR || block.alphaArg2 == GFXTA_TFACTOR;
    if (factor) {
        const float* f = m_textureFactor;
        // With lighting on, the factor reaches the device as the material's diffuse and ambient
        // colour; without it, as the packed texture factor. The factor is stored as red, green,
        // blue, alpha, while the packing takes alpha first.
        if (m_lighting) {
            GfxMaterial material;
            material.diffuse = material.ambient = GfxColorValue{f[0], f[1], f[2], f[3]};
            m_device->SetMaterial(material);
            m_device->SetRenderState(GFXRS_DIFFUSEMATERIALSOURCE, GFXMCS_MATERIAL);
        } else {
            const uint32_t packed = PackColorArgb(f[3], f[0], f[1], f[2]);
            if (m_device->GetRenderState(GFXRS_TEXTUREFACTOR) != packed)
                m_device->SetRenderState(GFXRS_TEXTUREFACTOR, packed);
        }
    }
    cTextureStageState& cached = m_stages[stage];
    if (block.colorOp != cached.colorOp)
        m_device->SetTextureStageState(stage, GFXTSS_COLOROP, block.colorOp);
    if (block.colorArg1 != cached.colorArg1)
        m_device->SetTextureStageState(stage, GFXTSS_COLORARG1, block.colorArg1);
    if (block.alphaOp != cached.alphaOp)
        m_device->SetTextureStageState(stage, GFXTSS_ALPHAOP, block.alphaOp);
    if (block.alphaArg1 != cached.alphaArg1)
        m_device->SetTextureStageState(stage, GFXTSS_ALPHAARG1, block.alphaArg1);
    const bool coordsChanged = block.texCoordFlags != cached.texCoordFlags || block.texCoordIndex != cached.texCoordIndex;
    if (coordsChanged) {
        // An index of -1 selects the coordinate set with the stage's own number. The flags share
        // one device state with the index, so a change in either sends both.
        const int index = block.texCoordIndex == -1 ? stage : block.texCoordIndex;
        m_device->SetTextureStageState(stage, GFXTSS_TEXCOORDINDEX,
                                       static_cast<uint32_t>(index) | static_cast<uint32_t>(block.texCoordFlags));
    }
    const bool flagsChanged = block.texCoordFlags != cached.texCoordFlags;
    cTextureStageState stored = block;
    if (m_lighting && stage == 0) {
        // Lit geometry brings its colour in the diffuse argument.
        if (cached.colorArg2 != GFXTA_DIFFUSE)
            m_device->SetTextureStageState(0, GFXTSS_COLORARG2, GFXTA_DIFFUSE);
        if (cached.alphaArg2 != GFXTA_DIFFUSE)
            m_device->SetTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_DIFFUSE);
        // The cache records what the device was given, not what the caller asked for. Otherwise,
        // once lighting is off, a block with the same arguments would look unchanged and the
        // diffuse source would stay.
        stored.colorArg2 = stored.alphaArg2 = GFXTA_DIFFUSE;
    } else {
        if (block.colorArg2 != cached.colorArg2)
            m_device->SetTextureStageState(stage, GFXTSS_COLORARG2, block.colorArg2);
        if (block.alphaArg2 != cached.alphaArg2)
            m_device->SetTextureStageState(stage, GFXTSS_ALPHAARG2, block.alphaArg2);
    }
    cached = stored;
    // Must follow the update of the cache, since ApplyTextureMatrix reads the flags from m_stages
    // to decide where the translation goes.
    if (flagsChanged)
        ApplyTextureMatrix(stage);
}

void cDirectXGraphics::InvalidateStageCache() {
    for (cTextureStageState& s : m_stages) {
        // This value matches none of the operations and arguments set in this file, so the next
        // SetTextureStage finds all six fields different and sends them.
        s.colorOp = s.alphaOp = s.colorArg1 = s.colorArg2 = s.alphaArg1 = s.alphaArg2 = 0xFFFFFF;
    }
}

// Stages already set are not revised. The choice between diffuse colour and factor on stage 0
// follows at the next SetTextureStage.
void cDirectXGraphics::SetLighting(bool on) {
    m_lighting = on;
    if (m_device)
        m_device->SetRenderState(GFXRS_LIGHTING, on);
}

void cDirectXGraphics::SetIndexedVertexBlend(bool on) {
    m_indexedVertexBlend = on;
    if (m_device) {
        m_device->SetRenderState(GFXRS_INDEXEDVERTEXBLENDENABLE, on);
        // Three weights in the vertex blend four matrices, as the last weight is what the others
        // leave of 1.
        m_device->SetRenderState(GFXRS_VERTEXBLEND, on ? GFXVBF_3WEIGHTS : GFXVBF_DISABLE);
    }
}

void cDirectXGraphics::SetAmbient(float r, float g, float b, float a) {
    m_ambient = PackColorArgb(a, r, g, b);
    if (m_device)
        m_device->SetRenderState(GFXRS_AMBIENT, m_ambient);
}
