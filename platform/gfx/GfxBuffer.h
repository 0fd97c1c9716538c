#pragma once
#include <vector>

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxTypes.h"

// A vertex or index buffer: a CPU copy that the device uploads on change.
class cGfxBuffer : public cGfxResource {
public:
    // Locks size bytes from offset (size 0: to the end); the range must lie inside the buffer.
    GfxResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    GfxResult Unlock();

    uint32_t GetSize() const { return static_cast<uint32_t>(m_data.size()); }
    uint32_t GetUsage() const { return m_usage; }
    uint32_t GetPool() const { return m_pool; }
    bool IsLocked() const { return m_locked; }
    // The CPU copy (what the last Unlock left), for the device and for tests.
    const uint8_t* Data() const { return m_data.data(); }

protected:
    cGfxBuffer(std::shared_ptr<GfxDeviceLink> link, uint32_t size, uint32_t usage, uint32_t pool);

private:
    std::vector<uint8_t> m_data;
    uint32_t m_usage;
    uint32_t m_pool;
    bool m_locked = false;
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
    // Highest index in the buffer at the content version below (for draw validation).
    uint64_t m_maxIndexVersion = 0;
    uint32_t m_maxIndex = 0;
};
