#include "platform/gfx/GfxBuffer.h"

#include <algorithm>

cGfxBuffer::cGfxBuffer(std::shared_ptr<GfxDeviceLink> link, uint32_t size, uint32_t usage, uint32_t pool)
    : cGfxResource(std::move(link), kBuffer), m_data(size, 0), m_usage(usage), m_pool(pool) {}

bool cGfxBuffer::TryLockRead() {
    uint32_t state = m_lock.load(std::memory_order_relaxed);
    do {
        if (state & kWriter || state + 1 == kWriter)
            return false;
    } while (!m_lock.compare_exchange_weak(state, state + 1, std::memory_order_acquire, std::memory_order_relaxed));
    return true;
}

bool cGfxBuffer::TryLockWrite() {
    uint32_t idle = 0;
    return m_lock.compare_exchange_strong(idle, kWriter, std::memory_order_acquire, std::memory_order_relaxed);
}

GfxResult cGfxBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    if (!data)
        return GFX_ERR_INVALIDCALL;
    *data = nullptr;
    const uint64_t total = m_data.size();
    if (size == 0 && offset <= total)
        size = static_cast<uint32_t>(total - offset);
    if (static_cast<uint64_t>(offset) + size > total || total == 0)
        return GFX_ERR_INVALIDCALL;
    if (flags & GFXLOCK_READONLY) {
        if (!TryLockRead())
            return GFX_ERR_INVALIDCALL;
    } else {
        if (!TryLockWrite())
            return GFX_ERR_INVALIDCALL;
        // A discarding lock gives up the old contents whole: the device sends
        // the buffer whole, and the driver may give it fresh storage rather
        // than wait for draws that still read the old. The range joins the
        // written one now: the device only takes it under a read lock, which
        // waits for this lock's end.
        const bool whole = (flags & GFXLOCK_DISCARD) != 0;
        const uint32_t begin = whole ? 0 : offset, end = whole ? static_cast<uint32_t>(total) : offset + size;
        const bool none = m_writtenBegin == m_writtenEnd;
        m_writtenBegin = none ? begin : std::min(m_writtenBegin, begin);
        m_writtenEnd = none ? end : std::max(m_writtenEnd, end);
    }
    *data = m_data.data() + offset;
    return GFX_OK;
}

GfxResult cGfxBuffer::Unlock() {
    uint32_t state = m_lock.load(std::memory_order_relaxed);
    for (;;) {
        if (state == 0)
            return GFX_ERR_INVALIDCALL;
        if (state == kWriter) {
            // The new version is published before anyone else may lock.
            MarkChanged();
            m_lock.store(0, std::memory_order_release);
            return GFX_OK;
        }
        if (m_lock.compare_exchange_weak(state, state - 1, std::memory_order_release, std::memory_order_relaxed))
            return GFX_OK;
    }
}

void cGfxBuffer::TakeWrittenRange(uint32_t& begin, uint32_t& end) {
    begin = m_writtenBegin;
    end = m_writtenEnd;
    m_writtenBegin = m_writtenEnd = 0;
}
