#pragma once
#include <vector>

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxTypes.h"

// A single-level 2D texture. Ordinary textures keep a CPU copy of their
// pixels in Direct3D memory order (rows top first, B G R A bytes for
// A8R8G8B8); render targets live on the GPU only and cannot be locked.
class cGfxTexture : public cGfxResource {
public:
    uint32_t GetLevelCount() const { return 1; }
    GfxResult GetLevelDesc(uint32_t level, GfxSurfaceDesc* desc) const;
    // Locks level 0 (the whole level, or rect when given).
    GfxResult LockRect(uint32_t level, GfxLockedRect* locked, const GfxRect* rect, uint32_t flags);
    GfxResult UnlockRect(uint32_t level);

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetFormat() const { return m_format; }
    uint32_t GetUsage() const { return m_usage; }
    uint32_t GetPool() const { return m_pool; }
    uint32_t GetPitch() const { return m_pitch; }
    bool IsRenderTarget() const { return (m_usage & GFXUSAGE_RENDERTARGET) != 0; }
    const uint8_t* Data() const { return m_data.data(); }

private:
    friend class cGfxDevice;
    // level: the processor copy to take over, or empty for a zero level.
    cGfxTexture(std::shared_ptr<GfxDeviceLink> link, uint32_t width, uint32_t height, uint32_t usage,
                uint32_t format, uint32_t pool, std::vector<uint8_t>&& level);

    uint32_t m_width, m_height, m_usage, m_format, m_pool, m_pitch;
    std::vector<uint8_t> m_data;
    bool m_locked = false;
    // GL side (drawing thread): the depth buffer generation attached to the framebuffer.
    uint32_t m_depthGeneration = 0;
};
