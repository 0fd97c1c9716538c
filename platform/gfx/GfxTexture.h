#pragma once
#include <mutex>
#include <vector>

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxTypes.h"

// A single-level 2D texture. Ordinary textures hold a CPU copy of their
// pixels in Direct3D memory order (rows top first, B G R A bytes for
// A8R8G8B8) only until the device has uploaded them: the driver keeps its
// own, and a second one would double the memory of every picture. A later
// LockRect reads the level back on the drawing thread, and from then on the
// copy is kept, since a texture locked after its upload (a movie frame, a
// painted picture) is locked again. Render targets live on the GPU only and
// cannot be locked.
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
    // The CPU copy, or null once the device holds the only one (while a
    // texture made from the caller's rows is uploaded: those rows).
    const uint8_t* Data() const { return m_data.empty() ? m_borrowed : m_data.data(); }
    bool HasCpuCopy() const;
    // Device side: the level of this content version is on the GPU now.
    void OnUploaded(uint64_t version);
    // Device side: every texel the device was last given has alpha 255, so
    // blending by the texture's alpha changes nothing.
    bool IsOpaque() const { return m_opaque; }

private:
    friend class cGfxDevice;
    // level: the processor copy to take over, or empty for a zero level.
    cGfxTexture(std::shared_ptr<GfxDeviceLink> link, uint32_t width, uint32_t height, uint32_t usage,
                uint32_t format, uint32_t pool, std::vector<uint8_t>&& level);
    // Holds no copy: its first upload reads borrowed (tight rows of the level), which the caller keeps.
    cGfxTexture(std::shared_ptr<GfxDeviceLink> link, uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                const uint8_t* borrowed);

    // Refills the copy from the device (under m_cpuMutex); false off the drawing thread.
    bool RestoreCpuCopy();

    uint32_t m_width, m_height, m_usage, m_format, m_pool, m_pitch;
    // Whether every texel of the level has alpha 255 (A8R8G8B8 only; other formats count as not opaque).
    bool PixelsOpaque() const;

    // Guards the copy against the device dropping it while another thread locks.
    mutable std::mutex m_cpuMutex;
    std::vector<uint8_t> m_data;
    // The caller's rows until the upload that reads them.
    const uint8_t* m_borrowed = nullptr;
    bool m_locked = false;
    // Locked again after an upload: the copy stays from then on.
    bool m_keepCopy = false;
    bool m_opaque = false;
    // GL side (drawing thread): the depth buffer generation attached to the framebuffer.
    uint32_t m_depthGeneration = 0;
};
