/*
 * Manages the CPU copy of a texture's pixels: LockRect hands it out, UnlockRect bumps the content
 * version, OnUploaded may free it and RestoreCpuCopy fetches it back. m_cpuMutex guards the copy
 * and m_locked, but it is not held between lock and unlock; there m_locked itself keeps the copy
 * alive and refuses a second lock. The content version tells OnUploaded whether the pixels sent
 * are still the current ones.
 */
#include "platform/gfx/GfxTexture.h"

#include "platform/gfx/GfxFormat.h"

cGfxTexture::cGfxTexture(std::shared_ptr<GfxDeviceLink> link, uint32_t width, uint32_t height, uint32_t usage,
                         uint32_t format, uint32_t pool, std::vector<uint8_t>&& level)
    : cGfxResource(std::move(link), kTexture), m_width(width), m_height(height), m_usage(usage), m_format(format),
      m_pool(pool), m_pitch(GfxRowPitch(format, width)), m_data(std::move(level)) {
    if (!IsRenderTarget() && m_data.empty())
        m_data.assign(GfxLevelSize(format, width, height), 0);
}

// The rows must stay alive until OnUploaded clears m_borrowed. Until then there is neither a copy
// nor a GL name to read back from, so LockRect fails.
cGfxTexture::cGfxTexture(std::shared_ptr<GfxDeviceLink> link, uint32_t width, uint32_t height, uint32_t format,
                         uint32_t pool, const uint8_t* borrowed)
    : cGfxResource(std::move(link), kTexture), m_width(width), m_height(height), m_usage(0), m_format(format),
      m_pool(pool), m_pitch(GfxRowPitch(format, width)), m_borrowed(borrowed) {}

GfxResult cGfxTexture::GetLevelDesc(uint32_t level, GfxSurfaceDesc* desc) const {
    if (level != 0 || !desc)
        return GFX_ERR_INVALIDCALL;
    desc->format = m_format;
    desc->type = GFXRTYPE_SURFACE;
    desc->usage = m_usage;
    desc->pool = m_pool;
    desc->multiSampleType = 0;
    desc->multiSampleQuality = 0;
    desc->width = m_width;
    desc->height = m_height;
    return GFX_OK;
}

GfxResult cGfxTexture::LockRect(uint32_t level, GfxLockedRect* locked, const GfxRect* rect, uint32_t /*flags*/) {
    if (!locked)
        return GFX_ERR_INVALIDCALL;
    locked->bits = nullptr;
    locked->pitch = 0;
    if (level != 0 || IsRenderTarget())
        return GFX_ERR_INVALIDCALL;
    // This comes before m_cpuMutex is taken because OnUploaded locks it too: a gathered draw that
    // uploaded this texture would otherwise deadlock.
    DrawGatheredBeforeChange();
    std::lock_guard<std::mutex> guard(m_cpuMutex);
    if (m_locked)
        return GFX_ERR_INVALIDCALL;
    if (m_data.empty() && !RestoreCpuCopy())
        return GFX_ERR_INVALIDCALL;
    size_t offset = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(m_width) ||
            rect->bottom > static_cast<int32_t>(m_height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return GFX_ERR_INVALIDCALL;
        if (GfxIsBlockCompressed(m_format)) {
            if ((rect->left | rect->top) & 3)
                return GFX_ERR_INVALIDCALL;
            // Compressed rows are rows of 4x4 blocks. With 8-byte blocks, left 8 and top 4 give
            // one pitch plus 16 bytes.
            offset = static_cast<size_t>(rect->top / 4) * m_pitch + static_cast<size_t>(rect->left / 4) * GfxBlockBytes(m_format);
        } else {
            offset = static_cast<size_t>(rect->top) * m_pitch + static_cast<size_t>(rect->left) * GfxBytesPerPixel(m_format);
        }
    }
    m_locked = true;
    locked->bits = m_data.data() + offset;
    locked->pitch = static_cast<int32_t>(m_pitch);
    return GFX_OK;
}

GfxResult cGfxTexture::UnlockRect(uint32_t level) {
    std::lock_guard<std::mutex> guard(m_cpuMutex);
    if (level != 0 || !m_locked)
        return GFX_ERR_INVALIDCALL;
    m_locked = false;
    // Bumped while the mutex is held, so OnUploaded cannot see the texture unlocked with its old
    // version and drop the new pixels.
    MarkChanged();
    return GFX_OK;
}

bool cGfxTexture::HasCpuCopy() const {
    std::lock_guard<std::mutex> guard(m_cpuMutex);
    return !m_data.empty();
}

bool cGfxTexture::PixelsOpaque() const {
    const uint8_t* level = Data();
    if (m_format != GFXFMT_A8R8G8B8 || !level || (!m_data.empty() && m_data.size() < static_cast<size_t>(m_pitch) * m_height))
        return false;
    for (uint32_t y = 0; y < m_height; ++y) {
        const uint8_t* row = level + static_cast<size_t>(y) * m_pitch;
        uint8_t all = 0xFF;
        // Byte 3 of a texel is its alpha. The AND stays 0xFF only if the whole row has 255.
        for (uint32_t x = 0; x < m_width; ++x)
            all &= row[x * 4 + 3];
        if (all != 0xFF)
            return false;
    }
    return true;
}

// The opacity test has to run first, since it reads the pixels that the later steps let go.
void cGfxTexture::OnUploaded(uint64_t version) {
    std::lock_guard<std::mutex> guard(m_cpuMutex);
    // Pixels changed since (or being changed) may not be what the device got.
    m_opaque = !m_locked && version == GetContentVersion() && PixelsOpaque();
    m_borrowed = nullptr;
    // A lock taken since, or an Unlock the device has not sent yet, still needs the pixels.
    if (m_keepCopy || m_locked || (m_usage & GFXUSAGE_DYNAMIC) || version != GetContentVersion())
        return;
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<uint8_t>().swap(m_data);
}

// Takes the link's mutex while LockRect holds m_cpuMutex, so the read-back must not lock
// m_cpuMutex. m_data changes only on success.
bool cGfxTexture::RestoreCpuCopy() {
    std::vector<uint8_t> level(GfxLevelSize(m_format, m_width, m_height));
    if (!ReadBackFromDevice(level))
        return false;
    m_data = std::move(level);
    m_keepCopy = true;
    return true;
}
