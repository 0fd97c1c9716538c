#pragma once
#include <cstdint>
#include <memory>

#include "engine/render/DeviceResource.h"

class cGfxBuffer;
class cGfxDevice;

// Engine lock flags: 1 read only, 2 discard (dynamic buffers only, not with
// read only); any other value locks with no flags.
enum : int { kLockReadOnly = 1, kLockDiscard = 2, kLockNone = 4 };

// What index and vertex buffers share: a count of elements of one size in
// a device buffer whose capacity grows by about a tenth plus two when it
// runs out of room, keeping what it holds; locks of element ranges, unlocks
// and appends.
class cDirectXElementBuffer : public cDeviceResource {
public:
    cDirectXElementBuffer(const cDirectXElementBuffer&) = delete;
    cDirectXElementBuffer& operator=(const cDirectXElementBuffer&) = delete;

    // Sets the capacity (the count is cut to it). A buffer sized before the
    // device exists gets its device buffer at the first create, lock or bind
    // once the device is there (empty: what was written before is lost).
    void Create(uint32_t capacity);
    // Sets the count, growing to count + count / 10 + 2 when it exceeds the capacity.
    void Resize(uint32_t count);
    // Ends the caller's lock. Call it only after a lock that succeeded: locks
    // are counted, and a read lock may be held by another thread meanwhile.
    void Unlock();

    uint32_t GetCount() const { return m_count; }
    // The elements from first to the end of the count as the last unlock
    // left them, read in place without taking a lock. Only for the thread
    // that writes the buffer (the main thread), and only until its next
    // lock, resize or create. Null out of range, without a device buffer, or
    // while a write lock is held.
    const uint8_t* PeekElements(uint32_t first) const;
    uint32_t GetCapacity() const { return m_capacity; }
    bool IsDynamic() const { return m_dynamic; }

protected:
    // kind names the buffer in log lines ("index", "vertex").
    explicit cDirectXElementBuffer(const char* kind) : m_kind(kind) {}
    ~cDirectXElementBuffer() override = default;

    // Locks n elements from first (n = 0: to the end of the count). Null for
    // an empty or out-of-range request, or when the device buffer refuses.
    // A read-only lock shares the buffer with other readers and draws, and
    // its unlock is no change: nothing is uploaded again for it.
    uint8_t* LockElements(uint32_t first, uint32_t n, int flags);
    // Makes the device buffer the capacity asks for when a device has come
    // since it was set; false without one.
    bool EnsureStorage();
    // Adds n elements after the count.
    void AppendElements(const void* elements, uint32_t n);
    // Copies min(count, n) elements to the start; the count stays.
    void WriteElements(const void* elements, uint32_t n);

    // Bytes per element; 0 makes no device buffer.
    uint32_t m_elementSize = 0;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    bool m_dynamic = false;
    std::shared_ptr<cGfxBuffer> m_storage;

private:
    uint32_t DeviceLockFlags(int flags) const;
    // A device buffer of that many bytes, of the derived kind.
    virtual std::shared_ptr<cGfxBuffer> MakeStorage(cGfxDevice& device, uint32_t bytes, uint32_t usage,
                                                    uint32_t pool) = 0;
    // The storage changes: a record of it as the bound buffer is stale.
    virtual void ForgetBinding() = 0;

    const char* m_kind;
};
