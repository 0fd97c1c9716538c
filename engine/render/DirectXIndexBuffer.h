#pragma once
#include <cstdint>
#include <memory>

#include "engine/render/DeviceResource.h"

class cGfxIndexBuffer;

// Engine lock flags: 1 read only, 2 discard (dynamic buffers only, not with
// read only); any other value locks with no flags.
enum : int { kLockReadOnly = 1, kLockDiscard = 2, kLockNone = 4 };

// A buffer of 16-bit indices that grows by about a tenth plus two when it
// runs out of room, keeping what it holds.
class cDirectXIndexBuffer : public cDeviceResource {
public:
    cDirectXIndexBuffer() = default;
    ~cDirectXIndexBuffer() override;

    // Sets the capacity (the count is cut to it); nothing when unchanged.
    void Create(uint32_t capacity);
    // Sets the count, growing to count + count / 10 + 2 when it exceeds the capacity.
    void Resize(uint32_t count);
    // Locks n indices from first (n = 0: to the end of the count). Null for
    // an empty or out-of-range request.
    uint16_t* Lock(uint32_t first, uint32_t n, int flags);
    void Unlock();
    void Append(const uint16_t* indices, uint32_t n);
    // Count and capacity become exactly n.
    void SetData(const uint16_t* indices, uint32_t n);
    // Makes it the device's index buffer unless it already is.
    void Bind();

    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    const std::shared_ptr<cGfxIndexBuffer>& GetBuffer() const { return m_buffer; }

    // The bound buffer is forgotten at every frame start.
    static const cDirectXIndexBuffer* GetBound();
    static void ForgetBound();

private:
    std::shared_ptr<cGfxIndexBuffer> m_buffer;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    bool m_dynamic = false;
};
