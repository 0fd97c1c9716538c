/*
 * Keeps elements of one size in a device buffer and swaps that buffer for another when the
 * capacity changes. Resize and appends reach Create when room runs out, and Create carries the old
 * bytes over. LockElements asks EnsureStorage first, so a capacity set before there was a device
 * becomes a buffer at the first lock. A lock that succeeds must be paired with Unlock, as the
 * append and write helpers do.
 */
#include "engine/render/DirectXElementBuffer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/DirectXGraphics.h"
#include "platform/gfx/GfxDevice.h"

void cDirectXElementBuffer::Create(uint32_t capacity) {
    // The same capacity again still makes the device buffer a capacity set
    // before the device came lacks.
    if (capacity == m_capacity && (m_storage || capacity == 0))
        return;
    // Holds the old buffer until its bytes are copied below. The member is empty meanwhile, so an
    // early return leaves no buffer of the former size behind.
    std::shared_ptr<cGfxBuffer> old = std::move(m_storage);
    m_storage.reset();
    m_capacity = capacity;
    m_count = std::min(m_count, capacity);
    ForgetBinding();
    cGfxDevice* device = cDirectXGraphics::GetGfxDevice();
    // Multiplied in 64 bits, so a large capacity cannot wrap round and pass the limit test below.
    const uint64_t bytes = uint64_t(capacity) * m_elementSize;
    if (bytes == 0 || bytes > UINT32_MAX || !device)
        return;
    m_storage = MakeStorage(*device, static_cast<uint32_t>(bytes), m_dynamic ? GFXUSAGE_DYNAMIC | GFXUSAGE_WRITEONLY : 0,
                            m_dynamic ? GFXPOOL_DEFAULT : GFXPOOL_MANAGED);
    // A grown buffer keeps what it held.
    const uint32_t keep = old ? std::min<uint32_t>(m_count * m_elementSize, old->GetSize()) : 0;
    void* p = nullptr;
    if (m_storage && keep > 0 && m_storage->Lock(0, keep, &p, 0) == GFX_OK) {
        std::memcpy(p, old->Data(), keep);
        m_storage->Unlock();
    }
}

bool cDirectXElementBuffer::EnsureStorage() {
    if (!m_storage && m_capacity > 0)
        Create(m_capacity);
    return m_storage != nullptr;
}

void cDirectXElementBuffer::Resize(uint32_t count) {
    // With a capacity of 50, a count of 100 creates room for 112: 100 + 10 + 2.
    if (count > m_capacity)
        Create(count + count / 10 + 2);
    m_count = count;
}

uint32_t cDirectXElementBuffer::DeviceLockFlags(int flags) const {
    if (flags == kLockReadOnly)
        return GFXLOCK_READONLY;
    if (flags == kLockDiscard && m_dynamic)
        return GFXLOCK_DISCARD;
    return 0;
}

uint8_t* cDirectXElementBuffer::LockElements(uint32_t first, uint32_t n, int flags) {
    if (first >= m_count)
        return nullptr;
    // first is below m_count here, so the subtraction cannot wrap. Asking for 8 elements from 5 of
    // 10 locks 5.
    if (n == 0 || n > m_count - first)
        n = m_count - first;
    void* p = nullptr;
    if (!EnsureStorage() ||
        m_storage->Lock(first * m_elementSize, n * m_elementSize, &p, DeviceLockFlags(flags)) != GFX_OK || !p) {
        LOG_MSG("%s buffer lock failed", m_kind);
        return nullptr;
    }
    return static_cast<uint8_t*>(p);
}

const uint8_t* cDirectXElementBuffer::PeekElements(uint32_t first) const {
    if (first >= m_count || !m_storage || m_storage->IsWriteLocked())
        return nullptr;
    return m_storage->Data() + static_cast<size_t>(first) * m_elementSize;
}

void cDirectXElementBuffer::Unlock() {
    if (m_storage)
        m_storage->Unlock();
}

void cDirectXElementBuffer::AppendElements(const void* elements, uint32_t n) {
    if (n == 0)
        return;
    const uint32_t first = m_count;
    // The count must grow before the lock, which refuses a first element at or past it.
    Resize(m_count + n);
    if (uint8_t* p = LockElements(first, n, kLockNone)) {
        std::memcpy(p, elements, static_cast<size_t>(n) * m_elementSize);
        Unlock();
    }
}

void cDirectXElementBuffer::WriteElements(const void* elements, uint32_t n) {
    n = std::min(n, m_count);
    if (n == 0)
        return;
    if (uint8_t* p = LockElements(0, n, kLockDiscard)) {
        std::memcpy(p, elements, static_cast<size_t>(n) * m_elementSize);
        Unlock();
    }
}
