#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/math/BoundBox.h"
#include "engine/core/Delegate.h"
#include "engine/render/DeviceResource.h"
#include "engine/render/DirectXIndexBuffer.h"
#include "engine/render/Graphics.h"
#include "engine/core/Singleton.h"
#include "engine/render/VideoSettings.h"

class cGfxDevice;
class cGfxQuery;
class cGraphicsCamera;

// The one object the program draws through: the device, the video mode and
// its letterbox, the frame, and every per-draw state with its cache. Main
// thread only (resources may be made on the loading thread); debug builds
// stop at a frame call (begin, end and present, clear, draw) made from any
// other thread.
//
// A frame of the game main, once CreateDevice has succeeded:
//     if (graphics->IsDeviceReady()) { graphics->BeginFrame(); ...draw...; graphics->EndFrame(); }
// BeginFrame clears the whole back buffer to opaque black (bars included)
// and sets the letterboxed viewport; EndFrame presents.
class cDirectXGraphics : public cGraphics, public cDeviceResource, public Singletone<cDirectXGraphics> {
public:
    // Quads the shared quad index buffer addresses with 16-bit indices.
    static constexpr uint32_t kMaxQuadsPerDraw = 16384;

    ~cDirectXGraphics() override;

    // The device of the existing graphics object, or null (no object or no device yet).
    static cGfxDevice* GetGfxDevice();

    // --- device and mode ---------------------------------------------------
    // Creates the device on the window (the platform window, null for
    // the game window) and applies the settings. False with a log line on failure.
    bool CreateDevice(const cVideoSettings& settings, void* window = nullptr);
    // Applies a video mode: window mode, back-buffer size, letterbox; every
    // device resource is told it was lost and reset, in list order.
    bool Reset(const cVideoSettings& settings);
    // Activation listener: re-applies the current mode when the device needs it.
    void OnDeviceCheck(bool activated);
    bool IsDeviceReady() const;
    bool IsLargeScreen() const { return m_desktopWidth > 800 && m_desktopHeight > 600; }
    bool IsNativeAspect() const;
    // The design screen the program draws (left, top, right, bottom).
    void SetVirtualScreen(const GfxRect& rect) { m_virtualScreen = rect; }
    const GfxRect& GetVirtualScreen() const { return m_virtualScreen; }
    void SetHighQualityTextures(bool high);
    // Called when the default texture format changes (the texture resources reload).
    void SetTextureReloader(std::function<void()> reload) { m_reloadTextures = std::move(reload); }
    int GetDefaultTextureFormat() const { return m_defaultTextureFormat.load(); }
    static uint32_t ToD3DFormat(int format);
    void SetStretchToDesktop(bool stretch);
    bool GetStretchToDesktop() const { return m_stretchToDesktop; }
    // The back-buffer size and position a mode gets; sets the main viewport
    // and letterbox. A window keeps the requested size while it fits the
    // work area with its frame, else it gets the largest size of the design
    // screen's aspect that does; either way the picture keeps the design
    // aspect inside it, with bars where the shapes differ.
    cVideoSettings ComputeBackBufferRect(const cVideoSettings& settings);
    // The frame the window system draws around the window (left, top,
    // right, bottom widths): read from the window at every windowed mode
    // change; tests without a window set it.
    void SetWindowFrame(const GfxRect& frame) { m_windowFrame = frame; }
    GfxPresentParams BuildPresentParameters(const cVideoSettings& settings);
    // The desktop and its work area (read from the display at construction;
    // tests and display changes set them).
    void SetDesktop(int width, int height, const GfxRect& workArea);
    int GetDesktopWidth() const { return m_desktopWidth; }
    int GetDesktopHeight() const { return m_desktopHeight; }
    // What a full-screen picture fills: the size the window really got when
    // it was last switched to full screen, which is the desktop only where a
    // window manager carries the switch out; the desktop before any switch.
    int GetFullScreenWidth() const { return m_fullScreenWidth; }
    int GetFullScreenHeight() const { return m_fullScreenHeight; }
    // Replaces the window-mode change (by default the application's, or the window's own).
    void SetDisplayModeHandler(std::function<void(int x, int y, int w, int h, bool fullScreen)> handler) {
        m_displayModeHandler = std::move(handler);
    }

