#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/render/Aspect.h"
#include "engine/render/BlendState.h"
#include "engine/render/DepthState.h"
#include "platform/gfx/GfxTypes.h"
#include "engine/math/Matrix.h"
#include "engine/image/PixelFormat.h"
#include "engine/render/SamplerState.h"
#include "engine/render/ScissorState.h"
#include "engine/render/ScreenOrientation.h"
#include "engine/render/TextureStageState.h"

class cDirectXTexture;

// The device-independent part of the graphics object: the desktop aspect,
// the main viewport and letterbox offset, the interned state blocks and the
// per-stage caches, the matrices, the render-target stack and pool, and the
// fixed-function colours.
class cGraphics {
public:
    cGraphics();
    virtual ~cGraphics();
    cGraphics(const cGraphics&) = delete;
    cGraphics& operator=(const cGraphics&) = delete;

    // The primitive type DrawIndexed uses.
    virtual void SetPrimitiveType(uint32_t type) { m_primitiveType = type; }
    uint32_t GetPrimitiveType() const { return m_primitiveType; }

    const cAspect& GetDesktopAspect() const { return m_desktopAspect; }
    const GfxViewport& GetMainViewport() const { return m_mainViewport; }
    int GetLetterboxX() const { return m_letterboxX; }
    int GetLetterboxY() const { return m_letterboxY; }

    bool IsFormatSupported(int format) const {
        return format >= 0 && format < kPixelFormatTableSize && m_supportedFormats[format];
    }

    // The texture-factor colour (red, green, blue, alpha): the per-draw colour of models and text.
    void SetTextureFactor(float r, float g, float b, float a) { m_textureFactor[0] = r; m_textureFactor[1] = g; m_textureFactor[2] = b; m_textureFactor[3] = a; }
    const float* GetTextureFactor() const { return m_textureFactor; }

    const cMatrix& GetViewMatrix() const { return m_view; }
    const cMatrix& GetProjectionMatrix() const { return m_rawProjection; }
    const cMatrix& GetEffectiveProjection() const { return m_projection; }
    const cMatrix& GetWorldMatrix() const { return m_world; }
    cScreenOrientation* GetScreenOrientation() const { return m_orientation.get(); }

    bool GetDefaultDepthTest() const { return m_depthTestDefault; }
    void SetDefaultDepthTest(bool on) { m_depthTestDefault = on; }
    bool GetDefaultDepthWriteOff() const { return m_depthWriteOffDefault; }
    void SetDefaultDepthWriteOff(bool off) { m_depthWriteOffDefault = off; }

protected:
    template <class T>
    using InternMap = std::map<T, std::unique_ptr<T>, typename T::Less>;

    cAspect m_desktopAspect;
    GfxViewport m_mainViewport{0, 0, 0, 0, 0.0f, 1.0f};
    int m_letterboxX = 0;
    int m_letterboxY = 0;

    // Materials are made on the loading thread as well, so the tables are
    // looked up and grown under this lock; the interned blocks themselves
    // never move or change.
    std::mutex m_internLock;
    InternMap<cBlendState> m_blendStates;
    InternMap<cSamplerState> m_samplerStates;
    InternMap<cDepthState> m_depthStates;
    InternMap<cScissorState> m_scissorStates;
    const cBlendState* m_currentBlend = nullptr;
    const cDepthState* m_currentDepth = nullptr;
    const cScissorState* m_currentScissor = nullptr;
    // The last scissor rect asked for with the test on (picture pixels), and
    // the draw limit (cDirectXGraphics::SetDrawLimit).
    GfxRect m_scissorRect{0, 0, 0, 0};
    GfxRect m_drawLimit{0, 0, 0, 0};
    bool m_hasDrawLimit = false;
    const cSamplerState* m_samplerCache[16] = {};
    int m_defaultFilter = 0;

    cTextureStageState m_stages[8];
    cMatrix m_textureMatrices[8];
    cDirectXTexture* m_boundTextures[8] = {};

    cMatrix m_view, m_rawProjection, m_projection, m_world, m_viewProjection, m_worldViewProjection;
    bool m_worldChanged = true;
    bool m_viewProjectionChanged = true;

    cDirectXTexture* m_renderTarget = nullptr;
    struct StackEntry {
        cDirectXTexture* texture;
        bool fromPool;
    };
    std::vector<StackEntry> m_renderTargetStack;
    std::vector<cDirectXTexture*> m_renderTargetPool;

    std::unique_ptr<cScreenOrientation> m_orientation;
    bool m_depthTestDefault = true;
    bool m_depthWriteOffDefault = false;
    bool m_supportedFormats[kPixelFormatTableSize] = {};
    uint32_t m_primitiveType = GFXPT_TRIANGLELIST;
    float m_textureFactor[4] = {1, 1, 1, 1};
};
