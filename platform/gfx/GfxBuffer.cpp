#include "platform/gfx/GfxBuffer.h"

cGfxBuffer::cGfxBuffer(std::shared_ptr<GfxDeviceLink> link, uint32_t size, uint32_t usage, uint32_t pool)
    : cGfxResource(std::move(link), kBuffer), m_data(size, 0), m_usage(usage), m_pool(pool) {}

GfxResult cGfxBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t /*flags*/) {
    if (!data)
        return GFX_ERR_INVALIDCALL;
    *data = nullptr;
    const uint64_t total = m_data.size();
    if (size == 0 && offset <= total)
        size = static_cast<uint32_t>(total - offset);
    if (m_locked || static_cast<uint64_t>(offset) + size > total || total == 0)
        return GFX_ERR_INVALIDCALL;
    m_locked = true;
    *data = m_data.data() + offset;
    return GFX_OK;
}

GfxResult cGfxBuffer::Unlock() {
    if (!m_locked)
        return GFX_ERR_INVALIDCALL;
    m_locked = false;
    MarkChanged();
    return GFX_OK;
}