    cVideoSettings& GetConfiguredSettings() { return m_configured; }
    const cVideoSettings& GetCurrentSettings() const { return m_current; }
    cGfxDevice* GetDevice() const { return m_device.get(); }
    const GfxPresentParams& GetPresentParams() const { return m_presentParams; }
    uint32_t GetAvailableTextureMemory() const { return m_textureMemory; }
    const GfxCaps& GetCaps() const { return m_caps; }

    // --- frame -------------------------------------------------------------
    void BeginFrame();
    void EndFrame(void* windowOverride = nullptr);
    void ResetStates();
    void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil);
    void DrawIndexed(int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount);
    // Draws quads of four vertices each through the shared quad index buffer,
    // in parts of at most kMaxQuadsPerDraw quads.
    void DrawQuads(int32_t baseVertex, uint32_t quadCount);
    cDirectXIndexBuffer& GetQuadIndexBuffer() { return m_quadIndexBuffer; }
    uint32_t GetFrameTriangles() const { return m_frameTriangles; }
    uint32_t GetFrameDrawCalls() const { return m_frameDrawCalls; }
    cGraphicsCamera* GetCurrentCamera() const { return m_currentCamera; }
    void SetCurrentCamera(cGraphicsCamera* camera) { m_currentCamera = camera; }

    // --- interned state blocks ----------------------------------------------
    const cBlendState* GetBlendState(const cBlendState& block);
    void ApplyBlendState(const cBlendState* block);
    const cBlendState* GetCurrentBlendState() const { return m_currentBlend; }
    const cDepthState* GetDepthState(const cDepthState& block);
    void SetDepthState(const cDepthState* block);
    void SetDepthTest(bool on);
    void SetDepthWrite(bool on);
    bool GetDepthTest() const { return m_currentDepth && m_currentDepth->zEnable; }
    bool GetDepthWrite() const { return m_currentDepth && m_currentDepth->zWrite; }
    const cScissorState* GetScissorState(const cScissorState& block);
    void SetScissorState(const cScissorState* block);
    void SetScissorTest(bool on);
    bool GetScissorTest() const { return m_currentScissor && m_currentScissor->enabled; }
    const cSamplerState* GetSamplerState(const cSamplerState& block);
    void ApplySamplerState(int stage, const cSamplerState* block);
    int GetDefaultFilter() const { return m_defaultFilter; }

    // --- viewports, scissor and render targets --------------------------------
    void SetViewport(const GfxViewport& viewport);
    const GfxViewport& GetSavedViewport() const { return m_savedViewport; }
    GfxViewport GetScreenViewport() const;
    cBoundBox GetViewportBox() const;
    void SetScissorRect(int left, int top, int right, int bottom);
    // Keeps drawing into the back buffer inside rect (picture pixels, as
    // SetScissorRect takes them) until called with null: a scissor rect set
    // meanwhile is cut to it, and with the scissor test off the rect alone
    // applies. Render targets are not limited. For a frame's draws that lie
    // under something opaque drawn later.
    void SetDrawLimit(const GfxRect* rect);
    bool HasDrawLimit() const { return m_hasDrawLimit; }
    bool PushRenderTarget(cDirectXTexture* texture);
    cDirectXTexture* PopRenderTarget();
    void SetRenderTarget(cDirectXTexture* texture);
    void SetRenderTargetSurface(cDirectXTexture* texture);
    cDirectXTexture* GetRenderTarget() const { return m_renderTarget; }
    size_t GetRenderTargetStackSize() const { return m_renderTargetStack.size(); }
    const std::vector<cDirectXTexture*>& GetRenderTargetPool() const { return m_renderTargetPool; }

    // --- transforms -----------------------------------------------------------
    void SetWorldMatrix(const cMatrix& m);
    void SetViewMatrix(const cMatrix& m);
    void SetProjectionMatrix(const cMatrix& m);
    void ApplyProjection(const cMatrix& m);
    void SetHalfPixelOffset(bool on);
    bool GetHalfPixelOffset() const { return m_halfPixelOffset; }
    const cMatrix& GetViewProjection();
    const cMatrix& GetWorldViewProjection();
    void SetTextureMatrix(int stage, const cMatrix& m);
    void ApplyTextureMatrix(int stage);

    // --- textures, stages and fixed-function switches --------------------------
    void SetTexture(int stage, cDirectXTexture* texture);
    cDirectXTexture* GetBoundTexture(int stage) const { return stage >= 0 && stage < 8 ? m_boundTextures[stage] : nullptr; }
    void SetTextureStage(int stage, const cTextureStageState& block);
    const cTextureStageState& GetTextureStage(int stage) const { return m_stages[stage]; }
    void InvalidateStageCache();
    void SetLighting(bool on);
    bool GetLighting() const { return m_lighting; }
    void SetIndexedVertexBlend(bool on);
    bool GetIndexedVertexBlend() const { return m_indexedVertexBlend; }
    void SetAmbient(float r, float g, float b, float a);
    uint32_t GetAmbient() const { return m_ambient; }

