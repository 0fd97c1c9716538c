#pragma once
#include <atomic>
#include <vector>

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxTypes.h"

// A vertex or index buffer: a CPU copy that the device uploads on change.
//
// Locks may be taken on any thread. A GFXLOCK_READONLY lock is shared: any
// number of readers (and the draws that read the buffer) hold the buffer at
// once. Any other lock is a write lock and exclusive: it fails while anyone
// reads, and draws from the buffer are refused while it is held. Unlock ends
// the caller's lock; only the end of a write lock counts as a change.
class cGfxBuffer : public cGfxResource {
public:
    // Locks size bytes from offset (size 0: to the end); the range must lie inside the buffer.
    GfxResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    GfxResult Unlock();

    uint32_t GetSize() const { return static_cast<uint32_t>(m_data.size()); }
    uint32_t GetUsage() const { return m_usage; }
    uint32_t GetPool() const { return m_pool; }
    // Any lock, read or write.
    bool IsLocked() const { return m_lock.load(std::memory_order_acquire) != 0; }
    bool IsWriteLocked() const { return (m_lock.load(std::memory_order_acquire) & kWriter) != 0; }
    // The CPU copy (what the last Unlock left), for the device and for tests.
    const uint8_t* Data() const { return m_data.data(); }
    // The bytes the write locks covered since the last call, as [begin, end)
    // (begin == end: none; a GFXLOCK_DISCARD lock counts as the whole
    // buffer), and forgets them. The device calls it when it sends the
    // buffer, while a draw holds the buffer for reading, so no writer runs
    // meanwhile; it then sends only those bytes.
    void TakeWrittenRange(uint32_t& begin, uint32_t& end);

protected:
    cGfxBuffer(std::shared_ptr<GfxDeviceLink> link, uint32_t size, uint32_t usage, uint32_t pool);

private:
    static constexpr uint32_t kWriter = 0x80000000u;
    bool TryLockRead();
    bool TryLockWrite();

    std::vector<uint8_t> m_data;
    // The union of the write locks' bytes not yet taken; only a writer
    // (inside its lock) or the device (inside a read lock) touches it.
    uint32_t m_writtenBegin = 0, m_writtenEnd = 0;
    uint32_t m_usage;
    uint32_t m_pool;
    // kWriter while written, else the number of readers.
    std::atomic<uint32_t> m_lock{0};
};

class cGfxVertexBuffer : public cGfxBuffer {
public:
    uint32_t GetFVF() const { return m_fvf; }

private:
    friend class cGfxDevice;
    cGfxVertexBuffer(std::shared_ptr<GfxDeviceLink> link, uint32_t size, uint32_t usage, uint32_t fvf, uint32_t pool)
        : cGfxBuffer(std::move(link), size, usage, pool), m_fvf(fvf) {}
    uint32_t m_fvf;
};

class cGfxIndexBuffer : public cGfxBuffer {
public:
    uint32_t GetFormat() const { return m_format; }
    uint32_t GetIndexSize() const { return m_format == GFXFMT_INDEX32 ? 4 : 2; }

private:
    friend class cGfxDevice;
    cGfxIndexBuffer(std::shared_ptr<GfxDeviceLink> link, uint32_t size, uint32_t usage, uint32_t format,
                    uint32_t pool)
        : cGfxBuffer(std::move(link), size, usage, pool), m_format(format) {}
    uint32_t m_format;
    // Highest index in the buffer at the content version below (for draw validation; drawing thread).
    uint64_t m_maxIndexVersion = 0;
    uint32_t m_maxIndex = 0;
};