private:
    friend class Singletone<cDirectXGraphics>;
    cDirectXGraphics();

    void BindVideoKeys();
    void ApplyDisplayMode(int x, int y, int width, int height, bool fullScreen);
    void SwitchToFullScreen();
    // Windowed: the size and place, applied to the window, fitted again
    // once the window shows the frame it got.
    cVideoSettings FitWindow(const cVideoSettings& settings);
    // The main viewport: the design aspect centred in width x height.
    void LetterboxInto(int width, int height);
    void LogDisplayMode() const;
    void FillQuadIndexBuffer();
    uint32_t TargetWidth() const;
    uint32_t TargetHeight() const;
    void ApplyViewportToDevice(const GfxViewport& viewport);
    // Sends the scissor test and rect the caller asked for, cut to the draw limit.
    void SendLimitedScissor();

    std::unique_ptr<cGfxDevice> m_device;
    void* m_window = nullptr;
    GfxCaps m_caps;
    GfxPresentParams m_presentParams;
    std::shared_ptr<cGfxQuery> m_query;
    cGraphicsCamera* m_currentCamera = nullptr;
    cVideoSettings m_configured;
    cVideoSettings m_current{0, 0, 0, 0, 0, 0, false, false};
    bool m_keysBound = false;
    GfxRect m_workArea;
    GfxRect m_windowFrame{0, 0, 0, 0};
    int m_desktopWidth = 1024;
    int m_desktopHeight = 768;
    int m_fullScreenWidth = 1024;
    int m_fullScreenHeight = 768;
    int m_defaultMinMagFilter = GFXTEXF_POINT;
    GfxRect m_virtualScreen;
    uint32_t m_textureMemory = 0;
    uint32_t m_highQualityThreshold = 0;
    uint32_t m_ambient = 0xFFFFFFFF;
    bool m_lighting = false;
    bool m_indexedVertexBlend = false;
    bool m_stretchToDesktop = false;
    bool m_halfPixelOffset = false;
    // Texture loaders on the loading thread read it while the main thread
    // switches the quality.
    std::atomic<int> m_defaultTextureFormat{kPixelA8R8G8B8};
    std::function<void()> m_reloadTextures;
    std::function<void(int, int, int, int, bool)> m_displayModeHandler;
    cDirectXIndexBuffer m_quadIndexBuffer;
    GfxViewport m_savedViewport{0, 0, 0, 0, 0.0f, 1.0f};
    int m_anisoMinFilter = GFXTEXF_LINEAR;
    int m_anisoMagFilter = GFXTEXF_LINEAR;
    cDelegatePtr m_deviceCheck;
    uint32_t m_frameTriangles = 0;
    uint32_t m_frameDrawCalls = 0;
};

// Registers the renderer's resource types and file extensions with the
// resource manager; the constructor of cDirectXGraphics calls it. Types
// whose loaders do not exist yet are registered by extension only, so their
// files load as plain data until those loaders register their factories.
void RegisterGraphicsResourceTypes();
